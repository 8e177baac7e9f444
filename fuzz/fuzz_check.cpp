// Fuzz target: zelbrim-check against zelbrim on the same bytes, in-process.
//
// Input layout:
//   byte 0   bit 0 right-to-left (zelbrim's option h, the checker's --rtl); bits 1-3, when not
//            all zero, the largest read for a second checker run, whose diagnostics must be
//            those of the first; bit 4 the files are UTF-8 (zelbrim's option u, the
//            checker's --utf8); bit 5 a run with --all as well, which must count the same
//            errors and warnings and hide none; bits 6-7, when not both zero, a run with
//            --versification (2 auto, 1 and 3 a scheme chosen by the input's size) that must
//            only add its own warnings; for one input in four
//            (by its size), runs with --enable all and each --format, which must agree with
//            the GNU lines
//   the rest the books file, "~~", the text; without "~~" all of it is the text and a fixed
//            books file is used
//
// The contract (tests/support/check_contract.h) must hold: the checker's status is 1 exactly when
// zelbrim stops on a books-file line, a heading or the verse order, its first error is on the
// line where zelbrim stops, and without errors its counts are the elements of zelbrim's document.
// Every diagnostic is one line of the GNU form, UTF-8, that holds no control character, C1 included.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check_contract.h"
#include "fuzz_input.h"
#include "text/utf8_text.h"

namespace {

// The length of the valid UTF-8 multi-byte sequence at `at`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  return zelbrim::utf8_sequence_length(reinterpret_cast<const unsigned char*>(text.data() + at), text.size() - at);
}

// What is wrong with the form of the checker's output, or nothing.
std::string form_problem(const std::string& diagnostics) {
  std::size_t begin = 0;
  while (begin < diagnostics.size()) {
    std::size_t end = diagnostics.find('\n', begin);
    if (end == std::string::npos) return "output does not end in a line end";
    std::string_view line(diagnostics.data() + begin, end - begin);
    begin = end + 1;
    // The line is UTF-8 throughout, and holds no C0, DEL or C1 control.
    for (std::size_t i = 0; i < line.size();) {
      auto byte = static_cast<unsigned char>(line[i]);
      if (std::size_t length = utf8_length(line, i)) {
        if (byte == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0) return "a C1 control in " + std::string(line);
        i += length;
        continue;
      }
      if (byte >= 0x80) return "a byte that is not UTF-8 in " + std::string(line);
      if (byte < 32 || byte == 127) return "a control byte in " + std::string(line);
      ++i;
    }
    bool labelled = line.find(": error: ") != std::string_view::npos ||
                    line.find(": warning: ") != std::string_view::npos ||
                    line.find(": note: ") != std::string_view::npos;
    if (!labelled || !line.ends_with("]") || line.rfind(" [") == std::string_view::npos)
      return "not a diagnostic: " + std::string(line);
  }
  return {};
}

// True when a line is the note of diagnostics not shown: "FILE:LINE: note: N more [".
bool counts_hidden(const std::string& diagnostics) {
  for (std::size_t at = diagnostics.find(": note: "); at != std::string::npos; at = diagnostics.find(": note: ", at + 1)) {
    std::size_t line_start = diagnostics.rfind('\n', at);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    // The label of the line, not text quoted in a message: only FILE:LINE stands before it.
    std::size_t colon = diagnostics.find(':', line_start);
    if (diagnostics.find_first_not_of("0123456789", colon + 1) != at) continue;
    std::size_t digits_end = diagnostics.find_first_not_of("0123456789", at + 8);
    if (digits_end > at + 8 && diagnostics.compare(digits_end, 7, " more [") == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<zelbrim::testing::fuzz_input> parts = zelbrim::testing::split_fuzz_input(data, size, 1);
  if (!parts) return 0;
  const std::uint8_t flags = parts->settings[0];
  bool rtl = (flags & 1) != 0;
  bool utf8 = (flags & 16) != 0;
  std::vector<std::string> options;
  if (utf8) options.push_back("--utf8");
  std::string books(parts->books), text(parts->text);
  std::string violation = zelbrim::testing::contract_violation(books, text, rtl, utf8);
  if (!violation.empty()) zelbrim::testing::fuzz_failure("checker contract broken: " + violation);
  auto whole = zelbrim::testing::run_checker(books, text, rtl, options);
  if (std::string problem = form_problem(whole.diagnostics); !problem.empty()) zelbrim::testing::fuzz_failure(problem);
  if ((flags & 32) != 0) {
    std::vector<std::string> all_options = options;
    all_options.push_back("--all");
    auto all = zelbrim::testing::run_checker(books, text, rtl, all_options);
    if (std::string problem = form_problem(all.diagnostics); !problem.empty()) zelbrim::testing::fuzz_failure(problem);
    if (all.summary != whole.summary || all.status != whole.status)
      zelbrim::testing::fuzz_failure("--all changes the summary or the status");
    if (counts_hidden(all.diagnostics)) zelbrim::testing::fuzz_failure("--all hides a diagnostic");
  }
  if (std::size_t max_read = (flags >> 1) & 7; max_read != 0) {
    auto cut = zelbrim::testing::run_checker(books, text, rtl, options, {}, max_read);
    if (cut.diagnostics != whole.diagnostics || cut.summary != whole.summary)
      zelbrim::testing::fuzz_failure("reads of " + std::to_string(max_read) + " bytes change the findings");
  }
  if (std::size_t pick = (flags >> 6) & 3; pick != 0) {
    static constexpr const char* schemes[] = {"org", "eng", "kjv", "lxx", "vul", "rsc", "rso"};
    std::string scheme = pick == 2 ? "auto" : schemes[(size + pick) % 7];
    violation = zelbrim::testing::versification_violation(books, text, rtl, scheme, utf8);
    if (!violation.empty()) zelbrim::testing::fuzz_failure("--versification " + scheme + ": " + violation);
  }
  if (size % 4 == 0) {
    violation = zelbrim::testing::formats_violation(books, text, rtl);
    if (!violation.empty()) zelbrim::testing::fuzz_failure("output forms disagree: " + violation);
  }
  return 0;
}
