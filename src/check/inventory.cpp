/*
 * Tallies what verse texts are made of and prints the tallies with the place of first use. Each
 * on_verse call adds to two tables: an array indexed by byte value and an ordered map for
 * characters above ASCII. When characters are counted, ASCII still goes to the array, and so do
 * bytes that form no UTF-8 sequence, which is why lines reads the array in two halves around the
 * map.
 */
#include "check/inventory.h"

#include "diagnostics/messages.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

using diagnostics::append_hex;
using diagnostics::hex_case;
using diagnostics::printable_file_name;
using diagnostics::quote;
using diagnostics::text_encoding;

namespace {

void append_place(std::string& out, std::uint64_t count, std::string_view file, std::uint64_t line) {
  out += ' ';
  out += std::to_string(count);
  out += ' ';
  out += printable_file_name(file);
  out += ':';
  out += std::to_string(line);
  out += '\n';
}

}  // namespace

void byte_inventory::count(place& at, std::string_view file, std::uint64_t line) {
  // A place starts at zero, also when the map has just created it, so only the first use records
  // file and line.
  if (at.count++ == 0) {
    at.first_line = line;
    at.first_file = file;
  }
}

void byte_inventory::on_verse(std::string_view text, std::string_view file, std::uint64_t line, bool utf8) {
  // Read as unsigned, since a plain char may be negative from 0x80 up and would be a wrong index.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    if (characters_ && !utf8 && bytes[i] >= 0x80) {
      // An ISO-8859-1 byte is the code point of its value.
      count(beyond_ascii_[bytes[i]], file, line);
      ++i;
      continue;
    }
    if (!characters_ || bytes[i] < 0x80) {
      count(bytes_[bytes[i]], file, line);
      ++i;
      continue;
    }
    utf8_sequence sequence = decode_utf8_sequence(bytes + i, text.size() - i);
    if (sequence.state != utf8_sequence::status::valid) {
      // Only one byte is passed over, so a valid sequence that begins at the next byte is still
      // recognised.
      count(bytes_[bytes[i]], file, line);  // a byte of no sequence, on its own
      ++i;
      continue;
    }
    count(beyond_ascii_[sequence.code], file, line);
    i += sequence.length;
  }
}

std::string byte_inventory::lines() const {
  std::string out;
  if (!characters_) {
    for (std::size_t byte = 0; byte < bytes_.size(); ++byte) {
      const place& at = bytes_[byte];
      if (at.count == 0) continue;
      append_hex(out, static_cast<std::uint32_t>(byte), 2);
      out += ' ';
      out += quote(std::string(1, static_cast<char>(byte)));
      append_place(out, at.count, at.first_file, at.first_line);
    }
    return out;
  }
  auto character_line = [&out](char32_t c, std::string_view utf8, const place& at) {
    out += "U+";
    // At least four digits, more only when the value needs them: U+00E9, U+1F600, U+10FFFF.
    append_hex(out, c, c > 0xFFFFF ? 6 : c > 0xFFFF ? 5 : 4, hex_case::upper);
    out += ' ';
    for (char byte : utf8) append_hex(out, static_cast<unsigned char>(byte), 2);
    out += ' ';
    out += quote(utf8, text_encoding::utf8);
    append_place(out, at.count, at.first_file, at.first_line);
  };
  for (std::size_t byte = 0; byte < 0x80; ++byte)
    if (bytes_[byte].count > 0)
      character_line(static_cast<char32_t>(byte), std::string(1, static_cast<char>(byte)), bytes_[byte]);
  for (const auto& [c, at] : beyond_ascii_) {
    // The map keeps code points and not the input bytes, so an ISO-8859-1 byte e9 is listed with
    // the UTF-8 bytes c3a9.
    std::string utf8;
    append_utf8(utf8, c);
    character_line(c, utf8, at);
  }
  // Counting characters, the upper half of the array holds stray bytes only, because valid
  // sequences went to the map.
  for (std::size_t byte = 0x80; byte < bytes_.size(); ++byte) {
    const place& at = bytes_[byte];
    if (at.count == 0) continue;
    out += "not-utf8 ";
    append_hex(out, static_cast<std::uint32_t>(byte), 2);
    out += ' ';
    out += quote(std::string(1, static_cast<char>(byte)), text_encoding::utf8);
    append_place(out, at.count, at.first_file, at.first_line);
  }
  return out;
}

}  // namespace zelbrim::check
