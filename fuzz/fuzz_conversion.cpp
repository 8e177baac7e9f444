// Fuzz target: a whole zelbrim run in-process, over memory streams.
//
// Input layout:
//   byte 0   settings: bit 0 option h, bit 1 option d, bit 2 spell the options oddly and add
//            arguments that must be ignored, bits 3-4 a fault (0 none, 1 standard output is a
//            character device, 2 standard output refuses writes beyond a limit, 3 standard
//            input fails once its data is read), bit 5 standard output is a character device
//            (with any fault), bits 6-7 how the sources cut their reads
//   byte 1   a parameter for the read size and the output limit
//   byte 2   more settings: bit 0 standard error is a null device (it discards everything),
//            bit 1 the books file fails once its data is read (without another fault), bit 2
//            the command line lacks the bible info, bit 3 the last line of the text is
//            repeated in place until the text holds 300,000 bytes (a line longer than any
//            read buffer), bit 4 option l, bit 5 option u (the files are UTF-8)
//   the rest the books file, "~~", the text for standard input; without "~~" all of it is the
//            text and a fixed books file is used
//
// Every run must obey the document property (document_check.h). A plain run with option l is
// compared with the same run without it. A plain run without option u is compared with the run
// of its files re-encoded as UTF-8 (an ASCII file stays as it is) with u, which must give the
// same, its reports re-encoded too; a plain run with u, when its files are ASCII, with the run without it. A run with a fault or other read sizes is also
// compared with a plain run of the same input: read sizes, character devices and a null
// standard error change nothing else, a failing sink keeps exactly the bytes before its
// limit, a failing input keeps the beginning of the plain run's output.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_check.h"
#include "driver/run.h"
#include "fuzz_input.h"
#include "memory_streams.h"
#include "printable.h"

namespace {

using zelbrim::byte_sink;
using zelbrim::byte_source;
using zelbrim::testing::fuzz_failure;
using zelbrim::testing::memory_sink;
using zelbrim::testing::memory_source;
using zelbrim::testing::printable;

// Every run stops with a write error after this much output: a verse number far beyond the
// last one asks for millions of filler verses.
constexpr std::size_t output_cap = 1 << 20;

constexpr std::string_view bible_name = "Fuzz";
constexpr std::string_view bible_info = "A fuzz text";

enum class fault { none, char_device, limited_output, failing_input };

struct settings {
  bool rtl = false;
  bool hyphen = false;
  bool latin = false;
  bool utf8 = false;
  bool odd_spelling = false;
  fault kind = fault::none;
  bool char_device = false;
  bool null_errors = false;
  bool failing_books = false;
  bool usage_error = false;
  std::size_t max_read = SIZE_MAX;
  std::size_t output_limit = output_cap;
};

struct run_result {
  int status;
  std::string output;
  std::string errors;
  bool operator==(const run_result&) const = default;
};

class fuzz_environment final : public zelbrim::run_environment {
 public:
  fuzz_environment(std::string_view books, std::string_view text, const settings& s)
      : books_(books),
        max_read_(s.max_read),
        failing_books_(s.failing_books),
        input_(text, s.max_read),
        output_(s.char_device, s.output_limit),
        error_(s.null_errors, SIZE_MAX, s.null_errors) {
    if (s.kind == fault::failing_input) input_.fail_at_end();
  }
  byte_source& standard_input() override { return input_; }
  byte_sink& standard_output() override { return output_; }
  byte_sink& standard_error() override { return error_; }
  std::unique_ptr<byte_source> open_books_file(const char* path) override {
    if (std::string_view(path) != "books.txt") return nullptr;
    auto source = std::make_unique<memory_source>(books_, max_read_);
    if (failing_books_) source->fail_at_end();
    return source;
  }
  const memory_sink& output() const { return output_; }
  const memory_sink& error() const { return error_; }

 private:
  std::string_view books_;
  std::size_t max_read_;
  bool failing_books_;
  memory_source input_;
  memory_sink output_;
  memory_sink error_;
};

run_result run(std::string_view books, std::string_view text, const settings& s) {
  std::vector<const char*> args = {"zelbrim", "books.txt", bible_name.data(), bible_info.data()};
  if (s.usage_error) {
    args.resize(3);  // two arguments, and no options: each would count as an argument
  } else if (s.odd_spelling) {
    // Options are told by their first character; "hd" sets only h, "dh" only d, "lhd" only l.
    if (s.latin) args.push_back("latin");
    if (s.rtl && s.hyphen) args.insert(args.end(), {"hebrew", "dash"});
    else if (s.rtl) args.push_back("hld");
    else if (s.hyphen) args.push_back("dlh");
    args.insert(args.end(), {"", "H", "D", "L", "U", "-h", "/d", "-l", "-u", "x"});
    if (s.latin) args.push_back("lhd");
    if (s.utf8) args.push_back("utf-8");
  } else {
    if (s.hyphen) args.push_back("d");
    if (s.utf8) args.push_back("u");
    if (s.latin) args.push_back("l");
    if (s.rtl) args.push_back("h");
  }
  fuzz_environment environment(books, text, s);
  int status = zelbrim::run_zelbrim(args, environment);
  return {status, environment.output().contents(), environment.error().contents()};
}

[[noreturn]] void report(const char* what, const run_result& r, const run_result* plain = nullptr) {
  std::string_view tail = r.output;
  if (tail.size() > 300) tail.remove_prefix(tail.size() - 300);
  std::string details = std::string(what) + "\nstatus " + std::to_string(r.status) + "\nstdout (" +
                        std::to_string(r.output.size()) + " bytes), its end: " + printable(tail, 300) +
                        "\nstderr: " + printable(r.errors, 300);
  if (plain)
    details += "\nplain run: status " + std::to_string(plain->status) + ", stdout " +
               std::to_string(plain->output.size()) + " bytes, stderr: " + printable(plain->errors, 300);
  fuzz_failure(details);
}

void check_property(const run_result& r, const zelbrim::testing::document_rules& rules) {
  std::string error = zelbrim::testing::check_run(r.status, r.output, r.errors, rules);
  if (!error.empty()) report(error.c_str(), r);
}

bool ends_with_message_after_prefix(const run_result& r, std::string_view message, const run_result& plain) {
  if (r.status != 1 || !std::string_view(r.errors).ends_with(message)) return false;
  std::string_view before = std::string_view(r.errors).substr(0, r.errors.size() - message.size());
  return std::string_view(plain.errors).starts_with(before);
}

void compare_with_plain(const run_result& r, const run_result& plain, const settings& s, std::string_view books,
                        std::string_view text) {
  if (s.usage_error) {
    if (!(r == run_result{1, "", "Usage: zelbrim booksfile biblename \"bibleinfo\" [h] [d]"}))
      report("too few arguments, yet not the usage message alone", r, &plain);
    return;
  }
  // A plain run cut short by the output cap tells nothing more.
  if (plain.output.size() >= output_cap) return;
  if (s.failing_books && books.find('\x1a') == std::string_view::npos) {
    // No Ctrl-Z stops the reading, so the failure is seen.
    std::string head = plain.output.substr(0, plain.output.find('\n', plain.output.find('\n') + 1) + 1);
    // With option u, reports of the lines read may come before the message.
    bool errors_fit = s.utf8 ? std::string_view(r.errors).ends_with("processing books file")
                             : r.errors == "processing books file";
    if (r.status != 1 || r.output != head || !errors_fit)
      report("failing books file: not the books-file error after the first two lines", r, &plain);
    return;
  }
  switch (s.kind) {
    case fault::none:
    case fault::char_device:
      if (!(r == plain)) report("read sizes or a character device changed the run", r, &plain);
      return;
    case fault::limited_output:
      if (plain.output.size() <= s.output_limit) {
        if (!(r == plain)) report("output within the limit, yet the run differs", r, &plain);
        return;
      }
      if (r.output != std::string_view(plain.output).substr(0, s.output_limit))
        report("failing output does not hold exactly the bytes before the limit", r, &plain);
      if (!ends_with_message_after_prefix(r, "Error writing output", plain))
        report("failing output: wrong status or standard error", r, &plain);
      return;
    case fault::failing_input:
      if (text.find('\x1a') != std::string_view::npos) {
        // Nothing is read after a Ctrl-Z, so the failure is never seen.
        if (!(r == plain)) report("input failing after a Ctrl-Z changed the run", r, &plain);
        return;
      }
      if (r == plain && plain.status == 1) return;  // the run ended before the failure
      if (!std::string_view(plain.output).starts_with(r.output))
        report("failing input: output is not the beginning of the plain run's", r, &plain);
      if (!ends_with_message_after_prefix(r, "Error reading input", plain))
        report("failing input: wrong status or standard error", r, &plain);
      return;
  }
}

bool is_word_char_with_latin(char c, bool hyphen) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (hyphen && c == '-') ||
         zelbrim::testing::is_latin1_letter(c);
}

// The document of a run without option l, turned into the one the same run gives with it: in
// verse text, a single space between two bytes that are both word characters with the option
// is left out.
std::string joined_latin_words(std::string_view output, bool hyphen) {
  constexpr std::string_view heading_start = "<VERSE><CHAPTEXT>", heading_mark = "<VERSTEXT>", verse_start = "<VERSE>";
  std::string out;
  std::size_t pos = 0;
  while (pos < output.size()) {
    std::size_t end = output.find('\n', pos);
    end = end == std::string_view::npos ? output.size() : end + 1;
    std::string_view line = output.substr(pos, end - pos);
    pos = end;
    std::size_t text = line.size();
    if (line.starts_with(heading_start)) {
      // Verse text holds no raw "<", so the last mark is the one that ends the heading.
      std::size_t mark = line.rfind(heading_mark);
      if (mark != std::string_view::npos) text = mark + heading_mark.size();
    } else if (line.starts_with(verse_start)) {
      text = verse_start.size();
    }
    out += line.substr(0, text);
    for (std::size_t i = text; i < line.size(); ++i) {
      bool joined = line[i] == ' ' && i > text && i + 1 < line.size() && is_word_char_with_latin(line[i - 1], hyphen) &&
                    is_word_char_with_latin(line[i + 1], hyphen);
      if (!joined) out += line[i];
    }
  }
  return out;
}

// Option l changes nothing but those spaces: not the exit status, not standard error, not a
// heading or a book line.
void check_latin_letters(const run_result& with_latin, std::string_view books, std::string_view text, settings s) {
  if (!s.latin) return;
  s.latin = false;
  run_result without = run(books, text, s);
  if (without.output.size() >= output_cap) return;
  // A division sign written in right-to-left mode may be a mapped q, which is a word character,
  // or the byte itself, which is not.
  if (s.rtl && without.output.find('\xF7') != std::string::npos) return;
  run_result expected{without.status, joined_latin_words(without.output, s.hyphen), without.errors};
  if (!(with_latin == expected))
    report("option l changed more than the spaces between word characters", with_latin, &without);
}

// `data`, read as ISO-8859-1, in UTF-8.
std::string utf8_of(std::string_view data) {
  std::string out;
  for (char c : data) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | byte >> 6);
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

bool is_ascii(std::string_view data) {
  for (char c : data)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Books-file lines are read in pieces counted before decoding: a line that re-encoding makes
// longer than a piece is cut elsewhere.
bool has_long_line(std::string_view data) {
  std::size_t start = 0;
  for (std::size_t lf = data.find('\n'); ; lf = data.find('\n', start)) {
    if ((lf == std::string_view::npos ? data.size() : lf) - start >= 30000) return true;
    if (lf == std::string_view::npos) return false;
    start = lf + 1;
  }
}

// Option u: a Latin-1 text in UTF-8 converts with u as the text itself does without it, its
// reports in UTF-8, and an ASCII text the same with and without u.
void check_utf8(const run_result& r, std::string_view books, std::string_view text, settings s) {
  if (r.output.size() >= output_cap) return;
  if (s.utf8) {
    if (!is_ascii(books) || !is_ascii(text)) return;
    s.utf8 = false;
    run_result without = run(books, text, s);
    if (!(r == without)) report("option u changed the run of an ASCII text", r, &without);
    return;
  }
  if (has_long_line(books)) return;
  std::string utf8_books = utf8_of(books), utf8_text = utf8_of(text);
  s.utf8 = true;
  run_result decoded = run(utf8_books, utf8_text, s);
  // The reports quote the files as they stand: the same reports, in UTF-8.
  run_result expected = r;
  expected.errors = utf8_of(r.errors);
  if (!(decoded == expected)) report("the text in UTF-8 with option u converted otherwise", decoded, &expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<zelbrim::testing::fuzz_input> parts = zelbrim::testing::split_fuzz_input(data, size, 3);
  if (!parts) return 0;
  const std::uint8_t flags = parts->settings[0];
  const std::uint8_t parameter = parts->settings[1];
  const std::uint8_t extras = parts->settings[2];
  std::string_view books = parts->books;
  std::string_view text = parts->text;

  std::string long_text;
  if (std::size_t last = text.rfind('\n') + 1; (extras & 8) && last < text.size()) {
    std::string_view last_line = text.substr(last);
    long_text = text;
    while (long_text.size() < 300000) long_text += last_line;
    text = long_text;
  }

  settings s;
  s.rtl = flags & 1;
  s.hyphen = flags & 2;
  s.odd_spelling = flags & 4;
  s.kind = static_cast<fault>((flags >> 3) & 3);
  s.char_device = s.kind == fault::char_device || (flags & 32);
  switch (flags >> 6) {
    case 0: s.max_read = SIZE_MAX; break;
    case 1: s.max_read = 1 + parameter % 8; break;
    case 2: s.max_read = 1 + std::size_t{parameter} * 13; break;
    default: s.max_read = 505 + parameter % 16; break;
  }
  if (s.kind == fault::limited_output) s.output_limit = std::size_t{parameter} * 67;
  s.null_errors = extras & 1;
  s.failing_books = (extras & 2) && (s.kind == fault::none || s.kind == fault::char_device);
  s.usage_error = extras & 4;
  s.latin = extras & 16;
  s.utf8 = extras & 32;

  const zelbrim::testing::document_rules rules{std::string(bible_name), std::string(bible_info), s.rtl, s.hyphen,
                                             s.latin};
  run_result r = run(books, text, s);
  // What reaches a null device is nobody's business; the run is compared with one that keeps
  // its standard error instead.
  if (!s.null_errors) check_property(r, rules);

  settings plain_settings;
  plain_settings.rtl = s.rtl;
  plain_settings.hyphen = s.hyphen;
  plain_settings.latin = s.latin;
  plain_settings.utf8 = s.utf8;
  bool plain = s.kind == fault::none && !s.char_device && s.max_read == SIZE_MAX && !s.odd_spelling &&
               !s.null_errors && !s.failing_books && !s.usage_error;
  if (plain) {
    check_latin_letters(r, books, text, plain_settings);
    check_utf8(r, books, text, plain_settings);
    return 0;
  }
  run_result reference = run(books, text, plain_settings);
  check_property(reference, rules);
  check_latin_letters(reference, books, text, plain_settings);
  check_utf8(reference, books, text, plain_settings);
  if (s.null_errors) {
    settings seen = s;
    seen.null_errors = false;
    run_result shown_errors = run(books, text, seen);
    if (r.status != shown_errors.status || r.output != shown_errors.output)
      report("a null standard error changed the exit status or the output", r, &shown_errors);
    r.errors = shown_errors.errors;
  }
  compare_with_plain(r, reference, s, books, text);
  return 0;
}
