// End-to-end cases: runs the built zelbrim as a child process for each folder under cases/
// and compares standard output, standard error and the exit status byte for byte, and, when
// the case has expected_merged, a second run with both streams on one file (`>file 2>&1`).
//
// A case folder holds:
//   args             one argument per line (an empty line is an empty argument), or
//   args_nul         the arguments, each ended by a NUL byte (for arguments with a line feed)
//   stdin            optional standard input (empty when absent; a directory is opened as is)
//   books files      whatever the arguments name; the child runs with the case folder as cwd
//   expected_stdout, expected_stderr, expected_status, optional expected_merged
//
// Environment: ZELBRIM_E2E_PROGRAM overrides the program built alongside, ZELBRIM_E2E_CASES
// the case folder, and ZELBRIM_E2E_WRAPPER (for example "wine") is put before the program,
// split at spaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "printable.h"

#ifndef ZELBRIM_E2E_PROGRAM
#define ZELBRIM_E2E_PROGRAM ""
#endif
#ifndef ZELBRIM_E2E_CASES
#define ZELBRIM_E2E_CASES ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr auto child_time_limit = std::chrono::seconds(60);

std::string setting(const char* variable, const char* built_in) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : built_in;
}

fs::path cases_folder() { return setting("ZELBRIM_E2E_CASES", ZELBRIM_E2E_CASES); }

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> split(const std::string& text, char end) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == end) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);  // a last argument without its end
  return parts;
}

std::vector<std::string> case_arguments(const fs::path& folder) {
  if (auto nul = read_file(folder / "args_nul")) return split(*nul, '\0');
  if (auto lines = read_file(folder / "args")) return split(*lines, '\n');
  return {};
}

struct run_result {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string description;  // how the child ended, for messages
  std::string stdout_bytes;
  std::string stderr_bytes;
};

class temp_folder {
 public:
  temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "zelbrim_e2e_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~temp_folder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the program in `folder` with `args`, standard input from `stdin_path` (/dev/null when
// it does not exist); standard output and standard error go to `out_path` and `err_path`,
// which may be the same file (one open file for both, as 2>&1).
run_result run_program(const fs::path& folder, const std::vector<std::string>& args,
                       const fs::path& stdin_path, const fs::path& out_path,
                       const fs::path& err_path,
                       std::chrono::seconds time_limit = child_time_limit) {
  run_result result;
  std::vector<std::string> command = split(setting("ZELBRIM_E2E_WRAPPER", ""), ' ');
  command.erase(std::remove(command.begin(), command.end(), std::string()), command.end());
  command.push_back(setting("ZELBRIM_E2E_PROGRAM", ZELBRIM_E2E_PROGRAM));
  command.insert(command.end(), args.begin(), args.end());
  const bool same_file = out_path == err_path;
  const std::string folder_text = folder.string();
  const std::string stdin_text = stdin_path.string();
  const std::string out_text = out_path.string();
  const std::string err_text = err_path.string();
  const bool has_stdin = fs::exists(stdin_path);

  pid_t child = zelbrim::testing::start_child(command.front(), {command.begin() + 1, command.end()}, [&] {
    // Only async-signal-safe calls from here on.
    int in = open(has_stdin ? stdin_text.c_str() : "/dev/null", O_RDONLY);
    int out = open(out_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = same_file ? out : open(err_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(folder_text.c_str()) != 0) {
      _exit(126);
    }
    signal(SIGPIPE, SIG_DFL);
  });
  if (child < 0) {
    result.description = std::string("fork failed: ") + std::strerror(errno);
    return result;
  }
  zelbrim::testing::child_end end = zelbrim::testing::wait_child(child, time_limit);
  if (end.wait_error != 0) {
    result.description = std::string("waitpid failed: ") + std::strerror(end.wait_error);
    return result;
  }
  if (end.timed_out) {
    result.description = "killed after the time limit (a hang?)";
    return result;
  }
  if (end.exited) {
    result.status = end.status;
    result.description = "exit status " + std::to_string(result.status);
  } else {
    result.description = "killed by signal " + std::to_string(end.signal);
  }
  if (out_text != "/dev/null") result.stdout_bytes = read_file(out_path).value_or("");
  result.stderr_bytes = read_file(err_path).value_or("");
  return result;
}

// Empty when equal; otherwise where and how the bytes part.
std::string difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  std::ostringstream message;
  message << "expected " << expected.size() << " bytes, got " << actual.size()
          << "; first difference at byte " << at << "\n  expected: ..."
          << zelbrim::testing::printable(std::string_view(expected).substr(from, 100))
          << "\n  actual:   ..." << zelbrim::testing::printable(std::string_view(actual).substr(from, 100));
  return message.str();
}

void expect_same(const std::string& expected, const std::string& actual, const char* what) {
  const std::string parted = difference(expected, actual);
  if (!parted.empty()) ADD_FAILURE() << what << ": " << parted;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(cases_folder(), error)) {
    if (entry.is_directory() && fs::exists(entry.path() / "expected_status")) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, MatchesExpectedOutput) {
  const fs::path folder = fs::absolute(cases_folder() / GetParam());
  const std::vector<std::string> args = case_arguments(folder);
  const std::string expected_out = read_file(folder / "expected_stdout").value_or("");
  const std::string expected_err = read_file(folder / "expected_stderr").value_or("");
  const int expected_status = std::atoi(read_file(folder / "expected_status").value_or("").c_str());

  temp_folder temp;
  ASSERT_FALSE(temp.path().empty()) << "cannot make a temporary folder";
  run_result separate =
      run_program(folder, args, folder / "stdin", temp.path() / "out", temp.path() / "err");
  EXPECT_EQ(separate.status, expected_status) << separate.description;
  expect_same(expected_out, separate.stdout_bytes, "standard output");
  expect_same(expected_err, separate.stderr_bytes, "standard error");

  if (auto expected_merged = read_file(folder / "expected_merged")) {
    run_result merged =
        run_program(folder, args, folder / "stdin", temp.path() / "both", temp.path() / "both");
    EXPECT_EQ(merged.status, expected_status) << merged.description << " (merged run)";
    expect_same(*expected_merged, merged.stdout_bytes,
                "standard output and standard error on one file");
  }
}

INSTANTIATE_TEST_SUITE_P(E2E, Case, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// After verse 2147483647 no verse number is high enough: the next verse line of the chapter is
// out of sequence. Getting there writes 2147483646 filler verses (about 34 GB, to /dev/null),
// a few seconds for an optimised build; so it runs by default only there, or with
// ZELBRIM_E2E_SLOW=1.
TEST(LargestVerseNumber, NextVerseLineIsOutOfSequence) {
#ifndef ZELBRIM_E2E_RUN_SLOW
  if (setting("ZELBRIM_E2E_SLOW", "") != "1") {
    GTEST_SKIP() << "2147483646 filler verses take long in this build; set ZELBRIM_E2E_SLOW=1";
  }
#endif
  temp_folder temp;
  ASSERT_FALSE(temp.path().empty()) << "cannot make a temporary folder";
  {
    std::ofstream(temp.path() / "books.txt", std::ios::binary) << "1 Genesis\tGen\t\n";
    std::ofstream(temp.path() / "stdin", std::ios::binary)
        << "Genesis 1\n2147483647 last\n1 again\n";
  }
  run_result r = run_program(temp.path(), {"books.txt", "Sample", "Info"}, temp.path() / "stdin",
                             "/dev/null", temp.path() / "err", std::chrono::seconds(600));
  EXPECT_EQ(r.status, 1) << r.description;
  expect_same("[Gen1]Verses out of sequence.", r.stderr_bytes, "standard error");
}

TEST(E2ESetup, CasesAndProgramArePresent) {
  EXPECT_FALSE(case_names().empty()) << "no case folders under " << cases_folder();
  const fs::path program = setting("ZELBRIM_E2E_PROGRAM", ZELBRIM_E2E_PROGRAM);
  EXPECT_TRUE(fs::exists(program)) << "program not found: " << program;
}

}  // namespace
