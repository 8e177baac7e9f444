// Runs at the limits: an input that never ends after a failed write, and a line longer than the
// memory there is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "driver/run.h"
#include "memory_streams.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZELBRIM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELBRIM_UNDER_ASAN 1
#endif
#endif

namespace zelbrim::testing {
namespace {

const std::string books = "1 Genesis\tGen\t\n";

// A fixed beginning, then `filler` repeated until `limit` bytes have been handed out in all;
// `limit` stands in for a producer that never stops. Counts what was read.
class endless_source final : public byte_source {
 public:
  endless_source(std::string start, std::string filler, std::size_t limit, std::size_t max_read)
      : start_(std::move(start)), filler_(std::move(filler)), limit_(limit), max_read_(max_read) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    std::size_t count = std::min({size, max_read_, limit_ - served_});
    for (std::size_t i = 0; i < count; ++i, ++served_) {
      data[i] = served_ < start_.size() ? start_[served_]
                                        : filler_[(served_ - start_.size()) % filler_.size()];
    }
    return static_cast<std::ptrdiff_t>(count);
  }
  std::size_t served() const { return served_; }
  std::size_t limit() const { return limit_; }

 private:
  std::string start_;
  std::string filler_;
  std::size_t limit_;
  std::size_t max_read_;
  std::size_t served_ = 0;
};

class endless_environment final : public run_environment {
 public:
  endless_environment(endless_source& input, byte_sink& output, byte_sink& error)
      : input_(input), output_(output), error_(error) {}
  byte_source& standard_input() override { return input_; }
  byte_sink& standard_output() override { return output_; }
  byte_sink& standard_error() override { return error_; }
  std::unique_ptr<byte_source> open_books_file(const char*) override {
    return std::make_unique<memory_source>(books);
  }

 private:
  endless_source& input_;
  byte_sink& output_;
  byte_sink& error_;
};

int run(run_environment& environment) {
  const char* argv[] = {"zelbrim", "books.txt", "S", "I"};
  return run_zelbrim(argv, environment);
}

// Standard output refuses every write (a closed descriptor, a full disk, a pipe nobody reads).
// A verse fills the first 512-byte block, then lines that are skipped, one report each, follow
// without end. The run must end soon after that block is due, also when standard error is the
// null device and the reports are not written (in real use: `... >&- 2>/dev/null` and
// `... 2>/dev/null | true` must end).
struct error_stream_case {
  const char* name;
  bool null_device;
};
void PrintTo(const error_stream_case& c, std::ostream* os) { *os << c.name; }

class WriteErrorWithEndlessSkippedLines : public ::testing::TestWithParam<error_stream_case> {};

TEST_P(WriteErrorWithEndlessSkippedLines, RunEndsSoonWhereverStandardErrorGoes) {
  endless_source input("Genesis 1\n1 " + std::string(600, 'w') + "\n\n", "not a heading\n",
                       /*limit=*/16u << 20, /*max_read=*/4096);
  memory_sink output(/*char_device=*/false, /*limit=*/0);
  memory_sink error(/*char_device=*/GetParam().null_device, SIZE_MAX,
                    /*discards=*/GetParam().null_device);
  endless_environment environment(input, output, error);
  EXPECT_EQ(run(environment), 1);
  EXPECT_LT(input.served(), std::size_t{1} << 20)
      << "the failed write must end the run, not the end of an input that never comes";
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteErrorWithEndlessSkippedLines,
                         ::testing::Values(error_stream_case{"error_stream_is_a_file", false},
                                           error_stream_case{"error_stream_is_null_device", true}),
                         [](const auto& info) { return std::string(info.param.name); });

#if defined(__linux__) && !defined(ZELBRIM_UNDER_ASAN)
// Runs over a line without end with room for the program and a few hundred MiB of line only,
// then shows the output on standard error for the death test to match, and exits.
[[noreturn]] void run_endless_line_in_little_memory() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{384} << 20);
  rlimit limit{room, room};
  setrlimit(RLIMIT_AS, &limit);
  endless_source input("", "x", SIZE_MAX, SIZE_MAX);
  memory_sink output;
  memory_sink error;
  endless_environment environment(input, output, error);
  int status = run(environment);
  std::fputs((output.contents() + error.contents()).c_str(), stderr);
  std::exit(status);
}
#endif

// A line too long for the memory there is must not crash the program (abort, core dump) and take
// the document written so far with it: the run ends as after any other error, status 1, with
// the output so far written out.
TEST(OutOfMemory, LineLongerThanMemoryEndsTheRunWithoutACrash) {
#if !defined(__linux__)
  GTEST_SKIP() << "needs an address-space limit";
#elif defined(ZELBRIM_UNDER_ASAN)
  GTEST_SKIP() << "the address sanitizer aborts on allocation failure by itself";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_endless_line_in_little_memory(), ::testing::ExitedWithCode(1),
              "<BIBLE NAME=\"S\" INFO=\"I\">.*Out of memory$");
#endif
}

}  // namespace
}  // namespace zelbrim::testing
