/*
 * Turns the calls of a reader into one text buffer per book, holding a line such as "4 text" for
 * each verse, with the chapters' records beside it and diagnostics sent to the collector. Each
 * begin call first closes what is open: begin_chapter runs end_chapter, which runs end_verse, so a
 * reader gives only starts and the final end_book. Between begin_verse and the next call, text
 * goes through the text builder to the end of that same buffer, so the last line in it is the open
 * verse's. Findings gather while a verse is decoded and are told when it ends, or later when a
 * lettered segment may still be joined by another.
 */
#include "import/book_builder.h"

#include <algorithm>
#include <cstdio>

#include "import/book_names.h"
#include "import/decimal_text.h"
#include "platform/byte_classes.h"

namespace zelbrim::import {

namespace {

constexpr std::string_view en_dash = "\xE2\x80\x93";

// The digits at the start of `text`, read; false past 2147483647 or with none.
bool take_number(std::string_view& text, std::int32_t& number) {
  std::int64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the 64-bit value never passes ten times the limit plus nine and
    // cannot overflow. On failure `text` and `number` are left as they were.
    if (value > 2147483647) return false;
  }
  if (i == 0) return false;
  number = static_cast<std::int32_t>(value);
  text.remove_prefix(i);
  return true;
}

// Takes one lower-case letter at most: of "4ab" the "b" is left over, and the caller refuses the
// number for it.
bool take_segment(std::string_view& text) {
  if (text.empty() || text.front() < 'a' || text.front() > 'z') return false;
  text.remove_prefix(1);
  return true;
}


std::string code_of(int code) { return std::string(book_code_table()[static_cast<std::size_t>(code)].code); }

std::string code_point(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

std::optional<std::int32_t> parse_number(std::string_view text) {
  std::int32_t number = 0;
  // Anything after the digits makes it no number, so "12a" and "12 " give nothing, as does an
  // empty text.
  if (!take_number(text, number) || !text.empty()) return std::nullopt;
  return number;
}

std::optional<verse_number> parse_verse_number(std::string_view text) {
  verse_number number;
  // Nearly every verse number is a few digits alone.
  if (!text.empty() && text.size() <= 9) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    if (i == text.size()) return verse_number{value, value, false};
  }
  if (!take_number(text, number.first)) return std::nullopt;
  // For "4a-5b", `first` is 4 and `segment` comes from the "a"; then the dash is taken, `last`
  // becomes 5, and the "b" is passed over without being recorded.
  number.segment = take_segment(text);
  number.last = number.first;
  if (text.empty()) return number;
  if (text.front() == '-')
    text.remove_prefix(1);
  else if (text.starts_with(en_dash))
    text.remove_prefix(en_dash.size());
  else
    return std::nullopt;
  if (!take_number(text, number.last)) return std::nullopt;
  take_segment(text);
  // Refuses leftovers ("4-5x") and a bridge that runs backwards ("5-4"). "4-4" passes and counts
  // as the single verse 4.
  if (!text.empty() || number.last < number.first) return std::nullopt;
  return number;
}

void text_builder::append_plain(std::string_view text) {
  flush_space();
  out_->append(text);
  // A title from a single-byte source holds UTF-8 that the verse's decoding must see.
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    high_ = lacking_ = true;
}

std::size_t text_builder::open_bracket() {
  // The size before the space and the bracket, so that close_bracket can cut both away.
  std::size_t restore = out_->size();
  bracket_pending_ = pending_space_;
  // Asks for a space before the bracket even when the source has none; flush_space still drops it
  // at the start of a piece or right after another "[". The space that was really due is kept in
  // bracket_pending_ for an empty note.
  pending_space_ = true;
  flush_space();
  out_->push_back('[');
  after_bracket_ = true;
  return restore;
}

void text_builder::close_bracket(std::size_t restore) {
  after_bracket_ = false;
  // At most a space and "[" were written since `restore`: "abc" (3 bytes) becomes "abc [" (5), so
  // a size up to 3 + 2 that ends in "[" means an empty note. The buffer then goes back to "abc"
  // with its pending space as it was.
  if (out_->back() == '[' && out_->size() <= restore + 2) {
    out_->resize(restore);
    pending_space_ = bracket_pending_;
    return;
  }
  // A space waiting at the end of the note is dropped, so that none stands before "]".
  pending_space_ = false;
  out_->push_back(']');
}

std::string single_byte_to_utf8(std::string_view text, source_encoding encoding) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    // The text builder knows the table; a control byte stays one, for the writer to refuse.
    std::string one;
    text_builder builder;
    builder.start(one);
    // The builder turns a control byte into a pending space, which is never written because
    // nothing follows it. An empty result therefore marks such a byte, and it is encoded by hand
    // below: 0x85 becomes C2 85.
    builder.append(&c, &c + 1, encoding, [](const char*, byte_problem) {});
    if (one.empty()) one = {static_cast<char>(0xC2), static_cast<char>(byte & 0xBF)};
    out += one;
  }
  return out;
}

void book_builder::report(std::uint64_t place, diagnostic_kind kind, std::string message) {
  out_.report(book_->file, lines_ ? lines_->line_at(place) : place, kind, std::move(message));
}

void book_builder::report_byte(byte_problem kind, unsigned char byte, std::uint64_t line) {
  if (line == encoding_line_) return;
  encoding_line_ = line;
  char shown[8];
  std::snprintf(shown, sizeof shown, "\\x%02X", byte);
  out_.report(book_->file, line, diagnostic_kind::encoding,
              kind == byte_problem::control
                  ? std::string("a control byte ") + shown + " in the text: written as a space"
                  : std::string("the byte ") + shown + " is not UTF-8: kept as it is, as zelbrim's option u keeps it");
}

void book_builder::begin_book(imported_book& book) {
  book_ = &book;
  chapter_open_ = verse_open_ = chapter_failed_ = false;
  encoding_line_ = 0;
}

bool book_builder::begin_chapter(std::string_view digits, std::uint64_t place) {
  end_chapter();
  // Set before the checks, so that each early return leaves the chapter marked as failed and
  // begin_other_verse refuses its verses without a report for each.
  chapter_failed_ = true;
  std::optional<std::int32_t> number = parse_number(digits);
  std::string code = code_of(book_->code);
  if (!number) {
    report(place, diagnostic_kind::source_number, "the chapter number " + quote(digits) + " of " + code + " is no number");
    return false;
  }
  if (!book_->chapters.empty()) {
    std::int32_t last = book_->chapters.back().number;
    if (*number <= last) {
      report(place, diagnostic_kind::source_number,
             *number == last ? "chapter " + std::to_string(*number) + " of " + code + " again: chapter numbers go forward"
                             : "chapter " + std::to_string(*number) + " of " + code + " after chapter " +
                                   std::to_string(last) + ": chapter numbers go forward");
      return false;
    }
    // A gap is reported but the chapter is still taken. `last + 1` cannot overflow, since a `last`
    // of 2147483647 leaves no greater number to get past the check above.
    if (*number != last + 1)
      report(place, diagnostic_kind::chapter_order,
             "chapter " + std::to_string(*number) + " of " + code + " follows chapter " + std::to_string(last) +
                 ": zelbrim writes the chapters as they stand");
  } else if (*number != 1) {
    report(place, diagnostic_kind::chapter_order,
           "the book " + code + " starts with chapter " + std::to_string(*number) + ", not 1");
  }
  book_->chapters.push_back({*number, place, 0, book_->text.size(), book_->text.size()});
  chapter_open_ = true;
  chapter_failed_ = false;
  // With 0 here the next number expected is 1, so a chapter that opens with verse 3 is told that 1
  // and 2 are missing.
  last_verse_ = 0;
  last_was_segment_ = false;
  return true;
}

// add_verse, end_line and end_verse are inlined into the verse path, which every verse takes:
// their calls cost as much as their work.
[[gnu::always_inline]] inline void book_builder::add_verse(std::int32_t number, std::uint64_t place) {
  std::string& text = book_->text;
  append_decimal(text, number, ' ');
  // The text begins after the number and its space; `begin` equal to the buffer's size is how
  // end_line and end_verse know that nothing followed.
  line_ = {number, place, text.size(), text.size()};
  ++book_->chapters.back().verse_count;
  ++book_->verse_lines;
  last_verse_ = number;
}

[[gnu::always_inline]] inline void book_builder::end_line() {
  std::string& text = book_->text;
  line_.end = text.size();
  if (line_.begin == line_.end) {
    // "5" alone: an empty verse.
    text.pop_back();
    line_.begin = line_.end = text.size();
  }
  text += '\n';
}

void book_builder::tell_verse(std::int32_t number, bool empty) {
  if (!findings_.unconvertible().empty()) {
    std::string lacked;
    for (char32_t c : findings_.unconvertible()) lacked += (lacked.empty() ? "" : ", ") + code_point(c);
    report(verse_place_, diagnostic_kind::unconvertible,
           "verse " + std::to_string(number) + " holds characters that ISO-8859-1 lacks (" + lacked +
               "): zelbrim writes \"?\" for each");
  }
  // Cleared even when nothing was listed as unconvertible, since the findings would otherwise
  // count for the next verse.
  if (!findings_.empty()) findings_.clear();
  if (empty)
    report(verse_place_, diagnostic_kind::empty_verse,
           "verse " + std::to_string(number) + " has no text: zelbrim writes it as an empty verse");
}

void book_builder::tell_waiting_segment() {
  // 0 can mean "none waiting" because verse 0 is refused before it is ever written.
  if (waiting_segment_ == 0) return;
  tell_verse(waiting_segment_, waiting_empty_);
  waiting_segment_ = 0;
}

[[gnu::always_inline]] inline void book_builder::end_verse() {
  if (!verse_open_) return;
  verse_open_ = false;
  // A UTF-8 verse is decoded only to list what ISO-8859-1 lacks, when copying saw such a character.
  if (text_.has_high() && (settings_.encoding == output_encoding::latin1 || text_.may_lack_characters())) decode_verse();
  // Told once for the verse, at the first segment: a segment that the next one may join waits
  // for it, with what the verse lacks so far.
  bool empty = line_.begin == book_->text.size() && text_.decode_from() == line_.begin;
  std::int32_t number = line_.number;
  end_line();
  // Only a lettered verse that is no bridge waits. After "4a-5" the line for 5 is written at once,
  // so no later segment could join 4.
  if (last_was_segment_ && bridge_end_ == 0) {
    waiting_segment_ = number;
    waiting_empty_ = empty;
  } else if (empty || !findings_.empty()) {
    tell_verse(number, empty);
  }
  // Must come after end_line, because the bridge's last verse is a line of its own in the same
  // buffer.
  if (bridge_end_ > 0) end_bridge(number);
}

bool book_builder::begin_verse(std::string_view digits, std::uint64_t place) {
  // The open verse ends whatever the new number is, so text after a refused number cannot run on
  // into it.
  end_verse();
  // Most verses: the next number, in digits alone.
  if (chapter_open_ && !digits.empty() && digits.size() <= 9) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < digits.size() && is_digit(digits[i]); ++i) value = value * 10 + (digits[i] - '0');
    // Widened to 64 bits because last_verse_ may be 2147483647, where adding 1 would overflow.
    if (i == digits.size() && value == std::int64_t{last_verse_} + 1) {
      if (waiting_segment_ != 0) tell_waiting_segment();
      verse_open_ = true;
      verse_place_ = place;
      last_was_segment_ = false;
      bridge_end_ = 0;
      add_verse(value, place);
      text_.start(book_->text);
      return true;
    }
  }
  return begin_other_verse(digits, place);
}

bool book_builder::begin_other_verse(std::string_view digits, std::uint64_t place) {
  std::optional<verse_number> number = parse_verse_number(digits);
  // A number that cannot join is about to be refused, so the waiting segment is told first and the
  // reports keep the order of the source.
  if (!chapter_open_ || !number || number->first == 0) tell_waiting_segment();
  if (!chapter_open_) {
    // The verses of a chapter in error are not told again.
    if (!chapter_failed_)
      report(place, diagnostic_kind::source_number, "verse " + quote(digits) + " before any chapter of " + code_of(book_->code));
    return false;
  }
  auto chapter_words = [this] { return " of chapter " + std::to_string(book_->chapters.back().number); };
  if (!number) {
    report(place, diagnostic_kind::source_number, "the verse number " + quote(digits) + chapter_words() + " is no number");
    return false;
  }
  if (number->first == 0) {
    report(place, diagnostic_kind::source_number, "verse 0" + chapter_words() + ": verse numbers begin at 1");
    return false;
  }
  // "4b" joins after "4a", but not after a plain "4", where it is reported as verse 4 again. A
  // bridge such as "4b-5" never joins.
  bool joins = number->first == last_verse_ && number->segment && last_was_segment_ && number->last == number->first;
  // A segment that joins its verse adds to what the verse is told of, at its end.
  if (!joins) tell_waiting_segment();
  // Forgotten without being told when the segment joins: its findings stay in findings_ and are
  // told with those of the new segment.
  waiting_segment_ = 0;
  // A refused verse leaves last_verse_ alone, so after 5, 3, 6 the 3 is reported and the 6 still
  // follows 5 without a gap.
  if (number->first <= last_verse_ && !joins) {
    report(place, diagnostic_kind::source_number,
           number->first == last_verse_
               ? "verse " + std::to_string(number->first) + chapter_words() + " again: verse numbers go forward"
               : "verse " + std::to_string(number->first) + chapter_words() + " after verse " + std::to_string(last_verse_) +
                     ": verse numbers go forward");
    return false;
  }
  // After verse 3, a verse 6 gives 4 and 5 as missing. This only reports them; no line is added to
  // the buffer for them.
  std::int64_t first_missing = std::int64_t{last_verse_} + 1;
  if (!joins && number->first > first_missing) {
    std::int64_t last_missing = number->first - 1;
    report(place, diagnostic_kind::verse_gap,
           (first_missing == last_missing ? "verse " + std::to_string(first_missing) + " is missing"
                                          : "verses " + std::to_string(first_missing) + " to " +
                                                std::to_string(last_missing) + " are missing") +
               (first_missing == last_missing ? ": zelbrim writes an empty verse for it"
                                              : ": zelbrim writes an empty verse for each"));
  }
  verse_open_ = true;
  // What a verse holds is told at its line, the first segment's.
  verse_place_ = joins ? line_.place : place;
  last_was_segment_ = number->segment;
  bridge_end_ = number->last > number->first ? number->last : 0;
  if (joins) {
    // The segment goes on with the text of its verse, on its line.
    std::string& text = book_->text;
    // Takes back the line feed that end_line wrote, so that the verse's line is open again; its
    // number and the chapter's verse count stay as they are.
    text.pop_back();
    // The earlier segment was empty and end_line removed the space after its number, so the space
    // is put back and the piece starts afresh, as after add_verse.
    if (line_.begin == line_.end) {
      text += ' ';
      line_.begin = line_.end = text.size();
      text_.start(text);
    } else {
      // Moves decode_from past the earlier segment. For Latin-1 output that text may already be
      // converted and must not be decoded as UTF-8 a second time.
      text_.continue_piece();
    }
    return true;
  }
  add_verse(number->first, place);
  text_.start(book_->text);
  return true;
}

void book_builder::decode_verse() {
  std::size_t begin = text_.decode_from();
  std::string& text = book_->text;
  if (settings_.encoding == output_encoding::latin1) {
    // Decodes in place; the returned size is what is kept from `begin` on, and the buffer is cut
    // to it.
    std::size_t size = decode_utf8(text.data() + begin, text.size() - begin, 0, findings_);
    text.resize(begin + size);
    // A fixed form may be a space (U+3000): none at the verse's ends either.
    while (text.size() > line_.begin && text.back() == ' ') text.pop_back();
    // Leading spaces go only when this part starts the verse. In a joined segment the space at
    // `begin` parts it from the text before.
    if (begin == line_.begin) {
      std::size_t spaces = 0;
      while (begin + spaces < text.size() && text[begin + spaces] == ' ') ++spaces;
      text.erase(begin, spaces);
    }
  } else {
    // UTF-8 output keeps the verse as it stands, so the decoding works on a copy and only its
    // findings are used.
    scratch_.assign(text, begin);
    decode_utf8(scratch_.data(), scratch_.size(), 0, findings_);
  }
}

void book_builder::end_bridge(std::int32_t first) {
  std::int32_t last = bridge_end_;
  // Cleared first, so that the bridge is ended once and the next end_verse does not see it.
  bridge_end_ = 0;
  if (last > first + 1)
    report(verse_place_, diagnostic_kind::verse_gap,
           (last == first + 2 ? "verse " + std::to_string(first + 1) + " is"
                              : "verses " + std::to_string(first + 1) + " to " + std::to_string(last - 1) + " are") +
               " in the bridge " + std::to_string(first) + "-" + std::to_string(last) +
               ": zelbrim writes an empty verse for each number between");
  // For "4-7" the line of 4 is already written; this adds an empty 7, and 5 and 6 are only
  // reported. last_verse_ becomes 7, so 8 is the next number expected.
  add_verse(last, verse_place_);
  end_line();
  report(verse_place_, diagnostic_kind::empty_verse,
         "verse " + std::to_string(last) + " ends the bridge " + std::to_string(first) + "-" + std::to_string(last) +
             ": it is written as an empty verse, so that the chapter keeps its verses");
  last_was_segment_ = false;
}

void book_builder::end_chapter() {
  // Ends the verse before the chapter's end is taken, since ending it still changes the buffer.
  // With no chapter open the rest does nothing, which lets begin_chapter call this before the
  // first chapter.
  end_verse();
  tell_waiting_segment();
  if (!chapter_open_) return;
  chapter_open_ = false;
  imported_chapter& chapter = book_->chapters.back();
  chapter.text_end = book_->text.size();
  if (chapter.verse_count > 0) return;
  // A heading with no verse line after it would make zelbrim read the next heading as a verse.
  report(chapter.place, diagnostic_kind::empty_verse,
         "chapter " + std::to_string(chapter.number) + " of " + code_of(book_->code) +
             " has no verse: it is written with an empty verse 1");
  add_verse(1, chapter.place);
  end_line();
  // Taken again, so that the chapter's span takes in the line just added.
  chapter.text_end = book_->text.size();
}

void book_builder::end_book() {
  end_chapter();
  // Only after end_chapter, whose reports and lines still need the book.
  book_ = nullptr;
}

}  // namespace zelbrim::import
