#include "check/versification.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace zelbrim::check {

namespace {

using chapter_key = std::pair<std::int32_t, std::int32_t>;  // book number, chapter number

chapter_key key_of(const chapter_list& list, const chapter_size& chapter) {
  return {(*list.books)[chapter.row].number, chapter.chapter};
}

std::string_view book_name(const chapter_list& list, const chapter_size& chapter) {
  return (*list.books)[chapter.row].name_view();
}

std::string title(const chapter_list& list, const chapter_size& chapter) {
  return std::string(book_name(list, chapter)) + " " + std::to_string(chapter.chapter);
}

}  // namespace

void compare_versification(const chapter_list& text, const chapter_list& reference, diagnostics& out) {
  std::map<chapter_key, std::size_t> in_reference;
  for (std::size_t i = 0; i < reference.chapters.size(); ++i)
    in_reference.emplace(key_of(reference, reference.chapters[i]), i);
  std::vector<bool> matched(reference.chapters.size());
  std::map<chapter_key, bool> compared;
  for (const chapter_size& chapter : text.chapters) {
    chapter_key key = key_of(text, chapter);
    if (!compared.emplace(key, true).second) continue;
    auto found = in_reference.find(key);
    if (found == in_reference.end()) {
      out.report(text.file, chapter.line, diagnostic_kind::versification,
                 printable(title(text, chapter)) + ": " + count_of(chapter.verses, "verse") +
                     ", a chapter the reference does not have",
                 {{"book", book_name(text, chapter)}, {"chapter", chapter.chapter}, {"verses", chapter.verses}});
      continue;
    }
    matched[found->second] = true;
    const chapter_size& other = reference.chapters[found->second];
    if (other.verses != chapter.verses)
      out.report(text.file, chapter.line, diagnostic_kind::versification,
                 printable(title(text, chapter)) + ": " + count_of(chapter.verses, "verse") +
                     ", the reference has " + std::to_string(other.verses),
                 {{"book", book_name(text, chapter)},
                  {"chapter", chapter.chapter},
                  {"verses", chapter.verses},
                  {"reference_verses", other.verses}});
  }
  for (std::size_t i = 0; i < reference.chapters.size(); ++i) {
    const chapter_size& chapter = reference.chapters[i];
    auto first = in_reference.find(key_of(reference, chapter));
    if (matched[i] || first->second != i) continue;
    out.report(reference.file, chapter.line, diagnostic_kind::versification,
               printable(title(reference, chapter)) + ": " + count_of(chapter.verses, "verse") +
                   " in the reference, a chapter the text does not have",
               {{"book", book_name(reference, chapter)},
                {"chapter", chapter.chapter},
                {"reference_verses", chapter.verses}});
  }
}

}  // namespace zelbrim::check
