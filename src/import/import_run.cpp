/*
 * Runs the importer from the command line to the exit status. The arguments become settings and a
 * list of sources, folders are expanded to files, and each file is read into one reused buffer,
 * parsed into books and moved to a spool before the next one overwrites the buffer. Checks that
 * need all the books follow, then names from another books file. Outputs are written only if no
 * error was reported, and they are moved into place after both are complete. Diagnostics gather in
 * one collector, which is finished on each ordinary way out of the run.
 */
#include "import/import_run.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "books/book_table.h"
#include "import/book_names.h"
#include "import/import_diagnostics.h"
#include "import/import_options.h"
#include "import/import_writer.h"
#include "import/marker_tally.h"
#include "import/table_reader.h"
#include "import/usfm_reader.h"
#include "platform/stream_observer.h"

#ifndef ZELBRIM_VERSION
#error "ZELBRIM_VERSION must be defined by the build"
#endif

namespace zelbrim::import {

namespace {

constexpr std::string_view program = "zelbrim-import";
constexpr std::string_view usage = "Usage: zelbrim-import [OPTION]... -b BOOKSFILE -o TEXTFILE SOURCE...\n";
constexpr std::string_view help_head =
    "Reads Bibles in USFM (one file per book), verse-per-line files and CSV or TSV tables, and\n"
    "writes a books file and a text that zelbrim converts (with option u for UTF-8 outputs).\n"
    "A SOURCE is a file, - for standard input, or a folder, read for *.usfm, *.sfm, *.SFM and\n"
    "*.ptx; each file's format is told from its content unless --from says it.\n"
    "\n";
constexpr std::string_view help_tail =
    "\n"
    "Exit status: 0 the outputs are written (warnings allowed), 1 an error in a source (nothing\n"
    "is written), 2 a wrong command line, or a file that cannot be read or written.\n";
constexpr std::string_view standard_input_name = "<stdin>";
// Compared exactly, letter case included, so a file ending in ".Usfm" in a folder is passed over.
// A file named directly as a SOURCE is read whatever its extension.
constexpr std::string_view folder_extensions[] = {".usfm", ".sfm", ".SFM", ".ptx"};

enum class output_format { gnu, json, sarif };

// The pointers are those of the argument array, not copies, so the arguments must outlive this
// object. A null books, text or names_from means that the option was not given.
struct command_line {
  import_settings settings;
  const char* books = nullptr;
  const char* text = nullptr;
  const char* names_from = nullptr;
  std::vector<const char*> sources;
  output_format format = output_format::gnu;
  bool all = false;
  bool quiet = false;
};

enum class parse_result { run, help, version, wrong };

// Goes through the arguments once, from left to right. --help and --version return at once, so
// they need no -b, -o or SOURCE and hide mistakes that come after them, but not those before. A
// repeated option keeps its last value. `problem` is set whenever the result is wrong.
parse_result parse(std::span<const char* const> args, command_line& line, std::string& problem) {
  bool options_end = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone "-" means standard input and is a source, not an option. An empty argument is taken
    // as a source too, which also keeps arg[0] from being read on an empty string.
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      line.sources.push_back(args[i]);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const option_info* option = find_option(arg);
    if (!option) {
      problem = "unknown option " + printable(arg);
      return parse_result::wrong;
    }
    if (option->id == option_id::help) return parse_result::help;
    if (option->id == option_id::version) return parse_result::version;
    const char* value = nullptr;
    int choice = 0;
    if (!option->metavar.empty()) {
      if (i + 1 >= args.size()) {
        problem = std::string(option->name) + " needs " + std::string(option->metavar);
        return parse_result::wrong;
      }
      // The next argument is the value whatever it looks like, which is what lets "-o -" name
      // standard output.
      value = args[++i];
      // `choice` is assigned inside the test and stays 0 for options that take any value. A word
      // outside the list gives -1 and stops the parse.
      if (!option->choices.empty() && (choice = choice_index(*option, value)) < 0) {
        problem = "unknown value " + quote(value) + " for " + std::string(option->name) + "; it takes " +
                  std::string(option->metavar);
        return parse_result::wrong;
      }
    }
    switch (option->id) {
      case option_id::books_file: line.books = value; break;
      case option_id::text_file: line.text = value; break;
      // The words for --from leave out source_format::detect, which applies when the option is
      // absent, so positions are moved up by one: "usfm" is choice 0 and becomes value 1.
      case option_id::from: line.settings.from = static_cast<source_format>(choice + 1); break;
      // Here and in the casts below the position is used as it is, so the words in the option
      // table and the enumerators must keep the same order.
      case option_id::encoding: line.settings.encoding = static_cast<output_encoding>(choice); break;
      case option_id::numbers: line.settings.numbers = static_cast<book_numbering>(choice); break;
      case option_id::name: line.settings.name = static_cast<name_source>(choice); break;
      case option_id::notes: line.settings.notes = static_cast<notes_mode>(choice); break;
      case option_id::titles: line.settings.titles = static_cast<titles_mode>(choice); break;
      case option_id::names_from: line.names_from = value; break;
      case option_id::format: line.format = static_cast<output_format>(choice); break;
      case option_id::all: line.all = true; break;
      case option_id::quiet: line.quiet = true; break;
      case option_id::help:
      case option_id::version: break;
    }
  }
  // Only the first problem found is told. The null tests come before the comparisons because a
  // string_view must not be built from a null pointer.
  if (!line.books) problem = "no -b BOOKSFILE";
  else if (!line.text) problem = "no -o TEXTFILE";
  else if (line.sources.empty()) problem = "no SOURCE";
  else if (std::string_view(line.books) == "-") problem = "the books file cannot be standard output: -b needs a file";
  else if (std::string_view(line.books) == line.text) problem = "-b and -o name the same file";
  if (!problem.empty()) return parse_result::wrong;
  return parse_result::run;
}

bool say(byte_sink& sink, std::string_view text) { return sink.write(text.data(), text.size()); }

// The reason is asked for when the message is built, and the colon before it is left out when
// there is none.
std::string failure(run_environment& environment, std::string what) {
  std::string reason = environment.failure_reason();
  return std::string(program) + ": " + what + (reason.empty() ? "" : ": " + reason) + "\n";
}

// A source's bytes, read whole, with source_padding bytes after them; its room is kept for the
// next source and is not cleared first.
class source_buffer {
 public:
  // Reads all of `source`; false on a read error.
  bool read_all(byte_source& source) {
    // Only the length is reset; the room stays from the last source. Any view that normalised
    // returned earlier is overwritten from here on.
    size_ = 0;
    for (;;) {
      // Doubling, so that a book takes a few reads and the buffer a few times its size at most;
      // only when little room is left, so that a book read whole is not copied to a bigger room
      // just to learn that nothing follows.
      if (capacity_ - size_ < min_room + source_padding) grow(std::max(2 * capacity_, min_read + source_padding));
      // The growth above leaves at least min_room besides the padding, so this subtraction cannot
      // wrap. On the first source the capacity is 1 MiB plus the padding, and the read is offered
      // exactly 1 MiB.
      std::ptrdiff_t got = source.read(data_.get() + size_, capacity_ - size_ - source_padding);
      if (got < 0) return false;
      // A short read is not the end; only a read of 0 bytes is.
      if (got == 0) break;
      size_ += static_cast<std::size_t>(got);
    }
    // The room is neither cleared when made nor between sources, so without this the padding would
    // hold old or undefined bytes.
    std::memset(data_.get() + size_, 0, source_padding);
    return true;
  }

  // The text without a byte-order mark, CR LF and CR as LF.
  std::string_view normalised() {
    // Works in place, and the view returned looks into the buffer: it lasts until the next
    // read_all. The byte-order mark is not removed but stepped over, by starting the view after
    // it.
    char* text = data_.get();
    std::string_view whole(text, size_);
    std::size_t start = whole.starts_with(utf8_byte_order_mark) ? utf8_byte_order_mark.size() : 0;
    // A text without any CR, the plain case, is searched once and not moved.
    if (std::memchr(text + start, '\r', size_ - start)) {
      std::size_t out = start;
      // `out` never passes `i`, so no byte is overwritten before it is read. "a\r\nb\rc", 6 bytes,
      // becomes "a\nb\nc", 5 bytes: the CR of a pair writes the LF and the LF after it is skipped.
      for (std::size_t i = start; i < size_; ++i) {
        if (text[i] == '\r') {
          text[out++] = '\n';
          if (i + 1 < size_ && text[i + 1] == '\n') ++i;
        } else {
          text[out++] = text[i];
        }
      }
      // The text is now shorter, so the bytes between its new end and the old one are zeroed to
      // keep zeros directly after the text, as read_all left them.
      std::fill_n(text + out, size_ - out, '\0');
      size_ = out;
    }
    return std::string_view(text + start, size_ - start);
  }

 private:
  // A whole book in one read, mostly: the room is not touched until it is read into.
  static constexpr std::size_t min_read = std::size_t{1} << 20;
  // With less room than this the buffer grows before the next read, which keeps reads from
  // becoming tiny as it fills.
  static constexpr std::size_t min_room = std::size_t{1} << 16;
  void grow(std::size_t capacity) {
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    // Only the bytes read so far are copied. On the first call data_ is null and size_ is 0, so
    // the copy is skipped.
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The files a SOURCE stands for: itself, or a folder's USFM files in name order.
bool expand_source(const char* source, std::vector<std::string>& files, std::string& problem) {
  std::error_code error;
  std::filesystem::path path(source);
  // A path that cannot be examined counts as no folder and goes into the list as it is, so the
  // failure is reported when the file is opened.
  if (std::string_view(source) == "-" || !std::filesystem::is_directory(path, error)) {
    files.emplace_back(source);
    return true;
  }
  std::vector<std::string> found;
  // Looks at the folder's own entries and does not go down into subfolders. An error in opening or
  // advancing ends the loop and is tested after it.
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    std::string extension = it->path().extension().string();
    if (std::find(std::begin(folder_extensions), std::end(folder_extensions), extension) == std::end(folder_extensions))
      continue;
    if (it->is_regular_file(error)) found.push_back(it->path().string());
  }
  // A folder that could be read only in part adds no files at all, so books are not left out
  // silently.
  if (error) {
    problem = "cannot read the folder " + printable_file_name(source) + ": " + error.message();
    return false;
  }
  if (found.empty()) {
    problem = "no *.usfm, *.sfm, *.SFM or *.ptx file in the folder " + printable_file_name(source);
    return false;
  }
  // Directory iteration has no set order, so the sort makes runs repeatable. It compares
  // characters, so "10.usfm" comes before "2.usfm", and it covers this folder only: the sources
  // keep their order on the command line.
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
  return true;
}

// The names of the books file `bytes` (read as `file`), by the code in each row's third field,
// for the books of sources that have none.
void take_names(std::string_view file, std::string_view bytes, std::deque<imported_book>& books) {
  std::uint64_t line_number = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    // The last line may lack a line feed; find then gives npos, and min turns that into the end of
    // the text.
    std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    // Counted before any line is skipped, so the number kept with a name is the line's true place
    // in the file.
    ++line_number;
    if (line.empty() || line.front() == '/') continue;
    book_line row = parse_book_line(line);
    if (row.status != book_line_status::ok) continue;
    std::optional<int> code = find_code(third_field(row.rest));
    if (!code) continue;
    for (imported_book& book : books) {
      // Books that did not come from a table keep their own names. If several table books have
      // this code, each gets the names, and a later row with the same code replaces what an
      // earlier one gave.
      if (!book.from_table || book.code != *code) continue;
      book.names[static_cast<std::size_t>(name_source::h)] = {std::string(row.name), line_number, file};
      book.names[static_cast<std::size_t>(name_source::toc3)] = {std::string(row.shortcut), line_number, file};
    }
  }
}

std::string summary(const std::deque<imported_book>& books, const left_out_counts& left_out, const diagnostics::collector& out,
                    bool written) {
  std::uint64_t chapters = 0, verses = 0;
  for (const imported_book& book : books) {
    chapters += book.chapters.size();
    verses += book.verse_lines;
  }
  std::string line = std::string(program) + ": " + count_of(books.size(), "book") + ", " +
                     count_of(chapters, "chapter") + ", " + count_of(verses, "verse line") +
                     (written ? " written" : ", nothing written");
  std::string parts;
  // left_out and left_out_names share one index. Kinds with a count of zero are not mentioned, and
  // with none left the whole part is dropped.
  for (std::size_t k = 0; k < left_out_kind_count; ++k)
    if (left_out[k] > 0) parts += (parts.empty() ? "" : ", ") + count_of(left_out[k], left_out_names[k]);
  if (!parts.empty()) line += "; left out: " + parts;
  return line + "; " + count_of(out.errors(), "error") + ", " + count_of(out.warnings(), "warning") + "\n";
}

int run(const command_line& line, run_environment& environment) {
  byte_sink& errors = environment.standard_error();
  bool text_to_stdout = std::string_view(line.text) == "-";
  // The text owns standard output when it goes there; the diagnostics then share standard error.
  byte_sink& report_sink = text_to_stdout ? errors : environment.standard_output();

  // All sources are expanded before any is read, so an unreadable or empty folder stops the run
  // before the work starts.
  std::vector<std::string> files;
  for (const char* source : line.sources) {
    std::string problem;
    if (!expand_source(source, files, problem)) {
      say(errors, std::string(program) + ": " + problem + "\n");
      return status_failed;
    }
  }

  // Declared before the collector, which is given a reference to it, so that it is destroyed after
  // the collector.
  std::unique_ptr<diagnostic_formatter> format;
  switch (line.format) {
    case output_format::gnu: format = std::make_unique<diagnostics::gnu_formatter>(); break;
    case output_format::json: format = std::make_unique<diagnostics::json_formatter>(); break;
    case output_format::sarif: format = std::make_unique<diagnostics::sarif_formatter>(ZELBRIM_VERSION, program, true); break;
  }
  diagnostics::collector out(report_sink, *format, line.all);
  left_out_counts left_out{};
  marker_tally markers;
  read_context context{line.settings, out, left_out, markers};
  std::deque<imported_book> books;
  spool spooled;
  // A failed spool is only remembered: later books are no longer spooled, but the reading goes on
  // so that the sources' own errors are still reported.
  bool spool_ok = true;
  // A deque leaves its elements in place as it grows. In a vector, growth would move the strings,
  // and views of short names, held inside the string objects, would dangle.
  std::deque<std::string> names;  // the sources' names, which diagnostics point to
  source_buffer bytes;
  for (const std::string& file : files) {
    bool standard_input = file == "-";
    names.push_back(standard_input ? std::string(standard_input_name) : file);
    std::string_view name = names.back();
    std::unique_ptr<byte_source> owned;
    // `owned` keeps an opened file alive until the end of this round, while standard input belongs
    // to the environment and is only borrowed.
    byte_source* source = &environment.standard_input();
    if (!standard_input) {
      owned = environment.open_books_file(file.c_str());
      source = owned.get();
    }
    // A null source means that the open failed, and the message below uses the same test to choose
    // between "cannot open" and "cannot read".
    if (!source || !bytes.read_all(*source)) {
      out.finish();
      say(errors, failure(environment, std::string(source ? "cannot read " : "cannot open ") + printable_file_name(file)));
      return status_failed;
    }
    std::string_view text = bytes.normalised();
    // Without --from the format is told for each file separately, so one run can mix formats.
    source_format format_of = line.settings.from == source_format::detect ? detect_format(text) : line.settings.from;
    // A source may add several books; those from this index on are its own. With 3 books held and
    // 2 added, books 3 and 4 are numbered and spooled below.
    std::size_t before = books.size();
    if (format_of == source_format::usfm)
      read_usfm(name, text, context, books);
    else
      read_table(name, text, format_of, context, books);
    // Only the chapters' places in the spool stay, so that one source is held at a time.
    for (std::size_t i = before; i < books.size(); ++i) {
      books[i].source_order = i;
      spool_ok = spool_ok && spool_book(books[i], spooled);
    }
  }

  // Repeats can lie in different sources, so this has to wait until all of them are read.
  report_repeated_books(context);
  // The book at index max_books is the first one too many; it alone is reported, not each one
  // after it.
  if (books.size() > static_cast<std::size_t>(max_books)) {
    out.report(books[max_books].file, books[max_books].id_line, diagnostic_kind::source_book,
               "a book after the " + std::to_string(max_books) + "th: zelbrim's books file holds " +
                   std::to_string(max_books));
  }
  markers.report(out);

  // Comes after the reading, since the names go into books that must already exist. The sources'
  // buffer can be used again because their verses are in the spool by now.
  if (line.names_from) {
    std::unique_ptr<byte_source> source = environment.open_books_file(line.names_from);
    if (!source || !bytes.read_all(*source)) {
      out.finish();
      say(errors, failure(environment, std::string(source ? "cannot read " : "cannot open ") + printable_file_name(line.names_from)));
      return status_failed;
    }
    take_names(line.names_from, bytes.normalised(), books);
  }

  bool written = false;
  // Errors of all the sources count together, so one bad source keeps both outputs from being
  // written.
  if (out.errors() == 0) {
    std::string books_text;
    pending_file books_file, text_file;
    std::string text;  // the text, when it goes to standard output
    bool text_ok = text_to_stdout || text_file.open(line.text);
    // The tests run from left to right, so write_outputs is not called when the spool or the
    // opening of the text has failed. It hands the text over in pieces and leaves the books file's
    // content in books_text.
    if (!spool_ok || !text_ok ||
        !write_outputs(books, line.settings, out, spooled, books_text, [&](std::string_view bytes) {
          if (!text_to_stdout) return text_file.write(bytes);
          // Text for standard output is held back in memory, because what has been written there
          // cannot be taken back if the books file fails later.
          text.append(bytes);
          return true;
        })) {
      out.finish();
      say(errors, failure(environment, !spool_ok ? "cannot write the spool of the verses"
                                                 : "cannot write " + printable_file_name(line.text)));
      return status_failed;
    }
    // Done before either output is moved, so if the diagnostics cannot be written and this throws,
    // both files are still uncommitted.
    out.finish();
    if (!books_file.open(line.books) || !books_file.write(books_text) || !books_file.close()) {
      say(errors, failure(environment, "cannot write " + printable_file_name(line.books)));
      return status_failed;
    }
    if (!text_to_stdout && !text_file.close()) {
      say(errors, failure(environment, "cannot write " + printable_file_name(line.text)));
      return status_failed;
    }
    // Both files are written and closed before the first is moved, so a failure in writing or
    // closing either one moves nothing.
    if (!books_file.commit() || (!text_to_stdout && !text_file.commit())) {
      say(errors, failure(environment, "cannot move the outputs into place"));
      return status_failed;
    }
    // Comes last, so the text is sent only once the books file is in place.
    if (text_to_stdout && !say(environment.standard_output(), text)) {
      say(errors, failure(environment, "cannot write to standard output"));
      return status_failed;
    }
    written = true;
  } else {
    out.finish();
  }
  // A summary that cannot be written makes the run fail even when the outputs are already in
  // place.
  if (!line.quiet && !say(errors, summary(books, left_out, out, written))) return status_failed;
  // Warnings do not change the status; a single error does.
  return out.errors() > 0 ? status_errors : status_written;
}

}  // namespace

int run_import(std::span<const char* const> args, run_environment& environment) {
  command_line line;
  std::string problem;
  parse_result parsed = parse(args, line, problem);
  switch (parsed) {
    case parse_result::help:
    case parse_result::version: {
      // The version line is the default text, and --help replaces it with the usage, the option
      // table's lines and the texts around them.
      std::string text = std::string(program) + " " + ZELBRIM_VERSION + "\n";
      if (parsed == parse_result::help) text = std::string(usage) + std::string(help_head) + options_help() + std::string(help_tail);
      if (say(environment.standard_output(), text)) return status_written;
      say(environment.standard_error(), failure(environment, "cannot write to standard output"));
      return status_failed;
    }
    case parse_result::wrong:
      // A wrong command line gives the same status as a file that cannot be read or written, and
      // the usage line follows the problem.
      say(environment.standard_error(), std::string(program) + ": " + problem + "\n");
      say(environment.standard_error(), usage);
      return status_failed;
    case parse_result::run:
      break;
  }
  // The collector reports an output failure by throwing, since diagnostics are written from deep
  // inside the readers. This and running out of memory become messages with status_failed; other
  // exceptions pass through to the caller.
  try {
    return run(line, environment);
  } catch (const diagnostics::write_failure&) {
    say(environment.standard_error(), failure(environment, "cannot write the diagnostics"));
    return status_failed;
  } catch (const std::bad_alloc&) {
    say(environment.standard_error(), std::string(program) + ": out of memory\n");
    return status_failed;
  }
}

}  // namespace zelbrim::import
