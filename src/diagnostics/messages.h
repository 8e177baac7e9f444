// The pieces that diagnostic messages are made of: input text quoted and made printable,
// counted nouns, and the fatal message that the converter stops with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelbrim::diagnostics {

// Input text made fit for one diagnostic line: at most max_quoted bytes, cut where no UTF-8
// sequence is split, "..." after a cut, made printable, in double quotes.
std::string quote(std::string_view text);
inline constexpr std::size_t max_quoted = 60;

// The text with every byte a terminal may take as a control (below 32, 127, 0x80 to 0x9F) as
// \xNN, whole; a UTF-8 sequence that holds such a byte is escaped as a whole.
std::string printable(std::string_view text);

// Where to cut `text` to at most `at` bytes without splitting a UTF-8 sequence.
std::size_t cut_point(std::string_view text, std::size_t at);

// "3 verses", "1 verse": `noun` is the singular.
std::string count_of(std::uint64_t count, std::string_view noun);

// "; zelbrim stops here with \"MESSAGE\"", the end of a finding that the converter refuses.
std::string stops_here_with(std::string_view fatal_message);

enum class hex_case { lower, upper };
// Appends `value` as `digits` hexadecimal digits.
void append_hex(std::string& out, std::uint32_t value, int digits, hex_case letters = hex_case::lower);

}  // namespace zelbrim::diagnostics
