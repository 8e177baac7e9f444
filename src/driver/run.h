// The run sequence: command line, books file, document start, book table, text conversion,
// document end, and the turning of a fatal error into its message and exit status.
#pragma once

#include <memory>
#include <span>

#include "platform/streams.h"

namespace zelbrim {

// What a run reads and writes: the program's real streams, or memory in tests.
class run_environment {
 public:
  virtual ~run_environment() = default;
  virtual byte_source& standard_input() = 0;
  virtual byte_sink& standard_output() = 0;
  virtual byte_sink& standard_error() = 0;
  // The books file, open for reading; nothing when it cannot be opened as a file.
  virtual std::unique_ptr<byte_source> open_books_file(const char* path) = 0;
};

// Runs zelbrim with `args` (the program's name first) and returns the exit status: 0 after a
// complete run, 1 after a fatal error, whose message then stands on standard error.
int run_zelbrim(std::span<const char* const> args, run_environment& environment);

// The program's own streams: descriptors 0, 1 and 2, and files opened by path.
class system_environment final : public run_environment {
 public:
  system_environment();
  byte_source& standard_input() override { return input_; }
  byte_sink& standard_output() override { return output_; }
  byte_sink& standard_error() override { return error_; }
  std::unique_ptr<byte_source> open_books_file(const char* path) override;

 private:
  fd_source input_;
  fd_sink output_;
  fd_sink error_;
};

}  // namespace zelbrim
