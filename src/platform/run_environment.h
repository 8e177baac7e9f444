// What a run of either program reads and writes: the program's real streams, or memory in
// tests.
#pragma once

#include <memory>
#include <string>

#include "platform/streams.h"

namespace zelbrim {

class run_environment {
 public:
  virtual ~run_environment() = default;
  virtual byte_source& standard_input() = 0;
  virtual byte_sink& standard_output() = 0;
  virtual byte_sink& standard_error() = 0;
  // A named file, open for reading; nothing when it cannot be opened as a file.
  virtual std::unique_ptr<byte_source> open_books_file(const char* path) = 0;
  // The system's reason for the last open, read or write that failed; empty when unknown.
  virtual std::string failure_reason() const { return {}; }
};

// The program's own streams: descriptors 0, 1 and 2, and files opened by path.
class system_environment final : public run_environment {
 public:
  system_environment();
  byte_source& standard_input() override { return input_; }
  byte_sink& standard_output() override { return output_; }
  byte_sink& standard_error() override { return error_; }
  std::unique_ptr<byte_source> open_books_file(const char* path) override;
  std::string failure_reason() const override;

 private:
  fd_source input_;
  fd_sink output_;
  fd_sink error_;
};

}  // namespace zelbrim
