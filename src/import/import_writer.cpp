/*
 * Works out the two outputs of an import, a books file and a text, from books whose verse lines
 * wait in a spool. The books are put in number order, and each gets a name tried in a table of the
 * books before it, through the line parsing and heading lookup that decide whether the name can
 * stand. Only when all names are settled are the chapters read back and sent on, each under a
 * heading with its book's name, so the books must be spooled before the writing starts. A pending
 * file keeps its bytes under a temporary name until a commit renames it.
 */
#include "import/import_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "books/book_table.h"
#include "import/book_names.h"
#include "import/decimal_text.h"
#include "platform/byte_classes.h"
#include "text/utf8_text.h"

namespace zelbrim::import {

namespace {

// Loads `line` into `entry` as zelbrim loads a books-file line.
book_line_status load_book_line(std::string_view line, book_entry& entry) {
  // A refused line leaves `entry` as it was; the status tells the caller whether the row may be
  // used.
  book_line fields = parse_book_line(line);
  if (fields.status == book_line_status::ok) store_book_line(fields, entry);
  return fields.status;
}

// The text that zelbrim reads from bytes written as `settings` says: ISO-8859-1 bytes.
std::string as_read(std::string_view written, const import_settings& settings, utf8_findings& findings) {
  std::string text(written);
  findings.clear();
  // The decoding works in place and returns the shorter length: "é", written as C3 A9, is read as
  // the one byte E9. Latin-1 output is already in the form that is read, so it passes unchanged.
  if (settings.encoding == output_encoding::utf8) text.resize(decode_utf8(text.data(), text.size(), 0, findings));
  return text;
}

// The bytes written for UTF-8 text `text`.
std::string as_written(std::string_view text, const import_settings& settings) {
  std::string bytes(text);
  if (settings.encoding == output_encoding::latin1) {
    utf8_findings findings;
    bytes.resize(decode_utf8(bytes.data(), bytes.size(), 0, findings));
  }
  return bytes;
}

// Why a name cannot stand in the books file, or nothing when it can. `read` is what zelbrim
// reads of it.
std::optional<std::string> name_problem(std::string_view text, std::size_t limit, std::string& read) {
  // `read` is assigned only after the checks of the raw bytes, so a caller may use it only when no
  // problem is returned.
  if (text.empty()) return "it is empty";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\t') return std::string("it holds a TAB");
    // Bytes from 128 up pass here, as they may belong to a UTF-8 sequence; the decoding below
    // judges them.
    if (byte < 32 || byte == 127) return std::string("it holds a control byte");
    if (c == '"' || c == '<' || c == '>')
      return std::string("it holds ") + (c == '"' ? "a double quote" : quote(std::string_view(&c, 1))) +
             ", which would break the BOOK line";
  }
  // What zelbrim reads is the same decoding in both output encodings, and so are the findings
  // that refuse a name: either encoding takes the same names.
  utf8_findings findings;
  read.assign(text);
  read.resize(decode_utf8(read.data(), read.size(), 0, findings));
  if (!findings.invalid_bytes().empty()) return std::string("it is not UTF-8");
  if (!findings.unconvertible().empty()) return std::string("it holds characters that ISO-8859-1 lacks");
  // After decoding, one byte is one character, so "é" counts as 1 against the limit although it
  // came as 2 bytes.
  if (read.size() > limit)
    return "it has " + std::to_string(read.size()) + " characters; at most " + std::to_string(limit) + " fit";
  // What a fixed form makes of a character ("\u201D" is '"', U+3000 a space) must stand too;
  // 0x80 to 0x9F would be C1 controls in the BOOK line.
  for (char c : read) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x80 && byte < 0xA0) || byte < 32 || byte == 127) return std::string("it holds a control character");
    if (c == '"' || c == '<' || c == '>')
      return "it holds a character written " + diagnostics::quote(std::string_view(&c, 1)) + ", which would break the BOOK line";
  }
  // Tested on the decoded form, because a character that was no space in the source may have
  // become one.
  if (read.empty() || read.front() == ' ' || read.back() == ' ' || read.find("  ") != std::string::npos)
    return std::string("spaces stand at its ends or two together");
  return std::nullopt;
}

// Indexed by name_source, so the order must follow that enum.
constexpr std::string_view source_markers[name_source_count] = {"\\h", "\\toc1", "\\toc2", "\\toc3"};

// The name sources in the order they are tried: the chosen one, then \h, \toc2, \toc1.
std::vector<name_source> name_order(name_source chosen) {
  // With toc1 chosen the order is toc1, h, toc2. toc3 is the short name, and serves as the name
  // only when it is the chosen source.
  std::vector<name_source> order{chosen};
  for (name_source s : {name_source::h, name_source::toc2, name_source::toc1})
    if (s != chosen) order.push_back(s);
  return order;
}

// "Gen", "1Sa": the code with its letters after the first letter in lower case.
std::string code_short_name(std::string_view code) {
  std::string name(code);
  bool first_letter_seen = false;
  for (char& c : name) {
    // A digit is passed over without counting as the first letter, so "1SA" keeps its S and
    // becomes "1Sa".
    if (!is_letter(c)) continue;
    if (first_letter_seen && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    first_letter_seen = true;
  }
  return name;
}


}  // namespace

spool::~spool() {
  if (file_) std::fclose(file_);
}

bool spool::append(std::string&& bytes) {
  // Pieces that fill the limit exactly still stay in memory; the first append that would pass it
  // moves everything to the file, and the spool never goes back.
  if (!file_ && memory_size_ + bytes.size() > limit_) {
    file_ = std::tmpfile();
    if (!file_) return false;
    for (const std::string& piece : memory_)
      if (std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) return false;
    // The swap gives the memory back, which clear() alone need not do. The pieces were written in
    // order from the start of the file, so their offsets now serve as file positions.
    std::vector<std::string>().swap(memory_);
    memory_bases_.clear();
  }
  std::uint64_t base = size_;
  size_ += bytes.size();
  if (!file_) {
    memory_size_ += bytes.size();
    memory_bases_.push_back(base);
    memory_.push_back(std::move(bytes));
    return true;
  }
  // A read and a write in turn need a seek between them.
  if (reading_ && std::fseek(file_, 0, SEEK_END) != 0) return false;
  reading_ = false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

std::optional<std::string_view> spool::bytes_at(std::uint64_t offset, std::size_t size, std::string& buffer) {
  // Compared by subtraction, so that a large offset and size cannot wrap round in a sum and pass.
  if (offset > size_ || size > size_ - offset) return std::nullopt;
  if (!file_) {
    // The piece that holds the offset; what one append took is read back from it alone.
    auto after = std::upper_bound(memory_bases_.begin(), memory_bases_.end(), offset);
    // upper_bound finds the first piece that begins after the offset, and the one before it is
    // wanted: with bases 0, 100 and 250, offset 120 gives piece 1, 20 bytes in.
    std::size_t piece = static_cast<std::size_t>(after - memory_bases_.begin()) - 1;
    auto within = static_cast<std::size_t>(offset - memory_bases_[piece]);
    // This view points into the spool's own piece, so it must be used before the next append,
    // which may move or free the pieces.
    if (within + size <= memory_[piece].size()) return std::string_view(memory_[piece]).substr(within, size);
    buffer.clear();
    // A span over several appends is joined in `buffer`. After the first piece `at` stands on the
    // next base, so `from` is 0 from then on.
    for (std::uint64_t at = offset; buffer.size() < size; ++piece) {
      auto from = static_cast<std::size_t>(at - memory_bases_[piece]);
      std::size_t take = std::min(memory_[piece].size() - from, size - buffer.size());
      buffer.append(memory_[piece], from, take);
      at += take;
    }
    return std::string_view(buffer);
  }
  // Buffered writes must reach the file before it is read; reads that follow one another need no
  // further flush.
  if (!reading_ && std::fflush(file_) != 0) return std::nullopt;
  reading_ = true;
  buffer.resize(size);
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(buffer.data(), 1, size, file_) != size)
    return std::nullopt;
  return std::string_view(buffer);
}

bool spool_book(imported_book& book, spool& to) {
  book.spooled.clear();
  // Taken before the append moves the end of the spool. With 1000 bytes spooled, a chapter at 200
  // to 350 of the book's text is recorded as offset 1200, size 150.
  std::uint64_t base = to.size();
  for (const imported_chapter& chapter : book.chapters)
    book.spooled.push_back({chapter.number, base + chapter.text_begin, chapter.text_end - chapter.text_begin});
  bool ok = to.append(std::move(book.text));
  // When the spool writes to its file it copies the bytes and leaves the string full, so the
  // buffer is let go here in either case.
  std::string().swap(book.text);
  return ok;
}

void write_outputs(std::deque<imported_book>& books, const import_settings& settings, diagnostics::collector& out,
                   import_outputs& outputs) {
  // Uses the same writer as a run to files, with a sink that appends to a string. Books beyond the
  // spool's limit go through its temporary file here too.
  spool spooled;
  for (imported_book& book : books) spool_book(book, spooled);
  write_outputs(books, settings, out, spooled, outputs.books_file, [&outputs](std::string_view bytes) {
    outputs.text.append(bytes);
    return true;
  });
}

bool write_outputs(const std::deque<imported_book>& books, const import_settings& settings, diagnostics::collector& out,
                   spool& spooled, std::string& books_file, const text_sink& sink) {
  std::vector<const imported_book*> order;
  for (const imported_book& book : books) order.push_back(&book);
  auto number_of = [&settings](const imported_book* book) {
    // Both indexes count from 0 and the numbers written from 1.
    return settings.numbers == book_numbering::canon ? book->code + 1 : static_cast<int>(book->source_order) + 1;
  };
  // Stable, so books of equal number keep the order they came in.
  std::stable_sort(order.begin(), order.end(),
                   [&](const imported_book* a, const imported_book* b) { return number_of(a) < number_of(b); });

  // Default-initialised, not value-initialised: the rows' matching forms are read only up to
  // their lengths, and zeroing the whole table costs more than writing a short books file.
  std::unique_ptr<book_table> table(new book_table);
  std::vector<std::string> names;  // each book's, as written
  for (const imported_book* book : order) {
    const book_code_info& info = book_code_table()[static_cast<std::size_t>(book->code)];
    std::string number = std::to_string(number_of(book));
    // The short name.
    std::string shortcut = code_short_name(info.code);
    std::string read;
    const source_name& toc3 = book->names[static_cast<std::size_t>(name_source::toc3)];
    if (toc3.line != 0) {
      if (std::optional<std::string> problem = name_problem(toc3.text, max_shortcut_length, read))
        out.report(toc3.file.empty() ? book->file : toc3.file, toc3.line, diagnostic_kind::book_name,
                   "the short name " + quote(toc3.text) + " of \\toc3 cannot stand in the books file: " + *problem +
                       "; " + quote(shortcut) + " is used");
      else
        shortcut = toc3.text;
    }
    // The name: the first source that stands and that the headings of the book find.
    struct candidate {
      std::string_view text;
      std::string_view from;
      std::uint64_t line;
      std::string_view file;
    };
    std::vector<candidate> candidates;
    for (name_source s : name_order(settings.name)) {
      const source_name& name = book->names[static_cast<std::size_t>(s)];
      if (name.line != 0)
        candidates.push_back({name.text, name.file.empty() ? source_markers[static_cast<std::size_t>(s)] : "the books file",
                              name.line, name.file.empty() ? book->file : name.file});
    }
    candidates.push_back({info.english, "the English name", 0, {}});
    candidates.push_back({info.code, "the code", 0, {}});
    std::string written_shortcut = as_written(shortcut, settings);
    utf8_findings findings;
    std::string read_shortcut = as_read(written_shortcut, settings, findings);
    std::vector<std::pair<const candidate*, std::string>> failures;
    // Points into `candidates`, which must not grow from here on.
    const candidate* chosen = &candidates.back();  // the code, should nothing else stand
    for (const candidate& c : candidates) {
      std::optional<std::string> problem = name_problem(c.text, max_name_length, read);
      if (!problem) {
        // The row as zelbrim loads it, and the lookup that a heading of the book makes.
        std::string line = number + " " + read + "\t" + read_shortcut + "\t" + std::string(info.code) + "\n";
        if (table->book_count < max_books &&
            load_book_line(line, table->rows[static_cast<std::size_t>(table->book_count)]) == book_line_status::ok) {
          // The trial row stands just past the accepted books and is counted only during the
          // lookup, so the next candidate overwrites it if this one fails.
          ++table->book_count;
          std::optional<book_match> match = find_book_named(*table, read);
          --table->book_count;
          // The lookup must come back to the trial row itself. With 3 books accepted that is row
          // 3; a match at row 1 means that this book's headings would lead to an earlier book.
          if (match && match->row == table->book_count) {
            chosen = &c;
            break;
          }
          problem = match ? "the headings of the book would find the earlier book " + quote((*table)[match->row].name_view())
                          : std::string("no heading would find it");
        } else {
          // A table already at max_books ends here for each candidate that passed the name check,
          // which leaves the code as the name.
          problem = "zelbrim would refuse its books-file line";
        }
      }
      if (c.line != 0) failures.emplace_back(&c, *problem);
    }
    // Told only after the loop, because each message also gives the name that was used in the end.
    for (const auto& [c, problem] : failures)
      out.report(c->file, c->line, diagnostic_kind::book_name,
                 "the name " + quote(c->text) + " of " + std::string(c->from) + " cannot stand in the books file: " +
                     problem + "; the name " + quote(chosen->text) + " of " + std::string(chosen->from) + " is used",
                 {{"book", info.code}});
    // The slot may still hold a failed candidate, so the chosen name's row is loaded over it and
    // now counted, for the later books to be tried against.
    if (table->book_count < max_books) {
      std::string line = number + " " + as_read(as_written(chosen->text, settings), settings, findings) + "\t" +
                         read_shortcut + "\t" + std::string(info.code) + "\n";
      load_book_line(line, table->rows[static_cast<std::size_t>(table->book_count++)]);
    }
    names.push_back(as_written(chosen->text, settings));
    // For example "1 Genesis", a TAB, "Gen", a TAB and "GEN".
    books_file += number + " " + names.back() + "\t" + written_shortcut + "\t" + std::string(info.code) + "\n";
  }

  std::string heading, buffer;
  for (std::size_t i = 0; i < order.size() && i < names.size(); ++i) {
    for (const spooled_chapter& chapter : order[i]->spooled) {
      heading.assign(names[i]).append(" ");
      append_decimal(heading, chapter.number);
      heading += '\n';
      // The view may lie in `buffer`, which the next chapter reuses, so it goes to the sink within
      // this turn.
      std::optional<std::string_view> lines = spooled.bytes_at(chapter.offset, chapter.size, buffer);
      // A failure stops at once, with the books file complete and part of the text perhaps already
      // taken by the sink; the caller must not keep that text as whole.
      if (!lines || !sink(heading) || !sink(*lines) || !sink("\n")) return false;
    }
  }
  return true;
}

pending_file::~pending_file() { discard(); }

bool pending_file::open(const std::string& path) {
  // Shared by all pending files of the process, so two opened for the same path get different
  // temporary names.
  static std::atomic<unsigned> serial{0};
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temporary(path);
    temporary += ".tmp" + std::to_string(serial++);
    // "x": never a file that is there already.
    file_ = std::fopen(temporary.string().c_str(), "wbx");
    if (file_) {
      temporary_ = temporary.string();
      path_ = path;
      return true;
    }
    // If nothing stands under that name, the failure was no clash, and another number would not
    // help.
    if (!std::filesystem::exists(temporary, error)) return false;
  }
  return false;
}

bool pending_file::write(std::string_view bytes) {
  // After one failed write the later ones are refused, so that no bytes follow a gap.
  if (!file_ || failed_) return false;
  failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
  return !failed_;
}

bool pending_file::close() {
  // True when an earlier close() left a whole temporary file waiting, so commit() may follow
  // close(); false when nothing was opened or it was discarded.
  if (!file_) return !temporary_.empty();
  bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  // fclose writes out what is still buffered, so its failure counts as a failed write and the file
  // is discarded.
  if (closed && !failed_) return true;
  discard();
  return false;
}

bool pending_file::commit() {
  if (!close()) return false;
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  // `temporary_` is kept here, so that discard() or the destructor still removes the file.
  if (error) return false;
  // The file now has its final name; with this empty, the destructor has nothing to remove.
  temporary_.clear();
  return true;
}

void pending_file::discard() {
  // Closed before the removal, since some platforms do not remove an open file.
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (temporary_.empty()) return;
  std::error_code error;
  std::filesystem::remove(temporary_, error);
  temporary_.clear();
}

}  // namespace zelbrim::import
