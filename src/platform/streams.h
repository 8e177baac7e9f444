// Raw byte sources and sinks under the text streams: file descriptors in the program (the tests
// have memory buffers of their own).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelbrim {

class byte_source {
 public:
  virtual ~byte_source() = default;
  // Reads up to `size` bytes; returns the count, 0 at the end of the data, -1 on a read error.
  virtual std::ptrdiff_t read(char* data, std::size_t size) = 0;
};

class byte_sink {
 public:
  virtual ~byte_sink() = default;
  // Writes all the bytes or fails; returns false on a write error.
  virtual bool write(const char* data, std::size_t size) = 0;
  // True for a terminal, /dev/null and the like: output to it is not held back.
  virtual bool is_char_device() const = 0;
  // True when nothing written can ever be seen, so that writing may be left out.
  virtual bool discards_everything() const { return false; }
};

// A file descriptor; closes it on destruction when it owns it.
class fd_source final : public byte_source {
 public:
  fd_source(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~fd_source() override;
  fd_source(const fd_source&) = delete;
  fd_source& operator=(const fd_source&) = delete;
  std::ptrdiff_t read(char* data, std::size_t size) override;

 private:
  int fd_;
  bool owned_;
};

class fd_sink final : public byte_sink {
 public:
  explicit fd_sink(int fd);
  bool write(const char* data, std::size_t size) override;
  bool is_char_device() const override { return char_device_; }
  bool discards_everything() const override { return null_device_; }

 private:
  int fd_;
  bool char_device_;
  bool null_device_;
};

}  // namespace zelbrim
