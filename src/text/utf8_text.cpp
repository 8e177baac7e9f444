#include "text/utf8_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_classes.h"
#include "generated/utf8_composition.h"
#include "platform/cpu_features.h"
#include "text/utf8_decoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(ZELBRIM_X86)
#include <immintrin.h>
#endif

namespace zelbrim {

namespace {

constexpr char32_t byte_order_mark = 0xFEFF;

bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Moves `count` (below 16) bytes from `in` down to `out`, which is never after it: every byte
// is loaded before any is stored, so the two may overlap.
void move_short(const char* in, std::size_t count, char* out) {
  if (count >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + count - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + count - 8, &tail, 8);
  } else if (count >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + count - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + count - 4, &tail, 4);
  } else if (count > 0) {
    char first = in[0], middle = in[count / 2], last = in[count - 1];
    out[0] = first;
    out[count / 2] = middle;
    out[count - 1] = last;
  }
}

// Moves the run of ASCII bytes at `in` down to `out`, which is never after it, and both past
// the run; `begin` is the start of the text. A block is stored only once it has been read, and
// only its ASCII bytes: the bytes after them are still to be read.
void move_ascii(const char* begin, const char*& in, const char* end, char*& out) {
  std::size_t ascii;
#if defined(__SSE2__)
  for (;;) {
    if (end - in < 16) {
      auto rest = static_cast<std::size_t>(end - in);
      if (end - begin < 16) {
        ascii = 0;
        while (ascii < rest && !is_high(in[ascii])) ++ascii;
        break;
      }
      // The last 16 bytes of the text; those before `in` may have been overwritten, but only
      // the high bits of the rest are looked at.
      __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
      auto high = static_cast<unsigned>(_mm_movemask_epi8(last)) >> (16 - rest);
      ascii = high != 0 ? static_cast<std::size_t>(std::countr_zero(high)) : rest;
      break;
    }
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // The high bits of the bytes: zero for a block of ASCII.
    auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high != 0) {
      ascii = static_cast<std::size_t>(std::countr_zero(high));
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    in += 16;
    out += 16;
  }
#else
  (void)begin;
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  while (end - in >= 8) {
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    if (word & high_bits) break;
    std::memcpy(out, &word, sizeof word);
    in += 8;
    out += 8;
  }
  ascii = 0;
  while (in + ascii < end && !is_high(in[ascii])) ++ascii;
#endif
  move_short(in, ascii, out);
  in += ascii;
  out += ascii;
}

// The ISO-8859-1 letter that `letter` (ASCII) and the combining `mark` compose to, or 0.
unsigned char composed_letter(char letter, char32_t mark) {
  int row = composition_row[mark - first_combining_mark];
  if (row < 0) return 0;
  int column = letter <= 'Z' ? letter - 'A' : 26 + (letter - 'a');
  return composed_letters[row][column];
}

}  // namespace

utf8_sequence decode_utf8_sequence(const unsigned char* p, std::size_t available) {
  using status = utf8_sequence::status;
  unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1, status::valid};
  std::uint8_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0xC2) return {0, 1, status::invalid};
  if (lead < 0xE0) {
    length = 2;
  } else if (lead < 0xF0) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // below it, overlong
    if (lead == 0xED) high = 0x9F;  // above it, a surrogate
  } else if (lead < 0xF5) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // below it, overlong
    if (lead == 0xF4) high = 0x8F;  // above it, beyond U+10FFFF
  } else {
    return {0, 1, status::invalid};
  }
  char32_t code = lead & (0x7F >> length);
  for (std::uint8_t i = 1; i < length; ++i) {
    if (i == available) return {0, i, status::cut_short};
    if (p[i] < low || p[i] > high) return {0, i, status::invalid};
    low = 0x80, high = 0xBF;
    code = code << 6 | (p[i] & 0x3F);
  }
  return {code, length, status::valid};
}

void append_utf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
    return;
  }
  if (character < 0x800) {
    out += static_cast<char>(0xC0 | character >> 6);
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | character >> 12);
    out += static_cast<char>(0x80 | (character >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | character >> 18);
    out += static_cast<char>(0x80 | (character >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (character >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (character & 0x3F));
}

std::optional<std::string_view> fixed_form(char32_t character) {
  switch (character) {
    // The modifier letters that stand for an apostrophe (as in "man\u02BCs") are one too.
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
    case 0x02B9: case 0x02BB: case 0x02BC:
      return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: case 0x02BA:
      return "\"";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
      return "-";
    case 0x2026: return "...";
    case 0x2022: return "\xB7";
    case 0x20AC: return "EUR";
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x0160: return "S";
    case 0x0161: return "s";
    case 0x017D: return "Z";
    case 0x017E: return "z";
    case 0x0178: return "Y";
    case 0x0192: return "f";
    case 0x02C6: return "^";
    case 0x02DC: return "~";
    case 0x2122: return "TM";
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006:
    case 0x2007: case 0x2008: case 0x2009: case 0x200A: case 0x202F: case 0x205F: case 0x3000:
      return " ";
    case 0x200B: case 0x200C: case 0x200D: case 0x2060: case byte_order_mark:
      return "";
    default:
      return std::nullopt;
  }
}

void utf8_findings::clear() {
  unconvertible_.clear();
  unconvertible_seen_.clear();
  invalid_bytes_.clear();
  invalid_seen_.reset();
  above_ascii = false;
}

void utf8_findings::add_unconvertible(char32_t character) {
  if (unconvertible_.size() < list_search_limit) {
    if (std::find(unconvertible_.begin(), unconvertible_.end(), character) != unconvertible_.end()) return;
  } else {
    if (unconvertible_seen_.empty()) unconvertible_seen_.insert(unconvertible_.begin(), unconvertible_.end());
    if (!unconvertible_seen_.insert(character).second) return;
  }
  unconvertible_.push_back(character);
}

void utf8_findings::add_invalid_byte(unsigned char byte) {
  if (invalid_seen_[byte]) return;
  invalid_seen_[byte] = true;
  invalid_bytes_.push_back(byte);
}

namespace {

// Decodes the character or the byte of no valid sequence at `in` (a byte above 127) to `out`
// and moves both past it; `letter_before` says that the character before it is an ASCII letter.
// With `matching`, a character without an ISO-8859-1 form is kept as it stands.
template <bool matching>
inline void decode_one(const char*& in, const char* end, char*& out, bool letter_before, utf8_findings& findings) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  // U+0080 to U+00FF, the common case, straight to their bytes.
  if ((bytes[0] == 0xC2 || bytes[0] == 0xC3) && end - in >= 2 && (bytes[1] & 0xC0) == 0x80) {
    *out++ = static_cast<char>(bytes[0] << 6 | (bytes[1] & 0x3F));
    in += 2;
    return;
  }
  utf8_sequence sequence = decode_utf8_sequence(bytes, static_cast<std::size_t>(end - in));
  if (sequence.state != utf8_sequence::status::valid) {
    // Each byte of a broken sequence is kept, and may start a sequence of its own.
    if constexpr (!matching) findings.add_invalid_byte(bytes[0]);
    *out++ = *in++;
    return;
  }
  // The sequence is read before its form is written: the form is no longer.
  char32_t character = sequence.code;
  std::size_t length = sequence.length;
  in += length;
  if (character <= 0xFF) {
    *out++ = static_cast<char>(character);
    return;
  }
  if (character >= first_combining_mark && character <= last_combining_mark) {
    // Only a letter that stands in the text as itself takes a mark.
    if (letter_before) {
      if (unsigned char letter = composed_letter(out[-1], character)) {
        out[-1] = static_cast<char>(letter);
        return;
      }
    }
  } else if (std::optional<std::string_view> form = fixed_form(character)) {
    std::memmove(out, form->data(), form->size());
    out += form->size();
    return;
  }
  if constexpr (matching) {
    std::memmove(out, in - length, length);
    out += length;
  } else {
    findings.add_unconvertible(character);
    findings.census.add_beyond(character);
    *out++ = unconvertible_mark;
  }
}

// decode_utf8, or with `matching` set, matching_form (and `findings` untouched).
template <bool matching>
std::size_t decode_in_place(char* text, std::size_t size, std::size_t first_high, utf8_findings& findings) {
  const char* in = text + first_high;
  const char* const end = text + size;
  char* out = text + first_high;
  // Whether the character before `in` is ASCII, and so the byte before `out`.
  bool after_ascii = first_high > 0;
  for (;;) {
    const char* run = in;
    move_ascii(text, in, end, out);
    if (in != run) after_ascii = true;
    if (in == end) break;
    findings.above_ascii = true;
    bool letter_before = after_ascii && is_letter(out[-1]);
    after_ascii = false;
    decode_one<matching>(in, end, out, letter_before, findings);
  }
  return static_cast<std::size_t>(out - text);
}

}  // namespace

std::size_t decode_utf8(char* text, std::size_t size, std::size_t first_high, utf8_findings& findings) {
  return decode_in_place<false>(text, size, first_high, findings);
}

namespace {

// What a decoder of one line does after its vector steps, and for every character they leave:
// the bytes of [in, end) one by one into `out`. `text` is the line's start.
[[gnu::noinline]] std::size_t decode_rest(const char* text, const char* in, const char* end, char* decoded, char* out,
                        utf8_findings& findings) {
  while (in != end) {
    if (!is_high(*in)) {
      *out++ = *in++;
      continue;
    }
    findings.above_ascii = true;
    decode_one<false>(in, end, out, in != text && is_letter(in[-1]), findings);
  }
  return static_cast<std::size_t>(out - decoded);
}

// decode_utf8_into without vector steps: the reference, in place on a copy.
std::size_t decode_copy(const char* text, std::size_t size, std::size_t first_high, char* decoded,
                        utf8_findings& findings) {
  if (size != 0) std::memcpy(decoded, text, size);
  bool above_ascii = std::any_of(text + first_high, text + size, is_high);
  std::size_t length = decode_utf8(decoded, size, first_high, findings);
  findings.above_ascii = above_ascii;
  return length;
}

#if defined(ZELBRIM_X86)

// For each set of lead bytes among 8 (bit i: byte i is one), the shuffle that keeps the other
// bytes in order; the rest of the 8 is zero.
constexpr std::array<std::array<std::int8_t, 16>, 256> drop_leads = [] {
  std::array<std::array<std::int8_t, 16>, 256> table{};
  for (int leads = 0; leads < 256; ++leads) {
    int kept = 0;
    for (int i = 0; i < 8; ++i)
      if (!(leads >> i & 1)) table[leads][kept++] = static_cast<std::int8_t>(i);
    while (kept < 16) table[leads][kept++] = -128;
  }
  return table;
}();

// How many of 8 bytes are no lead bytes, for each set of lead bytes.
constexpr std::array<std::uint8_t, 256> kept_bytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (int leads = 0; leads < 256; ++leads) table[leads] = static_cast<std::uint8_t>(8 - std::popcount(static_cast<unsigned>(leads)));
  return table;
}();

// 16 bytes a step: a step whose bytes above 127 are all pairs C2 xx and C3 xx (a lead in the
// last byte is read again with the next step) turns each pair into its letter's byte, with
// one shuffle for each half of the step; any other step writes its ASCII bytes and then one
// character the reference's way. Stores may write past what they keep, never past the text's
// length.
[[gnu::target("ssse3")]] std::size_t decode_ssse3(const char* text, std::size_t size, std::size_t first_high,
                                                  char* decoded, utf8_findings& findings) {
  if (first_high != 0) std::memcpy(decoded, text, first_high);
  const char* in = text + first_high;
  const char* const end = text + size;
  char* out = decoded + first_high;
  const __m128i lead_c2 = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i lead_c3 = _mm_set1_epi8(static_cast<char>(0xC3));
  const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
  while (end - in >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
      in += 16;
      out += 16;
      continue;
    }
    findings.above_ascii = true;
    __m128i is_c3 = _mm_cmpeq_epi8(block, lead_c3);
    auto leads = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lead_c2), is_c3)));
    auto continuations =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(block, top_bits), continuation)));
    unsigned last = leads >> 15;
    unsigned inner = leads & 0x7FFF;
    if (continuations == inner << 1 && high == (leads | continuations)) {
      // The byte after a C3 is its letter's byte less 0x40; after a C2 it is the byte itself.
      __m128i letters = _mm_add_epi8(block, _mm_and_si128(_mm_slli_si128(is_c3, 1), _mm_set1_epi8(0x40)));
      unsigned low_leads = inner & 0xFF, high_leads = inner >> 8;
      __m128i low = _mm_shuffle_epi8(letters, _mm_loadu_si128(reinterpret_cast<const __m128i*>(drop_leads[low_leads].data())));
      __m128i upper = _mm_shuffle_epi8(_mm_srli_si128(letters, 8),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(drop_leads[high_leads].data())));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
      out += kept_bytes[low_leads];
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), upper);
      out += kept_bytes[high_leads] - last;
      in += 16 - last;
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    auto ascii = static_cast<unsigned>(std::countr_zero(high));
    in += ascii;
    out += ascii;
    decode_one<false>(in, end, out, in != text && is_letter(in[-1]), findings);
  }
  auto rest = static_cast<std::size_t>(end - in);
  if (rest > 0 && size >= 16) {
    // The last 16 bytes of the line hold the rest: when it is ASCII, it is copied as it is.
    __m128i last_block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    if ((static_cast<unsigned>(_mm_movemask_epi8(last_block)) >> (16 - rest)) == 0) {
      move_short(in, rest, out);
      return static_cast<std::size_t>(out + rest - decoded);
    }
  }
  return decode_rest(text, in, end, decoded, out, findings);
}

#if defined(ZELBRIM_X86_AVX2)

std::size_t decode_avx2_with_others(const char* text, const char* in, const char* end, char* decoded, char* out,
                                    utf8_findings& findings);

// decode_avx2 from `in` on, `out` behind it, in the line [text, end) that decodes to `decoded`:
// 32-byte steps while a step's 33 bytes are in the line, each storing its bytes as they are and
// going on after its ASCII ones; at its first byte above 127 a pair C2 xx or C3 xx becomes its
// letter's byte. Then the rest, at most 32 bytes, whose bytes above 127 one load finds: copied
// as it is, then each pair's letter written in its place and what follows the pair copied
// again, one byte further down. Any other character is decoded the reference's way; in the
// first pass the rest of the line is left to decode_avx2_with_others for it, so that the steps
// of the common line keep no register across a call. Stores may write past what they keep,
// never past the line's length.
template <bool first_pass>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline std::size_t decode_avx2_from(
    const char* text, const char* in, const char* end, char* decoded, char* out, utf8_findings& findings) {
  auto size = static_cast<std::size_t>(end - text);
  if (size > 32) {
    const char* const limit = end - 32;
    while (in < limit) {
      __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), block);
      auto high = static_cast<unsigned>(_mm256_movemask_epi8(block));
      if (high == 0) {
        in += 32;
        out += 32;
        continue;
      }
      auto ascii = static_cast<unsigned>(std::countr_zero(high));
      in += ascii;
      out += ascii;
      std::uint16_t pair;
      std::memcpy(&pair, in, sizeof pair);
      // The lead C2 or C3 in the low byte, a continuation byte in the high one.
      if ((pair & 0xC0FE) == 0x80C2) {
        // C2 keeps the second byte, C3 adds 0x40 to it: the lead shifted by 6 is 0x80 or 0xC0
        // in its low byte, and 0x80 more makes it 0 or 0x40.
        *out++ = static_cast<char>(static_cast<unsigned char>(in[1]) + (static_cast<unsigned>(pair) << 6) + 0x80);
        in += 2;
        continue;
      }
      if constexpr (first_pass) {
        return decode_avx2_with_others(text, in, end, decoded, out, findings);
      } else {
        findings.above_ascii = true;
        decode_one<false>(in, end, out, in != text && is_letter(in[-1]), findings);
      }
    }
  }
  auto rest = static_cast<std::size_t>(end - in);
  unsigned high;  // the rest's bytes above 127
  if (size >= 32) {
    high = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32))));
    high = rest != 0 ? high >> (32 - rest) : 0;
  } else if (size >= 16) {
    auto first = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text))));
    auto last = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16))));
    high = first | last << (size - 16);
  } else {
    return decode_rest(text, in, end, decoded, out, findings);
  }
  for (;;) {
    if (rest >= 16) {
      __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + rest - 16), last);
    } else {
      move_short(in, rest, out);
    }
    if (high == 0) {
      out += rest;
      break;
    }
    auto ascii = static_cast<unsigned>(std::countr_zero(high));
    in += ascii;
    out += ascii;
    rest -= ascii;
    std::uint16_t pair = 0;
    if (rest >= 2) std::memcpy(&pair, in, sizeof pair);
    if ((pair & 0xC0FE) != 0x80C2) return decode_rest(text, in, end, decoded, out, findings);
    *out++ = static_cast<char>(static_cast<unsigned char>(in[1]) + (static_cast<unsigned>(pair) << 6) + 0x80);
    in += 2;
    rest -= 2;
    high >>= ascii;
    high >>= 2;
  }
  auto length = static_cast<std::size_t>(out - decoded);
  // Every pair makes the line shorter; every other character above 127 has been told.
  if (length != size) findings.above_ascii = true;
  return length;
}

// The rest of a line from its first character that is no pair C2 xx or C3 xx on.
[[gnu::target("avx2,bmi,bmi2"), gnu::noinline]] std::size_t decode_avx2_with_others(
    const char* text, const char* in, const char* end, char* decoded, char* out, utf8_findings& findings) {
  return decode_avx2_from<false>(text, in, end, decoded, out, findings);
}

// 32 bytes a step: see decode_avx2_from.
[[gnu::target("avx2,bmi,bmi2")]] std::size_t decode_avx2(const char* text, std::size_t size, std::size_t,
                                                         char* decoded, utf8_findings& findings) {
  return decode_avx2_from<true>(text, text, text + size, decoded, decoded, findings);
}

#endif

#endif

using line_decoder = std::size_t (*)(const char*, std::size_t, std::size_t, char*, utf8_findings&);

// The steps of the widest set up to `widest` that this CPU runs.
line_decoder choose_line_decoder(instruction_set widest) {
#if defined(ZELBRIM_X86_AVX2)
  if (widest >= instruction_set::avx2 && cpu_supports(instruction_set::avx2)) return decode_avx2;
#endif
#if defined(ZELBRIM_X86)
  if (widest >= instruction_set::ssse3 && cpu_supports(instruction_set::ssse3)) return decode_ssse3;
#endif
  (void)widest;
  return decode_copy;
}

}  // namespace

std::size_t decode_utf8_into(const char* text, std::size_t size, std::size_t first_high, char* decoded,
                             utf8_findings& findings) {
  static const line_decoder decoder = choose_line_decoder(widest_instruction_set());
  return decoder(text, size, first_high, decoded, findings);
}

std::size_t decode_utf8_into_by(instruction_set widest, const char* text, std::size_t size, std::size_t first_high,
                                char* decoded, utf8_findings& findings) {
  return choose_line_decoder(widest)(text, size, first_high, decoded, findings);
}

std::size_t matching_form(char* text, std::size_t size) {
  utf8_findings unused;
  return decode_in_place<true>(text, size, 0, unused);
}

utf8_input::utf8_input(text_input& input, stream_observer& observer)
    : input_(input), observer_(observer), findings_(std::make_unique<utf8_findings>()) {}

utf8_input::~utf8_input() = default;

const script_census& utf8_input::census() const { return findings_->census; }

read_status utf8_input::next_piece(std::span<char>& piece, std::size_t max_chars) {
  read_status status = input_.next_piece(piece, max_chars);
  if (status != read_status::ok) return status;
  std::uint64_t number = line_;
  if (input_.piece_ended_line()) ++line_;
  std::size_t ascii = input_.known_ascii(piece);
  piece_decoded_ = ascii != piece.size();
  if (piece_decoded_) {
    keep_forms(piece, ascii);
    piece = decode(piece, ascii, number);
  } else if (keep_undecoded_) {
    undecoded_ = {};
  }
  return status;
}

read_status utf8_input::next_line_forms(std::span<char>& line, line_forms& forms) {
  read_status status = input_.next_line(line);
  if (status != read_status::ok) return status;
  std::uint64_t number = line_++;
  std::size_t ascii = input_.known_ascii(line);
  if (ascii != line.size()) {
    // After a line with bytes above 127 nothing is known of this one: the few lines between
    // chapters are worth a look-ahead, which spares an ASCII heading or blank line its forms.
    input_.look_ahead(line.data() + ascii);
    ascii = input_.known_ascii(line);
  }
  if (ascii == line.size()) {
    forms = {line, line};
    if (keep_undecoded_) undecoded_ = {};
    return status;
  }
  keep_forms(line, ascii);
  forms = {file_form_, matching_form_};
  line = decode(line, ascii, number);
  return status;
}

std::optional<std::string_view> utf8_input::undecoded_of(std::string_view part) const {
  std::string_view raw = undecoded(), whole = decoded();
  auto offset = reinterpret_cast<std::uintptr_t>(part.data()) - reinterpret_cast<std::uintptr_t>(whole.data());
  if (raw.empty() || offset > whole.size() || part.size() > whole.size() - offset) return std::nullopt;
  std::size_t after = whole.size() - offset - part.size();
  bool ends_alike = raw.size() >= offset + after && raw.substr(0, offset) == whole.substr(0, offset) &&
                    raw.substr(raw.size() - after) == whole.substr(whole.size() - after);
  if (!ends_alike) return std::nullopt;
  return raw.substr(offset, raw.size() - offset - after);
}

void utf8_input::keep_forms(std::span<const char> text, std::size_t first_high) {
  std::string_view undecoded(text.data(), text.size());
  while (undecoded.starts_with(utf8_byte_order_mark)) undecoded.remove_prefix(utf8_byte_order_mark.size());
  file_form_.assign(undecoded.begin(), undecoded.end());
  matching_form_.assign(text.begin(), text.end());
  utf8_findings unused;
  matching_form_.resize(decode_in_place<true>(matching_form_.data(), matching_form_.size(), first_high, unused));
}

namespace {

// The census and the reports of a decoded line with findings, `line` on disk; then the
// findings are cleared. Out of the way of the lines that have none.
[[gnu::noinline]] void tell_findings(utf8_findings& findings, stream_observer& observer, std::span<const char> decoded,
                                     std::uint64_t line) {
  if (findings.unconvertible().empty()) {
    findings.census.add_latin1_letters(decoded.size());
  } else {
    auto letters = std::count_if(decoded.begin(), decoded.end(), [](char c) {
      return is_letter(c) || is_latin1_letter(static_cast<unsigned char>(c));
    });
    findings.census.add_latin1_letters(static_cast<std::uint64_t>(letters));
  }
  if (!findings.invalid_bytes().empty())
    observer.on_event({stream_event_kind::not_utf8, line, 0, 0, findings.invalid_bytes()});
  if (!findings.unconvertible().empty())
    observer.on_event({stream_event_kind::unconvertible, line, 0, 0, findings.unconvertible()});
  findings.clear();
}

}  // namespace

std::span<char> utf8_input::decode(std::span<char> text, std::size_t first_high, std::uint64_t line) {
  // The line stays as it was in the stream's buffer: it is decoded into a buffer of its own.
  if (keep_undecoded_) undecoded_ = std::string_view(text.data(), text.size());
  utf8_findings& findings = *findings_;
  // Grown, never shrunk: a line costs no allocation once the longest has come.
  if (decoded_.size() < text.size()) decoded_.resize(text.size());
  std::size_t length = decode_utf8_into(text.data(), text.size(), first_high, decoded_.data(), findings);
  std::span<char> result(decoded_.data(), length);
  if (keep_undecoded_) decoded_view_ = std::string_view(decoded_.data(), length);
  if (!findings.above_ascii) {
    // A run of ASCII lines may follow: the stream finds where it ends. After a line with bytes
    // above 127 the next line is decoded from its start instead, which costs less than a
    // look-ahead that stops in it.
    input_.look_ahead(text.data() + text.size());
    return result;
  }
  ++decoded_lines_;
  findings.above_ascii = false;
  if (findings.empty()) {
    // Every byte of a line with no "?" counts as a letter.
    findings.census.add_latin1_letters(length);
    return result;
  }
  tell_findings(findings, observer_, result, line);
  return result;
}

}  // namespace zelbrim
