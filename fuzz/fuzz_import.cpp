// Fuzz target: zelbrim-import on any bytes as a source, in-process, and what it writes through
// zelbrim and zelbrim-check.
//
// Input layout:
//   byte 0   bit 0 --encoding latin1; bit 1 --numbers order; bits 2-3 --name (h, toc1, toc2,
//            toc3); bit 4 --notes brackets; bit 5 --titles verse; bit 6 --all
//   byte 1   --from: 1 usfm, 2 vpl, 3 csv, 4 tsv, anything else told from the content
//   the rest one source, or two split at "~~" (the second named after the first, so that a
//            book twice, numbers in order of the sources and the sources' order are reached)
//
// The properties: the run ends with status 0, 1 or 2 and writes nothing unless 0; every
// diagnostic is one GNU line; with status 0 the books file and the text load in zelbrim (with
// option u unless --encoding latin1) and zelbrim-check finds no error in them and no warning
// under a tag that the import did not report itself.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check_contract.h"
#include "fuzz_input.h"
#include "import/import_run.h"
#include "memory_run.h"

namespace {

// Verse numbers past this make zelbrim write that many filler verses: too slow to load here.
constexpr long largest_number_loaded = 20000;

// The tag of each GNU line of `diagnostics`, or a problem with their form.
std::set<std::string> tags_of(std::string_view diagnostics, bool& errors, std::string& problem) {
  std::set<std::string> tags;
  errors = false;
  std::size_t begin = 0;
  while (begin < diagnostics.size()) {
    std::size_t end = diagnostics.find('\n', begin);
    if (end == std::string_view::npos) {
      problem = "diagnostics do not end in a line end";
      return tags;
    }
    std::string_view line = diagnostics.substr(begin, end - begin);
    begin = end + 1;
    if (line.starts_with("zelbrim-import: ")) continue;  // the summary
    std::size_t open = line.rfind(" [");
    // The first label is the severity: a quoted source text may hold ": error: " too.
    std::size_t error = line.find(": error: "), warning = line.find(": warning: "), note = line.find(": note: ");
    std::size_t label = std::min({error, warning, note});
    if (label == std::string_view::npos || open == std::string_view::npos || !line.ends_with("]")) {
      problem = "not a diagnostic: " + std::string(line);
      return tags;
    }
    if (label == error) errors = true;
    // A note follows the warning it belongs to, under its tag.
    if (label != note) tags.emplace(line.substr(open + 2, line.size() - open - 3));
  }
  return tags;
}

// The largest verse number of the text (a number at the start of a line), at most
// largest_number_loaded + 1.
long largest_verse_number(std::string_view text) {
  long largest = 0;
  for (std::size_t i = 0; i < text.size(); i = text.find('\n', i) == std::string_view::npos ? text.size() : text.find('\n', i) + 1) {
    long value = 0;
    for (std::size_t j = i; j < text.size() && text[j] >= '0' && text[j] <= '9' && value <= largest_number_loaded; ++j)
      value = value * 10 + (text[j] - '0');
    if (value > largest) largest = value;
  }
  return largest;
}

const std::string& books_path() {
  static const std::string path = [] {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("zelbrim_fuzz_import_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / "books.txt").string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<zelbrim::testing::fuzz_input> parts = zelbrim::testing::split_fuzz_input(data, size, 2);
  if (!parts) return 0;
  const std::uint8_t flags = parts->settings[0];
  static constexpr const char* names[] = {"h", "toc1", "toc2", "toc3"};
  static constexpr const char* formats[] = {"usfm", "vpl", "csv", "tsv"};
  bool latin1 = (flags & 1) != 0;
  std::vector<std::string> args = {"zelbrim-import", "-b", books_path(), "-o", "-"};
  if (latin1) args.insert(args.end(), {"--encoding", "latin1"});
  if ((flags & 2) != 0) args.insert(args.end(), {"--numbers", "order"});
  args.insert(args.end(), {"--name", names[(flags >> 2) & 3]});
  if ((flags & 16) != 0) args.insert(args.end(), {"--notes", "brackets"});
  if ((flags & 32) != 0) args.insert(args.end(), {"--titles", "verse"});
  if ((flags & 64) != 0) args.push_back("--all");
  if (std::uint8_t from = parts->settings[1]; from >= 1 && from <= 4) args.insert(args.end(), {"--from", formats[from - 1]});
  std::map<std::string, std::string> files;
  if (parts->has_marker) {
    files["a.usfm"] = std::string(parts->books);
    files["b.usfm"] = std::string(parts->text);
    args.insert(args.end(), {"a.usfm", "b.usfm"});
  } else {
    files["a.usfm"] = std::string(parts->text);
    args.push_back("a.usfm");
  }

  std::filesystem::remove(books_path());
  zelbrim::testing::memory_environment environment(files, "", {});
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  int status = zelbrim::import::run_import(argv, environment);
  const std::string& text = environment.output().contents();
  const std::string& diagnostics = environment.error().contents();

  if (status < 0 || status > 2) zelbrim::testing::fuzz_failure("exit status " + std::to_string(status));
  bool written = std::filesystem::exists(books_path());
  if (status != 0) {
    if (written || !text.empty()) zelbrim::testing::fuzz_failure("status " + std::to_string(status) + " and an output written");
    return 0;
  }
  if (!written) zelbrim::testing::fuzz_failure("status 0 and no books file");
  bool import_errors = false;
  std::string problem;
  std::set<std::string> reported = tags_of(diagnostics, import_errors, problem);
  if (!problem.empty()) zelbrim::testing::fuzz_failure(problem);
  if (import_errors) zelbrim::testing::fuzz_failure("status 0 after an error");

  std::ifstream in(books_path(), std::ios::binary);
  std::string books((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> check_options = {"--all"};
  if (!latin1) check_options.push_back("--utf8");
  zelbrim::testing::checker_result check = zelbrim::testing::run_checker(books, text, false, check_options);
  bool check_errors = false;
  std::set<std::string> found = tags_of(check.diagnostics, check_errors, problem);
  if (!problem.empty()) zelbrim::testing::fuzz_failure("zelbrim-check: " + problem);
  if (check_errors || check.status != 0) zelbrim::testing::fuzz_failure("zelbrim-check finds an error:\n" + check.diagnostics);
  for (const std::string& tag : found)
    if (!reported.contains(tag))
      zelbrim::testing::fuzz_failure("zelbrim-check warns [" + tag + "], which the import did not report:\n" +
                                     check.diagnostics + "the import reported:\n" + diagnostics);

  if (largest_verse_number(text) <= largest_number_loaded) {
    std::vector<std::string> convert_args = {"Import", "Fuzzed"};
    if (!latin1) convert_args.push_back("u");
    zelbrim::testing::run_result converted = zelbrim::testing::run_in_memory(books, text, convert_args);
    if (converted.status != 0) zelbrim::testing::fuzz_failure("zelbrim stops: " + converted.errors);
  }
  return 0;
}
