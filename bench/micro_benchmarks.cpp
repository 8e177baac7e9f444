// Microbenchmarks of zelbrim's hot paths: verse-text writing, the heading lookup, line reading,
// and a whole conversion in memory (no system calls), all on the King James text.
//
// The text and books file come from the paths compiled in by bench/CMakeLists.txt; the
// environment variables ZELBRIM_KJV_TEXT and ZELBRIM_KJV_BOOKS override them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "convert/markup_writer.h"
#include "convert/options.h"
#include "convert/conversion.h"
#include "convert/verse_kernel_parts.h"
#include "convert/verse_kernels.h"
#include "memory_streams.h"
#include "platform/text_input.h"
#include "platform/text_output.h"

namespace {

using namespace zelbrim;
using zelbrim::testing::memory_source;

// Takes every write and keeps nothing, so only the converter's own work is measured.
class discard_sink final : public byte_sink {
 public:
  bool write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    written += size;
    return true;
  }
  bool is_char_device() const override { return false; }
  std::size_t written = 0;
};

std::string read_whole_file(const char* variable, const char* fallback) {
  const char* path = std::getenv(variable);
  if (!path || !*path) path = fallback;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::string& kjv_text() {
  static const std::string text = read_whole_file("ZELBRIM_KJV_TEXT", ZELBRIM_KJV_TEXT);
  return text;
}

const std::string& kjv_text_crlf() {
  static const std::string text = [] {
    std::string crlf;
    crlf.reserve(kjv_text().size() * 105 / 100);
    for (char c : kjv_text()) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    return crlf;
  }();
  return text;
}

// The text with each verse number moved to the end of its line, as option h reads verse lines.
// Headings (the first line and each first non-blank line after a blank one) stay as they are.
const std::string& kjv_text_numbers_last() {
  static const std::string text = [] {
    std::string moved;
    moved.reserve(kjv_text().size() + kjv_text().size() / 64);
    std::string_view rest = kjv_text();
    bool heading = true;
    while (!rest.empty()) {
      std::size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
      std::size_t digits = line.find_first_not_of("0123456789");
      if (line.empty()) {
        heading = true;
      } else if (heading) {
        heading = false;
      } else if (digits != 0 && digits != std::string_view::npos && line[digits] == ' ') {
        std::size_t words = line.find_first_not_of(' ', digits);
        if (words == std::string_view::npos) words = line.size();
        moved.append(line.substr(words)).append(" ").append(line.substr(0, digits)).append("\n");
        continue;
      }
      moved.append(line).append("\n");
    }
    return moved;
  }();
  return text;
}

book_table load_books(std::string_view books_file) {
  book_table table;
  memory_source source(books_file);
  text_input input(source);
  load_book_table(input, table);
  return table;
}

const book_table& kjv_books() {
  static const book_table table =
      load_books(read_whole_file("ZELBRIM_KJV_BOOKS", ZELBRIM_KJV_BOOKS));
  return table;
}

// 100 names of 80 characters: 70 identical letters, the row's two digits, then 8 identical
// letters, so that neither the beginning nor the last byte tells the rows apart.
std::string shared_prefix_name(int row) {
  const char digits[] = {static_cast<char>('0' + row / 10 % 10), static_cast<char>('0' + row % 10)};
  return std::string(70, 'L') + std::string(digits, 2) + std::string(8, 'S');
}

const book_table& shared_prefix_books() {
  static const book_table table = [] {
    std::string file;
    for (int row = 0; row < max_books; ++row)
      file += std::to_string(row + 1) + ' ' + shared_prefix_name(row) + "\tS" + std::to_string(row) + "\t\n";
    return load_books(file);
  }();
  return table;
}

// The texts of all verse lines of the King James text, as the reader hands them to the writer.
const std::vector<std::string_view>& kjv_verse_texts() {
  static const std::vector<std::string_view> texts = [] {
    std::vector<std::string_view> found;
    std::string_view rest = kjv_text();
    while (!rest.empty()) {
      std::size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
      std::size_t text = line.find_first_not_of("0123456789");
      if (text == 0 || text == std::string_view::npos) continue;
      text = line.find_first_not_of(" \t", text);
      if (text != std::string_view::npos) found.push_back(line.substr(text));
    }
    return found;
  }();
  return texts;
}

constexpr std::string_view typical_verse =
    "And the earth was without form, and void; and darkness was upon the face of the deep. "
    "And the Spirit of God moved upon the face of the waters.";

run_options options_for(std::int64_t mode) {
  return {.rtl_mode = mode == 2, .hyphen_mode = mode == 1, .latin_letters_mode = mode == 3};
}

const char* mode_label(std::int64_t mode) {
  static const char* const labels[] = {"plain", "option d", "option h", "option l"};
  return labels[mode];
}

// --- write_verse_text ---------------------------------------------------------------------

void BM_write_verse_text_typical(benchmark::State& state) {
  discard_sink sink;
  text_output out(sink);
  markup_writer writer(out, kjv_books(), options_for(state.range(0)));
  for (auto _ : state) writer.write_verse_text(typical_verse);
  out.finish();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * typical_verse.size()));
  state.SetLabel(mode_label(state.range(0)));
}
BENCHMARK(BM_write_verse_text_typical)->DenseRange(0, 3);

void BM_write_verse_text_all_kjv_verses(benchmark::State& state) {
  discard_sink sink;
  text_output out(sink);
  markup_writer writer(out, kjv_books(), options_for(state.range(0)));
  const auto& texts = kjv_verse_texts();
  std::size_t bytes = 0;
  for (std::string_view text : texts) bytes += text.size();
  for (auto _ : state)
    for (std::string_view text : texts) writer.write_verse_text(text);
  out.finish();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
  state.SetLabel(mode_label(state.range(0)));
}
BENCHMARK(BM_write_verse_text_all_kjv_verses)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Each verse kernel this CPU runs, on every KJV verse text, without the writer around it.
// Arguments: the kernel's place in the list (the scalar reference first), then the mode.
void BM_verse_kernel_all_kjv_verses(benchmark::State& state) {
  run_options options = options_for(state.range(1));
  std::vector<verse_kernel> kernels = supported_verse_kernels(options);
  auto which = static_cast<std::size_t>(state.range(0));
  if (which >= kernels.size()) {
    state.SkipWithError("this CPU has no such kernel");
    return;
  }
  verse_forms forms(options);
  const auto& texts = kjv_verse_texts();
  std::size_t bytes = 0, longest = 0;
  for (std::string_view text : texts) bytes += text.size(), longest = std::max(longest, text.size());
  std::vector<char> out(3 * longest + verse_store_slack);
  for (auto _ : state) {
    for (std::string_view text : texts) {
      verse_carry carry = verse_carry::at_start;
      char* end = kernels[which].write(forms, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                       out.data(), carry);
      benchmark::DoNotOptimize(end);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(kernels[which].name) + ", " + mode_label(state.range(1)));
}
BENCHMARK(BM_verse_kernel_all_kjv_verses)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 2}})
    ->Unit(benchmark::kMillisecond);

// --- find_book ----------------------------------------------------------------------------

void run_find_book(benchmark::State& state, const book_table& table, const std::string& line,
                   bool expect_found) {
  std::optional<book_match> match = find_book(table, line);
  if (match.has_value() != expect_found) {
    state.SkipWithError("the lookup does not give the expected result");
    return;
  }
  for (auto _ : state) {
    match = find_book(table, line);
    benchmark::DoNotOptimize(match);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_find_book_kjv_first_book(benchmark::State& state) {
  run_find_book(state, kjv_books(), "Genesis 1", true);
}
BENCHMARK(BM_find_book_kjv_first_book);

void BM_find_book_kjv_last_book(benchmark::State& state) {
  run_find_book(state, kjv_books(), "Revelation 22", true);
}
BENCHMARK(BM_find_book_kjv_last_book);

void BM_find_book_kjv_no_book(benchmark::State& state) {
  run_find_book(state, kjv_books(), "The Old Testament of the King James Version", false);
}
BENCHMARK(BM_find_book_kjv_no_book);

void BM_find_book_shared_prefix_last_book(benchmark::State& state) {
  run_find_book(state, shared_prefix_books(), shared_prefix_name(max_books - 1) + " 1", true);
}
BENCHMARK(BM_find_book_shared_prefix_last_book);

// --- line reading -------------------------------------------------------------------------

void read_all_lines(benchmark::State& state, const std::string& text) {
  std::size_t lines = 0;
  for (auto _ : state) {
    memory_source source(text);
    text_input input(source);
    std::span<char> line;
    while (input.next_line(line) == read_status::ok) {
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
}

void BM_next_line_kjv(benchmark::State& state) { read_all_lines(state, kjv_text()); }
BENCHMARK(BM_next_line_kjv)->Unit(benchmark::kMillisecond);

// The same text with CR LF line ends, as a file from Windows has them.
void BM_next_line_kjv_crlf(benchmark::State& state) { read_all_lines(state, kjv_text_crlf()); }
BENCHMARK(BM_next_line_kjv_crlf)->Unit(benchmark::kMillisecond);

// --- a whole conversion in memory ---------------------------------------------------------

// Option h reads the verse number at the end of the line, so it gets the text in that form.
void BM_convert_text_kjv(benchmark::State& state) {
  const std::string& text = state.range(0) == 2 ? kjv_text_numbers_last() : kjv_text();
  run_options options = options_for(state.range(0));
  std::size_t written = 0;
  for (auto _ : state) {
    discard_sink output_sink;
    discard_sink error_sink;
    memory_source source(text);
    text_input input(source);
    text_output out(output_sink);
    error_output errors(error_sink, out);
    markup_writer writer(out, kjv_books(), options);
    writer.start_document("KJV", "King James Version");
    decoding_reports reports(errors);
    convert_text(input, kjv_books(), writer, errors, options, reports);
    writer.end_document();
    out.finish();
    written = output_sink.written;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["output_bytes"] = static_cast<double>(written);
  state.SetLabel(state.range(0) == 2 ? "option h, verse numbers last" : mode_label(state.range(0)));
}
BENCHMARK(BM_convert_text_kjv)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
