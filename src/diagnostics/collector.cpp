#include "diagnostics/collector.h"

#include <algorithm>

namespace zelbrim::diagnostics {

namespace {

// Output is written in blocks of about this size.
constexpr std::size_t block_size = 64 * 1024;
// Records held back after a mark, at most, counted by record_size: a chapter with no verse line
// and a very long run of other lines gets its finding out of order rather than memory that
// grows.
constexpr std::size_t max_held = 1024 * 1024;

// About the bytes of the record written out on a line of its own: its texts, and a few more
// for its line number, severity and the brackets around its tag.
std::size_t record_size(const diagnostic& record) {
  return record.file.size() + record.message.size() + info(record.kind).tag.size() + 24;
}

// True when `record` is a line of the finding `first`: a note of its kind that names no value.
// The count of findings not shown names one, and stands alone.
bool folds_into(const diagnostic& first, const diagnostic& record) {
  return record.note && record.kind == first.kind && record.values.empty();
}

}  // namespace

collector::collector(byte_sink& out, const diagnostic_formatter& formatter, bool show_all)
    : out_(&out), formatter_(&formatter), show_all_(show_all) {
  pending_.reserve(block_size + 512);
  formatter_->begin(pending_);
}

void collector::count(severity level) {
  if (level == severity::error)
    ++errors_;
  else
    ++warnings_;
}

std::array<bool, kind_count> collector::default_reported() {
  std::array<bool, kind_count> reported{};
  for (const diagnostic_kind_info& row : diagnostic_kinds()) reported[static_cast<std::size_t>(row.kind)] = !row.on_request;
  return reported;
}

bool collector::shown(const diagnostic& record) {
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

void collector::report(diagnostic record) {
  if (shown(record) && out_) place(std::move(record));
}

void collector::place(diagnostic&& record) {
  if (holds_.empty()) return format(std::move(record));
  held_size_ += record_size(record);
  held_.push_back(std::move(record));
  if (held_size_ >= max_held) {
    holds_.clear();
    release_held();
  }
}

collector::hold_id collector::hold() {
  if (out_) holds_.push_back({next_hold_, held_.size()});
  return next_hold_++;
}

void collector::release(hold_id id) {
  std::erase_if(holds_, [id](const held_place& place) { return place.id == id; });
  release_held();
}

void collector::note_at(hold_id id, std::string_view file, std::uint64_t line, diagnostic_kind kind,
                        std::string message) {
  if (show_all_ && out_) held_notes_.emplace_back(id, diagnostic{kind, file, line, std::move(message), {}, true});
}

void collector::report_at(hold_id id, diagnostic record) {
  std::vector<diagnostic> notes;
  for (auto& [note_hold, note] : held_notes_)
    if (note_hold == id) notes.push_back(std::move(note));
  std::erase_if(held_notes_, [id](const auto& held) { return held.first == id; });
  auto found = std::find_if(holds_.begin(), holds_.end(), [id](const held_place& place) { return place.id == id; });
  if (found == holds_.end()) {
    // The hold was dropped: the record and its notes come here, together.
    if (!shown(record) || !out_) return;
    place(std::move(record));
    for (diagnostic& note : notes) place(std::move(note));
    return;
  }
  std::size_t at = found->at;
  auto taken = static_cast<std::size_t>(found - holds_.begin());
  holds_.erase(found);
  if (shown(record)) {
    insert_held(at, std::move(record), taken);
    // Every hold still at the place after the record moves on past its notes.
    for (diagnostic& note : notes) insert_held(++at, std::move(note), 0);
  }
  release_held();
}

void collector::insert_held(std::size_t at, diagnostic record, std::size_t holds_before) {
  held_size_ += record_size(record);
  held_.insert(held_.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
  // The holds taken before this one at the same place stay before the record; the others move
  // on with what follows it.
  for (std::size_t i = 0; i < holds_.size(); ++i)
    if (holds_[i].at > at || (holds_[i].at == at && i >= holds_before)) ++holds_[i].at;
}

void collector::format(diagnostic&& record) {
  if (!waiting_.empty() && folds_into(waiting_.front(), record)) {
    waiting_.push_back(std::move(record));
    return;
  }
  format_waiting();
  waiting_.push_back(std::move(record));
}

void collector::format_waiting() {
  if (waiting_.empty()) return;
  formatter_->format({waiting_.front(), std::span(waiting_).subspan(1), formatted_++}, pending_);
  waiting_.clear();
  if (pending_.size() >= block_size) write_pending();
}

void collector::release_held() {
  std::size_t first = held_.size();
  for (const held_place& place : holds_) first = std::min(first, place.at);
  if (first == 0) return;
  for (std::size_t i = 0; i < first; ++i) {
    held_size_ -= std::min(held_size_, record_size(held_[i]));
    format(std::move(held_[i]));
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(first));
  for (held_place& place : holds_) place.at -= first;
}

void collector::write_pending() {
  if (pending_.empty()) return;
  if (!out_->write(pending_.data(), pending_.size())) throw write_failure{};
  pending_.clear();
}

void collector::finish() {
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
  format_waiting();
  formatter_->end(pending_);
  write_pending();
}

}  // namespace zelbrim::diagnostics
