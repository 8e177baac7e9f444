// Whole runs in-process: the run sequence, fatal errors and how the two output streams meet.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "memory_run.h"

namespace zelbrim::testing {
namespace {

// Fields are set apart by tabs, and the shortcut is followed by one too. The number, name and
// shortcut come back in the BOOK tags.
const std::string books = "1 Genesis\tGen\t\n2 Exodus\tExo\t\n";
// The first two lines of a document for the arguments "Sample" and "A sample text"; cases with
// another name or info build their own.
const std::string head =
    "<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">\r\n"
    "<BIBLE NAME=\"Sample\" INFO=\"A sample text\">\r\n";

// Covers a gap in the verses, split-off punctuation, escaped angle brackets and a change of book
// in one short input.
TEST(Run, WorkedExampleDocument) {
  run_result r = run_in_memory(books,
                               "Genesis 1\n1 In the beginning, God created.\n"
                               "3 And God said, <Let there be light>\n\nExodus 2\n"
                               "1 And there went a man.\n");
  EXPECT_EQ(r.status, 0);
  // Missing verse 2 becomes an empty VERSE followed by an empty line. CHAPTEXT stands in the first
  // verse of a chapter and not in the later ones. Words are two spaces apart, while a comma or
  // full stop has one space before it.
  EXPECT_EQ(r.output,
            head +
                "<BOOK NAME=\"Genesis\" NUMBER=\"1\" SHORTCUT=\"Gen\">\r\n"
                "<CHAPTER>\r\n"
                "<VERSE><CHAPTEXT>Genesis 1<VERSTEXT>In  the  beginning ,  God  created .</VERSE>\r\n"
                "<VERSE></VERSE>\r\n"
                "\r\n"
                "<VERSE>And  God  said ,  \\< Let  there  be  light \\></VERSE>\r\n"
                "</CHAPTER>\r\n"
                "</BOOK>\r\n"
                "<BOOK NAME=\"Exodus\" NUMBER=\"2\" SHORTCUT=\"Exo\">\r\n"
                "<CHAPTER>\r\n"
                "<VERSE><CHAPTEXT>Exodus 2<VERSTEXT>And  there  went  a  man .</VERSE>\r\n"
                "</CHAPTER>\r\n"
                "</BOOK>\r\n"
                "</BIBLE>\r\n");
  // The number after the shortcut is the chapter. Exodus 2 also happens to be book 2; the next
  // test, with [Gen2] and [Exo3], tells the two apart.
  EXPECT_EQ(r.errors, "[Gen1][Exo2]");
}

// The input mixes the looser forms: text before the first heading, a blank line right after a
// heading, a blank line made of spaces, a heading in lower case, one with two spaces, and a last
// line without a line feed.
TEST(Run, WalkThroughReports) {
  run_result r = run_in_memory(books,
                               "Introduction\nGenesis 1\n\n1 First words.\n2 Second words.\n"
                               "5 Fifth words.  \n   \ngenesis 2\nA note line.\n1 Only words.\n\n"
                               "Exodus  3\n2 Late start.");
  EXPECT_EQ(r.status, 0);
  // Text before the first heading is reported as skipped, but "A note line.", between a heading
  // and its first verse, is dropped without a report.
  EXPECT_EQ(r.errors, "\r\nSkipping: \"Introduction\"\r\n[Gen1][Gen2][Exo3]");
  // The chapter starts at verse 2, so the empty filler for verse 1 carries the CHAPTEXT. The
  // heading's two spaces come out as one, and the unfinished last line is still converted.
  EXPECT_NE(r.output.find("<VERSE><CHAPTEXT>Exodus 3<VERSTEXT></VERSE>\r\n\r\n"
                          "<VERSE>Late  start .</VERSE>\r\n</CHAPTER>\r\n</BOOK>\r\n</BIBLE>\r\n"),
            std::string::npos);
}

struct fatal_case {
  const char* name;
  // The arguments after the program name, which the test puts in front.
  std::vector<std::string> args;
  std::string books;
  std::string input;
  std::string output;  // what standard output holds at the end
  std::string errors;
};
void PrintTo(const fatal_case& c, std::ostream* os) { *os << c.name; }


class FatalRuns : public ::testing::TestWithParam<fatal_case> {};

// The environment knows one file, "books.txt", so a case that names another gets the message for a
// file that cannot be opened. The argv pointers point into the case's own strings, which outlive
// the run.
TEST_P(FatalRuns, MessageStatusAndOutputSoFar) {
  const fatal_case& c = GetParam();
  memory_environment environment({{"books.txt", c.books}}, c.input, {});
  std::vector<const char*> argv{"zelbrim"};
  for (const std::string& arg : c.args) argv.push_back(arg.c_str());
  EXPECT_EQ(run_zelbrim(argv, environment), 1);
  EXPECT_EQ(environment.output().contents(), c.output);
  EXPECT_EQ(environment.error().contents(), c.errors);
}

// The cases follow the run's order. Bad arguments and a books file that cannot be opened leave the
// output empty; a bad line in the books file comes after the two head lines. In out_of_sequence
// the second verse 2 arrives when 3 is due: what was converted before it is kept, and no closing
// tags are added.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalRuns,
    ::testing::Values(
        fatal_case{"no_arguments", {}, books, "", "",
                   "Usage: zelbrim booksfile biblename \"bibleinfo\" [h] [d]"},
        fatal_case{"two_arguments", {"books.txt", "a"}, books, "", "",
                   "Usage: zelbrim booksfile biblename \"bibleinfo\" [h] [d]"},
        fatal_case{"missing_books_file", {"nothing.txt", "a", "b", "h"}, books, "", "",
                   "Cannot open books file"},
        fatal_case{"bad_books_file", {"books.txt", "Sample", "A sample text"}, "1 Genesis\n", "",
                   head, "processing books file"},
        fatal_case{"bad_heading",
                   {"books.txt", "Sample", "A sample text"},
                   books,
                   "Genesis intro\n",
                   head,
                   "Error parsing heading"},
        fatal_case{"out_of_sequence",
                   {"books.txt", "Sample", "A sample text"},
                   books,
                   "Genesis 1\n2 b\n2 again\n",
                   head + "<BOOK NAME=\"Genesis\" NUMBER=\"1\" SHORTCUT=\"Gen\">\r\n<CHAPTER>\r\n"
                          "<VERSE><CHAPTEXT>Genesis 1<VERSTEXT></VERSE>\r\n\r\n<VERSE>b</VERSE>\r\n",
                   "[Gen1]Verses out of sequence."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Run, MessageStandsBeforeTheLastPartialBlock) {
  std::string input = "Genesis 1\n";
  for (int verse = 1; verse <= 40; ++verse) input += std::to_string(verse) + " Some words here.\n";
  input += "1 again\n";
  run_result r = run_in_memory(books, input);
  ASSERT_EQ(r.status, 1);
  // Without at least one full block, the part due before the message would be empty and the order
  // below would show little.
  ASSERT_GT(r.output.size(), 512u);
  // Rounds down to whole blocks: an output of 1300 bytes would give 1024 before the message and
  // 276 after it. [Gen1] comes ahead of all output because no block was full when it was reported.
  std::size_t due = r.output.size() - r.output.size() % 512;
  EXPECT_EQ(r.merged, "[Gen1]" + r.output.substr(0, due) + "Verses out of sequence." +
                          r.output.substr(due));
}

// With standard error on the null device the messages are not written, but the output still
// goes out in whole 512-byte blocks whenever it is brought up to date, and the rest at the end.
TEST(Run, DiscardedMessagesLeaveTheOutputInWholeBlocks) {
  // The same 64 skipped lines stand before and after the chapter, so messages fall due both when
  // less than one block is waiting and when more than one is.
  std::string skipped;
  for (int line = 0; line < 64; ++line) skipped += "Not a heading\n";
  memory_run_options options;
  options.error_discards = true;
  memory_environment environment({{"books.txt", books}},
                                 skipped + "Genesis 1\n1 " + std::string(600, 'w') + "\n\n" + skipped, options);
  std::vector<const char*> argv = {"zelbrim", "books.txt", "S", "I"};
  ASSERT_EQ(run_zelbrim(argv, environment), 0);
  // The document is 816 bytes long. The first 64 messages find 79 bytes waiting and cause no
  // write; the later ones send one block of 512, and the last 304 bytes wait for the end of the
  // run.
  EXPECT_EQ(environment.output().write_sizes(), (std::vector<std::size_t>{512, 304}));
  EXPECT_EQ(environment.error().contents(), "");
}

// On a character device no partial block is held back: what has been produced goes out before each
// message. [Gen1] still precedes the BOOK and CHAPTER tags, since it is reported before they are
// produced.
TEST(Run, CharacterDeviceOutputComesBeforeEveryMessage) {
  memory_run_options options;
  options.output_is_char_device = true;
  run_result r = run_in_memory(books, "Skip me\nGenesis 1\n1 a\n\nExodus x\n", {"S", "I"}, options);
  ASSERT_EQ(r.status, 1);
  std::string start = "<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">\r\n"
                      "<BIBLE NAME=\"S\" INFO=\"I\">\r\n";
  EXPECT_EQ(r.merged, start + "\r\nSkipping: \"Skip me\"\r\n[Gen1]" +
                          r.output.substr(start.size()) + "Error parsing heading");
}

TEST(Run, WriteErrors) {
  memory_run_options full;
  // With a limit of 0 the sink takes no byte at all, so the first write is the one that fails.
  full.output_limit = 0;
  // The write at the end fails: a failure, not a success.
  run_result r = run_in_memory(books, "Genesis 1\n1 a\n", {"S", "I"}, full);
  EXPECT_EQ(r.status, 1);
  // The whole document is shorter than one block, so nothing is written until the end and [Gen1]
  // gets out first.
  EXPECT_EQ(r.errors, "[Gen1]Error writing output");
  // A fatal message, then the last write fails: both stand.
  r = run_in_memory("bad\n", "", {"S", "I"}, full);
  // Two messages in a row, with nothing between them: the head lines were still waiting when the
  // first was written.
  EXPECT_EQ(r.errors, "processing books file" "Error writing output");
  // The write before a message fails: the write error is the only message.
  full.output_is_char_device = true;
  // On a character device the head lines are written before the message, so the failure comes
  // first and the books message is dropped.
  r = run_in_memory("bad\n", "", {"S", "I"}, full);
  EXPECT_EQ(r.errors, "Error writing output");
  EXPECT_EQ(r.status, 1);
  // Nothing written, nothing fails.
  r = run_in_memory(books, "", {}, full);
  EXPECT_EQ(r.errors, "Usage: zelbrim booksfile biblename \"bibleinfo\" [h] [d]");
}

TEST(Run, WriteErrorMidDocumentStopsTheRun) {
  memory_run_options options;
  // The limit falls inside the second block: 512 bytes fit, and of the next 512 the sink takes
  // 488. The total of 1000 checked below shows that nothing more is accepted afterwards.
  options.output_limit = 1000;
  std::string input = "Genesis 1\n";
  for (int verse = 1; verse <= 5000; ++verse) input += std::to_string(verse) + " Words.\n";
  // Had the run gone on after the failed write, this heading would have added [Exo1] to the
  // reports.
  input += "\nExodus 1\n";
  run_result r = run_in_memory(books, input, {"S", "I"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "[Gen1]Error writing output") << "no report after the failed write";
  EXPECT_EQ(r.output.size(), 1000u);
}

TEST(Run, ReadErrorOnInputIsAFailure) {
  memory_run_options options;
  options.input_fails = true;
  // The last line has no line feed. At a normal end it would be converted, but here the source
  // fails instead, so it may be a fragment.
  run_result r = run_in_memory(books, "Genesis 1\n1 a\n2 b", {"S", "I"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "[Gen1]Error reading input");
  EXPECT_EQ(r.output.find("b</VERSE>"), std::string::npos) << "the broken line is not converted";
}

TEST(Run, OptionsByFirstCharacter) {
  // Only the arguments after bibleinfo are options: a name or info that begins with h or d
  // switches nothing on.
  struct option_case {
    std::string name, info;
    std::vector<std::string> options;
    bool rtl;
    bool hyphen;
  };
  // Just the first character counts: "hd" switches on h and not d, "dh" the reverse. Capitals, a
  // leading dash or slash and an empty argument switch nothing on, and a repeated option changes
  // nothing.
  for (const option_case& c : std::vector<option_case>{
           {"S", "I", {}, false, false},
           {"S", "I", {"h", "d"}, true, true},
           {"S", "I", {"d", "h", "h"}, true, true},
           {"S", "I", {"hd"}, true, false},
           {"S", "I", {"dh"}, false, true},
           {"S", "I", {"hebrew"}, true, false},
           {"S", "I", {"", "H", "D", "-h", "/d", "x"}, false, false},
           {"hebrew", "daily", {}, false, false},
           {"d", "h", {"x"}, false, false},
           {"h", "holy bible", {"d"}, false, true},
           {"d", "default", {"h"}, true, false}}) {
    std::vector<std::string> args = {c.name, c.info};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // All the cases share the checks below, so a failure has to name the arguments it came from.
    SCOPED_TRACE(::testing::PrintToString(args));
    // "1 a-b 1" is a verse line in both directions.
    run_result r = run_in_memory(books, "Genesis 1\n1 a-b 1\n", args);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("<BIBLE NAME=\"" + c.name + "\" INFO=\"" + c.info + "\"" +
                            (c.rtl ? " ALIGN=\"RIGHT\">" : ">")),
              std::string::npos);
    // Right to left, the last 1 is the verse number and the text "1 a-b" comes out in reverse,
    // with a and b mapped to the bytes E0 and E1. Left to right, the first 1 is the number.
    // Without the hyphen option the hyphen is set apart by spaces; with it the word stays whole.
    std::string verse = c.rtl ? (c.hyphen ? "\xe1-\xe0  1" : "\xe1 - \xe0  1")
                              : (c.hyphen ? "a-b  1" : "a - b  1");
    EXPECT_NE(r.output.find("<VERSTEXT>" + verse + "</VERSE>"), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace zelbrim::testing
