/*
 * Answers lookups of USFM book codes from one constant table whose row positions are the values
 * handed out. The lookup by code walks the table from the top and returns the row's index. The
 * lookup for a books-file row runs it on up to two texts and turns down peripheral rows. Trimming
 * is a separate step that comes first, since the lookups do not strip spaces themselves. A row
 * added or moved inside the table changes the index of the rows after it, so the order must agree
 * with scripture_book_count and with whatever uses the index.
 */
#include "books/book_codes.h"

#include <array>

#include "platform/byte_classes.h"

namespace zelbrim {

namespace {

// The English names avoid a name of another book followed by a space at their start, so that
// every heading finds its own book ("Greek Esther", not "Esther (Greek)").
constexpr std::array<book_code_info, scripture_book_count + 8> table{{
    {"GEN", "Genesis", "Gen"}, {"EXO", "Exodus", "Exod"}, {"LEV", "Leviticus", "Lev"},
    {"NUM", "Numbers", "Num"}, {"DEU", "Deuteronomy", "Deut"}, {"JOS", "Joshua", "Josh"},
    {"JDG", "Judges", "Judg"}, {"RUT", "Ruth", "Ruth"}, {"1SA", "1 Samuel", "1Sam"},
    {"2SA", "2 Samuel", "2Sam"}, {"1KI", "1 Kings", "1Kgs"}, {"2KI", "2 Kings", "2Kgs"},
    {"1CH", "1 Chronicles", "1Chr"}, {"2CH", "2 Chronicles", "2Chr"}, {"EZR", "Ezra", "Ezra"},
    {"NEH", "Nehemiah", "Neh"}, {"EST", "Esther", "Esth"}, {"JOB", "Job", "Job"}, {"PSA", "Psalms", "Ps"},
    {"PRO", "Proverbs", "Prov"}, {"ECC", "Ecclesiastes", "Eccl"}, {"SNG", "Song of Songs", "Song"},
    {"ISA", "Isaiah", "Isa"}, {"JER", "Jeremiah", "Jer"}, {"LAM", "Lamentations", "Lam"},
    {"EZK", "Ezekiel", "Ezek"}, {"DAN", "Daniel", "Dan"}, {"HOS", "Hosea", "Hos"}, {"JOL", "Joel", "Joel"},
    {"AMO", "Amos", "Amos"}, {"OBA", "Obadiah", "Obad"}, {"JON", "Jonah", "Jonah"}, {"MIC", "Micah", "Mic"},
    {"NAM", "Nahum", "Nah"}, {"HAB", "Habakkuk", "Hab"}, {"ZEP", "Zephaniah", "Zeph"}, {"HAG", "Haggai", "Hag"},
    {"ZEC", "Zechariah", "Zech"}, {"MAL", "Malachi", "Mal"}, {"MAT", "Matthew", "Matt"},
    {"MRK", "Mark", "Mark"}, {"LUK", "Luke", "Luke"}, {"JHN", "John", "John"}, {"ACT", "Acts", "Acts"},
    {"ROM", "Romans", "Rom"}, {"1CO", "1 Corinthians", "1Cor"}, {"2CO", "2 Corinthians", "2Cor"},
    {"GAL", "Galatians", "Gal"}, {"EPH", "Ephesians", "Eph"}, {"PHP", "Philippians", "Phil"},
    {"COL", "Colossians", "Col"}, {"1TH", "1 Thessalonians", "1Thess"}, {"2TH", "2 Thessalonians", "2Thess"},
    {"1TI", "1 Timothy", "1Tim"}, {"2TI", "2 Timothy", "2Tim"}, {"TIT", "Titus", "Titus"},
    {"PHM", "Philemon", "Phlm"}, {"HEB", "Hebrews", "Heb"}, {"JAS", "James", "Jas"}, {"1PE", "1 Peter", "1Pet"},
    {"2PE", "2 Peter", "2Pet"}, {"1JN", "1 John", "1John"}, {"2JN", "2 John", "2John"},
    {"3JN", "3 John", "3John"}, {"JUD", "Jude", "Jude"}, {"REV", "Revelation", "Rev"}, {"TOB", "Tobit", "Tob"},
    {"JDT", "Judith", "Jdt"}, {"ESG", "Greek Esther", "EsthGr"}, {"WIS", "Wisdom of Solomon", "Wis"},
    {"SIR", "Sirach", "Sir"}, {"BAR", "Baruch", "Bar"}, {"LJE", "Letter of Jeremiah", "EpJer"},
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
    // Peripheral books.
    {"FRT", "Front Matter", "", true}, {"INT", "Introductions", "", true}, {"BAK", "Back Matter", "", true},
    {"OTH", "Other Matter", "", true}, {"CNC", "Concordance", "", true}, {"GLO", "Glossary", "", true},
    {"TDX", "Topical Index", "", true}, {"NDX", "Names Index", "", true},
}};

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run and callers
// need not copy it.
std::span<const book_code_info> book_code_table() { return table; }

// Indexes start at 0 while canon numbers start at 1: "rev" gives 65 for canon number 66. The whole
// text has to equal a code, so "Revelation" finds nothing. An empty text finds nothing either, as
// no row has an empty code.
int find_book_code(std::string_view text) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (equal_ignoring_ascii_case(table[i].code, text)) return static_cast<int>(i);
  return no_book_code;
}

// The third field wins when both texts name a book. With "GLO" and "Gen" the first is found but is
// peripheral, so the loop goes on to the second and returns 0, the row of GEN.
int row_book_code(std::string_view third, std::string_view shortcut) {
  for (std::string_view text : {third, shortcut}) {
    int code = find_book_code(text);
    // The test for no_book_code must stay first: -1 cast to std::size_t would index far outside
    // the table.
    if (code != no_book_code && !table[static_cast<std::size_t>(code)].peripheral) return code;
  }
  return no_book_code;
}

// The result is a view into the storage of `rest` and lives no longer than that. For " 1sa \tnote"
// it is "1sa".
std::string_view third_field(std::string_view rest) {
  // With neither a TAB nor a line feed, find_first_of gives npos and substr takes all of `rest`.
  std::string_view field = rest.substr(0, rest.find_first_of("\t\n"));
  const char* begin = skip_spaces(field.data(), field.data() + field.size());
  // Trimming from the back stops at `begin`, so a field of nothing but spaces comes out empty
  // instead of running past its start.
  const char* end = field.data() + field.size();
  while (end != begin && is_space(end[-1])) --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace zelbrim
