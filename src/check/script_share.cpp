#include "check/script_share.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_classes.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

namespace {

constexpr std::uint64_t high_bits = 0x8080808080808080u;

}  // namespace

script_census script_share::census() const {
  script_census counted = beyond_;
  counted.add_latin1_letters(latin1_letters_);
  return counted;
}

template <typename line_of>
void script_share::count(char32_t code, line_of line) {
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
  if (first == 0) first = line();
}

void script_share::on_block(const char* data, std::size_t size, std::uint64_t offset, std::uint64_t line) {
  next_.on_block(data, size, offset, line);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  // The line of a byte, counted only for the first letter of a script.
  auto line_at = [&](std::size_t at) { return line + count_line_feeds(data, data + at); };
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
    if (sequence.state == utf8_sequence::status::valid) count(sequence.code, [&] { return line; });
    // A broken sequence ends before the byte that broke it, which may start one.
    i = sequence.length > before ? sequence.length - before : 0;
  }
  while (i < size) {
    // ASCII eight bytes at a time: a byte is a letter when, with bit 5 set, it is a to z.
    // Each byte lane counts its letters, for at most 255 words before the lanes are summed.
    for (bool ascii = true; ascii && size - i >= 8;) {
      std::uint64_t lanes = 0;
      for (int words = 0; words < 255 && size - i >= 8; ++words, i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & high_bits) {
          ascii = false;
          break;
        }
        std::uint64_t small = word | 0x2020202020202020u;
        std::uint64_t from_a = small + 0x1F1F1F1F1F1F1F1Fu;  // high bit: at least 'a'
        std::uint64_t past_z = small + 0x0505050505050505u;  // high bit: above 'z'
        lanes += (from_a & ~past_z & high_bits) >> 7;
      }
      // Pairs of lanes first, so that no sum of up to 8 * 255 outgrows its lane.
      std::uint64_t pairs = (lanes & 0x00FF00FF00FF00FFu) + ((lanes >> 8) & 0x00FF00FF00FF00FFu);
      latin1_letters_ += (pairs * 0x0001000100010001u) >> 48;
    }
    if (i == size) break;
    if (bytes[i] < 0x80) {
      if (is_letter(static_cast<char>(bytes[i]))) ++latin1_letters_;
      ++i;
      continue;
    }
    any_high_byte_ = true;
    utf8_sequence sequence = decode_utf8_sequence(bytes + i, size - i);
    if (sequence.state == utf8_sequence::status::cut_short) {
      std::memcpy(pending_, bytes + i, sequence.length);
      pending_size_ = sequence.length;
      return;
    }
    if (sequence.state == utf8_sequence::status::valid) count(sequence.code, [&, at = i] { return line_at(at); });
    i += sequence.length;
  }
}

}  // namespace zelbrim::check
