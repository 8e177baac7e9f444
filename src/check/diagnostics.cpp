#include "check/diagnostics.h"

namespace zelbrim::check {

namespace {

// Diagnostics are written in blocks of about this size.
constexpr std::size_t block_size = 64 * 1024;
// Diagnostics held back after a mark, at most: a chapter with no verse line and a very long
// run of other lines gets its finding out of order rather than memory that grows.
constexpr std::size_t max_held = 1024 * 1024;

void append_line(std::string& to, std::string_view file, std::uint64_t line, severity level,
                 std::string_view message, std::string_view tag) {
  to += file;
  to += ':';
  to += std::to_string(line);
  to += level == severity::error ? ": error: " : ": warning: ";
  to += message;
  to += " [";
  to += tag;
  to += "]\n";
}

}  // namespace

diagnostics::diagnostics(byte_sink* out) : out_(out) {
  if (out_) pending_.reserve(block_size + 512);
}

void diagnostics::count(severity level) {
  if (level == severity::error)
    ++errors_;
  else
    ++warnings_;
}

void diagnostics::report(std::string_view file, std::uint64_t line, severity level,
                         std::string_view message, std::string_view tag) {
  count(level);
  if (!out_) return;
  append_line(pending_, file, line, level, message, tag);
  if (pending_.size() >= block_size) write_some();
}

void diagnostics::mark() {
  if (out_) mark_ = pending_.size();
}

void diagnostics::report_at_mark(std::string_view file, std::uint64_t line, severity level,
                                 std::string_view message, std::string_view tag) {
  if (mark_ == no_mark) return report(file, line, level, message, tag);
  count(level);
  std::string held;
  append_line(held, file, line, level, message, tag);
  pending_.insert(mark_, held);
  mark_ = no_mark;
  if (pending_.size() >= block_size) write_some();
}

void diagnostics::write_some() {
  if (mark_ == no_mark) {
    flush();
    return;
  }
  if (pending_.size() - mark_ >= max_held) {
    mark_ = no_mark;
    flush();
    return;
  }
  if (mark_ >= block_size) {
    if (!failed_) failed_ = !out_->write(pending_.data(), mark_);
    pending_.erase(0, mark_);
    mark_ = 0;
  }
}

bool diagnostics::flush() {
  if (out_ && !failed_ && !pending_.empty()) failed_ = !out_->write(pending_.data(), pending_.size());
  pending_.clear();
  mark_ = no_mark;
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
