#include "check/translation_checks.h"

#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind;
using diagnostics::quote;

using diagnostics::diagnostic_kind;
using diagnostics::quote;

namespace {

// Bytes quoted before a bracket: a few words, enough to find the place in the verse.
constexpr std::size_t context_before = 20;

struct guillemet_pair {
  std::uint32_t open, close;
  std::string_view open_text, close_text;  // as messages show them, in ISO-8859-1 or UTF-8
};
constexpr std::array<guillemet_pair, 2> guillemets{{
    {0xab, 0xbb, "\xab", "\xbb"},
    {0x2039, 0x203a, "\xe2\x80\xb9", "\xe2\x80\xba"},
}};

// The character at `at`, ASCII without a call: nearly every byte of a verse is.
text_char char_here(std::string_view text, std::size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  return byte < 0x80 ? text_char{byte, 1} : char_at(text, at);
}

// Brackets by byte: 1 to 3 an opening one, 4 to 6 the closing one of the same pair.
constexpr std::array<std::uint8_t, 256> bracket_classes = [] {
  std::array<std::uint8_t, 256> table{};
  table['('] = 1, table['['] = 2, table['{'] = 3;
  table[')'] = 4, table[']'] = 5, table['}'] = 6;
  return table;
}();

// Letters of ISO-8859-1 and, in UTF-8, every character from U+00C0 up that is not a sign or
// punctuation of the common blocks.
bool is_word_char(std::uint32_t code) {
  if (code < 0x80) return is_letter(static_cast<char>(code));
  if (code < 0x100) return is_latin1_letter(static_cast<unsigned char>(code));
  if (code >= 0x2000 && code <= 0x206f) return false;  // general punctuation
  if (code >= 0x3000 && code <= 0x303f) return false;  // CJK punctuation
  return true;
}

// A to Z and the capitals of ISO-8859-1 as their small letters.
std::uint32_t fold_case(std::uint32_t code) {
  return code < 0x100 ? fold_latin1_case(static_cast<unsigned char>(code)) : code;
}

bool same_word(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    text_char x = char_here(a, i), y = char_here(b, j);
    if (fold_case(x.code) != fold_case(y.code)) return false;
    i += x.size;
    j += y.size;
  }
  return i == a.size() && j == b.size();
}

// The text from a little before `at`, quoted: from the start of a word, when one begins in
// the bytes before it.
std::string quote_around(std::string_view text, std::size_t at) {
  std::size_t start = at > context_before ? at - context_before : 0;
  if (start > 0) {
    std::size_t space = text.find(' ', start - 1);
    if (space < at) start = space + 1;
  }
  return quote(text.substr(start));
}

}  // namespace

text_char char_at(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data() + at);
  utf8_sequence sequence = decode_utf8_sequence(bytes, text.size() - at);
  if (sequence.state != utf8_sequence::status::valid) return {bytes[0], 1};
  return {sequence.code, sequence.length};
}

translation_checks::translation_checks(std::string_view file, diagnostics::collector& out)
    : file_(file), out_(out), repeated_words_(out.reports(diagnostic_kind::repeated_word)),
      pairs_(out.reports(diagnostic_kind::unmatched_pair)) {}

void translation_checks::on_chapter(std::string chapter_name) {
  chapter_name_ = std::move(chapter_name);
  open_ = {};
  held_ = false;
}

void translation_checks::on_verse(std::string_view text, std::uint64_t line) {
  if (repeated_words_) check_repeated_words(text, line);
  if (pairs_) {
    check_brackets(text, line);
    check_guillemets(text, line);
  }
}

void translation_checks::check_repeated_words(std::string_view text, std::uint64_t line) {
  std::string_view previous;  // the word before, when only spaces came after it
  std::size_t i = 0;
  while (i < text.size()) {
    text_char c = char_here(text, i);
    if (!is_word_char(c.code)) {
      if (!is_space(text[i])) previous = {};
      i += c.size;
      continue;
    }
    std::size_t start = i;
    while (i < text.size()) {
      text_char d = char_here(text, i);
      // A hyphen between letters joins a compound: "en En-rimmon" repeats no word.
      if (text[i] == '-' && i + 1 < text.size() && is_word_char(char_here(text, i + 1).code)) d.size = 1;
      else if (!is_word_char(d.code)) break;
      i += d.size;
    }
    std::string_view word = text.substr(start, i - start);
    if (!previous.empty() && same_word(previous, word)) {
      std::size_t pair_start = static_cast<std::size_t>(previous.data() - text.data());
      out_.report(file_, line, diagnostic_kind::repeated_word,
                  "the word " + quote(word) + " twice in a row: " +
                      quote(text.substr(pair_start, i - pair_start)),
                  {{"word", word}});
    }
    previous = word;
  }
}

void translation_checks::report_pair(std::uint64_t line, std::string_view character, std::string message) {
  out_.report(file_, line, diagnostic_kind::unmatched_pair, std::move(message), {{"character", character}});
}

void translation_checks::check_brackets(std::string_view text, std::uint64_t line) {
  static constexpr std::string_view opening = "([{";
  brackets_.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint8_t bracket = bracket_classes[static_cast<unsigned char>(text[i])];
    if (bracket == 0) continue;
    if (bracket <= 3) {
      brackets_.push_back({text[i], i});
      continue;
    }
    char wanted = opening[bracket - 4];
    std::size_t match = brackets_.size();
    while (match > 0 && brackets_[match - 1].bracket != wanted) --match;
    if (match == 0) {
      report_pair(line, text.substr(i, 1),
                  quote(text.substr(i, 1)) + " with no " + quote(std::string_view(&wanted, 1)) +
                      " before it in the verse: " + quote_around(text, i));
      continue;
    }
    // The ones opened inside this pair and not closed end with it.
    for (std::size_t k = match; k < brackets_.size(); ++k)
      report_pair(line, std::string_view(&brackets_[k].bracket, 1),
                  quote(std::string_view(&brackets_[k].bracket, 1)) + " not closed before " +
                      quote(text.substr(i, 1)) + ": " + quote_around(text, brackets_[k].at));
    brackets_.resize(match - 1);
  }
  for (const open_bracket& open : brackets_)
    report_pair(line, std::string_view(&open.bracket, 1),
                quote(std::string_view(&open.bracket, 1)) + " not closed within the verse: " +
                    quote_around(text, open.at));
}

void translation_checks::check_guillemets(std::string_view text, std::uint64_t line) {
  for (std::size_t i = 0; i < text.size();) {
    // Every guillemet is above ASCII, in ISO-8859-1 and in UTF-8.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    text_char c = char_at(text, i);
    for (std::size_t pair = 0; pair < guillemets.size(); ++pair) {
      const guillemet_pair& g = guillemets[pair];
      if (c.code == g.open) {
        if (open_[0] + open_[1] == 0) {
          // Until they close, a later line's findings wait behind this line's.
          hold_ = out_.hold();
          held_ = true;
        }
        if (open_[pair]++ == 0) open_line_[pair] = line;
      } else if (c.code == g.close) {
        if (open_[pair] == 0) {
          report_pair(line, text.substr(i, c.size),
                      quote(text.substr(i, c.size)) + " with no " + quote(g.open_text) + " before it in " +
                          chapter_name_ + ": " + quote_around(text, i));
        } else if (--open_[pair] == 0 && open_[1 - pair] == 0 && held_) {
          out_.release(hold_);
          held_ = false;
        }
      }
    }
    i += c.size;
  }
}

void translation_checks::on_chapter_end() {
  if (open_[0] + open_[1] == 0) return;
  std::string message;
  std::uint64_t line = UINT64_MAX;
  std::string_view character;
  for (std::size_t pair = 0; pair < guillemets.size(); ++pair) {
    if (open_[pair] == 0) continue;
    if (!message.empty()) message += ", and ";
    message += std::to_string(open_[pair]) + " " + quote(guillemets[pair].open_text) + " not closed by the end of " +
               chapter_name_ + ", the first on line " + std::to_string(open_line_[pair]);
    if (open_line_[pair] < line) {
      line = open_line_[pair];
      character = guillemets[pair].open_text;
    }
  }
  out_.report_at(hold_, file_, line, diagnostic_kind::unmatched_pair, std::move(message), {{"character", character}});
  held_ = false;
  open_ = {};
}

}  // namespace zelbrim::check
