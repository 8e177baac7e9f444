#include "import/table_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/book_builder.h"
#include "import/book_names.h"
#include "platform/byte_classes.h"

namespace zelbrim::import {

namespace {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The four columns a table needs, by their index in its rows.
struct columns {
  std::size_t book = 0, chapter = 0, verse = 0, text = 0;
  std::size_t count = 0;  // fields in the header
};

// Splits one row of a table at `p`, which it moves past the row; a CSV field in double quotes
// may hold commas, line feeds and doubled quotes. `fields` keeps its strings' room.
void split_row(const char*& p, const char* end, char separator, bool quoting, std::vector<std::string>& fields,
               std::size_t& count) {
  count = 0;
  for (;;) {
    if (fields.size() <= count) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    if (quoting && p < end && *p == '"') {
      ++p;
      for (;;) {
        const char* quote_at = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (!quote_at) {
          field.append(p, end);
          p = end;
          break;
        }
        field.append(p, quote_at);
        p = quote_at + 1;
        if (p < end && *p == '"') {
          field += '"';
          ++p;
          continue;
        }
        break;
      }
    }
    const char* start = p;
    while (p < end && *p != separator && *p != '\n') ++p;
    field.append(start, p);
    if (p < end && *p == separator) {
      ++p;
      continue;
    }
    if (p < end) ++p;  // the line feed
    return;
  }
}

// The header's columns, when it names all four.
std::optional<columns> header_columns(const std::vector<std::string>& fields, std::size_t count) {
  columns found;
  found.count = count;
  bool book = false, chapter = false, verse = false, text = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view name = trim(fields[i]);
    auto is = [name](std::string_view word) { return equal_ignoring_ascii_case(name, word); };
    if (is("book")) { found.book = i; book = true; }
    else if (is("chapter")) { found.chapter = i; chapter = true; }
    else if (is("verse")) { found.verse = i; verse = true; }
    else if (is("text")) { found.text = i; text = true; }
  }
  if (book && chapter && verse && text) return found;
  return std::nullopt;
}

// A verse of the source, before sorting.
struct table_verse {
  int code;
  std::int32_t chapter;
  std::int32_t verse;
  std::uint64_t line;
  std::uint64_t chapter_line;  // the chapter's first line in the source
  std::size_t begin, end;      // the text, in the reader's buffer
  std::size_t order;           // its place in the source
};

class table_reader {
 public:
  table_reader(std::string_view file, std::string_view bytes, read_context& context, std::deque<imported_book>& books)
      : file_(file), bytes_(bytes), context_(context), books_(books) {}

  void read(source_format format) {
    if (format == source_format::vpl)
      read_lines();
    else
      read_rows(format == source_format::csv ? ',' : '\t', format == source_format::csv);
    build();
  }

 private:
  void skipped(std::uint64_t line, std::string_view text, std::string_view why) {
    context_.out.report(file_, line, diagnostic_kind::skipped_line, std::string(why) + ": " + quote(text));
  }

  // The book named `name`, or an error at the first line that names it so; the lines under one
  // ### line share its `key`.
  std::optional<int> book_named(std::string_view name, std::uint64_t line, std::string key = {}) {
    std::optional<int> code = find_book_by_name(name);
    if (code) return code;
    if (key.empty()) key = name;
    if (std::find(unknown_.begin(), unknown_.end(), key) == unknown_.end()) {
      unknown_.push_back(key);
      context_.out.report(file_, line, diagnostic_kind::source_book,
                          "no book " + quote(name) +
                              ": a book is named by its USFM code (GEN), its OSIS name (Gen) or its English name (Genesis)");
    }
    return std::nullopt;
  }

  // A verse line, in source order. As in USFM, a book's lines stand together and its chapters
  // go forward; only the lines of a chapter may come in any order of verses. A book that comes
  // back is told as given again, and a chapter that goes back as an error at its first line;
  // their lines are left out.
  void add(int code, std::int32_t chapter, std::int32_t verse, std::uint64_t line, std::string_view text) {
    if (code != code_) {
      code_ = code;
      chapter_ = refused_ = -1;
      std::uint64_t& first = first_lines_[static_cast<std::size_t>(code)];
      book_again_ = first != 0;
      if (first == 0) first = line;
      context_.books_named.push_back({code, file_, line});
    }
    if (book_again_ || chapter == refused_) return;
    if (chapter != chapter_) {
      if (chapter < chapter_) {
        refused_ = chapter;
        context_.out.report(file_, line, diagnostic_kind::source_number,
                            "chapter " + std::to_string(chapter) + " of " +
                                std::string(book_code_table()[static_cast<std::size_t>(code)].code) + " after chapter " +
                                std::to_string(chapter_) + ": chapter numbers go forward");
        return;
      }
      chapter_ = chapter;
      chapter_line_ = line;
    }
    std::size_t begin = texts_.size();
    texts_.append(text);
    verses_.push_back({code, chapter, verse, line, chapter_line_, begin, texts_.size(), verses_.size()});
  }

  // "C:V" at [p, end): the numbers, when that is all there is.
  static bool take_reference(std::string_view text, std::int32_t& chapter, std::int32_t& verse) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    std::optional<std::int32_t> c = parse_number(text.substr(0, colon)), v = parse_number(text.substr(colon + 1));
    if (!c || !v || *c == 0 || *v == 0) return false;
    chapter = *c;
    verse = *v;
    return true;
  }

  void read_lines() {
    std::string_view heading_name;
    std::uint64_t heading_line = 0;  // 0: no ### line yet
    std::uint64_t line_number = 0;
    for (std::size_t at = 0; at < bytes_.size();) {
      std::size_t nl = bytes_.find('\n', at);
      if (nl == std::string_view::npos) nl = bytes_.size();
      std::string_view line = bytes_.substr(at, nl - at);
      at = nl + 1;
      ++line_number;
      std::string_view trimmed = trim(line);
      if (trimmed.empty()) continue;
      std::int32_t chapter = 0, verse = 0;
      if (trimmed.starts_with("###")) {
        heading_name = trim(trimmed.substr(3));
        heading_line = line_number;
        continue;
      }
      if (trimmed.front() == '[' && heading_line != 0) {
        std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos && take_reference(trimmed.substr(1, close - 1), chapter, verse)) {
          // An unknown book is told at the first line under its ### line.
          if (std::optional<int> code = book_named(heading_name, line_number, "###" + std::to_string(heading_line)))
            add(*code, chapter, verse, line_number, trimmed.substr(close + 1));
          continue;
        }
      }
      // BOOK C:V text: the first "C:V" after a space or a TAB, with a space, a TAB or the end after it.
      bool found = false;
      for (std::size_t colon = trimmed.find(':'); colon != std::string_view::npos && !found;
           colon = trimmed.find(':', colon + 1)) {
        std::size_t start = colon;
        while (start > 0 && is_digit(trimmed[start - 1])) --start;
        std::size_t stop = colon + 1;
        while (stop < trimmed.size() && is_digit(trimmed[stop])) ++stop;
        if (start == colon || stop == colon + 1 || start == 0 || !is_blank(trimmed[start - 1]) ||
            (stop < trimmed.size() && !is_blank(trimmed[stop])))
          continue;
        if (!take_reference(trimmed.substr(start, stop - start), chapter, verse)) continue;
        found = true;
        // Prose that holds a reference ("as in 3:16") names no book: a line to skip, not an error.
        std::string_view name = trim(trimmed.substr(0, start));
        if (std::optional<int> code = find_book_by_name(name))
          add(*code, chapter, verse, line_number, trimmed.substr(stop));
        else
          skipped(line_number, trimmed, "no book " + quote(name) + " before the chapter and verse, skipped");
      }
      if (!found) skipped(line_number, trimmed, "no verse line (BOOK CHAPTER:VERSE text), skipped");
    }
  }

  void read_rows(char separator, bool quoting) {
    const char* p = bytes_.data();
    const char* end = p + bytes_.size();
    std::vector<std::string> fields;
    std::size_t count = 0;
    std::uint64_t line_number = 1;
    std::optional<columns> header;
    while (p < end) {
      const char* row = p;
      std::uint64_t row_line = line_number;
      split_row(p, end, separator, quoting, fields, count);
      line_number += static_cast<std::uint64_t>(std::count(row, p, '\n'));
      if (std::all_of(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(count),
                      [](const std::string& field) { return trim(field).empty(); }))
        continue;
      if (!header) {
        // Each row before the header is told, and tried as the header.
        header = header_columns(fields, count);
        if (!header)
          skipped(row_line, std::string_view(row, static_cast<std::size_t>(p - row)),
                  "no header row naming the book, chapter, verse and text columns before it, skipped");
        continue;
      }
      std::string_view whole = trim(std::string_view(row, static_cast<std::size_t>(p - row)));
      if (count < header->count) {
        skipped(row_line, whole, "a row with fewer fields than the header, skipped");
        continue;
      }
      std::optional<int> code = book_named(trim(fields[header->book]), row_line);
      if (!code) continue;
      std::optional<std::int32_t> chapter = parse_number(trim(fields[header->chapter]));
      std::optional<std::int32_t> verse = parse_number(trim(fields[header->verse]));
      if (!chapter || !verse) {
        skipped(row_line, whole, "a row whose chapter or verse is no number, skipped");
        continue;
      }
      add(*code, *chapter, *verse, row_line, fields[header->text]);
    }
  }

  // The first line of each chapter whose verse number is below that of the chapter's line
  // before it in the source, by the chapter's key; 0 where the lines are in order.
  std::map<std::pair<int, std::int32_t>, std::uint64_t> first_lines_out_of_order() const {
    struct last_seen {
      std::int32_t verse;
      std::uint64_t out_of_order;
    };
    std::map<std::pair<int, std::int32_t>, last_seen> chapters;
    for (const table_verse& v : verses_) {
      auto [place, added] = chapters.try_emplace({v.code, v.chapter}, last_seen{v.verse, 0});
      if (added) continue;
      if (v.verse < place->second.verse && place->second.out_of_order == 0) place->second.out_of_order = v.line;
      place->second.verse = v.verse;
    }
    std::map<std::pair<int, std::int32_t>, std::uint64_t> lines;
    for (const auto& [key, seen] : chapters)
      if (seen.out_of_order != 0) lines.emplace(key, seen.out_of_order);
    return lines;
  }

  void build() {
    // Sorted by book, chapter and verse; a chapter whose lines were not in order is told once.
    std::map<std::pair<int, std::int32_t>, std::uint64_t> out_of_order = first_lines_out_of_order();
    std::vector<table_verse> sorted = verses_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const table_verse& a, const table_verse& b) {
      if (a.code != b.code) return a.code < b.code;
      if (a.chapter != b.chapter) return a.chapter < b.chapter;
      return a.verse < b.verse;
    });
    std::size_t book_start = books_.size();
    book_builder builder(context_.settings, context_.out);
    imported_book* book = nullptr;
    std::int32_t chapter = 0;
    bool chapter_ok = false;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const table_verse& v = sorted[i];
      if (!book || book->code != v.code) {
        if (book) builder.end_book();
        book = &books_.emplace_back();
        book->code = v.code;
        book->file = file_;
        book->from_table = true;
        book->id_line = first_lines_[static_cast<std::size_t>(v.code)];
        builder.begin_book(*book);
        chapter = 0;
        chapter_ok = false;
      }
      if (chapter == 0 || v.chapter != chapter) {
        chapter = v.chapter;
        auto told = out_of_order.find({v.code, v.chapter});
        std::uint64_t first_out_of_order = told == out_of_order.end() ? 0 : told->second;
        chapter_ok = builder.begin_chapter(std::to_string(v.chapter), v.chapter_line);
        if (first_out_of_order != 0)
          context_.out.report(file_, first_out_of_order, diagnostic_kind::verse_sorted,
                              "the lines of chapter " + std::to_string(v.chapter) + " of " +
                                  std::string(book_code_table()[static_cast<std::size_t>(v.code)].code) +
                                  " are not in verse order: sorted");
      }
      if (!chapter_ok || !builder.begin_verse(std::to_string(v.verse), v.line)) continue;
      builder.append(texts_.data() + v.begin, texts_.data() + v.end, source_encoding::utf8,
                     [&v](const char*) { return v.line; });
    }
    if (book) builder.end_book();
    // The order in which books first stand in the source, for --numbers order.
    std::sort(books_.begin() + static_cast<std::ptrdiff_t>(book_start), books_.end(),
              [this](const imported_book& a, const imported_book& b) { return first_line(a.code) < first_line(b.code); });
  }

  std::uint64_t first_line(int code) const {
    for (const table_verse& v : verses_)
      if (v.code == code) return v.order;
    return 0;
  }

  std::string_view file_;
  std::string_view bytes_;
  read_context& context_;
  std::deque<imported_book>& books_;
  std::vector<table_verse> verses_;
  std::string texts_;
  std::vector<std::string> unknown_;
  // The book and chapter of the lines now read, and each book's first line (0: none yet).
  int code_ = -1;
  bool book_again_ = false;
  std::int32_t chapter_ = -1;  // -1: none yet
  std::int32_t refused_ = -1;  // a chapter that went back, whose lines are left out
  std::uint64_t chapter_line_ = 0;
  std::vector<std::uint64_t> first_lines_ = std::vector<std::uint64_t>(book_code_table().size(), 0);
};

}  // namespace

source_format detect_format(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && is_space(bytes[at])) ++at;
  std::string_view rest = bytes.substr(at);
  // A file that begins with a marker is USFM, whose reader then asks for the \id.
  if (rest.starts_with('\\')) return source_format::usfm;
  std::string_view first = rest.substr(0, rest.find('\n'));
  std::vector<std::string> fields;
  std::size_t count = 0;
  for (auto [separator, format] : {std::pair{'\t', source_format::tsv}, std::pair{',', source_format::csv}}) {
    const char* p = first.data();
    split_row(p, first.data() + first.size(), separator, separator == ',', fields, count);
    if (header_columns(fields, count)) return format;
  }
  return source_format::vpl;
}

void read_table(std::string_view file, std::string_view bytes, source_format format, read_context& context,
                std::deque<imported_book>& books) {
  table_reader(file, bytes, context, books).read(format);
}

}  // namespace zelbrim::import
