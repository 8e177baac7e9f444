// The reader's decisions as its consumer sees them, independent of the markup writer: a filler
// run arrives as one count, so numbering at the 32-bit limit is cheap to test.
#include <gtest/gtest.h>

#include <string>

#include "book_rows.h"
#include "books/book_table.h"
#include "memory_streams.h"
#include "text/text_reader.h"
#include "platform/text_input.h"

namespace zelbrim {
namespace {

using testing::memory_source;
using testing::read_book_line;

// Writes one short record per event.
struct recording_consumer {
  const book_table* books;
  // Each record ends with a space, and so does an expected string. The whole log is compared as
  // one string, so the order of events counts as much as their values.
  std::string log;

  // No record is made here, so the expected strings show what was decided about a line and not
  // that a line arrived.
  void on_line() {}
  void on_skipped_line(std::string_view line, std::string_view) { log += "skip(" + std::string(line) + ") "; }
  void on_bad_heading(int row, std::string_view) { log += "bad_heading(" + std::to_string(row) + ") "; }
  // The row is the index into the table, not the book's number: Song, number 22, sits in row 1.
  // The digits stand beside the number because a long chapter wraps: 4294967297 is 2^32 + 1 and
  // arrives as chapter 1 with its digits whole.
  void on_heading(int row, std::int32_t chapter, std::string_view digits) {
    log += "heading(" + std::to_string(row) + "," + std::to_string(chapter) + "," + std::string(digits) + ") ";
  }
  void on_ignored_line(std::string_view line) { log += "ignored(" + std::string(line) + ") "; }
  // The expected verse is 64 bits wide so that 2147483648 can be told after verse 2147483647.
  // Nothing stops the reader here, so the offending verse follows as an event of its own.
  void on_verses_out_of_sequence(const verse_line& verse, std::int64_t next_verse) {
    log += "out_of_sequence(" + std::to_string(verse.number) + "<" + std::to_string(next_verse) + ") ";
  }
  // A gap is one event: verse 5 where 3 was due gives a count of 2 from 3, for verses 3 and 4.
  void on_filler_verses(std::uint64_t count, std::int64_t first) {
    log += "fillers(" + std::to_string(count) + " from " + std::to_string(first) + ") ";
  }
  void on_verse(verse_line& verse) {
    log += "verse(" + std::to_string(verse.number) + "," + std::string(verse.digits) + "," +
           std::string(verse.text.data(), verse.text.size()) + ") ";
  }
  // The flag tells a chapter closed by the end of the input from one closed by a blank line.
  void on_chapter_end(bool at_end) { log += at_end ? "end_at_eof " : "end "; }
};

struct events_case {
  const char* name;
  std::string text;
  bool rtl_mode;
  std::string expected;
};
void PrintTo(const events_case& c, std::ostream* os) { *os << c.name; }

class ReaderEvents : public ::testing::TestWithParam<events_case> {};

TEST_P(ReaderEvents, AsTheConsumerSeesThem) {
  const events_case& c = GetParam();
  book_table books;
  ASSERT_EQ(read_book_line("1 Genesis\tGen\t", books.rows[0]), book_line_status::ok);
  ASSERT_EQ(read_book_line("22 Song\tSng\t", books.rows[1]), book_line_status::ok);
  // Filling a row does not count it, so the count is set by hand to the two rows above.
  books.book_count = 2;
  memory_source source(c.text);
  text_input input(source);
  recording_consumer consumer{&books, {}};
  text_reader<recording_consumer> reader(books, c.rtl_mode, consumer);
  // This holds for the cases with bad headings and verses out of sequence too: they reach the
  // consumer as events and do not make the read fail.
  ASSERT_TRUE(read_text(input, reader));
  EXPECT_EQ(consumer.log, c.expected);
}

// In gap_and_order verse 2 brings one filler, verse 5 brings two, and the second 5 falls below the
// 6 then due. In blank_line_ends_the_chapter the blank line straight after the heading ends
// nothing, while the one after verse 1 does, so "2 b" stands outside any chapter and is skipped. A
// lone "Genesis" is skipped, but "Song x" is a bad heading.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderEvents,
    ::testing::Values(
        // After verse 2147483647 the next verse expected is 2147483648, which no 32-bit
        // number reaches: every further verse is out of sequence, the smallest too.
        events_case{"past_the_largest_verse", "Genesis 1\n2147483647 a\n1 b\n", false,
                    "heading(0,1,1) fillers(2147483646 from 1) verse(2147483647,2147483647,a) "
                    "out_of_sequence(1<2147483648) verse(1,1,b) end_at_eof "},
        events_case{"wrapped_verse_after_the_largest", "Genesis 1\n2147483647 a\n2147483648 b\n", false,
                    "heading(0,1,1) fillers(2147483646 from 1) verse(2147483647,2147483647,a) "
                    "out_of_sequence(-2147483648<2147483648) verse(-2147483648,2147483648,b) end_at_eof "},
        events_case{"rtl_past_the_largest_verse", "Genesis 1\na 2147483647\nb 1\n", true,
                    "heading(0,1,1) fillers(2147483646 from 1) verse(2147483647,2147483647,a) "
                    "out_of_sequence(1<2147483648) verse(1,1,b) end_at_eof "},
        events_case{"wrapped_chapter_keeps_its_digits", "Genesis 4294967297\n", false,
                    "heading(0,1,4294967297) end_at_eof "},
        events_case{"gap_and_order", "Genesis 1\n2 a\n5 b\n5 c\n", false,
                    "heading(0,1,1) fillers(1 from 1) verse(2,2,a) fillers(2 from 3) verse(5,5,b) "
                    "out_of_sequence(5<6) verse(5,5,c) end_at_eof "},
        events_case{"bad_heading_then_skipped", "Song of Songs 1\nSong x\nGenesis\n", false,
                    "bad_heading(1) bad_heading(1) skip(Genesis) "},
        events_case{"blank_line_ends_the_chapter", "Genesis 1\n\nTitle\n1 a\n\n2 b\n", false,
                    "heading(0,1,1) ignored(Title) verse(1,1,a) end skip(2 b) "},
        events_case{"chapter_without_verse_line", "Genesis 1\n  \n", false, "heading(0,1,1) end_at_eof "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelbrim
