/*
 * Gathers lines that share a cause into one finding, told at the place of that cause. open takes a
 * hold in the output and resets the counts, add widens the range as further lines come, and close
 * builds the message and reports it at the hold, while drop only releases it. Each open needs its
 * close or drop before the next one, since open overwrites the hold.
 */
#include "check/line_fold.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"

namespace zelbrim::check {

using diagnostics::count_of;
using diagnostics::diagnostic_kind;

std::string line_range(std::uint64_t first, std::uint64_t last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + "-" + std::to_string(last);
}

void line_fold::open(text_position& at, diagnostic_kind kind, fold_wording wording, std::string message) {
  open_ = true;
  hold_ = at.out.hold();
  line_ = at.line;
  kind_ = kind;
  wording_ = wording;
  message_ = std::move(message);
  first_ = last_ = count_ = 0;
  // Forgets the hold given to note_with, so note_with has to be called after open.
  notes_at_.reset();
}

void line_fold::add(text_position& at, std::string note) {
  // The range is the first and the latest line added, so lines must be added in rising order.
  if (count_++ == 0) first_ = at.line;
  last_ = at.line;
  this->note(at, std::move(note));
}

void line_fold::note(text_position& at, std::string note) {
  if (notes_at_)
    at.out.note_at(*notes_at_, at.file, at.line, kind_, std::move(note));
  else
    at.out.note(at.file, at.line, kind_, std::move(note));
}

std::string line_fold::extent() const {
  // One folded line is enough for "many", because the cause is a line too. Wordings that speak of
  // all lines therefore add 1: with count_ 3 they say 4 lines.
  bool many = count_ > 0;
  switch (wording_) {
    case fold_wording::lost_with_cause:
    case fold_wording::lost_after_blank:
      if (!many) return {};
      return "; " + line_range(first_, last_) + ", " +
             (count_ == 1 ? "a verse line, is" : count_of(count_, "verse line") + ", are") +
             (wording_ == fold_wording::lost_after_blank
                  ? " skipped after it: remove the blank line, or put a heading after it"
                  : " skipped with it");
    case fold_wording::left_out_after:
      if (!many) return {};
      return "; so " + std::string(count_ == 1 ? "is " : "are ") + line_range(first_, last_) +
             (count_ == 1 ? " after it" : ", " + std::to_string(count_) + " lines after it");
    case fold_wording::numbered_alike:
      return many ? "; " + std::to_string(count_ + 1) + " lines in all are numbered like it" : std::string();
    case fold_wording::out_of_order_alike:
      if (!many) return {};
      return "; " + line_range(first_, last_) + ", " +
             (count_ == 1 ? "a verse line numbered like it, is" : count_of(count_, "verse line") + " numbered like it, are") +
             " out of order with it";
    case fold_wording::every_line:
      // Has text even when nothing was folded: ": 1 line".
      return ": " + std::to_string(count_ + 1) + (many ? " lines" : " line");
    case fold_wording::numbered_at_end:
      return many ? "; " + std::to_string(count_ + 1) +
                        " lines in all end in a number: if the text is right-to-left, check it with --rtl"
                  : " (the line ends in a number; if the text is right-to-left, check it with --rtl)";
    case fold_wording::numbered_at_start:
      return many ? "; " + std::to_string(count_ + 1) +
                        " lines in all begin with a number: if the text is left-to-right, check it without --rtl"
                  : " (the line begins with a number; if the text is left-to-right, check it without --rtl)";
    case fold_wording::told_elsewhere:
      break;
  }
  return {};
}

void line_fold::close(text_position& at, std::string_view after) {
  if (!open_) return;
  // Must come before open_ is cleared, since drop does nothing on a closed fold and the hold would
  // stay taken.
  if (wording_ == fold_wording::told_elsewhere) return drop(at);
  open_ = false;
  std::string message = message_ + extent();
  message += after;
  // A cause with nothing folded into it names no extent.
  if (count_ == 0)
    at.out.report_at(hold_, at.file, line_, kind_, std::move(message));
  else
    at.out.report_at(hold_, at.file, line_, kind_, std::move(message),
                     {{"first", first_}, {"last", last_}, {"count", count_}});
}

// Harmless on a fold that is not open, as close is, so a hold is not given up twice.
void line_fold::drop(text_position& at) {
  if (!open_) return;
  open_ = false;
  at.out.release(hold_);
}

}  // namespace zelbrim::check
