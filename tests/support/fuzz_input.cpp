/*
 * Cuts raw fuzzer bytes into views without copying, so the caller's buffer must outlive the
 * result, and ends the process when a property breaks.
 */
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace zelbrim::testing {

std::optional<fuzz_input> split_fuzz_input(const std::uint8_t* data, std::size_t size,
                                           std::size_t setting_bytes) {
  if (size < setting_bytes) return std::nullopt;
  fuzz_input input;
  input.settings = std::span<const std::uint8_t>(data, setting_bytes);
  std::string_view rest(reinterpret_cast<const char*>(data) + setting_bytes, size - setting_bytes);
  input.books = fuzz_default_books;
  input.text = rest;
  // Only the first "~~" splits: "a~~b~~c" gives books "a" and text "b~~c", and a leading marker
  // gives empty books, not the default.
  if (std::size_t marker = rest.find("~~"); marker != std::string_view::npos) {
    input.has_marker = true;
    input.books = rest.substr(0, marker);
    input.text = rest.substr(marker + 2);
  }
  return input;
}

void fuzz_failure(const std::string& what) {
  std::fprintf(stderr, "\n*** property failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace zelbrim::testing
