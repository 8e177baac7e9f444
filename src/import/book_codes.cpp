/*
 * Maps a book's code or name to its row in one constant table, where the row number is the canon
 * index handed to callers. A plain code is compared with the code column alone, while a free-form
 * name is first reduced to a bare key and compared with the code, English and OSIS columns reduced
 * the same way. If no row matches, a short list of further names leads to a code, which goes back
 * through the code lookup. Searches run front to back and stop at the first match, and all the
 * data is constant, so calls share no changing state.
 */
#include "import/book_codes.h"

#include <array>
#include <string>

#include "platform/byte_classes.h"

namespace zelbrim::import {

namespace {

// Names that avoid a name of another book followed by a space at their start, so that every
// heading finds its own book ("Greek Esther", not "Esther (Greek)").
constexpr std::array<book_code_info, 108> table{{
    {"GEN", "Genesis", "Gen"}, {"EXO", "Exodus", "Exod"}, {"LEV", "Leviticus", "Lev"},
    {"NUM", "Numbers", "Num"}, {"DEU", "Deuteronomy", "Deut"}, {"JOS", "Joshua", "Josh"},
    {"JDG", "Judges", "Judg"}, {"RUT", "Ruth", "Ruth"}, {"1SA", "1 Samuel", "1Sam"},
    {"2SA", "2 Samuel", "2Sam"}, {"1KI", "1 Kings", "1Kgs"}, {"2KI", "2 Kings", "2Kgs"},
    {"1CH", "1 Chronicles", "1Chr"}, {"2CH", "2 Chronicles", "2Chr"}, {"EZR", "Ezra", "Ezra"},
    {"NEH", "Nehemiah", "Neh"}, {"EST", "Esther", "Esth"}, {"JOB", "Job", "Job"},
    {"PSA", "Psalms", "Ps"}, {"PRO", "Proverbs", "Prov"}, {"ECC", "Ecclesiastes", "Eccl"},
    {"SNG", "Song of Songs", "Song"}, {"ISA", "Isaiah", "Isa"}, {"JER", "Jeremiah", "Jer"},
    {"LAM", "Lamentations", "Lam"}, {"EZK", "Ezekiel", "Ezek"}, {"DAN", "Daniel", "Dan"},
    {"HOS", "Hosea", "Hos"}, {"JOL", "Joel", "Joel"}, {"AMO", "Amos", "Amos"},
    {"OBA", "Obadiah", "Obad"}, {"JON", "Jonah", "Jonah"}, {"MIC", "Micah", "Mic"},
    {"NAM", "Nahum", "Nah"}, {"HAB", "Habakkuk", "Hab"}, {"ZEP", "Zephaniah", "Zeph"},
    {"HAG", "Haggai", "Hag"}, {"ZEC", "Zechariah", "Zech"}, {"MAL", "Malachi", "Mal"},
    {"MAT", "Matthew", "Matt"}, {"MRK", "Mark", "Mark"}, {"LUK", "Luke", "Luke"},
    {"JHN", "John", "John"}, {"ACT", "Acts", "Acts"}, {"ROM", "Romans", "Rom"},
    {"1CO", "1 Corinthians", "1Cor"}, {"2CO", "2 Corinthians", "2Cor"}, {"GAL", "Galatians", "Gal"},
    {"EPH", "Ephesians", "Eph"}, {"PHP", "Philippians", "Phil"}, {"COL", "Colossians", "Col"},
    {"1TH", "1 Thessalonians", "1Thess"}, {"2TH", "2 Thessalonians", "2Thess"},
    {"1TI", "1 Timothy", "1Tim"}, {"2TI", "2 Timothy", "2Tim"}, {"TIT", "Titus", "Titus"},
    {"PHM", "Philemon", "Phlm"}, {"HEB", "Hebrews", "Heb"}, {"JAS", "James", "Jas"},
    {"1PE", "1 Peter", "1Pet"}, {"2PE", "2 Peter", "2Pet"}, {"1JN", "1 John", "1John"},
    {"2JN", "2 John", "2John"}, {"3JN", "3 John", "3John"}, {"JUD", "Jude", "Jude"},
    {"REV", "Revelation", "Rev"}, {"TOB", "Tobit", "Tob"}, {"JDT", "Judith", "Jdt"},
    {"ESG", "Greek Esther", "EsthGr"}, {"WIS", "Wisdom of Solomon", "Wis"}, {"SIR", "Sirach", "Sir"},
    {"BAR", "Baruch", "Bar"}, {"LJE", "Letter of Jeremiah", "EpJer"},
    {"S3Y", "Song of the Three Young Men", "SgThree"}, {"SUS", "Susanna", "Sus"},
    {"BEL", "Bel and the Dragon", "Bel"}, {"1MA", "1 Maccabees", "1Macc"}, {"2MA", "2 Maccabees", "2Macc"},
    {"3MA", "3 Maccabees", "3Macc"}, {"4MA", "4 Maccabees", "4Macc"}, {"1ES", "1 Esdras", "1Esd"},
    {"2ES", "2 Esdras", "2Esd"}, {"MAN", "Prayer of Manasseh", "PrMan"}, {"PS2", "Psalm 151", "AddPs"},
    {"ODA", "Odes", "Odes"}, {"PSS", "Solomon's Psalms", "PssSol"}, {"JSA", "Alexandrine Joshua", "JoshA"},
    {"JDB", "Vatican Judges", "JudgB"}, {"TBS", "Sinaitic Tobit", "TobS"},
    {"SST", "Theodotion Susanna", "SusTh"}, {"DNT", "Theodotion Daniel", "DanTh"},
    {"BLT", "Theodotion Bel", "BelTh"}, {"3ES", "3 Esdras", ""}, {"EZA", "Apocalypse of Ezra", ""},
    {"5EZ", "5 Ezra", ""}, {"6EZ", "6 Ezra", ""}, {"DAG", "Greek Daniel", "DanGr"},
    {"PS3", "Psalms 152-155", "5ApocSyrPss"}, {"2BA", "2 Baruch", "2Bar"}, {"LBA", "Letter of Baruch", "EpBar"},
    {"JUB", "Jubilees", "Jub"}, {"ENO", "Enoch", "1En"}, {"1MQ", "1 Meqabyan", ""}, {"2MQ", "2 Meqabyan", ""},
    {"3MQ", "3 Meqabyan", ""}, {"REP", "Reproof", ""}, {"4BA", "4 Baruch", "4Bar"},
    {"LAO", "Letter to the Laodiceans", "EpLao"},
}};

// Names that published texts give to some books besides those of the table.
struct alias {
  // Compared in folded form, so letter case, spaces and dots in the spelling here make no
  // difference, but brackets do: "Esther (Greek)" folds to "ESTHER(GREEK)".
  std::string_view name;
  // A code from the table rather than an index, so that the aliases stay right if rows move. A
  // code with no row would make the alias find nothing.
  std::string_view code;
};
constexpr std::array<alias, 12> aliases{{
    {"Song of Solomon", "SNG"}, {"Canticles", "SNG"}, {"Revelation of John", "REV"},
    {"Apocalypse", "REV"}, {"Psalm", "PSA"}, {"Ecclesiasticus", "SIR"}, {"Wisdom", "WIS"},
    {"Acts of the Apostles", "ACT"}, {"Psalms of Solomon", "PSS"}, {"Esther (Greek)", "ESG"},
    {"Daniel (Greek)", "DAG"}, {"Qoheleth", "ECC"},
}};

// None of these has a row in the table, so find_code returns nothing for them. A caller that must
// tell such a book from an unknown code has to ask is_peripheral_code as well.
constexpr std::array<std::string_view, 8> peripheral_codes{"FRT", "INT", "BAK", "OTH", "CNC", "GLO", "TDX", "NDX"};

// The letters and digits of `name` in upper case, spaces and dots left out, and a leading
// "I ", "II ", "III " as a digit.
std::string folded(std::string_view name) {
  std::string out;
  // The space is part of each prefix, which keeps "Isaiah" from losing its first letter to a
  // digit. "II Samuel" gives '2' and then "SAMUEL", the same key as "2 Samuel", but "IISamuel"
  // stays "IISAMUEL" and matches neither.
  for (auto [roman, digit] : {std::pair{"III ", '3'}, std::pair{"II ", '2'}, std::pair{"I ", '1'}})
    if (name.size() > std::string_view(roman).size() &&
        equal_ignoring_ascii_case(name.substr(0, std::string_view(roman).size()), roman)) {
      out += digit;
      name.remove_prefix(std::string_view(roman).size());
      // One numeral at most is turned into a digit; what follows it is taken as the name, even if
      // it looks like another numeral.
      break;
    }
  // Spaces and dots are dropped anywhere, so "1 Sam." and "1Sam" share the key "1SAM". Other
  // punctuation, such as brackets, hyphens and apostrophes, stays in the key and has to match.
  for (char c : name)
    if (!is_space(c) && c != '.') out += fold_ascii_case(c);
  return out;
}

}  // namespace

// The span looks into constant storage, so it stays valid for the whole run. A position in it is
// the same index that find_code and find_book_by_name return.
std::span<const book_code_info> book_code_table() { return table; }

std::optional<int> find_code(std::string_view text) {
  // The row number itself is the result, so moving or inserting a row changes the canon number of
  // every book after it.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (equal_ignoring_ascii_case(table[i].code, text)) return static_cast<int>(i);
  return std::nullopt;
}

bool is_peripheral_code(std::string_view text) {
  for (std::string_view code : peripheral_codes)
    if (equal_ignoring_ascii_case(code, text)) return true;
  return false;
}

std::optional<int> find_book_by_name(std::string_view name) {
  std::string key = folded(name);
  // A name made only of spaces and dots leaves an empty key and names no book.
  if (key.empty()) return std::nullopt;
  // The rows are folded anew on each call, up to three strings a row, so a name that matches
  // nothing costs the most.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (key == folded(table[i].code) || key == folded(table[i].english) ||
        (!table[i].osis.empty() && key == folded(table[i].osis)))
      return static_cast<int>(i);
  // Reached only when no row matched, so an alias cannot take a name away from the table.
  // "Qoheleth" folds to "QOHELETH", leads to "ECC", and find_code gives 20.
  for (const alias& a : aliases)
    if (key == folded(a.name)) return find_code(a.code);
  return std::nullopt;
}

}  // namespace zelbrim::import
