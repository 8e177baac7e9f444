/*
 * Holds back findings about books until the text is read. Findings and names are stored apart, a
 * name giving its finding by index, so several names may share one finding. claim() tallies a
 * heading of the text under the finding it names, and report() sends the findings with their
 * tallies and then empties both lists.
 */
#include "check/lost_books.h"

#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"

namespace zelbrim::check {

using diagnostics::count_of;
using diagnostics::diagnostic_kind;
using diagnostics::printable_file_name;

std::size_t lost_books::add_finding(diagnostics::collector::hold_id hold, std::uint64_t line, diagnostic_kind kind,
                                    std::string message) {
  findings_.push_back({hold, line, kind, std::move(message)});
  return findings_.size() - 1;
}

void lost_books::add_name(std::size_t finding, std::string_view name) { names_.push_back({std::string(name), finding}); }

bool lost_books::claim(std::string_view words, std::uint64_t line, std::uint64_t& finding_line,
                       diagnostic_kind& kind, diagnostics::collector::hold_id& hold) {
  // When two findings share a name, the one whose name was added first takes the heading.
  for (const lost_name& lost : names_) {
    if (!equal_ignoring_ascii_case(words, lost.name)) continue;
    finding& f = findings_[lost.finding];
    if (f.headings++ == 0) f.first_heading = line;
    finding_line = f.line;
    kind = f.kind;
    hold = f.hold;
    return true;
  }
  return false;
}

void lost_books::report(diagnostics::collector& out, std::string_view books_file, std::string_view text_file) {
  for (finding& f : findings_) {
    std::string message = f.message;
    if (f.headings > 0)
      message += "; " + count_of(f.headings, "heading") + " of the text (the first at " + printable_file_name(text_file) + ":" +
                 std::to_string(f.first_heading) + ") " + (f.headings == 1 ? "is" : "are") +
                 " lost with it, and skipped with " + (f.headings == 1 ? "its" : "their") + " verse lines";
    out.report_at(f.hold, books_file, f.line, f.kind, std::move(message), {{"headings", f.headings}});
  }
  // The names hold indices into findings_, so both lists must be emptied together.
  findings_.clear();
  names_.clear();
}

}  // namespace zelbrim::check
