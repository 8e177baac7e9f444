// In-memory byte sources and sinks for tests, fuzz targets and benchmarks: they hand out reads
// of chosen sizes, fail on demand and record what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/streams.h"

namespace zelbrim::testing {

// Bytes held in memory, handed out in reads of at most `max_read` bytes.
class memory_source final : public byte_source {
 public:
  explicit memory_source(std::string_view data, std::size_t max_read = SIZE_MAX)
      : data_(data), max_read_(max_read) {}
  std::ptrdiff_t read(char* data, std::size_t size) override;
  // Makes every read after the data has run out fail, as a broken device would.
  void fail_at_end() { fail_at_end_ = true; }

 private:
  std::string_view data_;
  std::size_t max_read_;
  bool fail_at_end_ = false;
};

// Collects everything written; can refuse writes beyond a byte limit, like a full disk.
class memory_sink final : public byte_sink {
 public:
  explicit memory_sink(bool char_device = false, std::size_t limit = SIZE_MAX, bool discards = false)
      : char_device_(char_device), limit_(limit), discards_(discards) {}
  bool write(const char* data, std::size_t size) override;
  bool is_char_device() const override { return char_device_; }
  bool discards_everything() const override { return discards_; }
  const std::string& contents() const { return contents_; }
  // Sizes of the individual writes, to check how output was cut into blocks.
  const std::vector<std::size_t>& write_sizes() const { return write_sizes_; }
  // Also appends every write to `merged`, as when two streams share one file (`>file 2>&1`).
  void also_append_to(std::string* merged) { merged_ = merged; }

 private:
  bool char_device_;
  std::size_t limit_;
  bool discards_;
  std::string contents_;
  std::vector<std::size_t> write_sizes_;
  std::string* merged_ = nullptr;
};

}  // namespace zelbrim::testing
