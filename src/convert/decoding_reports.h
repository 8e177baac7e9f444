// The reports of option u on standard error: one for each line with characters that
// ISO-8859-1 lacks, one for each line with bytes that are not UTF-8, in the form of the
// Skipping reports; past a number of each kind, one closing line tells how many more lines
// there were. A closing line also tells when the text is probably not UTF-8, and when most
// of its letters are in a script that ISO-8859-1 cannot hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream_observer.h"
#include "platform/text_output.h"
#include "text/utf8_text.h"

namespace zelbrim {

// Reports of each kind written one a line; the lines after them are only counted.
inline constexpr std::uint64_t max_decoding_reports = 20;

// One for the whole run: the books file and the text report through it.
class decoding_reports {
 public:
  explicit decoding_reports(error_output& errors)
      : books_file_(*this, "books file line "), text_(*this, "line "), errors_(errors) {}

  // Told by the books file's utf8_input.
  stream_observer& books_file() { return books_file_; }
  // Told by the text's utf8_input.
  stream_observer& text() { return text_; }
  // After an input is read to its end: its lines and letters count in the closing lines. A
  // plain input has none, so that a reading written for both kinds of input may count either.
  void count_input(const utf8_input& input);
  void count_input(const text_input&) {}
  // Writes the closing lines, if any.
  void finish();

 private:
  // Passes the events of one input on, with its name for the lines.
  class place final : public stream_observer {
   public:
    place(decoding_reports& owner, std::string_view name) : owner_(owner), name_(name) {}
    void on_event(const stream_event& event) override { owner_.report(event, name_); }

   private:
    decoding_reports& owner_;
    std::string_view name_;
  };

  // Lines of one kind beyond the reported ones.
  struct unreported {
    std::uint64_t reported = 0;
    std::uint64_t more = 0;
    std::string_view first_place;
    std::uint64_t first_line = 0;
  };

  void report(const stream_event& event, std::string_view place);

  place books_file_;
  place text_;
  error_output& errors_;
  unreported unconvertible_;
  unreported not_utf8_;
  std::uint64_t not_utf8_lines_ = 0;
  std::uint64_t decoded_lines_ = 0;
  script_census census_;
  std::string values_;  // reused: a report costs no allocation once it has grown
};

}  // namespace zelbrim
