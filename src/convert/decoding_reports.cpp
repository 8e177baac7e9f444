/*
 * Turns decoding events into messages on the error output, writing the first ones of each kind in
 * full and only counting the rest. report runs during reading, count_input adds the totals of an
 * input, and finish writes the closing lines from both, so it must come last.
 */
#include "convert/decoding_reports.h"

#include <algorithm>
#include <charconv>

namespace zelbrim {

namespace {

// `value` in upper-case hexadecimal, at least `digits` digits, after `prefix`.
void append_hex(std::string& out, std::string_view prefix, char32_t value, int digits) {
  // Eight digits hold any 32-bit value in hexadecimal, so the conversion cannot run out of room.
  char hex[8];
  auto formatted = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(value), 16);
  auto length = static_cast<int>(formatted.ptr - hex);
  out += prefix;
  // Pads on the left up to the least width: 0x41 with 4 digits becomes 0041, while a longer value
  // stays whole.
  out.append(static_cast<std::size_t>(std::max(0, digits - length)), '0');
  // to_chars writes lower-case letters; 32 is the distance to upper case in ASCII.
  for (const char* p = hex; p != formatted.ptr; ++p) out += *p >= 'a' ? static_cast<char>(*p - 32) : *p;
}

// Decimal digits of `value`, in `buffer`.
std::string_view decimal(std::uint64_t value, char (&buffer)[24]) {
  // The largest 64-bit value has 20 digits, so it fits. The view points into the caller's buffer
  // and holds only until that is used again.
  auto formatted = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<std::size_t>(formatted.ptr - buffer)};
}

constexpr std::string_view probably_not_utf8 =
    "most lines with bytes above 127 are not UTF-8: the text is probably not UTF-8, so leave out option u";

}  // namespace

void decoding_reports::report(const stream_event& event, std::string_view place) {
  bool characters = event.kind == stream_event_kind::unconvertible;
  if (!characters && event.kind != stream_event_kind::not_utf8) return;
  // Counted before the limit is tested, because finish weighs all such events against the decoded
  // lines, not just those written out.
  if (!characters) ++not_utf8_lines_;
  // Each kind has its own limit, so many events of one do not silence the other.
  unreported& kind = characters ? unconvertible_ : not_utf8_;
  if (kind.reported == max_decoding_reports) {
    // Only the first event past the limit leaves its place and line, for the closing message;
    // later ones just raise the count.
    if (kind.more++ == 0) {
      kind.first_place = place;
      kind.first_line = event.line;
    }
    return;
  }
  ++kind.reported;
  values_.clear();
  for (char32_t value : event.values) {
    if (!values_.empty()) values_ += ' ';
    if (characters)
      append_hex(values_, "U+", value, 4);
    else
      append_hex(values_, "0x", value, 2);
  }
  char digits[24];
  std::string_view number = decimal(event.line, digits);
  if (characters) {
    errors_.write({"\nNot in ISO-8859-1: ", values_, " on ", place, number, ", written as ?\n"});
  } else if (event.values.size() == 1) {
    errors_.write({"\nNot UTF-8: byte ", values_, " on ", place, number, ", kept as it is\n"});
  } else {
    errors_.write({"\nNot UTF-8: bytes ", values_, " on ", place, number, ", kept as they are\n"});
  }
}

// Adds to the totals, so it may be called for several inputs, once for each.
void decoding_reports::count_input(const utf8_input& input) {
  decoded_lines_ += input.decoded_lines();
  census_.add(input.census());
}

void decoding_reports::finish() {
  char count[24], line[24];
  if (unconvertible_.more > 0)
    errors_.write({"\nNot in ISO-8859-1: characters on ", decimal(unconvertible_.more, count),
                   unconvertible_.more == 1 ? " more line, on " : " more lines, the first on ",
                   unconvertible_.first_place, decimal(unconvertible_.first_line, line), ", written as ?\n"});
  // True for more than half: 6 of 10 gives 6 > 4, but 5 of 10 gives 5 > 5. The subtraction is
  // unsigned, so the lines must have been added by count_input first.
  bool most_not_utf8 = not_utf8_lines_ > decoded_lines_ - not_utf8_lines_;
  // The advice to leave out option u is joined to the closing count when there is one, and
  // otherwise gets a message of its own, so it appears once at most.
  if (not_utf8_.more > 0)
    errors_.write({"\nNot UTF-8: bytes on ", decimal(not_utf8_.more, count),
                   not_utf8_.more == 1 ? " more line, on " : " more lines, the first on ", not_utf8_.first_place,
                   decimal(not_utf8_.first_line, line), ", kept as they are", most_not_utf8 ? "; " : "",
                   most_not_utf8 ? probably_not_utf8 : "", "\n"});
  else if (most_not_utf8)
    errors_.write({"\nNot UTF-8: ", probably_not_utf8, "\n"});
  if (census_.mostly_beyond()) {
    script main = census_.main_script();
    std::string_view name = script_name(main);
    // Reuses count, whose earlier contents have already been written.
    std::string_view letters = decimal(census_.beyond(), count);
    if (name.empty())
      errors_.write({"\nNot in ISO-8859-1: ", letters,
                     " letters written as ?: ISO-8859-1 cannot hold their script, so the document is mostly ?\n"});
    else
      errors_.write({"\nNot in ISO-8859-1: ", letters, " letters written as ?, most of them ", name,
                     ": ISO-8859-1 cannot hold the script, so the document is mostly ?",
                     main == script::hebrew ? "; Hebrew is converted from its Latin transliteration, with option h" : "",
                     "\n"});
  }
}

}  // namespace zelbrim
