// The whole way, run as the user runs it: every sample USFM book imported, then checked by
// zelbrim-check and converted by zelbrim with option u, which must find exactly the chapters and
// verses of the source; the same text as verse-per-line and CSV files; bad sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "import/book_names.h"

namespace zelbrim::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so the bytes come back as they stand, line ends included. A file that cannot be
// opened gives an empty string, not an error, so a missing output shows up as a failed comparison
// in the test.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the whole text is in the file
// before a program started next reads it.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What a finished program left behind. The status stays -1 unless the program exited by itself, so
// a crash matches none of the statuses 0, 1 and 2 that the tests expect.
struct ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args`, standard input from `input` (or /dev/null).
ran run(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
        const std::string& input_file = "/dev/null") {
  // Output is caught in files, not pipes, so a program can write any amount without waiting for a
  // reader. Both files lie in the test's own folder and are truncated by its next run, which is
  // why the result takes copies of them.
  fs::path out = dir / "stdout", err = dir / "stderr";
  pid_t pid = start_child(program, args, [&] {
    int in = open(input_file.c_str(), O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
  });
  child_end end = wait_child(pid);
  ran result;
  result.status = end.exited ? end.status : -1;
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

// A folder of its own for each test, removed afterwards.
class ImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. The name of a
    // parameterised test holds a slash, as in WriteNothing/unknown_code, so the folder may be
    // nested, and create_directories makes the parent too.
    dir_ = fs::temp_directory_path() /
           ("zelbrim-import-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left a folder behind; its files would upset the
    // tests that count files or expect one to be absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// (book code, chapter) -> the verses zelbrim writes for it: the highest number of a \v, whose
// bridges end at their last number; a missing number is written as an empty verse.
using chapter_sizes = std::map<std::pair<std::string, int>, int>;

// Steps from backslash to backslash and keeps the current book and chapter as it goes,
// independently of the importer's own parser. The result is what document_sizes is compared with,
// after renumbered.
chapter_sizes source_sizes(const std::vector<fs::path>& files) {
  chapter_sizes sizes;
  for (const fs::path& file : files) {
    // The code starts empty for each file, so chapters and verses before its first \id are not
    // counted.
    std::string text = read_file(file), code;
    int chapter = 0;
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
      // atoi stops at the first character that is no digit, so "3-4" gives 3 and the text after a
      // number does no harm.
      auto number_at = [&](std::size_t p) { return std::atoi(text.c_str() + p); };
      // The space is part of each comparison, so that longer markers beginning with the same
      // letter, such as \cl or \vp, are not taken for \c or \v.
      if (text.compare(at, 4, "\\id ") == 0) {
        code = text.substr(at + 4, 3);
        // Front matter is no book of the document: with an empty code, what follows is skipped
        // until the next \id.
        if (code == "FRT") code.clear();
      } else if (text.compare(at, 3, "\\c ") == 0 && !code.empty()) {
        chapter = number_at(at + 3);
        // Naming the key is enough to create it with size 0, so a chapter without verses is still
        // compared.
        sizes[{code, chapter}];
      } else if (text.compare(at, 3, "\\v ") == 0 && !code.empty()) {
        // Finds what ends the verse number: a space, a line feed, a hyphen, or 0xE2, the first of
        // the three bytes of an en dash in UTF-8. For "\v 3-4 text" it stops at the hyphen and the
        // number after it, 4, is taken; after an en dash the second number starts three bytes on.
        // For "\v 5 text" it stops at the space and 5 stands.
        std::size_t p = at + 3, dash = text.find_first_of("-\xE2 \n", p);
        int verse = number_at(p);
        if (dash != std::string::npos && text[dash] != ' ' && text[dash] != '\n')
          verse = number_at(text[dash] == '-' ? dash + 1 : dash + 3);
        int& size = sizes[{code, chapter}];
        // The highest number counts, not the number of markers: verses 1, 2 and 4-5 give 5.
        size = std::max(size, verse);
      }
    }
  }
  return sizes;
}

// The same from zelbrim's document: BOOK NUMBER, its CHAPTER and VERSE elements.
chapter_sizes document_sizes(const std::string& document, const std::map<int, std::string>& codes) {
  chapter_sizes sizes;
  std::string code;
  int chapter = 0;
  for (std::size_t at = document.find('<'); at != std::string::npos; at = document.find('<', at + 1)) {
    if (document.compare(at, 6, "<BOOK ") == 0) {
      // 8 is the length of NUMBER=" with its quote, so atoi starts at the first digit and stops at
      // the closing quote. A number outside the table makes at() throw, which fails the test.
      std::size_t number = document.find("NUMBER=\"", at) + 8;
      code = codes.at(std::atoi(document.c_str() + number));
      chapter = 0;
    } else if (document.compare(at, 9, "<CHAPTER>") == 0) {
      // Chapters are numbered by counting the elements, so a gap in the source's numbers is lost
      // here; renumbered does the same to the other side. The new key starts at 0 and each VERSE
      // adds one.
      sizes[{code, ++chapter}];
    } else if (document.compare(at, 7, "<VERSE>") == 0) {
      ++sizes[{code, chapter}];
    }
  }
  return sizes;
}

// The chapters of the source renumbered from 1 in each book, as the document numbers them.
chapter_sizes renumbered(const chapter_sizes& sizes) {
  // The map is sorted by code and then by chapter, so counting up per book keeps the chapters in
  // order: chapters 2 and 5 of a book become 1 and 2.
  chapter_sizes out;
  std::map<std::string, int> next;
  for (const auto& [key, verses] : sizes) out[{key.first, ++next[key.first]}] = verses;
  return out;
}

// Warnings by tag in JSON Lines, notes left out.
std::map<std::string, int> tags(const std::string& json_lines, const std::string& severity) {
  std::map<std::string, int> counts;
  std::istringstream lines(json_lines);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("\"severity\":\"" + severity + "\"") == std::string::npos) continue;
    // 7 is the length of "tag":" with its quotes; the tag runs from there to the next quote.
    std::size_t tag = line.find("\"tag\":\"") + 7;
    ++counts[line.substr(tag, line.find('"', tag) - tag)];
  }
  return counts;
}

// One set of books that is imported together. The name becomes the end of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct sample {
  const char* name;
  std::vector<const char*> files;  // under the samples folder
};
// GoogleTest finds this by the argument's type and prints the name where it would otherwise dump
// the bytes of the struct.
void PrintTo(const sample& s, std::ostream* os) { *os << s.name; }

class Samples : public ImportRun, public ::testing::WithParamInterface<sample> {};

TEST_P(Samples, ImportCheckCleanAndConvertWithTheirChaptersAndVerses) {
  // The first three arguments are replaced further down for the ISO-8859-1 run, while the output
  // paths and the sources after them are used again. Keep exactly three replaceable arguments in
  // front.
  std::vector<std::string> args = {"--all", "--format", "json", "-b", (dir_ / "books.txt").string(), "-o",
                                   (dir_ / "text.txt").string()};
  std::vector<fs::path> files;
  for (const char* file : GetParam().files) {
    files.push_back(fs::path(ZELBRIM_TEST_SAMPLES) / file);
    args.push_back(files.back().string());
  }
  ran imported = run(ZELBRIM_TEST_IMPORT, args, dir_);
  // The later steps read the files written here, so a failed import ends the test at once.
  ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
  ASSERT_TRUE(tags(imported.out, "error").empty()) << imported.out;

  ran checked = run(ZELBRIM_TEST_CHECK, {"--utf8", "--all", "--format", "json", (dir_ / "books.txt").string(),
                                         (dir_ / "text.txt").string()}, dir_);
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_TRUE(tags(checked.out, "error").empty()) << checked.out;
  // Not const, because the lookup below relies on operator[] giving 0 for a tag that the import
  // never reported: a single such warning from the checker then fails.
  std::map<std::string, int> reported = tags(imported.out, "warning");
  for (const auto& [tag, count] : tags(checked.out, "warning"))
    EXPECT_LE(count, reported[tag]) << tag << " warnings that the import did not report:\n" << checked.out;

  std::map<int, std::string> codes;
  // A book's number in the books file is its place in the code table counted from 1, so entry 0
  // has number 1.
  for (std::size_t i = 0; i < book_code_table().size(); ++i)
    codes[static_cast<int>(i) + 1] = std::string(book_code_table()[i].code);
  ran converted = run(ZELBRIM_TEST_CONVERTER, {(dir_ / "books.txt").string(), "X", "", "u"}, dir_,
                      (dir_ / "text.txt").string());
  ASSERT_EQ(converted.status, 0) << converted.err;
  // The sizes come from the USFM sources by one route and from the final document by another, so a
  // chapter or verse lost or added in either program shows up here.
  EXPECT_EQ(document_sizes(converted.out, codes), renumbered(source_sizes(files)));

  // ISO-8859-1 outputs, converted without u, give the same document.
  args[0] = "-q";
  // These runs write over the same books and text files. The UTF-8 document is still there to
  // compare with, because run returned it as a string.
  args[1] = "--encoding";
  args[2] = "latin1";
  ran latin1 = run(ZELBRIM_TEST_IMPORT, args, dir_);
  ASSERT_EQ(latin1.status, 0) << latin1.out;
  ran latin1_document = run(ZELBRIM_TEST_CONVERTER, {(dir_ / "books.txt").string(), "X", ""}, dir_,
                            (dir_ / "text.txt").string());
  // Compared inside EXPECT_TRUE, so a failure prints the short message and not two whole
  // documents.
  EXPECT_TRUE(latin1_document.out == converted.out) << "the ISO-8859-1 outputs convert to another document";
}

INSTANTIATE_TEST_SUITE_P(
    , Samples,
    ::testing::Values(sample{"bsb", {"bsb/01GENBSB.usfm", "bsb/19PSABSB.usfm", "bsb/44JHNBSB.usfm", "bsb/66JUDBSB.usfm"}},
                      sample{"web", {"web/00-FRTeng-web.usfm", "web/46-SIReng-web.usfm"}},
                      sample{"ult", {"ult/57-TIT.usfm", "ult/66-JUD.usfm"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportRun, AlignedBooksComeOutAsPlainSentences) {
  ran imported = run(ZELBRIM_TEST_IMPORT, {"-q", "-b", (dir_ / "b.txt").string(), "-o", "-",
                                           std::string(ZELBRIM_TEST_SAMPLES) + "/ult/66-JUD.usfm"}, dir_);
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The line feed and the number in front pin the sentence to the start of a verse line, so
  // nothing may be left between the number and the first word.
  EXPECT_NE(imported.out.find("\n1 Jude, a servant of Jesus Christ and a brother of James, to the ones loved in God the Father "),
            std::string::npos)
      << imported.out.substr(0, 300);
  // A space before a comma would mean that removed markup left its spacing behind; a bar, which
  // sets off the attributes of a USFM word, would mean that attributes reached the text.
  EXPECT_EQ(imported.out.find(" ,"), std::string::npos);
  EXPECT_EQ(imported.out.find('|'), std::string::npos);
}

// The text of the samples as verse-per-line and CSV files imports to the same chapters, verses
// and words; the headings name the books by their English names there.
TEST_F(ImportRun, VersePerLineAndCsvImportLikeTheUsfm) {
  std::string sources[] = {std::string(ZELBRIM_TEST_SAMPLES) + "/bsb", std::string(ZELBRIM_TEST_SAMPLES) + "/web"};
  ran usfm = run(ZELBRIM_TEST_IMPORT, {"-q", "-b", (dir_ / "b.txt").string(), "-o", "-", sources[0], sources[1]}, dir_);
  ASSERT_EQ(usfm.status, 0) << usfm.err;
  std::string books = read_file(dir_ / "b.txt");
  std::map<std::string, std::string> code_of;  // name -> code
  std::istringstream rows(books);
  // A row is number, space, name, tab, short form, tab, code. The name runs from the first space
  // to the first tab because it may hold spaces itself: "1 Erstes Buch Mose", tab, "1Mo", tab,
  // "GEN" gives "Erstes Buch Mose" and GEN.
  for (std::string row; std::getline(rows, row);)
    code_of[row.substr(row.find(' ') + 1, row.find('\t') - row.find(' ') - 1)] = row.substr(row.rfind('\t') + 1);
  // One pass over the imported text builds both table files and the text expected back from them.
  std::string vpl, csv = "Book,Chapter,Verse,Text\n", numbers;  // numbers: the text without its names
  std::istringstream lines(usfm.out);
  std::string code, chapter;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      numbers += "\n";
    } else if (chapter.empty() || code.empty()) {
      // A heading is split at its last space, since the book's name may hold spaces; what follows
      // is the chapter.
      std::size_t space = line.rfind(' ');
      code = code_of.at(line.substr(0, space));
      chapter = line.substr(space + 1);
      numbers += chapter + "\n";
    } else {
      std::size_t space = line.find(' ');
      // A line without a space is an empty verse, a number alone. Its text must be set apart here,
      // as npos + 1 would wrap to 0 and give the number as text.
      std::string verse = line.substr(0, space), text = space == std::string::npos ? "" : line.substr(space + 1);
      vpl += code + " " + chapter + ":" + verse + (text.empty() ? "" : " " + text) + "\n";
      std::string quoted;
      // Inside a quoted CSV field a quote is written twice; the field is quoted because commas
      // occur in the text.
      for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      csv += code + "," + chapter + "," + verse + ",\"" + quoted + "\"\n";
      numbers += line + "\n";
    }
    // An empty line ends a chapter, so the next line is read as a heading. This comes after the
    // branches, which still needed the old chapter.
    if (line.empty()) chapter.clear();
  }
  write_file(dir_ / "bible.vpl", vpl);
  write_file(dir_ / "bible.csv", csv);
  for (const char* file : {"bible.vpl", "bible.csv"}) {
    ran table = run(ZELBRIM_TEST_IMPORT, {"-q", "-b", (dir_ / "b2.txt").string(), "-o", "-", (dir_ / file).string()}, dir_);
    ASSERT_EQ(table.status, 0) << file << table.err;
    std::string renamed;
    std::istringstream table_lines(table.out);
    bool heading = true;
    for (std::string line; std::getline(table_lines, line);) {
      // A heading is cut down to its chapter number, as in `numbers`, because the two imports may
      // name a book differently. Verse lines are compared whole.
      renamed += (heading ? line.substr(line.rfind(' ') + 1) : line) + "\n";
      heading = line.empty();
    }
    EXPECT_EQ(renamed, numbers) << file;
  }
}

// A source with one error and the line where it must be reported, kept as text because it is only
// pasted into the expected FILE:LINE.
struct bad_source {
  const char* name;
  const char* text;
  const char* line;  // of the first error
};
void PrintTo(const bad_source& s, std::ostream* os) { *os << s.name; }

class BadSources : public ImportRun, public ::testing::WithParamInterface<bad_source> {};

// Status 1, FILE:LINE errors, and neither output written: the files there stay as they were,
// and no temporary file is left beside them.
TEST_P(BadSources, WriteNothing) {
  write_file(dir_ / "in.usfm", GetParam().text);
  // Both outputs exist beforehand, so that one emptied, replaced or removed by the failed import
  // is noticed.
  write_file(dir_ / "books.txt", "old books\n");
  write_file(dir_ / "text.txt", "old text\n");
  ran imported = run(ZELBRIM_TEST_IMPORT, {"-b", (dir_ / "books.txt").string(), "-o", (dir_ / "text.txt").string(),
                                           (dir_ / "in.usfm").string()}, dir_);
  EXPECT_EQ(imported.status, 1);
  std::string error = (dir_ / "in.usfm").string() + ":" + GetParam().line + ": error: ";
  EXPECT_NE(imported.out.find(error), std::string::npos) << error << "\n" << imported.out;
  EXPECT_EQ(read_file(dir_ / "books.txt"), "old books\n");
  EXPECT_EQ(read_file(dir_ / "text.txt"), "old text\n");
  std::size_t files = 0;
  // The two files in which run catches the output are left out. The three that remain are in.usfm,
  // books.txt and text.txt; a temporary file left behind would make four.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) files += entry.path().filename() != "stdout" &&
                                                                                 entry.path().filename() != "stderr";
  EXPECT_EQ(files, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    , BadSources,
    ::testing::Values(bad_source{"unknown_code", "\\id XYZ\n\\c 1\n\\v 1 a\n", "1"},
                      bad_source{"verse_backwards", "\\id GEN\n\\c 1\n\\v 1 a\n\\v 3 b\n\\v 2 c\n", "5"},
                      bad_source{"same_book_twice", "\\id GEN\n\\c 1\n\\v 1 a\n\\id GEN\n\\c 1\n\\v 1 b\n", "4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportRun, UsageAndFileErrorsAreStatusTwo) {
  write_file(dir_ / "text.txt", "old text\n");
  // Here -o is missing; the next run gives --notes a value that is refused.
  EXPECT_EQ(run(ZELBRIM_TEST_IMPORT, {"-b", (dir_ / "b.txt").string(), (dir_ / "x.usfm").string()}, dir_).status, 2);
  EXPECT_EQ(run(ZELBRIM_TEST_IMPORT, {"--notes", "keep", "-b", "b", "-o", "t", "x"}, dir_).status, 2);
  // A source that cannot be opened is status 2 and told on standard error, unlike faults in a
  // source's text, which are status 1 and told on standard output. As there, the old text stays
  // and no books file appears.
  ran missing = run(ZELBRIM_TEST_IMPORT, {"-b", (dir_ / "b.txt").string(), "-o", (dir_ / "text.txt").string(),
                                          (dir_ / "missing.usfm").string()}, dir_);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
  EXPECT_EQ(read_file(dir_ / "text.txt"), "old text\n");
  EXPECT_FALSE(fs::exists(dir_ / "b.txt"));
  ran help = run(ZELBRIM_TEST_IMPORT, {"--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: zelbrim-import")) << help.out;
}

}  // namespace
}  // namespace zelbrim::testing

namespace zelbrim::testing {
namespace {

// A byte-order mark is dropped and CR LF and CR end lines as LF does.
TEST_F(ImportRun, ByteOrderMarkAndLineEnds) {
  write_file(dir_ / "lf.usfm", "\\id GEN\n\\c 1\n\\v 1 In the\nbeginning\n\\v 2 And");
  // The same text as lf.usfm with a mark in front, a lone CR inside verse 1 and CR LF elsewhere.
  // Neither file ends its last line, so verse 2 must also come out without a line end after it.
  write_file(dir_ / "crlf.usfm", "\xEF\xBB\xBF\\id GEN\r\n\\c 1\r\n\\v 1 In the\rbeginning\r\n\\v 2 And");
  ran lf = run(ZELBRIM_TEST_IMPORT, {"-q", "-b", (dir_ / "b.txt").string(), "-o", "-", (dir_ / "lf.usfm").string()}, dir_);
  ran crlf = run(ZELBRIM_TEST_IMPORT, {"-q", "-b", (dir_ / "b.txt").string(), "-o", "-", (dir_ / "crlf.usfm").string()}, dir_);
  EXPECT_EQ(lf.out, "Genesis 1\n1 In the beginning\n2 And\n\n");
  EXPECT_EQ(crlf.out, lf.out);
}

// Diagnostics far into a source name their lines whatever ends them: one told as its verse
// begins, one in a verse's text, one about a verse told after a later line was counted, and
// one about a chapter told at the next.
TEST_F(ImportRun, DiagnosticsDeepInASourceNameTheirLines) {
  std::string expected = "203 verse-gap\n205 encoding\n204 unconvertible\n206 empty-verse\n208 empty-verse\n";
  for (std::vector<std::string> ends : {std::vector<std::string>{"\n"}, {"\r\n"}, {"\r"}, {"\r\n", "\r", "\n"}}) {
    std::size_t line = 0;
    // Hands out the endings in turn, and by its count mixes all three in the last case. Every line
    // of the source has text, so a CR ending is never directly followed by an LF ending and taken
    // with it for one CR LF.
    auto end = [&] { return ends[line++ % ends.size()]; };
    std::string source = "\\id GEN" + end() + "\\c 1" + end();
    for (int verse = 1; verse <= 200; ++verse)
      source += "\\v " + std::to_string(verse) + " \xE2\x80\x9CIn the \\w beginning\\w* God\xE2\x80\x9D" + end();
    source += "\\v 202 after a gap" + end() + "\\v 203 aleph \xD7\x90" + end() + "a control \x01 byte" + end();
    source += "\\c 2" + end() + "\\c 3" + end() + "\\v 1" + end() + "\\v 2 end" + end();
    write_file(dir_ / "in.usfm", source);
    // The text goes to a file here, not to "-", so standard output holds only the diagnostics.
    ran imported = run(ZELBRIM_TEST_IMPORT, {"-q", "--encoding", "latin1", "-b", (dir_ / "b.txt").string(), "-o",
                                             (dir_ / "t.txt").string(), (dir_ / "in.usfm").string()}, dir_);
    ASSERT_EQ(imported.status, 0) << imported.out;
    std::string found;
    std::istringstream lines(imported.out);
    for (std::string diagnostic; std::getline(lines, diagnostic);) {
      // 6 is the length of ".usfm:", so this is the start of the line number, which runs to the
      // next colon.
      std::size_t at = diagnostic.find(".usfm:") + 6;
      if (diagnostic.find(": note: ") != std::string::npos) continue;
      // The tag stands in square brackets at the end of the line; the 2 taken off the length
      // covers both brackets.
      found += diagnostic.substr(at, diagnostic.find(':', at) - at) + " " +
               diagnostic.substr(diagnostic.rfind('[') + 1, diagnostic.size() - diagnostic.rfind('[') - 2) + "\n";
    }
    EXPECT_EQ(found, expected) << ::testing::PrintToString(ends) << "\n" << imported.out;
  }
}

// A verse-per-line source takes its names from a books file whose third fields are codes.
TEST_F(ImportRun, NamesFromABooksFile) {
  write_file(dir_ / "bible.vpl", "GEN 1:1 a\nMAT 1:1 b\n");
  // The comment line must not come back in the books file written, while both rows return byte for
  // byte, with the umlaut still in UTF-8. The source itself holds only codes, so the names in the
  // headings can come only from here.
  write_file(dir_ / "names.txt", "/ names\n1 Erstes Buch Mose\t1Mo\tGEN\n40 Matth\xC3\xA4us\tMt\tMAT\n");
  ran imported = run(ZELBRIM_TEST_IMPORT, {"-q", "--names-from", (dir_ / "names.txt").string(), "-b",
                                           (dir_ / "b.txt").string(), "-o", "-", (dir_ / "bible.vpl").string()}, dir_);
  ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
  EXPECT_EQ(read_file(dir_ / "b.txt"), "1 Erstes Buch Mose\t1Mo\tGEN\n40 Matth\xC3\xA4us\tMt\tMAT\n");
  EXPECT_EQ(imported.out, "Erstes Buch Mose 1\n1 a\n\nMatth\xC3\xA4us 1\n1 b\n\n");
}

}  // namespace
}  // namespace zelbrim::testing
