/*
 * Compares chapter sizes two ways: compare_versification sets a text against a reference text and
 * reports as it goes, while differ_from_scheme sets it against a built-in scheme and returns the
 * differences as data. Those differences feed chapters_differing, rank_schemes and
 * report_scheme_differences. The scheme path first runs book_shapes, which settles a code for each
 * books-table row, its own or one inferred from sizes. count_compared and report_book_codes index
 * that array by row, so they need the shapes made from the same text. Repeated chapters count by
 * their first appearance throughout.
 */
#include "check/versification.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"

namespace zelbrim::check {

using diagnostics::count_of;
using diagnostics::diagnostic_kind;
using diagnostics::printable;

const versification_scheme* find_scheme(std::string_view name) {
  for (const versification_scheme& scheme : versification_schemes())
    if (scheme.name == name) return &scheme;
  return nullptr;
}

namespace {

using chapter_key = std::pair<std::int64_t, std::int32_t>;  // book, chapter number

// Books are the same by code, else by number.
struct book_keys {
  bool by_code;
  // Keys of two lists can be compared only when both come from the same choice of by_code, so one
  // book_keys must serve both lists.
  std::int64_t of(const chapter_list& list, const chapter_size& chapter) const {
    return by_code ? list.rows[static_cast<std::size_t>(chapter.row)].code : (*list.books)[chapter.row].number;
  }
};

// Looks at the books that have chapters, not at all rows: a row without a code and without
// chapters does not force matching by number. A list with no chapters gives true.
bool every_book_has_a_code(const chapter_list& list) {
  return std::all_of(list.chapters.begin(), list.chapters.end(), [&list](const chapter_size& chapter) {
    return list.rows[static_cast<std::size_t>(chapter.row)].code != no_book_code;
  });
}

std::string_view book_name(const chapter_list& list, int row) { return list.books->rows[static_cast<std::size_t>(row)].name_view(); }

// The name goes in as the books table has it; callers pass the result through printable before it
// enters a message.
std::string title(const chapter_list& list, const chapter_size& chapter) {
  return std::string(book_name(list, chapter.row)) + " " + std::to_string(chapter.chapter);
}

// The scheme's books by code.
std::vector<const scheme_book*> books_by_code(const versification_scheme& scheme) {
  // Indexed by code; a book the scheme lacks stays null, which scheme_size accepts.
  std::vector<const scheme_book*> index(book_code_table().size());
  for (const scheme_book& book : scheme.books) index[book.code] = &book;
  return index;
}

// The scheme's size of a chapter; 0 when it lacks the chapter.
std::uint64_t scheme_size(const versification_scheme& scheme, const scheme_book* book, std::int32_t chapter) {
  if (!book || chapter < 1 || chapter > book->chapters) return 0;
  // The sizes of all books lie in one flat array and first is where chapter 1 of this book stands:
  // with first 50, chapter 3 is sizes[52].
  return scheme.sizes[book->first + static_cast<std::size_t>(chapter - 1)];
}

}  // namespace

std::string compared_summary(const books_compared& counts, std::string_view with) {
  return "; " + std::to_string(counts.compared) + " of " + count_of(counts.books, "book") + " compared with " +
         std::string(with);
}

// Works in three passes: take the codes the rows have, gather the chapter sizes of the rows
// without one, then score each scheme book against those sizes. A row with its own code keeps
// by_shape false and zero counts.
std::array<book_shape, max_books> book_shapes(const chapter_list& text, const versification_scheme& scheme) {
  std::array<book_shape, max_books> shapes{};
  std::vector<bool> taken(book_code_table().size());
  // Each row's chapter sizes by number, the first appearance of a number counting.
  std::array<std::vector<std::uint64_t>, max_books> sizes;
  // This pass must end before candidates are scored, since a code held by a later row also rules a
  // candidate out.
  for (std::size_t row = 0; row < max_books; ++row) {
    shapes[row].code = text.rows[row].code;
    if (shapes[row].code != no_book_code) taken[static_cast<std::size_t>(shapes[row].code)] = true;
  }
  for (const chapter_size& chapter : text.chapters) {
    auto row = static_cast<std::size_t>(chapter.row);
    // The upper limit also bounds the resize below, so a heading with a huge chapter number cannot
    // claim memory for all the numbers before it.
    if (shapes[row].code != no_book_code || chapter.chapter < 1 || chapter.chapter > 255) continue;
    std::vector<std::uint64_t>& book = sizes[row];
    auto index = static_cast<std::size_t>(chapter.chapter - 1);
    // UINT64_MAX marks a number not seen, as 0 is a real size for a chapter without verses.
    // Chapters 1, 2 and 4 give four entries with a gap at 3, which matches no scheme size but
    // still counts toward the length.
    if (book.size() <= index) book.resize(index + 1, UINT64_MAX);
    if (book[index] == UINT64_MAX) book[index] = chapter.verses;
  }
  for (std::size_t row = 0; row < max_books; ++row) {
    const std::vector<std::uint64_t>& book = sizes[row];
    if (book.empty()) continue;
    auto chapters = static_cast<std::int32_t>(book.size());
    int best = no_book_code, ties = 0, numbered = no_book_code;
    std::int32_t best_matching = 0;
    for (const scheme_book& candidate : scheme.books) {
      // The length compared is the highest chapter number found, so a text lacking the last
      // chapters of a book finds no candidate in that book.
      if (candidate.chapters != chapters || taken[candidate.code]) continue;
      std::int32_t matching = 0;
      for (std::int32_t k = 1; k <= chapters; ++k)
        if (scheme_size(scheme, &candidate, k) == book[static_cast<std::size_t>(k - 1)]) ++matching;
      // More than half must match: of 5 chapters 3 are enough (6 > 5), of 4 chapters 2 are not (4
      // <= 4). This also keeps matching at 1 or more, so the first candidate to pass always beats
      // the initial best of 0.
      if (2 * matching <= chapters || matching < best_matching) continue;
      // A better candidate voids the earlier ties and the earlier choice by number, which belonged
      // to a lower score.
      if (matching > best_matching) {
        best_matching = matching;
        best = candidate.code;
        ties = 0;
        numbered = no_book_code;
      } else {
        ++ties;
      }
      // Codes count from 0 and book numbers from 1, hence the + 1. It runs for the new best and
      // for each tie, so numbered is always among the candidates with the top score.
      if (candidate.code + 1 == (*text.books)[static_cast<int>(row)].number) numbered = candidate.code;
    }
    // With a tie the number decides; when it names none of the tied books, best becomes
    // no_book_code and the row stays without a code.
    if (ties > 0) best = numbered;
    if (best != no_book_code) shapes[row] = {best, true, chapters, best_matching};
  }
  return shapes;
}

// Counts a book once, at its first chapter, so rows without chapters are not among the books. A
// code found by shape counts as much as a row's own.
books_compared count_compared(const chapter_list& text, const std::array<book_shape, max_books>& shapes) {
  std::array<bool, max_books> seen{};
  books_compared counts;
  for (const chapter_size& chapter : text.chapters) {
    auto row = static_cast<std::size_t>(chapter.row);
    if (seen[row]) continue;
    seen[row] = true;
    ++counts.books;
    if (shapes[row].code != no_book_code) ++counts.compared;
  }
  return counts;
}

void report_book_codes(const chapter_list& text, std::string_view books_file, const versification_scheme& scheme,
                       const std::array<book_shape, max_books>& shapes, diagnostics::collector& out) {
  for (std::size_t row = 0; row < max_books; ++row) {
    const book_row& facts = text.rows[row];
    // Only rows whose finding was held back are told here; the wording had to wait for the shapes.
    if (!facts.code_held) continue;
    const book_shape& shape = shapes[row];
    std::string_view name = text.books->rows[row].name_view();
    std::string_view shortcut = text.books->rows[row].shortcut_view();
    // Without a match by shape the finding carries no code field and says that the book is left
    // out.
    if (!shape.by_shape) {
      out.report_at(facts.code_hold, books_file, facts.line, diagnostic_kind::book_code,
                    facts.why_no_code + "; the comparison leaves the book out",
                    {{"book", name}, {"shortcut", shortcut}, {"third_field", facts.third_field}});
      continue;
    }
    std::string_view code = book_code_table()[static_cast<std::size_t>(shape.code)].code;
    out.report_at(facts.code_hold, books_file, facts.line, diagnostic_kind::book_code,
                  facts.why_no_code + "; compared as " + std::string(code) + ", the book of " +
                      std::string(scheme.name) + " whose " + count_of(static_cast<std::uint64_t>(shape.chapters), "chapter") +
                      " it matches in size, " + std::to_string(shape.matching) + " of " +
                      std::to_string(shape.chapters),
                  {{"book", name}, {"shortcut", shortcut}, {"third_field", facts.third_field}, {"code", code}});
  }
}

books_compared compare_versification(const chapter_list& text, const chapter_list& reference,
                                     diagnostics::collector& out) {
  // Decided once for both texts: a single book without a code on either side switches the whole
  // comparison to numbers.
  book_keys keys{every_book_has_a_code(text) && every_book_has_a_code(reference)};
  auto key_of = [&keys](const chapter_list& list, const chapter_size& chapter) {
    return chapter_key{keys.of(list, chapter), chapter.chapter};
  };
  // emplace keeps the first index for a key, so a repeated reference chapter never replaces its
  // first appearance.
  std::map<chapter_key, std::size_t> in_reference;
  for (std::size_t i = 0; i < reference.chapters.size(); ++i)
    in_reference.emplace(key_of(reference, reference.chapters[i]), i);
  std::vector<bool> matched(reference.chapters.size());
  std::set<chapter_key> compared;
  for (const chapter_size& chapter : text.chapters) {
    chapter_key key = key_of(text, chapter);
    // Skips a repeat before the lookup, so it is neither reported nor compared a second time.
    if (!compared.insert(key).second) continue;
    auto found = in_reference.find(key);
    if (found == in_reference.end()) {
      out.report(text.file, chapter.line, diagnostic_kind::versification,
                 printable(title(text, chapter)) + ": " + count_of(chapter.verses, "verse") +
                     ", a chapter the reference does not have",
                 {{"book", book_name(text, chapter.row)}, {"chapter", chapter.chapter}, {"verses", chapter.verses}});
      continue;
    }
    // Marked even when the sizes differ: the last loop reports only chapters that are absent from
    // the text.
    matched[found->second] = true;
    const chapter_size& other = reference.chapters[found->second];
    if (other.verses != chapter.verses)
      out.report(text.file, chapter.line, diagnostic_kind::versification,
                 printable(title(text, chapter)) + ": " + count_of(chapter.verses, "verse") +
                     ", the reference has " + std::to_string(other.verses),
                 {{"book", book_name(text, chapter.row)},
                  {"chapter", chapter.chapter},
                  {"verses", chapter.verses},
                  {"reference_verses", other.verses}});
  }
  // A book counts as compared when the reference has the book at all, even if none of its chapters
  // there is in the text.
  std::set<std::int64_t> reference_books;
  for (const chapter_size& chapter : reference.chapters) reference_books.insert(keys.of(reference, chapter));
  std::set<int> text_rows;
  books_compared counts;
  for (const chapter_size& chapter : text.chapters) {
    if (!text_rows.insert(chapter.row).second) continue;
    ++counts.books;
    if (reference_books.contains(keys.of(text, chapter))) ++counts.compared;
  }
  for (std::size_t i = 0; i < reference.chapters.size(); ++i) {
    const chapter_size& chapter = reference.chapters[i];
    auto first = in_reference.find(key_of(reference, chapter));
    // The find cannot fail, since every reference chapter's key was put in the map. A repeated
    // chapter is never marked as matched, because the map points to its first appearance; the
    // index test keeps it from being reported as missing.
    if (matched[i] || first->second != i) continue;
    out.report(reference.file, chapter.line, diagnostic_kind::versification,
               printable(title(reference, chapter)) + ": " + count_of(chapter.verses, "verse") +
                   " in the reference, a chapter the text does not have",
               {{"book", book_name(reference, chapter.row)},
                {"chapter", chapter.chapter},
                {"reference_verses", chapter.verses}});
  }
  return counts;
}

// The first loop walks the text and records chapters with another size; the second walks the
// scheme's books and gathers what the text lacks into runs. Books left without a code by
// book_shapes take part in neither.
std::vector<scheme_difference> differ_from_scheme(const chapter_list& text, const versification_scheme& scheme) {
  std::vector<const scheme_book*> in_scheme = books_by_code(scheme);
  std::vector<int> first_row(book_code_table().size(), -1);  // the row of a code's first chapter
  // Serves twice: it drops repeated chapters in the first loop and tells the second which chapters
  // the text has.
  std::set<std::pair<int, std::int32_t>> seen;        // code, chapter
  std::vector<scheme_difference> differences;
  std::array<book_shape, max_books> shapes = book_shapes(text, scheme);
  for (const chapter_size& chapter : text.chapters) {
    int code = shapes[static_cast<std::size_t>(chapter.row)].code;
    if (code == no_book_code || !seen.emplace(code, chapter.chapter).second) continue;
    auto index = static_cast<std::size_t>(code);
    if (first_row[index] < 0) first_row[index] = chapter.row;
    // Gives 0 both for a chapter beyond the scheme's book and for a book the scheme lacks, so each
    // chapter with verses in such a book becomes a difference.
    std::uint64_t size = scheme_size(scheme, in_scheme[index], chapter.chapter);
    if (size != chapter.verses)
      differences.push_back({chapter.row, chapter.chapter, chapter.chapter, chapter.verses, size, chapter.line, false});
  }
  std::vector<scheme_difference> runs;
  for (std::size_t code = 0; code < first_row.size(); ++code) {
    const scheme_book* book = in_scheme[code];
    // A book of which the text has no chapter at all yields no runs, so a text of a few books is
    // not charged with the rest of the scheme.
    if (first_row[code] < 0 || !book) continue;
    int row = first_row[code];
    std::uint64_t line = text.rows[static_cast<std::size_t>(row)].line;
    bool open = false;  // the chapter before is the end of a run
    // If the scheme's book has 6 chapters and the text has 1, 2 and 5, chapter 3 opens a run, 4
    // extends it, 5 closes it and 6 opens another: the runs are 3-4 and 6.
    for (std::int32_t chapter = 1; chapter <= book->chapters; ++chapter) {
      std::uint64_t size = scheme_size(scheme, book, chapter);
      if (size == 0 || seen.contains({static_cast<int>(code), chapter})) {
        open = false;
      } else if (open) {
        runs.back().last_chapter = chapter;
        // The size kept so far was that of the first chapter alone and does not describe a longer
        // run.
        runs.back().scheme_verses = 0;
      } else {
        runs.push_back({row, chapter, chapter, 0, size, line, true});
        open = true;
      }
    }
  }
  // The runs were made in code order, which may differ from the order of the books file. Runs of
  // one book share a line, so the sort must be stable to keep them in chapter order.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const scheme_difference& a, const scheme_difference& b) { return a.line < b.line; });
  differences.insert(differences.end(), runs.begin(), runs.end());
  return differences;
}

std::uint64_t chapters_differing(const std::vector<scheme_difference>& differences) {
  std::uint64_t chapters = 0;
  for (const scheme_difference& difference : differences)
    chapters += static_cast<std::uint64_t>(std::int64_t{difference.last_chapter} - difference.chapter + 1);
  return chapters;
}

// Chooses among three wordings: a chapter of the text, a single missing chapter with its size, and
// a longer run with its number of chapters. The first is placed in the text's file, the other two
// in the books file.
void report_scheme_differences(const chapter_list& text, std::string_view books_file,
                               const versification_scheme& scheme,
                               const std::vector<scheme_difference>& differences, diagnostics::collector& out) {
  std::string name(scheme.name);
  for (const scheme_difference& difference : differences) {
    std::string_view book = book_name(text, difference.row);
    std::string title = printable(book) + " " + std::to_string(difference.chapter);
    if (!difference.in_books_file) {
      out.report(text.file, difference.line, diagnostic_kind::versification,
                 title + ": " + count_of(difference.verses, "verse") +
                     (difference.scheme_verses == 0 ? ", a chapter " + name + " does not have"
                                                    : ", " + name + " has " + std::to_string(difference.scheme_verses)),
                 {{"book", book},
                  {"chapter", difference.chapter},
                  {"verses", difference.verses},
                  {"scheme", scheme.name},
                  {"scheme_verses", difference.scheme_verses}});
    } else if (difference.last_chapter == difference.chapter) {
      // A run of one chapter still has its scheme size, and that is never 0, because a size of 0
      // opens no run.
      out.report(books_file, difference.line, diagnostic_kind::versification,
                 title + ": " + count_of(difference.scheme_verses, "verse") + " in " + name +
                     ", a chapter the text does not have",
                 {{"book", book},
                  {"chapter", difference.chapter},
                  {"verses", 0},
                  {"scheme", scheme.name},
                  {"scheme_verses", difference.scheme_verses}});
    } else {
      std::uint64_t count = chapters_differing({difference});
      out.report(books_file, difference.line, diagnostic_kind::versification,
                 title + "-" + std::to_string(difference.last_chapter) + ": " + count_of(count, "chapter") +
                     " of " + name + " that the text does not have",
                 {{"book", book},
                  {"chapter", difference.chapter},
                  {"last_chapter", difference.last_chapter},
                  {"verses", 0},
                  {"scheme", scheme.name}});
    }
  }
}

// Each scheme gets a full comparison with shapes of its own, so a book without a code may be taken
// for different books under different schemes.
std::vector<scheme_distance> rank_schemes(const chapter_list& text) {
  std::vector<scheme_distance> ranking;
  for (const versification_scheme& scheme : versification_schemes())
    ranking.push_back({&scheme, chapters_differing(differ_from_scheme(text, scheme))});
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const scheme_distance& a, const scheme_distance& b) { return a.chapters < b.chapters; });
  return ranking;
}

}  // namespace zelbrim::check
