#include "diagnostics/messages.h"

#include <array>

#include "text/utf8_text.h"

namespace zelbrim::diagnostics {

namespace {

// The length of the valid UTF-8 multi-byte sequence at `at`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  return utf8_sequence_length(reinterpret_cast<const unsigned char*>(text.data() + at), text.size() - at);
}

// Bytes that stand for themselves in every encoding: printable ASCII but the backslash.
constexpr std::array<bool, 256> plain_bytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x7F; ++byte) plain[static_cast<std::size_t>(byte)] = byte != '\\';
  return plain;
}();

void append_escaped(std::string& to, std::string_view bytes) {
  for (char c : bytes) {
    to += "\\x";
    append_hex(to, static_cast<unsigned char>(c), 2);
  }
}

enum class backslash { doubled, kept };

void append_printable(std::string& shown, std::string_view text, text_encoding encoding, backslash rule) {
  for (std::size_t i = 0; i < text.size();) {
    // The plain run is copied whole: most input is ASCII.
    std::size_t run = i;
    while (run < text.size() && plain_bytes[static_cast<unsigned char>(text[run])]) ++run;
    shown.append(text, i, run - i);
    if (run == text.size()) break;
    i = run;
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      shown += rule == backslash::doubled ? "\\\\" : "\\";
      ++i;
    } else if (byte < 0x80) {
      append_escaped(shown, text.substr(i, 1));
      ++i;
    } else if (encoding == text_encoding::latin1) {
      // An ISO-8859-1 byte is the code point of its value; 0x80 to 0x9F are the C1 controls.
      if (byte < 0xA0) {
        append_escaped(shown, text.substr(i, 1));
      } else {
        append_utf8(shown, byte);
      }
      ++i;
    } else if (std::size_t length = utf8_length(text, i)) {
      // C2 80 to C2 9F are the C1 controls: the sequence is escaped whole.
      std::string_view sequence = text.substr(i, length);
      bool control = byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
      if (control)
        append_escaped(shown, sequence);
      else
        shown += sequence;
      i += length;
    } else {
      append_escaped(shown, text.substr(i, 1));
      ++i;
    }
  }
}

}  // namespace

void append_hex(std::string& out, std::uint32_t value, int digits, hex_case letters) {
  const char* hex = letters == hex_case::upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[value >> shift & 15];
}

std::string printable(std::string_view text, text_encoding encoding) {
  std::string shown;
  shown.reserve(text.size());
  append_printable(shown, text, encoding, backslash::doubled);
  return shown;
}

std::string printable_file_name(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  append_printable(shown, name, text_encoding::utf8, backslash::kept);
  return shown;
}

std::size_t cut_point(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // A UTF-8 sequence that begins at most three bytes before the cut and runs past it.
  for (std::size_t back = 1; back <= 3 && back <= at; ++back)
    if (utf8_length(text, at - back) > back) return at - back;
  return at;
}

std::string quote(std::string_view text, text_encoding encoding) {
  bool cut = text.size() > max_quoted;
  std::string quoted(1, '"');
  append_printable(quoted, text.substr(0, cut_point(text, max_quoted)), encoding, backslash::doubled);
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
