#include "platform/text_output.h"

#include <algorithm>
#include <cstring>

#include "platform/fatal.h"

namespace zelbrim {

namespace {

constexpr char crlf[] = "\r\n";

// Appends `bytes` to `out` with every line feed as CR LF; `out` has room for twice the size.
char* translate_line_feeds(std::string_view bytes, char* out) {
  const char* in = bytes.data();
  const char* end = in + bytes.size();
  while (in < end) {
    const char* lf = static_cast<const char*>(std::memchr(in, '\n', static_cast<std::size_t>(end - in)));
    const char* stop = lf ? lf : end;
    std::memcpy(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    if (!lf) break;
    std::memcpy(out, crlf, 2);
    out += 2;
    in = lf + 1;
  }
  return out;
}

}  // namespace

text_output::text_output(byte_sink& sink) : sink_(sink), buffer_(new char[capacity]) {}

text_output::~text_output() { delete[] buffer_; }

void text_output::write_out(std::size_t count) {
  if (failed_ || count == 0) return;
  if (!sink_.write(buffer_, count)) {
    failed_ = true;
    length_ = 0;
    fatal(message::write_error);
  }
  std::memmove(buffer_, buffer_ + count, length_ - count);
  length_ -= count;
}

void text_output::make_room() {
  if (failed_) {
    length_ = 0;  // the run is ending; nothing more reaches the sink
    return;
  }
  write_out(length_ - length_ % block_size);
}

void text_output::write_long(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t count = std::min(bytes.size(), max_reserve);
    char* out = reserve(count);
    std::memcpy(out, bytes.data(), count);
    commit(out + count);
    bytes.remove_prefix(count);
  }
}

void text_output::write_text(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t count = std::min(bytes.size(), max_reserve / 2);
    commit(translate_line_feeds(bytes.substr(0, count), reserve(count * 2)));
    bytes.remove_prefix(count);
  }
}

void text_output::sync_before_error_output() {
  if (sink_.is_char_device())
    write_out(length_);
  else
    write_out(length_ - length_ % block_size);
}

void text_output::sync_before_input() {
  if (sink_.is_char_device()) write_out(length_);
}

void text_output::finish() { write_out(length_); }

void error_output::write(std::initializer_list<std::string_view> parts) {
  if (sink_.discards_everything()) {
    // Nobody sees the message, so the output before it may wait; but not for ever, or a failed
    // write would go unseen while an endless input is read.
    if (++unsynced_messages_ == max_unsynced_messages) {
      unsynced_messages_ = 0;
      output_.sync_before_error_output();
    }
    return;
  }
  output_.sync_before_error_output();
  message_.clear();
  for (std::string_view part : parts) {
    // Appended as it stands up to each line feed, which becomes CR LF.
    for (std::size_t lf; (lf = part.find('\n')) != std::string_view::npos; part.remove_prefix(lf + 1)) {
      message_.append(part.data(), lf);
      message_.append(crlf, 2);
    }
    message_.append(part);
  }
  sink_.write(message_.data(), message_.size());
}

void error_output::write_unsynced(std::string_view text) { sink_.write(text.data(), text.size()); }

}  // namespace zelbrim
