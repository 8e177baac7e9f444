#include "check/script_share.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_classes.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

script_census script_share::census() const {
  script_census counted = beyond_;
  counted.add_latin1_letters(latin1_letters_);
  return counted;
}

void script_share::count(char32_t code, std::uint64_t line) {
  if (code < 0x100) {
    if (code < 0x80 ? is_letter(static_cast<char>(code)) : is_latin1_letter(static_cast<unsigned char>(code)))
      ++latin1_letters_;
    return;
  }
  // Signs and marks beyond ISO-8859-1 (dashes, quotes) take fixed forms or are few: only the
  // letters of the scripts that have names count.
  script which = script_of(code);
  if (which == script::other) return;
  beyond_.add_beyond(code);
  ++letters_[static_cast<std::size_t>(which)];
  std::uint64_t& first = first_line_[static_cast<std::size_t>(which)];
  if (first == 0) first = line;
}

void script_share::on_block(const char* data, std::size_t size, std::uint64_t offset, std::uint64_t line) {
  next_.on_block(data, size, offset, line);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  if (pending_size_ > 0 && size > 0) {
    std::size_t before = pending_size_;
    std::size_t taken = std::min<std::size_t>(size, sizeof pending_ - before);
    std::memcpy(pending_ + before, bytes, taken);
    utf8_sequence sequence = decode_utf8_sequence(pending_, before + taken);
    if (sequence.state == utf8_sequence::status::cut_short) {
      pending_size_ = static_cast<std::uint8_t>(before + taken);
      return;
    }
    pending_size_ = 0;
    if (sequence.state == utf8_sequence::status::valid) count(sequence.code, line);
    // A broken sequence ends before the byte that broke it, which may start one.
    i = sequence.length > before ? sequence.length - before : 0;
  }
  while (i < size) {
    if (bytes[i] < 0x80) {
      if (bytes[i] == '\n') ++line;
      else if (is_letter(static_cast<char>(bytes[i]))) ++latin1_letters_;
      ++i;
      continue;
    }
    utf8_sequence sequence = decode_utf8_sequence(bytes + i, size - i);
    if (sequence.state == utf8_sequence::status::cut_short) {
      std::memcpy(pending_, bytes + i, sequence.length);
      pending_size_ = sequence.length;
      return;
    }
    if (sequence.state == utf8_sequence::status::valid) count(sequence.code, line);
    i += sequence.length;
  }
}

}  // namespace zelbrim::check
