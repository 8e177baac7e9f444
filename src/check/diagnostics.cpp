#include "check/diagnostics.h"

#include "check/gnu_format.h"

namespace zelbrim::check {

namespace {

// Output is written in blocks of about this size.
constexpr std::size_t block_size = 64 * 1024;
// Records held back after a mark, at most, counted as the bytes of their lines: a chapter with
// no verse line and a very long run of other lines gets its finding out of order rather than
// memory that grows.
constexpr std::size_t max_held = 1024 * 1024;

}  // namespace

diagnostics::diagnostics(byte_sink& out, diagnostic_formatter& formatter) : out_(&out), formatter_(&formatter) {
  pending_.reserve(block_size + 512);
  formatter_->begin(pending_);
}

void diagnostics::count(severity level) {
  if (level == severity::error)
    ++errors_;
  else
    ++warnings_;
}

void diagnostics::report(diagnostic record) {
  count(record.level());
  if (!out_) return;
  if (!marked_) return format(record);
  held_size_ += gnu_line_size(record);
  held_.push_back(std::move(record));
  if (held_size_ >= max_held) release_held();
}

void diagnostics::mark() {
  if (!out_) return;
  if (marked_) release_held();
  marked_ = true;
}

void diagnostics::report_at_mark(diagnostic record) {
  if (!marked_) return report(std::move(record));
  count(record.level());
  format(record);
  release_held();
}

void diagnostics::format(const diagnostic& record) {
  formatter_->format(record, pending_);
  if (pending_.size() >= block_size) write_pending();
}

void diagnostics::release_held() {
  marked_ = false;
  for (const diagnostic& record : held_) format(record);
  held_.clear();
  held_size_ = 0;
}

void diagnostics::write_pending() {
  if (!failed_ && !pending_.empty()) failed_ = !out_->write(pending_.data(), pending_.size());
  pending_.clear();
}

bool diagnostics::finish() {
  if (!out_) return true;
  release_held();
  formatter_->end(pending_);
  write_pending();
  return !failed_;
}

std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string quoted;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      quoted += "\\x";
      quoted += hex[byte >> 4];
      quoted += hex[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string quote(std::string_view text) {
  bool cut = text.size() > max_quoted;
  std::string quoted(1, '"');
  quoted += printable(cut ? text.substr(0, max_quoted) : text);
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
