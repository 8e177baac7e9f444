// Markers told once for each name, with their count and the first place they stand: markers
// USFM does not define, a project's own \z markers, and published numbers left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_diagnostics.h"

namespace zelbrim::import {

enum class tallied_marker { unknown, project, published_number };

class marker_tally {
 public:
  // One more `name` (without its backslash) of this kind at `file`:`line`.
  void add(std::string_view name, tallied_marker what, std::string_view file, std::uint64_t line);
  // One diagnostic for each name, in the order of their first appearance.
  void report(diagnostics::collector& out) const;

 private:
  struct entry {
    std::string name;
    tallied_marker what;
    std::string_view file;
    std::uint64_t line;
    std::uint64_t count;
  };
  std::vector<entry> entries_;
};

}  // namespace zelbrim::import
