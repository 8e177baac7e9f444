#include "document_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "printable.h"

namespace zelbrim::testing {

// Written out apart from the program's byte classes.
bool is_latin1_letter(char c) {
  auto u = static_cast<unsigned char>(c);
  return u == 0xAA || u == 0xB5 || u == 0xBA || (u >= 0xC0 && u != 0xD7 && u != 0xF7);
}

namespace {

// The fixed texts, written out here rather than taken from the program, so that a changed
// message is caught too.
constexpr std::string_view usage_message = "Usage: zelbrim booksfile biblename \"bibleinfo\" [h] [d]";
constexpr std::string_view cannot_open_message = "Cannot open books file";
constexpr std::string_view books_file_message = "processing books file";
constexpr std::string_view heading_message = "Error parsing heading";
constexpr std::string_view sequence_message = "Verses out of sequence.";
constexpr std::string_view read_message = "Error reading input";
constexpr std::string_view write_message = "Error writing output";
constexpr std::string_view memory_message = "Out of memory";
constexpr std::array<std::string_view, 8> fatal_messages = {
    usage_message,    cannot_open_message, books_file_message, heading_message,
    sequence_message, read_message,        write_message,      memory_message};

constexpr std::string_view parserinfo_line = "<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">";
constexpr std::string_view book_start = "<BOOK NAME=\"";
constexpr std::string_view heading_start = "<VERSE><CHAPTEXT>";
constexpr std::string_view heading_mark = "<VERSTEXT>";
constexpr std::string_view verse_start = "<VERSE>";
constexpr std::string_view verse_end = "</VERSE>";

constexpr std::size_t max_name = 80;
constexpr std::size_t max_shortcut = 19;

bool is_space_char(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Letters that right-to-left mode always turns into Hebrew letters in a verse text.
bool is_rtl_source(char c) {
  return c != '\0' && std::string_view("abgdhwzxjyKkMmNnoePpUuqrsvt").find(c) != std::string_view::npos;
}
// The Hebrew letters (ISO-8859-8) that right-to-left mode writes.
bool is_hebrew_letter(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0xE0 && u <= 0xFA;
}

// Bytes that can never reach an attribute value or a heading: the input streams drop CR and
// end at Ctrl-Z, a NUL ends a line, and TAB and LF end the books file's fields.
bool has_field_breaker(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == 26;
  });
}

// A decimal signed 32-bit number as printf writes it: no leading zero, no "+", no "-0".
bool is_decimal_int32(std::string_view text) {
  std::string_view digits = text;
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 10) return false;
  if (!std::all_of(digits.begin(), digits.end(), is_digit)) return false;
  if (digits.size() > 1 && digits.front() == '0') return false;
  if (negative && digits == "0") return false;
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return negative ? value <= 2147483648LL : value <= 2147483647LL;
}

// Checks written verse text. With `partial` the text may stop anywhere: after a space, or
// after the backslash of an escape.
std::string check_verse_text(std::string_view text, const document_rules& rules, bool partial) {
  if (!text.empty() && text.front() == ' ') return "verse text begins with a space";
  if (!partial && !text.empty() && text.back() == ' ') return "verse text ends with a space";
  enum class unit { none, space, word, other };
  unit previous = unit::none;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') {
      previous = unit::space;
      continue;
    }
    if (c == '\0' || c == 26 || (c >= 9 && c <= 13))
      return "control byte " + printable(text.substr(i, 1), 120) + " in verse text";
    unit current;
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '<' || text[i + 1] == '>')) {
      ++i;  // an escaped bracket is one unit of its own
      current = unit::other;
    } else if (c == '<' || c == '>') {
      return "unescaped bracket in verse text";
    } else if (rules.rtl_mode && is_rtl_source(c)) {
      return "letter " + std::string(1, c) + " not turned into a Hebrew letter";
    } else {
      bool word = is_ascii_letter(c) || is_digit(c) || (rules.hyphen_mode && c == '-') ||
                  (rules.rtl_mode && is_hebrew_letter(c)) || (rules.latin_letters_mode && is_latin1_letter(c));
      current = word ? unit::word : unit::other;
    }
    bool glued = previous == unit::word || previous == unit::other;
    if (glued && !(previous == unit::word && current == unit::word))
      return "units not separated by a space at offset " + std::to_string(i) + " of verse text";
    previous = current;
  }
  return {};
}

// Splits a heading text (the name, a space, the chapter number; reversed in right-to-left
// mode) and returns the book name, or sets `error`.
std::string heading_name(std::string_view heading, const document_rules& rules, std::string& error) {
  std::string text(heading);
  if (rules.rtl_mode) std::reverse(text.begin(), text.end());
  std::size_t end = text.size();
  std::size_t start = end;
  while (start > 0 && is_digit(text[start - 1])) --start;
  if (start > 0 && text[start - 1] == '-') --start;
  if (start == end || start < 2 || text[start - 1] != ' ') {
    error = "heading without a book name, a space and a chapter number";
    return {};
  }
  if (!is_decimal_int32(std::string_view(text).substr(start))) {
    error = "chapter number is not a 32-bit decimal";
    return {};
  }
  std::string name = text.substr(0, start - 1);
  if (name.size() > max_name) error = "book name longer than " + std::to_string(max_name);
  else if (is_space_char(name.front())) error = "book name begins with a space character";
  else if (has_field_breaker(name)) error = "book name holds a control byte";
  return name;
}

class document_parser {
 public:
  explicit document_parser(const document_rules& rules)
      : rules_(rules),
        bible_line_("<BIBLE NAME=\"" + rules.bible_name + "\" INFO=\"" + rules.bible_info + "\"" +
                    (rules.rtl_mode ? " ALIGN=\"RIGHT\"" : "") + ">") {}

  // One line without its CR LF.
  bool line(std::string_view text) {
    ++line_number_;
    switch (state_) {
      case state::parserinfo:
        if (text != parserinfo_line) return fail("expected the PARSERINFO line", text);
        state_ = state::bible;
        return true;
      case state::bible:
        if (text != bible_line_) return fail("expected the BIBLE start line", text);
        state_ = state::book_or_end;
        return true;
      case state::book_or_end:
        if (text == "</BIBLE>") {
          state_ = state::done;
          return true;
        }
        if (!plausible_book_line(text)) return fail("expected a BOOK line or </BIBLE>", text);
        pending_book_line_ = text;
        book_name_.reset();
        state_ = state::chapter;
        return true;
      case state::chapter:
        if (text != "<CHAPTER>") return fail("expected <CHAPTER> after the BOOK line", text);
        state_ = state::heading_verse;
        return true;
      case state::heading_verse:
        return heading_verse(text);
      case state::verses:
        return verse_or_chapter_end(text);
      case state::chapter_or_book_end:
        if (text == "<CHAPTER>") {
          state_ = state::heading_verse;
          return true;
        }
        if (text == "</BOOK>") {
          state_ = state::book_or_end;
          return true;
        }
        return fail("expected <CHAPTER> or </BOOK>", text);
      case state::done:
        return fail("text after </BIBLE>", text);
    }
    return false;
  }

  // The last, unterminated part of a cut document: it must begin a line that may come next.
  bool partial_line(std::string_view text) {
    if (text.empty()) return true;
    if (text.back() == '\r') return line(text.substr(0, text.size() - 1));
    ++line_number_;
    auto begins = [&](std::string_view whole) { return whole.starts_with(text); };
    bool ok = false;
    switch (state_) {
      case state::parserinfo:
        ok = begins(parserinfo_line);
        break;
      case state::bible:
        ok = begins(bible_line_);
        break;
      case state::book_or_end:
        ok = begins("</BIBLE>") || begins(book_start) ||
             (text.starts_with(book_start) && !has_field_breaker(text));
        break;
      case state::chapter:
        ok = begins("<CHAPTER>");
        break;
      case state::chapter_or_book_end:
        ok = begins("<CHAPTER>") || begins("</BOOK>");
        break;
      case state::heading_verse:
        // The heading may hold anything a book name holds; checked loosely.
        ok = begins(heading_start) || (text.starts_with(heading_start) && !has_field_breaker(text));
        break;
      case state::verses:
        ok = begins(verse_start) || (!filler_needs_verse_ && begins("</CHAPTER>")) ||
             partial_verse(text);
        break;
      case state::done:
        ok = false;
        break;
    }
    return ok || fail("cut line cannot begin what comes next", text);
  }

  bool at_end() {
    if (state_ != state::done) return fail("document ends before </BIBLE>", {});
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  enum class state { parserinfo, bible, book_or_end, chapter, heading_verse, verses, chapter_or_book_end, done };

  bool fail(std::string_view what, std::string_view text) {
    error_ = "line " + std::to_string(line_number_) + ": " + std::string(what);
    if (!text.empty()) error_ += ": \"" + printable(text, 120) + "\"";
    return false;
  }

  static bool plausible_book_line(std::string_view text) {
    if (!text.starts_with(book_start) || !text.ends_with("\">") || has_field_breaker(text)) return false;
    std::size_t number = text.find("\" NUMBER=\"", book_start.size());
    return number != std::string_view::npos && text.find("\" SHORTCUT=\"", number) != std::string_view::npos;
  }

  // The BOOK line taken apart with the name known from its first heading.
  bool check_book_line(std::string_view text, std::string_view name) {
    std::string start = std::string(book_start) + std::string(name) + "\" NUMBER=\"";
    if (!text.starts_with(start)) return fail("BOOK line does not name the book of its heading", text);
    std::string_view rest = text.substr(start.size());
    std::size_t number_end = rest.find('"');
    if (number_end == std::string_view::npos || !is_decimal_int32(rest.substr(0, number_end)))
      return fail("BOOK NUMBER is not a 32-bit decimal", text);
    rest.remove_prefix(number_end);
    constexpr std::string_view shortcut_start = "\" SHORTCUT=\"";
    if (!rest.starts_with(shortcut_start) || rest.size() < shortcut_start.size() + 2)
      return fail("BOOK line lacks its SHORTCUT", text);
    std::string_view shortcut = rest.substr(shortcut_start.size(), rest.size() - shortcut_start.size() - 2);
    if (shortcut.size() > max_shortcut) return fail("shortcut longer than 19 characters", text);
    return true;
  }

  bool heading_verse(std::string_view text) {
    if (!text.starts_with(heading_start) || !text.ends_with(verse_end))
      return fail("expected the chapter's first verse with its heading", text);
    std::string_view inner = text.substr(heading_start.size(), text.size() - heading_start.size() - verse_end.size());
    // Verse text holds no raw "<", so the last mark is the one that ends the heading.
    std::size_t mark = inner.rfind(heading_mark);
    if (mark == std::string_view::npos) return fail("heading verse without <VERSTEXT>", text);
    std::string error;
    std::string name = heading_name(inner.substr(0, mark), rules_, error);
    if (!error.empty()) return fail(error, text);
    if (pending_book_line_) {
      if (!check_book_line(*pending_book_line_, name)) return false;
      pending_book_line_.reset();
      book_name_ = name;
    } else if (book_name_ != name) {
      return fail("chapter of another book inside one BOOK element", text);
    }
    if (!verse_text(inner.substr(mark + heading_mark.size()), text)) return false;
    heading_open_ = true;
    state_ = state::verses;
    return true;
  }

  bool verse_text(std::string_view verse, std::string_view line) {
    std::string error = check_verse_text(verse, rules_, false);
    if (!error.empty()) return fail(error, line);
    blank_allowed_ = verse.empty();
    filler_needs_verse_ = false;
    return true;
  }

  bool verse_or_chapter_end(std::string_view text) {
    if (text.empty()) {
      if (!blank_allowed_) return fail("empty line that follows no empty verse", text);
      blank_allowed_ = false;
      // A filler verse comes only before a verse line, except the heading verse of a chapter
      // that has none.
      filler_needs_verse_ = !heading_open_;
      return true;
    }
    if (text == "</CHAPTER>") {
      if (filler_needs_verse_) return fail("filler verse right before </CHAPTER>", text);
      state_ = state::chapter_or_book_end;
      return true;
    }
    if (!text.starts_with(verse_start) || !text.ends_with(verse_end) ||
        text.size() < verse_start.size() + verse_end.size())
      return fail("expected a VERSE element, an empty line or </CHAPTER>", text);
    heading_open_ = false;
    return verse_text(text.substr(verse_start.size(), text.size() - verse_start.size() - verse_end.size()), text);
  }

  // A verse line cut anywhere: "<VERSE>", text, part of "</VERSE>".
  bool partial_verse(std::string_view text) {
    if (!text.starts_with(verse_start)) return false;
    std::string_view rest = text.substr(verse_start.size());
    for (std::size_t tail = 0; tail <= std::min(rest.size(), verse_end.size()); ++tail) {
      if (!verse_end.starts_with(rest.substr(rest.size() - tail))) continue;
      if (check_verse_text(rest.substr(0, rest.size() - tail), rules_, tail < verse_end.size()).empty())
        return true;
    }
    return false;
  }

  const document_rules& rules_;
  std::string bible_line_;
  state state_ = state::parserinfo;
  std::size_t line_number_ = 0;
  std::optional<std::string> pending_book_line_;  // a BOOK line whose first heading has not come
  std::optional<std::string> book_name_;          // the open BOOK element's name, once known
  bool heading_open_ = false;                     // the last verse was the heading verse
  bool blank_allowed_ = false;                    // the last verse was empty: it may be a filler
  bool filler_needs_verse_ = false;               // a filler verse must be followed by a verse
  std::string error_;
};

// Feeds the CR LF lines of `output` to `parser`; the rest after the last line end is returned
// in `rest`. False when a line break is not CR LF or a line is wrong.
bool feed_lines(std::string_view output, document_parser& parser, std::string_view& rest,
                std::string& error) {
  std::size_t pos = 0;
  for (;;) {
    std::size_t lf = output.find('\n', pos);
    if (lf == std::string_view::npos) break;
    std::string_view line = output.substr(pos, lf - pos);
    if (line.empty() || line.back() != '\r') {
      error = "line feed without carriage return at offset " + std::to_string(lf);
      return false;
    }
    line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) {
      error = "carriage return without line feed at offset " + std::to_string(pos + line.find('\r'));
      return false;
    }
    if (!parser.line(line)) {
      error = parser.error();
      return false;
    }
    pos = lf + 1;
  }
  rest = output.substr(pos);
  std::size_t cr = rest.find('\r');
  if (cr != std::string_view::npos && cr + 1 != rest.size()) {
    error = "carriage return without line feed at offset " + std::to_string(pos + cr);
    return false;
  }
  return true;
}

}  // namespace

std::string check_document(std::string_view output, const document_rules& rules) {
  document_parser parser(rules);
  std::string_view rest;
  std::string error;
  if (!feed_lines(output, parser, rest, error)) return error;
  if (!rest.empty()) return "document ends without a line end: \"" + printable(rest, 120) + "\"";
  if (!parser.at_end()) return parser.error();
  return {};
}

std::string check_document_prefix(std::string_view output, const document_rules& rules) {
  document_parser parser(rules);
  std::string_view rest;
  std::string error;
  if (!feed_lines(output, parser, rest, error)) return error;
  if (!parser.partial_line(rest)) return parser.error();
  return {};
}

std::string_view trailing_fatal_message(std::string_view errors) {
  for (std::string_view message : fatal_messages)
    if (errors.ends_with(message)) return message;
  return {};
}

std::string check_run(int status, std::string_view output, std::string_view errors,
                      const document_rules& rules) {
  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (errors[i] == '\n' && (i == 0 || errors[i - 1] != '\r'))
      return "standard error: line feed without carriage return";
    if (errors[i] == '\r' && (i + 1 == errors.size() || errors[i + 1] != '\n'))
      return "standard error: carriage return without line feed";
  }
  std::string_view message = trailing_fatal_message(errors);
  if (status == 0) {
    if (!message.empty()) return "exit status 0 after the fatal message \"" + std::string(message) + "\"";
    // Only progress reports ("[...]") and skip reports (ending in a line end) may stand there.
    if (!errors.empty() && !errors.ends_with("]") && !errors.ends_with("\r\n"))
      return "standard error ends with neither a report nor a fatal message";
    std::string error = check_document(output, rules);
    return error.empty() ? error : "complete run: " + error;
  }
  if (message.empty()) return "exit status 1 without a fatal message at the end of standard error";
  std::string error = check_document_prefix(output, rules);
  if (!error.empty()) return "fatal run: " + error;
  if ((message == usage_message || message == cannot_open_message) && !output.empty())
    return "output written before \"" + std::string(message) + "\"";
  std::string head = std::string(parserinfo_line) + "\r\n<BIBLE NAME=\"" + rules.bible_name + "\" INFO=\"" +
                     rules.bible_info + "\"" + (rules.rtl_mode ? " ALIGN=\"RIGHT\"" : "") + ">\r\n";
  if (message == books_file_message && output != head)
    return "after a books-file error the output is not exactly the document's first two lines";
  // The reader stops between lines, or right after a chapter's heading.
  if ((message == heading_message || message == sequence_message || message == read_message) &&
      !(output.ends_with("\r\n") || output.ends_with(heading_mark)))
    return "output after \"" + std::string(message) + "\" stops inside a line";
  if (message != write_message && message != usage_message && message != cannot_open_message &&
      !output.starts_with(head))
    return "output lacks the document's first two lines";
  return {};
}

}  // namespace zelbrim::testing
