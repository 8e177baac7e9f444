/*
 * Each character is counted in the slot of its script's enum value, and the largest slot's index
 * is cast back to name the main script, so script_count and the enumerators must stay in step.
 */
#include "text/script_census.h"

#include <algorithm>
#include <numeric>

namespace zelbrim {

script script_of(char32_t c) {
  if ((c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF)) return script::greek;
  if ((c >= 0x0400 && c <= 0x052F) || (c >= 0x2DE0 && c <= 0x2DFF) || (c >= 0xA640 && c <= 0xA69F))
    return script::cyrillic;
  if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return script::hebrew;
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
      (c >= 0xFE70 && c <= 0xFEFC))
    return script::arabic;
  // The ranges leave gaps on purpose of the test: U+4DC0, between the first two, counts as other.
  if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x20000 && c <= 0x2FFFF))
    return script::chinese;
  return script::other;
}

std::string_view script_name(script which) {
  switch (which) {
    case script::greek: return "Greek";
    case script::cyrillic: return "Cyrillic";
    case script::hebrew: return "Hebrew";
    case script::arabic: return "Arabic";
    case script::chinese: return "Chinese";
    case script::other: break;
  }
  return "";
}

void script_census::add(const script_census& other) {
  for (std::size_t i = 0; i < script_count; ++i) beyond_[i] += other.beyond_[i];
  latin1_letters_ += other.latin1_letters_;
}

// The 64-bit start value sets the type of the sum; a plain 0 would add up in int.
std::uint64_t script_census::beyond() const { return std::accumulate(beyond_.begin(), beyond_.end(), std::uint64_t{0}); }

script script_census::main_script() const {
  // The first of equal counts wins, so a tie goes to the earlier enumerator and an empty census
  // gives greek.
  return static_cast<script>(std::max_element(beyond_.begin(), beyond_.end()) - beyond_.begin());
}

}  // namespace zelbrim
