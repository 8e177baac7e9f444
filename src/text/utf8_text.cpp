#include "text/utf8_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_classes.h"
#include "generated/utf8_composition.h"
#include "text/utf8_decoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
      return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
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
    case 0x2007: case 0x2008: case 0x2009: case 0x200A: case 0x202F: case 0x205F:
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

std::size_t decode_utf8(char* text, std::size_t size, std::size_t first_high, utf8_findings& findings) {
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
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    bool letter_before = after_ascii && is_letter(out[-1]);
    after_ascii = false;
    // U+0080 to U+00FF, the common case, straight to their bytes.
    if ((bytes[0] == 0xC2 || bytes[0] == 0xC3) && end - in >= 2 && (bytes[1] & 0xC0) == 0x80) {
      *out++ = static_cast<char>(bytes[0] << 6 | (bytes[1] & 0x3F));
      in += 2;
      continue;
    }
    utf8_sequence sequence = decode_utf8_sequence(bytes, static_cast<std::size_t>(end - in));
    if (sequence.state != utf8_sequence::status::valid) {
      // Each byte of a broken sequence is kept, and may start a sequence of its own.
      findings.add_invalid_byte(bytes[0]);
      *out++ = *in++;
      continue;
    }
    // The sequence is read before its form is written: the form is no longer.
    char32_t character = sequence.code;
    in += sequence.length;
    if (character <= 0xFF) {
      *out++ = static_cast<char>(character);
      continue;
    }
    if (character >= first_combining_mark && character <= last_combining_mark) {
      // Only a letter that stands in the text as itself takes a mark.
      if (letter_before) {
        if (unsigned char letter = composed_letter(out[-1], character)) {
          out[-1] = static_cast<char>(letter);
          continue;
        }
      }
    } else if (std::optional<std::string_view> form = fixed_form(character)) {
      std::memmove(out, form->data(), form->size());
      out += form->size();
      continue;
    }
    findings.add_unconvertible(character);
    *out++ = unconvertible_mark;
  }
  return static_cast<std::size_t>(out - text);
}

utf8_input::utf8_input(text_input& input, stream_observer& observer)
    : input_(input), observer_(observer), findings_(std::make_unique<utf8_findings>()) {}

utf8_input::~utf8_input() = default;

read_status utf8_input::next_piece(std::span<char>& piece, std::size_t max_chars) {
  read_status status = input_.next_piece(piece, max_chars);
  if (status != read_status::ok) return status;
  std::uint64_t number = line_;
  if (input_.piece_ended_line()) ++line_;
  std::size_t ascii = input_.known_ascii(piece);
  if (ascii != piece.size())
    piece = decode(piece, ascii, number);
  else if (keep_undecoded_)
    undecoded_.clear();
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

std::span<char> utf8_input::decode(std::span<char> text, std::size_t first_high, std::uint64_t line) {
  if (keep_undecoded_) undecoded_.assign(text.data(), text.size());
  utf8_findings& findings = *findings_;
  std::size_t length = decode_utf8(text.data(), text.size(), first_high, findings);
  if (keep_undecoded_) decoded_ = std::string_view(text.data(), length);
  input_.look_ahead(text.data() + text.size());
  if (!findings.empty()) {
    if (!findings.invalid_bytes().empty())
      observer_.on_event({stream_event_kind::not_utf8, line, 0, 0, findings.invalid_bytes()});
    if (!findings.unconvertible().empty())
      observer_.on_event({stream_event_kind::unconvertible, line, 0, 0, findings.unconvertible()});
    findings.clear();
  }
  return text.first(length);
}

}  // namespace zelbrim
