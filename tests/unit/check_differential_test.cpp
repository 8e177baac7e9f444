// The checker against the converter on random inputs full of the usual slips: misspelt
// headings, headings without numbers, swapped, missing and huge verse numbers, blank lines,
// CR, NUL and Ctrl-Z, books-file lines zelbrim refuses, both reading directions.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "check_contract.h"

namespace zelbrim::testing {
namespace {

using namespace std::string_literals;

// Makes books files and texts from one random sequence. The standard fixes what mt19937 gives for
// a start value, and pick takes a remainder instead of a library distribution, whose results may
// differ between implementations. Adding or dropping a draw changes the inputs made after it.
class input_maker {
 public:
  explicit input_maker(std::uint32_t start) : random_(start) {}

  bool chance(int percent) { return pick(100) < percent; }
  // Gives 0 to n - 1; n must be above 0, since it is the divisor.
  int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  // The list must not be empty. The result refers into it, so callers that pass a temporary list
  // copy the string within the same expression.
  template <class T>
  const T& one_of(const std::vector<T>& items) { return items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))]; }

  std::string books() {
    static const std::vector<std::string> good = {
        "1 Genesis\tGen\t\n", "2 Exodus\tExo\n", "22 Song\tSng\t\n", "22 Song of Songs\tSos\t\n",
        "9 1 Samuel\t1Sa\t\n", "19\tPsalms\tPsa\tignored\n", "40 Matthew\tMat\r\n", "3 genesis\tgx\t\n",
        "7 Genesis \tGsp\t\n", "/ a comment\n", "41 Mark\t\t\n"};
    // The s suffix keeps the bytes after the NUL, which a plain literal would lose on its way into
    // a string.
    static const std::vector<std::string> bad = {
        "\n", "   \n", "1 Genesis Gen\n", "5\n", "\xEF\xBB\xBF" "1 Genesis\tGen\n", " / comment\n",
        "8 " + std::string(81, 'N') + "\tLong\n", "8 Short\t" + std::string(20, 'S') + "\t\n",
        "1 Exodus    Exo\n", "4 Nu\0mbers\tNum\n"s, "1 Genesis\tGen\t\x1a junk\n"};
    std::string file;
    int rows = 1 + pick(7);
    for (int i = 0; i < rows; ++i) file += chance(6) ? one_of(bad) : one_of(good);
    // A hundred rows more fill the table or push it past its limit.
    if (chance(2))
      for (int i = 0; i < 100; ++i) file += std::to_string(i) + " Many" + std::to_string(i) + "\tM\t\n";
    if (chance(10) && !file.empty()) file.pop_back();  // no line feed at the end
    return file;
  }

  // Gives the number for a verse line and moves next on from the number chosen, not from the one
  // expected: with 5 expected, a step back to 3 makes 4 the next regular number. Of 100 draws 8
  // make a gap of one to four verses, 4 step back by one or two, which near the start gives 0 or
  // -1, and one takes a boundary value and leaves next alone.
  std::string verse_number(std::int64_t& next) {
    int kind = pick(100);
    std::int64_t number = next;
    if (kind < 8)
      number = next + 1 + pick(4);  // a gap
    else if (kind < 12)
      number = next - 1 - pick(2);  // a repeat or a swap
    else if (kind < 13)
      return one_of(std::vector<std::string>{"2147483647", "2147483648", "4294967297", "4294967296",
                                             "0", "00000000000000000003"});
    next = number + 1;
    std::string digits = std::to_string(number);
    if (chance(3)) digits = "0" + digits;
    return digits;
  }

  std::string text(bool rtl) {
    static const std::vector<std::string> headings = {
        "Genesis 1", "GENESIS 2", "genesis\t3", "Exodus  1", "Song of Songs 2", "Song 1", "1 Samuel 1",
        "Psalms 119", "Matthew 1 part", "Genesis 007", "Genesis 4294967297"};
    static const std::vector<std::string> slips = {
        "Gensis 1", "Genesis x", "Genesis", "Genesis1", " Genesis 1", "Exodos 2", "Intro",
        "Genesis \xe9", "Song of Sonngs 3", "1 Samul 2"};
    static const std::vector<std::string> noise = {"Title line", "(note)", "-4 Words", "\xb9 x", "Words"};
    std::string out;
    int chapters = pick(6);
    if (chance(10)) out += one_of(noise) + "\n";
    for (int c = 0; c < chapters; ++c) {
      out += chance(15) ? one_of(slips) : one_of(headings);
      out += chance(5) ? "\r\n" : "\n";
      if (chance(20)) out += chance(50) ? "\n" : " \t\n";
      std::int64_t next = 1;
      int verses = pick(6);
      for (int v = 0; v < verses; ++v) {
        std::string words = one_of(std::vector<std::string>{"In the beginning", "a", "", "x y z", "\xe9t\xe9",
                                                                   "the The (a", "\xab b] c", "d\xbb \xc2\xbb"});
        std::string number = verse_number(next);
        // With no words there is no space to leave out and no draw is made; otherwise one line in
        // five has its number glued to the words.
        std::string line = rtl ? words + (words.empty() || chance(20) ? "" : " ") + number
                               : number + (words.empty() || chance(20) ? "" : " ") + words;
        if (chance(3)) line = one_of(noise);
        // Half the length is a valid place in an empty line too, where it is 0.
        if (chance(2)) line.insert(line.size() / 2, 1, '\0');
        if (chance(2)) line += '\r';
        if (chance(5)) line += "  ";
        out += line + (chance(3) ? "\r\n" : "\n");
        if (chance(4)) out += "\n";  // a blank line inside the chapter ends it
      }
      // About one chapter in five gets no blank line after it, so the next heading stands inside
      // it.
      if (chance(80)) out += chance(10) ? "   \n" : "\n";
    }
    if (chance(3)) out += "\x1a" "after\n";
    if (chance(15) && !out.empty()) out.pop_back();
    return out;
  }

 private:
  std::mt19937 random_;
};

TEST(CheckerContract, HoldsOnRandomInputs) {
  // A fixed start value, so a failing case number fails again on the next run.
  input_maker maker(20261222);
  int errors_seen = 0, clean_seen = 0;
  for (int i = 0; i < 3000; ++i) {
    bool rtl = maker.chance(30);
    std::string books = maker.books();
    std::string text = maker.text(rtl);
    std::string violation = contract_violation(books, text, rtl);
    ASSERT_EQ(violation, "") << "case " << i << (rtl ? " (rtl)" : "") << "\nbooks:\n"
                             << ::testing::PrintToString(books) << "\ntext:\n"
                             << ::testing::PrintToString(text);
    // The same bytes read as UTF-8 (zelbrim's u, the checker's --utf8): the contract holds too.
    if (i % 4 == 0) {
      ASSERT_EQ(contract_violation(books, text, rtl, true), "") << "case " << i << " read as UTF-8";
      ASSERT_EQ(formats_violation(books, text, rtl), "") << "case " << i;
    }
    // Serves twice: its status counts the case as one with or without errors, and its diagnostics
    // are the measure for the short reads below.
    checker_result whole = run_checker(books, text, rtl);
    (whole.status == 1 ? errors_seen : clean_seen)++;
    // A comparison with a scheme adds its warnings and changes nothing else.
    if (i % 4 == 0) {
      static const std::vector<std::string> schemes = {"org", "eng", "kjv", "lxx", "vul", "rsc", "rso", "auto"};
      // Drawn from the same generator as the files, so the choice of scheme repeats from run to
      // run as well.
      std::string scheme = maker.one_of(schemes);
      ASSERT_EQ(versification_violation(books, text, rtl, scheme), "") << "case " << i << ", " << scheme;
    }
    // How reads cut the files changes nothing.
    if (i % 8 == 0) {
      std::size_t max_read = static_cast<std::size_t>(1 + maker.pick(9));
      ASSERT_EQ(run_checker(books, text, rtl, {}, {}, max_read).diagnostics, whole.diagnostics)
          << "case " << i << ", reads of " << max_read;
    }
  }
  // Both sides of the contract must have been tried many times.
  EXPECT_GT(errors_seen, 300);
  EXPECT_GT(clean_seen, 300);
}

}  // namespace
}  // namespace zelbrim::testing
