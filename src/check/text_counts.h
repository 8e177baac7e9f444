// The elements of the document the converter writes, and the lines it passes over.
#pragma once

#include <cstdint>

namespace zelbrim::check {

// What the text check counts, for the summary line.
struct text_counts {
  std::uint64_t books = 0;     // BOOK elements
  std::uint64_t chapters = 0;  // CHAPTER elements
  std::uint64_t verses = 0;    // VERSE elements, the heading verses and fillers included
  std::uint64_t fillers = 0;   // empty verses for missing numbers and chapters without verses
  std::uint64_t skipped = 0;   // lines reported as skipped
  std::uint64_t ignored = 0;   // lines left out inside chapters
};

}  // namespace zelbrim::check
