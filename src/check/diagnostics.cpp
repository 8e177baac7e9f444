#include "check/diagnostics.h"

#include <algorithm>

namespace zelbrim::check {

namespace {

// Diagnostics are written in blocks of about this size.
constexpr std::size_t block_size = 64 * 1024;
// Diagnostics held back after a mark, at most: a chapter with no verse line and a very long
// run of other lines gets its finding out of order rather than memory that grows.
constexpr std::size_t max_held = 1024 * 1024;

void append_line(std::string& to, std::string_view file, std::uint64_t line, severity level,
                 std::string_view message, std::string_view tag) {
  to += printable(file);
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
    if (!out_->write(pending_.data(), mark_)) throw write_failure{};
    pending_.erase(0, mark_);
    mark_ = 0;
  }
}

void diagnostics::flush() {
  bool failed = out_ && !pending_.empty() && !out_->write(pending_.data(), pending_.size());
  pending_.clear();
  mark_ = no_mark;
  if (failed) throw write_failure{};
}

namespace {

// The length of the valid UTF-8 multi-byte sequence at `at`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || text.size() - at < length) return 0;
  // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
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
