// What the fuzz targets share: the layout of an input (setting bytes, then a books file and a
// text split at "~~"), the books file used without one, and the way a broken property ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelbrim::testing {

// The books file of an input without "~~": duplicate numbers, a comment, a TAB before the
// name, an extra field, a name that differs from another only in case, and a name and
// shortcut that would need escaping.
inline constexpr std::string_view fuzz_default_books =
    "1 Genesis\tGen\t\n"
    "2 Exodus\tExo\n"
    "/ a comment line\n"
    "9 1 Samuel\t1Sa\t\n"
    "22 Song\tSng\t\n"
    "22 Song of Songs\tSos\t\n"
    "19\tPsalms\tPsa\tignored\n"
    "40 Matthew\tMat\n"
    "3 genesis\tgx\t\n"
    "70 Odd \"<Name>\"\t\"<S>\"\t\n";

// A fuzz input taken apart.
struct fuzz_input {
  std::span<const std::uint8_t> settings;  // the leading setting bytes
  bool has_marker = false;                 // a "~~" split the rest
  std::string_view books;                  // before "~~"; fuzz_default_books without one
  std::string_view text;                   // after "~~"; all of the rest without one
};

// Splits `data` after `setting_bytes` bytes; nothing when it is shorter than that.
std::optional<fuzz_input> split_fuzz_input(const std::uint8_t* data, std::size_t size,
                                           std::size_t setting_bytes);

// Reports a broken property on standard error and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fuzz_failure(const std::string& what);

}  // namespace zelbrim::testing
