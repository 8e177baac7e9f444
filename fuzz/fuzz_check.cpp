// Fuzz target: zelbrim-check against zelbrim on the same bytes, in-process.
//
// Input layout:
//   byte 0   bit 0 right-to-left (zelbrim's option h, the checker's --rtl); bits 1-3, when not
//            all zero, the largest read for a second checker run, whose diagnostics must be
//            those of the first; bits 4-6, when not all zero, a versification scheme (1 org,
//            ... 7 rso; with bit 7, auto) for a run that must only add its own warnings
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

#include "check_contract.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<zelbrim::testing::fuzz_input> parts = zelbrim::testing::split_fuzz_input(data, size, 1);
  if (!parts) return 0;
  const std::uint8_t flags = parts->settings[0];
  bool rtl = (flags & 1) != 0;
  std::string books(parts->books), text(parts->text);
  std::string violation = zelbrim::testing::contract_violation(books, text, rtl);
  if (!violation.empty()) zelbrim::testing::fuzz_failure("checker contract broken: " + violation);
  if (std::size_t max_read = (flags >> 1) & 7; max_read != 0) {
    auto whole = zelbrim::testing::run_checker(books, text, rtl);
    auto cut = zelbrim::testing::run_checker(books, text, rtl, {}, {}, max_read);
    if (cut.diagnostics != whole.diagnostics || cut.summary != whole.summary)
      zelbrim::testing::fuzz_failure("reads of " + std::to_string(max_read) + " bytes change the findings");
  }
  if (std::size_t pick = (flags >> 4) & 7; pick != 0) {
    static constexpr const char* schemes[] = {"org", "eng", "kjv", "lxx", "vul", "rsc", "rso"};
    std::string scheme = (flags & 0x80) != 0 ? "auto" : schemes[pick - 1];
    violation = zelbrim::testing::versification_violation(books, text, rtl, scheme);
    if (!violation.empty()) zelbrim::testing::fuzz_failure("--versification " + scheme + ": " + violation);
  }
  return 0;
}
