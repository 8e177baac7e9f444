// Fuzz target: zelbrim-check against zelbrim on the same bytes, in-process.
//
// Input layout:
//   byte 0   bit 0 right-to-left (zelbrim's option h, the checker's --rtl); bits 1-3, when not
//            all zero, the largest read for a second checker run, whose diagnostics must be
//            those of the first; bit 4 the files are UTF-8 (zelbrim's option u, the
//            checker's --utf8); bits 5-7, when not all zero, a versification scheme (1 org,
//            2 eng, 3 kjv, 4 lxx, 5 vul, 6 rso, 7 auto) for a run that must only add its own
//            warnings
//   the rest the books file, "~~", the text; without "~~" all of it is the text and a fixed
//            books file is used
//
// The contract (tests/support/check_contract.h) must hold: the checker's status is 1 exactly when
// zelbrim stops on a books-file line, a heading or the verse order, its first error is on the
// line where zelbrim stops, and without errors its counts are the elements of zelbrim's document.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check_contract.h"
#include "fuzz_input.h"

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
  if (std::size_t max_read = (flags >> 1) & 7; max_read != 0) {
    auto whole = zelbrim::testing::run_checker(books, text, rtl, options);
    auto cut = zelbrim::testing::run_checker(books, text, rtl, options, {}, max_read);
    if (cut.diagnostics != whole.diagnostics || cut.summary != whole.summary)
      zelbrim::testing::fuzz_failure("reads of " + std::to_string(max_read) + " bytes change the findings");
  }
  if (std::size_t pick = (flags >> 5) & 7; pick != 0) {
    // rsc differs from rso only in its data.
    static constexpr const char* schemes[] = {"org", "eng", "kjv", "lxx", "vul", "rso", "auto"};
    std::string scheme = schemes[pick - 1];
    violation = zelbrim::testing::versification_violation(books, text, rtl, scheme, utf8);
    if (!violation.empty()) zelbrim::testing::fuzz_failure("--versification " + scheme + ": " + violation);
  }
  return 0;
}
