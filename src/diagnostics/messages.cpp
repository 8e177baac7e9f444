#include "diagnostics/messages.h"

#include <algorithm>

#include "text/utf8_text.h"

namespace zelbrim::diagnostics {

namespace {

// The length of the valid UTF-8 multi-byte sequence at `at`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  return utf8_sequence_length(reinterpret_cast<const unsigned char*>(text.data() + at), text.size() - at);
}

// Bytes that a terminal may take as a control: C0, DEL and, read as Latin-1, C1.
bool is_control(unsigned char byte) { return byte < 32 || byte == 127 || (byte >= 0x80 && byte <= 0x9F); }

void append_escaped(std::string& to, std::string_view bytes) {
  for (char c : bytes) {
    to += "\\x";
    append_hex(to, static_cast<unsigned char>(c), 2);
  }
}

}  // namespace

void append_hex(std::string& out, std::uint32_t value, int digits, hex_case letters) {
  const char* hex = letters == hex_case::upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[value >> shift & 15];
}

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A UTF-8 sequence stays whole: escaped as a whole when a byte of it is a C1 control, so
    // that no lead byte is left alone.
    if (std::size_t length = utf8_length(text, i)) {
      std::string_view sequence = text.substr(i, length);
      bool control = std::any_of(sequence.begin(), sequence.end(),
                                 [](char c) { return is_control(static_cast<unsigned char>(c)); });
      if (control)
        append_escaped(shown, sequence);
      else
        shown += sequence;
      i += length;
      continue;
    }
    if (is_control(static_cast<unsigned char>(text[i])))
      append_escaped(shown, text.substr(i, 1));
    else
      shown += text[i];
    ++i;
  }
  return shown;
}

std::size_t cut_point(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // A UTF-8 sequence that begins at most three bytes before the cut and runs past it.
  for (std::size_t back = 1; back <= 3 && back <= at; ++back)
    if (utf8_length(text, at - back) > back) return at - back;
  return at;
}

std::string quote(std::string_view text) {
  bool cut = text.size() > max_quoted;
  std::string quoted(1, '"');
  quoted += printable(text.substr(0, cut_point(text, max_quoted)));
  quoted += cut ? "...\"" : "\"";
  return quoted;
}

std::string count_of(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

std::string stops_here_with(std::string_view fatal_message) {
  std::string text = "; zelbrim stops here with \"";
  text += fatal_message;
  text += '"';
  return text;
}

}  // namespace zelbrim::diagnostics
