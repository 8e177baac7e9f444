#include "check/script_share.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/byte_classes.h"
#include "text/utf8_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelbrim::check {

namespace {

#if defined(__SSE2__)
// Loaded from `16 - count`: 0xFF in the first `count` bytes.
constexpr std::array<unsigned char, 32> first_bytes = [] {
  std::array<unsigned char, 32> bytes{};
  for (std::size_t i = 0; i < 16; ++i) bytes[i] = 0xFF;
  return bytes;
}();
#endif

}  // namespace

std::size_t script_share::skip_ascii(const char* data, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  // Sixteen bytes a step: a byte is a letter when, with bit 5 set, it is a to z. Each byte lane
  // counts its letters, for at most 255 steps before the lanes are summed.
  const __m128i lower_case = _mm_set1_epi8(0x20);
  const __m128i letter_a = _mm_set1_epi8('a');
  const __m128i after_a = _mm_set1_epi8('z' - 'a');
  while (size - i >= 16) {
    __m128i lanes = _mm_setzero_si128();
    bool high_found = false;
    for (int steps = 0; steps < 255 && size - i >= 16; ++steps) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      __m128i from_a = _mm_sub_epi8(_mm_or_si128(block, lower_case), letter_a);
      __m128i letters = _mm_cmpeq_epi8(_mm_min_epu8(from_a, after_a), from_a);
      if (int high = _mm_movemask_epi8(block)) {
        // The bytes before the first byte above 127 count here; its character is read next.
        auto ascii = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(high)));
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first_bytes.data() + 16 - ascii));
        lanes = _mm_sub_epi8(lanes, _mm_and_si128(letters, before));
        i += ascii;
        high_found = true;
        break;
      }
      lanes = _mm_sub_epi8(lanes, letters);
      i += 16;
    }
    __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    latin1_letters_ += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                       static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    if (high_found) return i;
  }
#endif
  for (; i < size && static_cast<unsigned char>(data[i]) < 0x80; ++i)
    if (is_letter(data[i])) ++latin1_letters_;
  return i;
}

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
    i = skip_ascii(data, i, size);
    if (i == size) break;
    any_high_byte_ = true;
    // A letter of U+0080 to U+00FF, the most of a Latin-script text's bytes above 127, at once.
    if ((bytes[i] & 0xFE) == 0xC2 && size - i >= 2 && (bytes[i + 1] & 0xC0) == 0x80) {
      if (is_latin1_letter(static_cast<unsigned char>((bytes[i] & 0x03) << 6 | (bytes[i + 1] & 0x3F))))
        ++latin1_letters_;
      i += 2;
      continue;
    }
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
