// Fuzz target: zelbrim-check against zelbrim on the same bytes, in-process.
//
// Input layout:
//   byte 0   bit 0 right-to-left (zelbrim's option h, the checker's --rtl); bits 1-3, when not
//            all zero, the largest read for a second checker run, whose diagnostics must be
//            those of the first
//   the rest the books file, "~~", the text; without "~~" all of it is the text and a fixed
//            books file is used
//
// The contract (tests/unit/check_contract.h) must hold: the checker's status is 1 exactly when
// zelbrim stops on a books-file line, a heading or the verse order, its first error is on the
// line where zelbrim stops, and without errors its counts are the elements of zelbrim's document.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check_contract.h"

namespace {

constexpr std::string_view default_books =
    "1 Genesis\tGen\t\n"
    "2 Exodus\tExo\n"
    "/ a comment line\n"
    "9 1 Samuel\t1Sa\t\n"
    "22 Song\tSng\t\n"
    "22 Song of Songs\tSos\t\n"
    "19\tPsalms\tPsa\tignored\n"
    "40 Matthew\tMat\n"
    "3 genesis\tgx\t\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool rtl = (data[0] & 1) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string books(default_books), text(rest);
  if (std::size_t split = rest.find("~~"); split != std::string_view::npos) {
    books = std::string(rest.substr(0, split));
    text = std::string(rest.substr(split + 2));
  }
  std::string violation = zelbrim::testing::contract_violation(books, text, rtl);
  if (!violation.empty()) {
    std::fprintf(stderr, "checker contract broken: %s\n", violation.c_str());
    std::abort();
  }
  if (std::size_t max_read = (data[0] >> 1) & 7; max_read != 0) {
    auto whole = zelbrim::testing::run_checker(books, text, rtl);
    auto cut = zelbrim::testing::run_checker(books, text, rtl, {}, {}, max_read);
    if (cut.diagnostics != whole.diagnostics || cut.summary != whole.summary) {
      std::fprintf(stderr, "reads of %zu bytes change the findings\n", max_read);
      std::abort();
    }
  }
  return 0;
}
