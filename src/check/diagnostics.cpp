#include "check/diagnostics.h"

namespace zelbrim::check {

namespace {

// Diagnostics are written in blocks of about this size.
constexpr std::size_t block_size = 64 * 1024;

}  // namespace

diagnostics::diagnostics(byte_sink* out) : out_(out) {
  if (out_) pending_.reserve(block_size + 512);
}

void diagnostics::report(std::string_view file, std::uint64_t line, severity level,
                         std::string_view message, std::string_view tag) {
  if (level == severity::error)
    ++errors_;
  else
    ++warnings_;
  if (!out_) return;
  pending_ += file;
  pending_ += ':';
  pending_ += std::to_string(line);
  pending_ += level == severity::error ? ": error: " : ": warning: ";
  pending_ += message;
  pending_ += " [";
  pending_ += tag;
  pending_ += "]\n";
  if (pending_.size() >= block_size) flush();
}

bool diagnostics::flush() {
  if (out_ && !failed_ && !pending_.empty()) failed_ = !out_->write(pending_.data(), pending_.size());
  pending_.clear();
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
