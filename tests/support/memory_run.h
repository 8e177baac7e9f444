// Runs zelbrim in-process over memory streams, for tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/run.h"
#include "memory_streams.h"

namespace zelbrim::testing {

// What a run left: its exit status and both streams.
struct run_result {
  int status;
  std::string output;
  std::string errors;
  std::string merged;  // both streams as one file would hold them (`>file 2>&1`)
};

// How the memory streams behave.
struct memory_run_options {
  bool output_is_char_device = false;
  std::size_t output_limit = SIZE_MAX;  // writes beyond it fail, as on a full disk
  bool input_fails = false;             // standard input fails once its data is read
  std::size_t max_read = SIZE_MAX;      // largest read handed out by the sources
  bool error_discards = false;          // standard error is the null device
};

// Standard streams in memory and books files looked up by name in `files`.
class memory_environment final : public run_environment {
 public:
  memory_environment(std::map<std::string, std::string> files, std::string input,
                     const memory_run_options& options)
      : files_(std::move(files)),
        input_text_(std::move(input)),
        max_read_(options.max_read),
        input_(input_text_, options.max_read),
        output_(options.output_is_char_device, options.output_limit),
        error_(options.error_discards, SIZE_MAX, options.error_discards) {
    if (options.input_fails) input_.fail_at_end();
    output_.also_append_to(&merged_);
    error_.also_append_to(&merged_);
  }
  byte_source& standard_input() override { return input_; }
  byte_sink& standard_output() override { return output_; }
  byte_sink& standard_error() override { return error_; }
  std::unique_ptr<byte_source> open_books_file(const char* path) override {
    auto found = files_.find(path);
    if (found == files_.end()) return nullptr;
    return std::make_unique<memory_source>(found->second, max_read_);
  }
  const memory_sink& output() const { return output_; }
  const memory_sink& error() const { return error_; }
  const std::string& merged() const { return merged_; }

 private:
  std::map<std::string, std::string> files_;
  std::string input_text_;
  std::size_t max_read_;
  memory_source input_;
  memory_sink output_;
  memory_sink error_;
  std::string merged_;
};

// Runs `zelbrim books.txt <args...>` with `books` as books.txt and `input` on standard input.
run_result run_in_memory(const std::string& books, const std::string& input,
                         std::vector<std::string> args = {"Sample", "A sample text"},
                         const memory_run_options& options = {});

}  // namespace zelbrim::testing
