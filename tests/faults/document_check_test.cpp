// The document property that the fuzz targets check on every run: it must accept what the
// program writes, in every mode, and reject documents that are broken in any one way.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document_check.h"
#include "memory_run.h"

namespace zelbrim::testing {
namespace {

using zelbrim::testing::memory_run_options;
using zelbrim::testing::run_in_memory;
using zelbrim::testing::run_result;
using namespace std::string_literals;

// The entries differ on purpose in shape: the Exodus line has no tab after its shortcut, two books
// share number 22 and one name begins the other, one name starts with a digit, and the last holds
// quotes, angle brackets and a closing number.
const std::string books =
    "1 Genesis\tGen\t\n2 Exodus\tExo\n22 Song\tSng\t\n22 Song of Songs\tSos\t\n"
    "9 1 Samuel\t1Sa\t\n70 Odd \"<Name>\" 2\t\"<S>\t\n";
// Verse 2 is left out, so the output has a filler verse between verses 1 and 3. The corruption
// table below searches for exact pieces of this text's output, so a change here has to be carried
// over there.
const std::string worked_example =
    "Genesis 1\n1 In the beginning, God created.\n3 And God said, <Let there be light>\n\n"
    "Exodus 2\n1 And there went a man.\n";

// The name and info must equal the first two arguments the tests pass to the program, since the
// rules describe the document those arguments produce.
document_rules rules_for(bool rtl, bool hyphen) { return {"Sample", "A sample text", rtl, hyphen}; }

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened yields an
// empty string.
std::string sample_text() {
  std::ifstream in(std::string(ZELBRIM_SOURCE_DIR) + "/examples/sample.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DocumentCheck, AcceptsWhatTheProgramWritesInEveryMode) {
  // Runs that end in a fatal error belong here too, such as the repeated verse 1, because
  // check_run judges the output together with the status and messages. The text with a NUL needs
  // the s suffix to keep its full length, and its literal is split after \x1a so that the digits
  // that follow are not read as part of the escape.
  const std::vector<std::string> texts = {
      worked_example,
      "Introduction\nGenesis 1\n\n1 First words.\n2 Second words.\n5 Fifth words.  \n   \n"
      "genesis 2\nA note line.\n1 Only words.\n\nExodus  3\n2 Late start.",
      "Genesis 1\nab gd. 3\n  Words  \t 12\n42\n3 Words 44\na -50\n",
      "Genesis 1\n1 well-known -x- a--b 3:16 \\<q\\ caf\xe9 \x01\x7f end...\n\nExodus 1\nTitle\n\nGenesis 2\n",
      "Odd \"<Name>\" 2 7\n1 x\n\nSong 2\n1 y\n\n1 Samuel 4294967297\n1 z\n\nExodus 2147483648",
      "Genesis 1\r\n7 seven\r\n\x00\r\n\x1a" "2147483648 after the end\n"s,
      "Genesis 1\n1 a\n1 again\n",
      "Genesis 1\n0\n",
      "Song of Songs 1\n",
      sample_text(),
  };
  for (const std::string& text : texts) {
    // Bit 0 stands for h and bit 1 for d, so 0 to 3 covers each combination; 2, for example,
    // passes d alone.
    for (int options = 0; options < 4; ++options) {
      bool rtl = options & 1, hyphen = options & 2;
      std::vector<std::string> args = {"Sample", "A sample text"};
      if (rtl) args.push_back("h");
      if (hyphen) args.push_back("d");
      SCOPED_TRACE(text.substr(0, 40) + (rtl ? " [h]" : "") + (hyphen ? " [d]" : ""));
      run_result r = run_in_memory(books, text, args);
      EXPECT_EQ(check_run(r.status, r.output, r.errors, rules_for(rtl, hyphen)), "");
    }
  }
}

// The loop stops one short of the full size, so the longest cut lacks just the final line feed and
// must still count as unfinished. Cut 0 is the empty document, which is a valid beginning.
TEST(DocumentCheck, EveryCutOfADocumentIsABeginningButNotADocument) {
  for (bool rtl : {false, true}) {
    run_result r = run_in_memory(books, worked_example, rtl ? std::vector<std::string>{"Sample", "A sample text", "h"}
                                                            : std::vector<std::string>{"Sample", "A sample text"});
    ASSERT_EQ(r.status, 0);
    for (std::size_t cut = 0; cut < r.output.size(); ++cut) {
      std::string_view part = std::string_view(r.output).substr(0, cut);
      EXPECT_EQ(check_document_prefix(part, rules_for(rtl, false)), "") << "cut at " << cut;
      EXPECT_NE(check_document(part, rules_for(rtl, false)), "") << "cut at " << cut;
    }
  }
}

struct corruption {
  const char* what;
  // The first occurrence of this text in the program's output is replaced by the next field; an
  // empty replacement deletes it.
  std::string from;
  std::string to;
  bool rtl = false;
  bool still_a_beginning = false;  // the damage is only a missing end
};

TEST(DocumentCheck, RejectsADocumentBrokenInAnyOneWay) {
  // The rows are matched against output in which units are separated by two spaces, as in "God
  // created". The NUL row gives its length, 3 + 1 + 1 + 7 = 12, because a plain literal would end
  // at the NUL.
  const std::vector<corruption> cases = {
      {"line end without CR", "<CHAPTER>\r\n", "<CHAPTER>\n"},
      {"CR without line feed", "</CHAPTER>\r\n", "</CHAPTER>\r\r\n"},
      {"other PARSERINFO", "iso-8859-1", "utf-8"},
      {"ALIGN without option h", "text\">", "text\" ALIGN=\"RIGHT\">"},
      {"ALIGN missing with option h", " ALIGN=\"RIGHT\"", "", true},
      {"unescaped bracket", "\\< Let", "< Let"},
      {"units glued together", "beginning ,", "beginning,"},
      {"escape glued to a word", "\\< Let", "\\<Let"},
      {"verse text starts with a space", "<VERSTEXT>In", "<VERSTEXT> In"},
      {"verse text ends with a space", "created .</VERSE>", "created . </VERSE>"},
      {"NUL in verse text", "God  created", std::string("God \0created", 12)},
      {"tab in verse text", "God  created", "God \tcreated"},
      {"letter not mapped in right-to-left mode", "</VERSE>", "a</VERSE>", true},
      {"verse not closed", "light \\></VERSE>", "light \\>"},
      {"chapter not closed", "</CHAPTER>\r\n</BOOK>", "</BOOK>"},
      {"book not closed", "</BOOK>\r\n<BOOK", "<BOOK"},
      {"bible not closed", "</BIBLE>\r\n", "", false, true},
      {"text after the end", "</BIBLE>\r\n", "</BIBLE>\r\n</BIBLE>\r\n"},
      {"heading names another book", "<CHAPTEXT>Genesis 1", "<CHAPTEXT>Exodus 1"},
      {"heading without chapter number", "Genesis 1<VERSTEXT>", "Genesis<VERSTEXT>"},
      {"chapter number with a leading zero", "Genesis 1<VERSTEXT>", "Genesis 01<VERSTEXT>"},
      {"book number with a sign", "NUMBER=\"1\"", "NUMBER=\"+1\""},
      {"shortcut longer than 19", "SHORTCUT=\"Gen\"", "SHORTCUT=\"GenesisGenesisGenesis\""},
      {"first verse without its heading", "<VERSE><CHAPTEXT>Exodus 2<VERSTEXT>", "<VERSE>"},
      {"heading in a later verse", "<VERSE>And  God", "<VERSE><CHAPTEXT>Genesis 1<VERSTEXT>And  God"},
      {"empty line after a verse with text", "created .</VERSE>\r\n", "created .</VERSE>\r\n\r\n"},
      {"two empty lines after a filler", "<VERSE></VERSE>\r\n\r\n", "<VERSE></VERSE>\r\n\r\n\r\n"},
      {"filler verse at the end of a chapter",
       "<VERSE>And  God  said ,  \\< Let  there  be  light \\></VERSE>\r\n", "<VERSE></VERSE>\r\n\r\n"},
  };
  for (const corruption& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"Sample", "A sample text"};
    if (c.rtl) args.push_back("h");
    std::string document = run_in_memory(books, worked_example, args).output;
    // The undamaged document has to pass first, otherwise the rejection below would prove nothing
    // about the damage.
    ASSERT_EQ(check_document(document, rules_for(c.rtl, false)), "");
    std::size_t at = document.find(c.from);
    // A row whose text no longer occurs in the output stops the test here instead of reaching
    // replace with an invalid position.
    ASSERT_NE(at, std::string::npos);
    document.replace(at, c.from.size(), c.to);
    EXPECT_NE(check_document(document, rules_for(c.rtl, false)), "");
    // Separates wrong bytes from missing ones: without its closing BIBLE line the document could
    // still be continued correctly, while the other rows cannot be mended by adding more.
    EXPECT_EQ(check_document_prefix(document, rules_for(c.rtl, false)).empty(), c.still_a_beginning);
  }
}

TEST(DocumentCheck, ExitStatusMustAgreeWithStandardError) {
  const std::string head =
      "<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">\r\n<BIBLE NAME=\"Sample\" INFO=\"A sample text\">\r\n";
  // A document without books is already complete, which keeps the cases below down to status,
  // messages and line structure.
  const std::string complete = head + "</BIBLE>\r\n";
  struct run_case {
    const char* what;
    int status;
    std::string output;
    std::string errors;
  };
  // Each row pairs parts that cannot come from one run. The message decides how much output may
  // exist: none when the books file cannot be opened, and no closing line after an error in
  // processing it.
  const std::vector<run_case> bad = {
      {"status 0 after a fatal message", 0, complete, "[Gen1]Verses out of sequence."},
      {"status 1 without a fatal message", 1, head, "[Gen1]"},
      {"status 2", 2, head, "Error reading input"},
      {"output before the books file is opened", 1, head, "Cannot open books file"},
      {"output after a books-file error", 1, complete, "processing books file"},
      {"reader error inside a line", 1, head + "<BOOK NAME=\"G", "Error parsing heading"},
      {"report with a bare line feed", 0, complete, "\nSkipping: \"x\"\n"},
      {"complete run with an unfinished document", 0, head, ""},
  };
  for (const run_case& c : bad) EXPECT_NE(check_run(c.status, c.output, c.errors, rules_for(false, false)), "") << c.what;
  // A failed write may cut the output anywhere, unlike a reader error, which must leave whole
  // lines. The 30 bytes end right after iso-8859-1, before its closing quote.
  EXPECT_EQ(check_run(1, head.substr(0, 30), "Error writing output", rules_for(false, false)), "");
  // The same report with a bare line feed is rejected above; with CR and line feed it is fine, and
  // a skipped line leaves the status at 0.
  EXPECT_EQ(check_run(0, complete, "\r\nSkipping: \"x\"\r\n", rules_for(false, false)), "");
}

}  // namespace
}  // namespace zelbrim::testing
