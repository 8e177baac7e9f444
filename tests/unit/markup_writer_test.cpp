/*
 * Drives the markup writer through its public calls and compares the bytes that reach a memory
 * sink. The fixture builds a fresh sink, output and writer for each piece of output, over one
 * small book table, and finishes the output before reading it. Verse spacing is checked by listed
 * cases, by a long text and by random texts against a plain model of the rule. Other tests fix the
 * order of document, book, chapter and verse calls and the elements they leave, and the
 * right-to-left letter map and reversal are also tested without a writer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <string>
#include <vector>

#include "book_rows.h"
#include "books/book_table.h"
#include "convert/markup_writer.h"
#include "convert/right_to_left.h"
#include "memory_streams.h"
#include "platform/text_output.h"

namespace zelbrim {
namespace {

using testing::memory_sink;
using testing::read_book_line;

// The tests name a book by its row, counted from 0, so row 2 is written as NUMBER="3". That row
// has angle brackets and quotes in its names to show what the writer does with them. The count is
// set by hand because the lines are read straight into the rows.
book_table sample_books() {
  book_table table;
  // EXPECT and not ASSERT, since a failing ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(read_book_line("1 Genesis\tGen\t", table.rows[0]), book_line_status::ok);
  EXPECT_EQ(read_book_line("2 Exodus\tExo\t", table.rows[1]), book_line_status::ok);
  EXPECT_EQ(read_book_line("3 <Odd> \"x\"\tO\"k\t", table.rows[2]), book_line_status::ok);
  table.book_count = 3;
  return table;
}

// Collects what a series of writer calls writes.
class WriterTest : public ::testing::Test {
 protected:
  // Makes a new writer for each call, so the open book, an open verse or a spacing state cannot
  // carry over from one expectation to the next within a test.
  std::string written(run_options options, const std::function<void(markup_writer&)>& calls) {
    memory_sink sink;
    text_output output(sink);
    markup_writer writer(output, books_, options);
    calls(writer);
    // Sends on what the output still buffers; the contents are complete only after this.
    output.finish();
    return sink.contents();
  }
  std::string verse_text(const std::string& text, run_options options = {}) {
    return written(options, [&](markup_writer& w) { w.write_verse_text(text); });
  }
  book_table books_ = sample_books();
};

// The two modes come last and default to off, so a row names them only when it needs them.
// Right-to-left mode is not among them and stays off.
struct spacing_case {
  const char* name;
  std::string text;
  std::string expected;
  bool hyphen_mode = false;
  bool latin_letters_mode = false;
};
void PrintTo(const spacing_case& c, std::ostream* os) { *os << c.name; }


// Takes the parameter from WithParamInterface because WriterTest already derives from Test;
// TestWithParam would bring in a second Test base.
class VerseSpacing : public WriterTest, public ::testing::WithParamInterface<spacing_case> {};

TEST_P(VerseSpacing, WordsAreUnitsAndOtherBytesStandAlone) {
  const spacing_case& c = GetParam();
  EXPECT_EQ(verse_text(c.text, {.hyphen_mode = c.hyphen_mode, .latin_letters_mode = c.latin_letters_mode}),
            c.expected);
}

// A space in the text is written as one space, and any other byte gets a space before it unless it
// is the first or continues a word. So "In the" gets two spaces, the one it has and the one before
// t, "beginning," gets one before the comma, and two spaces in the source become three. The
// backslash of an escape follows that space and counts as no unit itself: a<b becomes a, space,
// \<, space, b.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerseSpacing,
    ::testing::Values(
        spacing_case{"words_and_comma", "In the beginning, God", "In  the  beginning ,  God"},
        spacing_case{"run_of_marks", "end...", "end . . ."},
        spacing_case{"escapes", "a<b", "a \\< b"},
        spacing_case{"escape_opens_text", "<Let there be light>", "\\< Let  there  be  light \\>"},
        spacing_case{"digits_belong_to_words", "3:16 3rd", "3 : 16  3rd"},
        spacing_case{"hyphen_splits", "well-known", "well - known"},
        spacing_case{"hyphen_joins", "well-known", "well-known", true},
        spacing_case{"hyphen_at_edges_joins", "-a- b", "-a-  b", true},
        spacing_case{"mark_opens_text", "\"Go,\" he", "\" Go , \"  he"},
        spacing_case{"every_space_character_is_a_space", "a\tb\vc\fd\re  f", "a  b  c  d  e   f"},
        spacing_case{"leading_space", " a", "  a"},
        spacing_case{"high_bytes_split_words", "caf\xe9!", "caf \xe9 !"},
        spacing_case{"latin_letters_join", "\xbfJes\xfas?", "\xbf Jes\xfas ?", false, true},
        spacing_case{"latin_letters_off", "\xbfJes\xfas?", "\xbf Jes \xfa s ?"},
        spacing_case{"latin_signs_stand_alone", "2\xd7" "3\xf7x \xabni\xf1o\xbb", "2 \xd7 3 \xf7 x  \xab ni\xf1o \xbb",
                     false, true},
        spacing_case{"latin_edges_of_the_letters", "a\xaa\xb5\xba\xc0\xd6\xd8\xf6\xf8\xff\xa9\xbf\xa0z",
                     "a\xaa\xb5\xba\xc0\xd6\xd8\xf6\xf8\xff \xa9 \xbf \xa0 z", false, true},
        spacing_case{"latin_with_hyphen", "cr\xe9\xe9-t\xfa -\xe9", "cr\xe9\xe9-t\xfa  -\xe9", true, true},
        spacing_case{"single_word_char", "x", "x"},
        spacing_case{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, LongVerseTextMatchesShortPieces) {
  // Exercises the output buffer's limits: the same rule over a text many times its size.
  std::string unit = "And God said, <Let there be-light>... ";
  // The unit ends with a space, and the extra space after it is written only when another byte
  // follows. Adding an A brings it out, and the next line cuts the A off again. Without this the
  // expected text would lack one space at each of the joins.
  std::string expected_unit = verse_text(unit + "A");
  expected_unit.resize(expected_unit.size() - 1);  // the unit as written when more follows
  std::string text;
  std::string expected;
  // The unit is 38 bytes long, so the text comes to 190,000 bytes before the last A.
  for (int i = 0; i < 5000; ++i) text += unit, expected += expected_unit;
  text += "A";
  expected += "A";
  EXPECT_EQ(verse_text(text), expected);
}

// The spacing rule written out as plainly as it is said, byte by byte.
std::string spaced_by_rule(const std::string& text, run_options options) {
  // The values 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
  auto is_space = [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); };
  auto is_word = [&](unsigned char c) {
    // In Latin-1 the letters start at 0xC0, but 0xD7 and 0xF7 among them are the multiplication
    // and division signs and stand alone.
    bool latin = (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (options.hyphen_mode && c == '-') || (options.latin_letters_mode && latin);
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed; a byte such as 0xE9 would then be negative and fail the comparison
    // with 0xC0.
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A space is written without one before it. The byte that follows adds its own, because a
    // space is never a word byte.
    if (is_space(c)) {
      out += ' ';
      continue;
    }
    // Both neighbours are judged as they stand in the source, before escaping and mapping, so
    // neither step can split or join a word.
    if (i > 0 && !(is_word(c) && is_word(static_cast<unsigned char>(text[i - 1])))) out += ' ';
    if (c == '<' || c == '>') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += map_rtl_char(static_cast<char>(c), options.rtl_mode);
    }
  }
  return out;
}

TEST_F(WriterTest, RandomTextsFollowTheRule) {
  // Texts drawn mostly from plain words, with every kind of byte mixed in at random places and
  // lengths around the sizes at which the writer changes how it works.
  const std::string alphabet =
      "abcdefghijklmnopqrstuvwxyzABCXYZ0189      -.,;:'\"!?<>\t\v\f\r\n\x80\xe9\xff\x01\xaa\xb5\xba\xbf\xc0\xd7\xf7";
  const std::string plain_letters = "abcdefghijklmnopqrstuvwxyz\xe1\xe9\xf1\xfa ";
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  // The unsigned product wraps around by design. The shift drops the lowest bits, which repeat
  // after short periods in such a generator.
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  std::vector<std::string> texts;
  for (int round = 0; round < 3000; ++round) {
    // Rounds 0, 100, 200 and so on may draw up to 24,999 bytes, the others up to 89; an empty text
    // is possible too.
    std::size_t length = next() % (round % 100 == 0 ? 25000 : 90);
    std::string text;
    bool plain = next() % 2 == 0;  // mostly letters and single spaces, as real verses are
    for (std::size_t i = 0; i < length; ++i) {
      const std::string& from = plain ? plain_letters : alphabet;
      text += from[next() % from.size()];
    }
    texts.push_back(text);
  }
  // The three bits of mode cover each combination of the options: mode 5 is right-to-left with
  // Latin letters and without joined hyphens.
  for (int mode = 0; mode < 8; ++mode) {
    run_options options{.rtl_mode = (mode & 1) != 0, .hyphen_mode = (mode & 2) != 0,
                        .latin_letters_mode = (mode & 4) != 0};
    std::string expected;
    for (const std::string& text : texts) expected += spaced_by_rule(text, options) + "|";
    std::string got = written(options, [&](markup_writer& w) {
      for (const std::string& text : texts) {
        w.write_verse_text(text);
        w.write_verse_text("|");  // a text of its own: nothing joins it to the one before
      }
    });
    // The sizes must agree before mismatch runs, since it reads as many bytes of expected as got
    // holds.
    ASSERT_EQ(got.size(), expected.size());
    // Compares with == inside EXPECT_TRUE so that a failure prints one position and not two very
    // long strings.
    EXPECT_TRUE(got == expected) << "first difference at byte "
                                 << std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
  }
}

// The verse kernels store in wide words past the text they write: a verse that fits the room
// left only without that slack must make room first, not write past the buffer.
TEST_F(WriterTest, VerseTextAtTheEndOfTheBufferKeepsItsStoreSlack) {
  // Built here and not through written(), because the loop below must reach the output itself.
  memory_sink sink;
  text_output output(sink);
  markup_writer writer(output, books_, {});
  while (output.has_room(21)) output.write_raw("x");
  // The bytes before this go in one at a time until 21 more do not fit. The four bytes of the
  // verse alone are far fewer, so a check on the length of the text alone would not see the limit.
  writer.write_verse_text("Amen");
  output.finish();
  EXPECT_TRUE(sink.contents().ends_with("xAmen"));
}

// Names and info are written as given, without escapes, but a bare line feed becomes CR LF. The
// ALIGN attribute appears only in right-to-left mode.
TEST_F(WriterTest, DocumentStartAndEnd) {
  EXPECT_EQ(written({}, [](markup_writer& w) { w.start_document("N\"<>", "a\nb"); w.end_document(); }),
            "<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">\r\n"
            "<BIBLE NAME=\"N\"<>\" INFO=\"a\r\nb\">\r\n</BIBLE>\r\n");
  EXPECT_EQ(written({.rtl_mode = true}, [](markup_writer& w) { w.start_document("", ""); }),
            "<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">\r\n"
            "<BIBLE NAME=\"\" INFO=\"\" ALIGN=\"RIGHT\">\r\n");
}

// begin_chapter leaves a verse open after the heading, and the first thing that follows takes it
// over: an opened verse, a filler or the end of the chapter. Only later verses write a VERSE tag
// of their own. That is why the chapters -7 and 0 show one verse each and not an extra empty one.
TEST_F(WriterTest, ChaptersBooksAndVerses) {
  std::string out = written({}, [](markup_writer& w) {
    w.begin_chapter(0, 1);
    w.open_verse();  // claims the heading verse
    w.write_verse_text("In");
    w.close_verse();
    // A filler ends with a blank line, while a verse closed by close_verse ends with a single line
    // end even when its text is empty.
    w.write_filler_verses(2);
    w.open_verse();
    w.write_verse_text("");
    w.close_verse();
    w.end_chapter();
    w.begin_chapter(0, -7);  // same book: no new BOOK element
    w.write_filler_verses(1);
    w.end_chapter();
    w.begin_chapter(2, 0);  // attribute values and heading are written unescaped
    w.end_chapter();         // no verse line: the heading verse is closed as an empty verse
    // Only the book last opened is compared, so going from row 0 to 2 and back closes and opens a
    // BOOK element each time.
    w.begin_chapter(0, 2);  // a book seen before gets a BOOK element again
    w.end_document();       // the writer itself closes no chapter
  });
  EXPECT_EQ(out,
            "<BOOK NAME=\"Genesis\" NUMBER=\"1\" SHORTCUT=\"Gen\">\r\n"
            "<CHAPTER>\r\n"
            "<VERSE><CHAPTEXT>Genesis 1<VERSTEXT>In</VERSE>\r\n"
            "<VERSE></VERSE>\r\n\r\n"
            "<VERSE></VERSE>\r\n\r\n"
            "<VERSE></VERSE>\r\n"
            "</CHAPTER>\r\n"
            "<CHAPTER>\r\n"
            "<VERSE><CHAPTEXT>Genesis -7<VERSTEXT></VERSE>\r\n\r\n"
            "</CHAPTER>\r\n"
            "</BOOK>\r\n"
            "<BOOK NAME=\"<Odd> \"x\"\" NUMBER=\"3\" SHORTCUT=\"O\"k\">\r\n"
            "<CHAPTER>\r\n"
            "<VERSE><CHAPTEXT><Odd> \"x\" 0<VERSTEXT></VERSE>\r\n\r\n"
            "</CHAPTER>\r\n"
            "</BOOK>\r\n"
            "<BOOK NAME=\"Genesis\" NUMBER=\"1\" SHORTCUT=\"Gen\">\r\n"
            "<CHAPTER>\r\n"
            "<VERSE><CHAPTEXT>Genesis 2<VERSTEXT></BOOK>\r\n</BIBLE>\r\n");
}

TEST_F(WriterTest, ManyFillerVerses) {
  std::string out = written({}, [](markup_writer& w) { w.write_filler_verses(100'000); });
  std::string filler = "<VERSE></VERSE>\r\n\r\n";
  // Stops here on a wrong size, as the substr below would take a bad start from an output shorter
  // than one filler. At 19 bytes each, the fillers come to 1,900,000 bytes.
  ASSERT_EQ(out.size(), filler.size() * 100'000);
  EXPECT_EQ(out.substr(out.size() - filler.size()), filler);
  EXPECT_EQ(out.find("><V"), std::string::npos) << "fillers never run together";
}

// The heading is turned around as a whole, so chapter 12 reads 21 in front of the name. The
// attributes of the BOOK element keep their order.
TEST_F(WriterTest, RightToLeftHeadingIsReversedNotMapped) {
  std::string out = written({.rtl_mode = true}, [](markup_writer& w) { w.begin_chapter(0, 12); });
  EXPECT_EQ(out,
            "<BOOK NAME=\"Genesis\" NUMBER=\"1\" SHORTCUT=\"Gen\">\r\n"
            "<CHAPTER>\r\n<VERSE><CHAPTEXT>21 siseneG<VERSTEXT>");
}

// With Latin letters off, a mapped letter is a high byte that would stand alone. Were the map
// applied first, "ba" would come out as two units with a space between them.
TEST_F(WriterTest, RightToLeftLettersMappedAfterTheSpacingRule) {
  // The spacing rule sees the bytes as handed in; only their written form changes.
  EXPECT_EQ(verse_text(".dg ba", {.rtl_mode = true}), "\x2e\x20\xe3\xe2\x20\x20\xe1\xe0");
  EXPECT_EQ(verse_text("a<b>", {.rtl_mode = true}), "\xe0 \\< \xe1 \\>");
  EXPECT_EQ(verse_text("cfi YST KMNPU 1-2", {.rtl_mode = true, .hyphen_mode = true}),
            "cfi  YST  \xea\xed\xef\xf3\xf5  1-2");
  // Latin-1 letters join the words they stand in and are never mapped.
  EXPECT_EQ(verse_text("\xe9" "ba \xf7", {.rtl_mode = true, .latin_letters_mode = true}), "\xe9\xe1\xe0  \xf7");
}

TEST(RightToLeft, LetterMap) {
  std::string all_sources;
  // Takes the sources from the table itself, in the order of its rows, so a row added, removed or
  // moved changes the result below.
  for (const rtl_letter& row : rtl_letter_map) all_sources += row.source;
  std::string mapped;
  for (char c : all_sources) mapped += map_rtl_char(c, true);
  // Two sources give 0xF9, so the mapping cannot be undone from its output.
  EXPECT_EQ(mapped,
            "\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4"
            "\xf5\xf6\xf7\xf8\xf9\xf9\xfa");
  EXPECT_EQ(map_rtl_char('y', true), '\xe9');
  for (char c : std::string("cfiABCDEFGHIJLOQRSTVWXYZ09 .<>\x80\xff"))
    EXPECT_EQ(map_rtl_char(c, true), c) << "byte " << int(static_cast<unsigned char>(c));
  // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(map_rtl_char(static_cast<char>(c), false), static_cast<char>(c));
}

TEST(RightToLeft, Reversal) {
  for (auto [in, out] : std::initializer_list<std::pair<std::string, std::string>>{
           {"", ""}, {"a", "a"}, {"ab", "ba"}, {"abc", "cba"}, {"abcd", "dcba"}}) {
    std::string text = in;
    reverse_if_rtl(text, true);
    EXPECT_EQ(text, out);
    reverse_if_rtl(text, true);
    EXPECT_EQ(text, in) << "reversing twice restores the text";
    reverse_if_rtl(text, false);
    EXPECT_EQ(text, in);
  }
  // Every length around the eight-byte steps, against the byte-at-a-time reversal.
  std::string source = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  // The characters of the source all differ, so a byte put in the wrong place shows at any length
  // from 0 to 46.
  for (std::size_t length = 0; length <= source.size(); ++length) {
    std::string text = source.substr(0, length);
    std::string expected(text.rbegin(), text.rend());
    reverse_if_rtl(text, true);
    EXPECT_EQ(text, expected) << "length " << length;
  }
}

}  // namespace
}  // namespace zelbrim
