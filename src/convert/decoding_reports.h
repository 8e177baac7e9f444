// The reports of option u on standard error: one for each line with characters that
// ISO-8859-1 lacks, one for each line with bytes that are not UTF-8, in the form of the
// Skipping reports.
#pragma once

#include <string>
#include <string_view>

#include "platform/stream_observer.h"
#include "platform/text_output.h"

namespace zelbrim {

// Told by a utf8_input of each line it could not decode whole.
class decoding_reports final : public stream_observer {
 public:
  // `place` comes before the line's number: "line " for the text, "books file line " for the
  // books file.
  decoding_reports(error_output& errors, std::string_view place) : errors_(errors), place_(place) {}

  // Writes the report of an unconvertible or not_utf8 event; other events are not told here.
  void on_event(const stream_event& event) override;

 private:
  error_output& errors_;
  std::string_view place_;
  std::string values_;  // reused: a report costs no allocation once it has grown
};

}  // namespace zelbrim
