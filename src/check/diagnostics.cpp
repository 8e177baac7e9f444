#include "check/diagnostics.h"

#include <algorithm>

#include "check/gnu_format.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

namespace {

// Output is written in blocks of about this size.
constexpr std::size_t block_size = 64 * 1024;
// Records held back after a mark, at most, counted as the bytes of their lines: a chapter with
// no verse line and a very long run of other lines gets its finding out of order rather than
// memory that grows.
constexpr std::size_t max_held = 1024 * 1024;

}  // namespace

diagnostics::diagnostics(byte_sink& out, diagnostic_formatter& formatter, bool show_all)
    : out_(&out), formatter_(&formatter), show_all_(show_all) {
  pending_.reserve(block_size + 512);
  formatter_->begin(pending_);
}

void diagnostics::count(severity level) {
  if (level == severity::error)
    ++errors_;
  else
    ++warnings_;
}

std::array<bool, kind_count> diagnostics::default_reported() {
  std::array<bool, kind_count> reported{};
  for (const diagnostic_kind_info& row : diagnostic_kinds()) reported[static_cast<std::size_t>(row.kind)] = !row.on_request;
  return reported;
}

bool diagnostics::shown(const diagnostic& record) {
  if (!reports(record.kind)) return false;
  if (record.note) return true;
  count(record.level());
  if (show_all_ || !out_) return true;
  hidden_count& kind = hidden_[static_cast<std::size_t>(record.kind)];
  if (kind.shown < shown_per_kind) {
    ++kind.shown;
    return true;
  }
  if (kind.hidden++ == 0) {
    // The note stands where the first finding not shown would have; its count is known at the
    // end.
    kind.file = record.file;
    kind.line = record.line;
    kind.note = hold();
  }
  return false;
}

void diagnostics::report(diagnostic record) {
  if (!shown(record) || !out_) return;
  if (holds_.empty()) return format(record);
  held_size_ += gnu_line_size(record);
  held_.push_back(std::move(record));
  if (held_size_ >= max_held) {
    holds_.clear();
    release_held();
  }
}

diagnostics::hold_id diagnostics::hold() {
  if (out_) holds_.push_back({next_hold_, held_.size()});
  return next_hold_++;
}

void diagnostics::release(hold_id id) {
  std::erase_if(holds_, [id](const held_place& place) { return place.id == id; });
  release_held();
}

void diagnostics::report_at(hold_id id, diagnostic record) {
  auto found = std::find_if(holds_.begin(), holds_.end(), [id](const held_place& place) { return place.id == id; });
  if (found == holds_.end()) return report(std::move(record));
  std::size_t at = found->at;
  auto taken = static_cast<std::size_t>(found - holds_.begin());
  holds_.erase(found);
  if (shown(record)) insert_held(at, std::move(record), taken);
  release_held();
}

void diagnostics::insert_held(std::size_t at, diagnostic record, std::size_t holds_before) {
  held_size_ += gnu_line_size(record);
  held_.insert(held_.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
  // The holds taken before this one at the same place stay before the record; the others move
  // on with what follows it.
  for (std::size_t i = 0; i < holds_.size(); ++i)
    if (holds_[i].at > at || (holds_[i].at == at && i >= holds_before)) ++holds_[i].at;
}

void diagnostics::format(const diagnostic& record) {
  formatter_->format(record, pending_);
  if (pending_.size() >= block_size) write_pending();
}

void diagnostics::release_held() {
  std::size_t first = held_.size();
  for (const held_place& place : holds_) first = std::min(first, place.at);
  if (first == 0) return;
  for (std::size_t i = 0; i < first; ++i) {
    held_size_ -= std::min(held_size_, gnu_line_size(held_[i]));
    format(held_[i]);
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(first));
  for (held_place& place : holds_) place.at -= first;
}

void diagnostics::write_pending() {
  if (pending_.empty()) return;
  if (!out_->write(pending_.data(), pending_.size())) throw write_failure{};
  pending_.clear();
}

void diagnostics::finish() {
  if (!out_) return;
  for (std::size_t k = 0; k < hidden_.size(); ++k) {
    hidden_count& kind = hidden_[k];
    if (kind.hidden == 0) continue;
    auto which = static_cast<diagnostic_kind>(k);
    report_at(kind.note, diagnostic{which, kind.file, kind.line,
                                    std::to_string(kind.hidden) + " more [" + std::string(info(which).tag) +
                                        "] not shown; --all shows them",
                                    {{"hidden", kind.hidden}}, true});
    kind.hidden = 0;
  }
  holds_.clear();
  release_held();
  formatter_->end(pending_);
  write_pending();
}

namespace {

// The length of the valid UTF-8 multi-byte sequence at `at`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  return utf8_sequence_length(reinterpret_cast<const unsigned char*>(text.data() + at), text.size() - at);
}

// Bytes that a terminal may take as a control: C0, DEL and, read as Latin-1, C1.
bool is_control(unsigned char byte) { return byte < 32 || byte == 127 || (byte >= 0x80 && byte <= 0x9F); }

void append_escaped(std::string& to, std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    to += "\\x";
    to += hex[byte >> 4];
    to += hex[byte & 15];
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A UTF-8 sequence stays whole: escaped as a whole when a byte of it is a C1 control, so
    // that no lead byte is left alone.
    if (std::size_t length = utf8_length(text, i)) {
      std::string_view sequence = text.substr(i, length);
      bool control = std::any_of(sequence.begin(), sequence.end(),
                                 [](char c) { return is_control(static_cast<unsigned char>(c)); });
      if (control)
        append_escaped(shown, sequence);
      else
        shown += sequence;
      i += length;
      continue;
    }
    if (is_control(static_cast<unsigned char>(text[i])))
      append_escaped(shown, text.substr(i, 1));
    else
      shown += text[i];
    ++i;
  }
  return shown;
}

std::size_t cut_point(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // A UTF-8 sequence that begins at most three bytes before the cut and runs past it.
  for (std::size_t back = 1; back <= 3 && back <= at; ++back)
    if (utf8_length(text, at - back) > back) return at - back;
  return at;
}

std::string quote(std::string_view text) {
  bool cut = text.size() > max_quoted;
  std::string quoted(1, '"');
  quoted += printable(text.substr(0, cut_point(text, max_quoted)));
  quoted += cut ? "...\"" : "\"";
  return quoted;
}

std::string count_of(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

}  // namespace zelbrim::check
