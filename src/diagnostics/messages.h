// The pieces that diagnostic messages are made of: input text quoted and made printable,
// counted nouns, and the fatal message that the converter stops with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelbrim::diagnostics {

// How the bytes of a text are read when it is shown. The reader hands every text on as
// ISO-8859-1 bytes (option u decodes first), so input is latin1 unless it is a line as the file
// held it before decoding, or text made as UTF-8.
enum class text_encoding { latin1, utf8 };

// Input text made fit for one diagnostic line: at most max_quoted bytes, cut where no UTF-8
// sequence is split, "..." after a cut, made printable, in double quotes.
std::string quote(std::string_view text, text_encoding encoding = text_encoding::latin1);
inline constexpr std::size_t max_quoted = 60;

// The text as UTF-8 that a terminal shows as it is, on one line: each character of `encoding`
// as itself, a backslash as \\, and as \xNN each control byte (C0, DEL), each C1 control
// (in UTF-8 every byte of its sequence) and each byte that is no character in `encoding`.
std::string printable(std::string_view text, text_encoding encoding = text_encoding::latin1);

// A file name as printable shows UTF-8, except that a backslash stays one: the name comes from
// the command line, in the system's encoding and not the text's, and a backslash there is a
// path separator that editors must read as it stands.
std::string printable_file_name(std::string_view name);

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
