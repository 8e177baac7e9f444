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
  to += level == severity::error ? ": error: " : level == severity::warning ? ": warning: " : ": note: ";
  to += message;
  to += " [";
  to += tag;
  to += "]\n";
}

}  // namespace

diagnostics::diagnostics(byte_sink* out, bool show_all) : out_(out), show_all_(show_all) {
  if (out_) pending_.reserve(block_size + 512);
}

bool diagnostics::count(std::string_view file, std::uint64_t line, severity level, std::string_view tag) {
  if (level == severity::note) return true;
  if (level == severity::error)
    ++errors_;
  else
    ++warnings_;
  if (show_all_ || !out_) return true;
  auto found = std::find_if(tags_.begin(), tags_.end(), [&](const tag_count& t) { return t.tag == tag; });
  if (found == tags_.end()) {
    found = tags_.emplace(tags_.end());
    found->tag = tag;
  }
  if (++found->count <= shown_per_tag) return true;
  if (found->count == shown_per_tag + 1) {
    // The note stands where the first diagnostic not shown would have; its count is known at
    // the end.
    found->file = file;
    found->first_hidden_line = line;
    found->note = hold();
  }
  return false;
}

void diagnostics::report(std::string_view file, std::uint64_t line, severity level,
                         std::string_view message, std::string_view tag) {
  if (!count(file, line, level, tag) || !out_) return;
  append_line(pending_, file, line, level, message, tag);
  if (pending_.size() >= block_size) write_some();
}

diagnostics::hold_id diagnostics::hold() {
  if (out_) holds_.push_back({next_hold_, pending_.size()});
  return next_hold_++;
}

void diagnostics::release(hold_id id) {
  std::erase_if(holds_, [id](const held& h) { return h.id == id; });
}

void diagnostics::report_at(hold_id id, std::string_view file, std::uint64_t line, severity level,
                            std::string_view message, std::string_view tag) {
  auto found = std::find_if(holds_.begin(), holds_.end(), [id](const held& h) { return h.id == id; });
  if (found == holds_.end()) return report(file, line, level, message, tag);
  std::size_t at = found->offset;
  std::size_t taken = static_cast<std::size_t>(found - holds_.begin());
  holds_.erase(found);
  if (!count(file, line, level, tag)) return;
  std::string held_line;
  append_line(held_line, file, line, level, message, tag);
  pending_.insert(at, held_line);
  // What was reported after the place moves on; so do the holds at the place taken later,
  // while those taken before keep their place before it.
  for (std::size_t i = 0; i < holds_.size(); ++i)
    if (holds_[i].offset > at || (holds_[i].offset == at && i >= taken)) holds_[i].offset += held_line.size();
  if (pending_.size() >= block_size) write_some();
}

void diagnostics::write_out(std::size_t count) {
  if (count == 0) return;
  if (!out_->write(pending_.data(), count)) throw write_failure{};
  pending_.erase(0, count);
  for (held& h : holds_) h.offset -= count;
}

void diagnostics::write_some() {
  if (holds_.empty()) return write_out(pending_.size());
  std::size_t first = holds_.front().offset;
  for (const held& h : holds_) first = std::min(first, h.offset);
  if (pending_.size() - first >= max_held) {
    holds_.clear();
    return write_out(pending_.size());
  }
  if (first >= block_size) write_out(first);
}

void diagnostics::flush() {
  for (tag_count& t : tags_) {
    if (t.count <= shown_per_tag) continue;
    std::uint64_t hidden = t.count - shown_per_tag;
    std::string note = std::to_string(hidden) + " more [" + t.tag + "] not shown; --all shows them";
    report_at(t.note, t.file, t.first_hidden_line, severity::note, note, t.tag);
  }
  tags_.clear();
  holds_.clear();
  if (out_) write_out(pending_.size());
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
