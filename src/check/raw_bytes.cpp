#include "check/raw_bytes.h"

#include <algorithm>
#include <cstring>

namespace zelbrim::check {

namespace {

constexpr char end_of_text = 26;  // Ctrl-Z
constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t high_bits = 0x8080808080808080u;

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The line feeds in [p, end), eight bytes at a time.
std::uint64_t count_line_feeds(const char* p, const char* end) {
  std::uint64_t count = 0;
  for (; end - p >= 8; p += 8) {
    std::uint64_t x = load_word(p) ^ (ones * '\n');
    // A byte of x is zero exactly where the high bit of the result is set; no carries.
    std::uint64_t zero = ~(((x & ~high_bits) + ~high_bits) | x) & high_bits;
    // At most eight bits, one a byte: a multiplication adds them up in the top byte.
    count += ((zero >> 7) * ones) >> 56;
  }
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

}  // namespace

std::ptrdiff_t observed_source::read(char* data, std::size_t size) {
  std::ptrdiff_t got = source_.read(data, size);
  if (got > 0) scan(data, static_cast<std::size_t>(got));
  return got;
}

void observed_source::scan(const char* data, std::size_t size) {
  if (stopped_) {
    bytes_after_ += size;
    return;
  }
  std::size_t limit = size;
  if (const void* stop = std::memchr(data, end_of_text, size)) {
    limit = static_cast<std::size_t>(static_cast<const char*>(stop) - data);
    stopped_ = true;
    bytes_after_ = size - limit - 1;
  }
  marks_.clear();
  if (stopped_) marks_.push_back({limit, raw_kind::ctrl_z});
  for (std::size_t i = 0; i < limit && offset_ + i < 3; ++i)
    head_[offset_ + i] = static_cast<unsigned char>(data[i]);

  if (cr_pending_ && limit > 0) {
    cr_pending_ = false;
    if (data[0] != '\n') {
      cr_found_ = true;
      observations_.push_back({cr_pending_line_, raw_kind::lone_cr});
    }
  }
  if (!cr_found_) {
    const char* p = data;
    const char* end = data + limit;
    while (const void* found = std::memchr(p, '\r', static_cast<std::size_t>(end - p))) {
      const char* cr = static_cast<const char*>(found);
      if (cr + 1 == end) {
        cr_pending_ = !stopped_;  // a CR before the Ctrl-Z ends nothing
        if (cr_pending_) marks_.push_back({static_cast<std::size_t>(cr - data), raw_kind::lone_cr});
        break;
      }
      if (cr[1] != '\n') {
        marks_.push_back({static_cast<std::size_t>(cr - data), raw_kind::lone_cr});
        cr_found_ = true;
        break;
      }
      p = cr + 2;
    }
  }
  // One NUL a line is enough: after one, the search goes on from the next line.
  for (const char* p = data; p < data + limit;) {
    const void* found = std::memchr(p, '\0', static_cast<std::size_t>(data + limit - p));
    if (!found) break;
    const char* nul = static_cast<const char*>(found);
    marks_.push_back({static_cast<std::size_t>(nul - data), raw_kind::nul});
    const void* lf = std::memchr(nul, '\n', static_cast<std::size_t>(data + limit - nul));
    if (!lf) break;
    p = static_cast<const char*>(lf) + 1;
  }
  utf8_lead_here_ = false;
  if (!utf8_found_) scan_utf8(data, limit);

  // Line numbers for the marks, counting line feeds from one mark to the next.
  std::stable_sort(marks_.begin(), marks_.end(),
                   [](const mark& a, const mark& b) { return a.position < b.position; });
  std::size_t counted = 0;
  for (const mark& m : marks_) {
    line_ += count_line_feeds(data + counted, data + m.position);
    counted = m.position;
    switch (m.kind) {
      case raw_kind::ctrl_z:
        ctrl_z_seen_ = true;
        ctrl_z_line_ = line_;
        break;
      case raw_kind::lone_cr:
        if (cr_pending_ && m.position + 1 == limit)
          cr_pending_line_ = line_;
        else
          observations_.push_back({line_, raw_kind::lone_cr});
        break;
      case raw_kind::nul:
        // A line that goes on from the last block is observed once.
        if (line_ != last_nul_line_) observations_.push_back({line_, raw_kind::nul});
        last_nul_line_ = line_;
        break;
      case raw_kind::utf8:
      case raw_kind::byte_order_mark:
        // A sequence holds no line feed, so one begun in the last block is on this block's
        // first line.
        observations_.push_back({line_, m.kind});
        break;
    }
  }
  line_ += count_line_feeds(data + counted, data + limit);
  offset_ += limit;
}

void observed_source::scan_utf8(const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < size) {
    if (utf8_needed_ == 0) {
      // Skip plain ASCII four words, then a word, at a time.
      while (size - i >= 32 && ((load_word(data + i) | load_word(data + i + 8) | load_word(data + i + 16) |
                                 load_word(data + i + 24)) & high_bits) == 0)
        i += 32;
      while (size - i >= 8 && (load_word(data + i) & high_bits) == 0) i += 8;
      while (i < size && bytes[i] < 0x80) ++i;
      if (i == size) return;
      unsigned char lead = bytes[i];
      utf8_lead_offset_ = offset_ + i;
      utf8_lead_position_ = i;
      utf8_lead_here_ = true;
      utf8_low_ = 0x80;
      utf8_high_ = 0xBF;
      if (lead >= 0xC2 && lead <= 0xDF) {
        utf8_needed_ = 1;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        utf8_needed_ = 2;
        if (lead == 0xE0) utf8_low_ = 0xA0;
        if (lead == 0xED) utf8_high_ = 0x9F;
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        utf8_needed_ = 3;
        if (lead == 0xF0) utf8_low_ = 0x90;
        if (lead == 0xF4) utf8_high_ = 0x8F;
      }
      ++i;
      continue;
    }
    unsigned char next = bytes[i];
    if (next < utf8_low_ || next > utf8_high_) {
      utf8_needed_ = 0;  // no sequence; this byte may start one
      continue;
    }
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    ++i;
    if (--utf8_needed_ > 0) continue;
    // A whole sequence, ending before byte i.
    bool mark = utf8_lead_offset_ == 0 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF;
    std::size_t at = utf8_lead_here_ ? utf8_lead_position_ : 0;
    marks_.push_back({at, mark ? raw_kind::byte_order_mark : raw_kind::utf8});
    if (!mark) {
      utf8_found_ = true;
      return;
    }
  }
}

bool observed_source::next_until(std::uint64_t line, raw_observation& observation) {
  if (!observations_.empty() && observations_.front().line <= line) {
    observation = observations_.front();
    observations_.pop_front();
    return true;
  }
  return false;
}

bool observed_source::drain() {
  char block[16 * 1024];
  if (ctrl_z_seen_) {
    for (;;) {
      std::ptrdiff_t got = source_.read(block, sizeof block);
      if (got < 0) return false;
      if (got == 0) break;
      bytes_after_ += static_cast<std::uint64_t>(got);
    }
    ctrl_z_seen_ = false;
    if (bytes_after_ > 0) observations_.push_back({ctrl_z_line_, raw_kind::ctrl_z, bytes_after_});
  }
  return true;
}

void report_raw_until(observed_source& source, diagnostics& out, std::string_view file,
                      std::uint64_t line) {
  raw_observation seen;
  while (source.next_until(line, seen)) {
    switch (seen.kind) {
      case raw_kind::byte_order_mark:
        out.report(file, seen.line, diagnostic_kind::encoding,
                   "UTF-8 byte-order mark at the start of the file: zelbrim takes its three bytes "
                   "as part of the first line; remove it");
        break;
      case raw_kind::utf8:
        out.report(file, seen.line, diagnostic_kind::encoding,
                   "UTF-8 multi-byte sequence, but the document declares ISO-8859-1 and zelbrim "
                   "copies bytes as they are: convert the file first, for instance with "
                   "iconv -f UTF-8 -t ISO-8859-1");
        break;
      case raw_kind::lone_cr:
        out.report(file, seen.line, diagnostic_kind::line_ends,
                   "CR not followed by LF (old Macintosh line ends): zelbrim drops every CR, so "
                   "lines that end in a CR alone run together");
        break;
      case raw_kind::nul:
        out.report(file, seen.line, diagnostic_kind::nul_byte, "NUL byte: zelbrim drops the rest of the line");
        break;
      case raw_kind::ctrl_z:
        out.report(file, seen.line, diagnostic_kind::input_end,
                   "Ctrl-Z byte before the end of the file: zelbrim reads no further, so " +
                       (seen.bytes_after == 1 ? std::string("the byte after it is not read")
                                              : "the " + std::to_string(seen.bytes_after) +
                                                    " bytes after it are not read"),
                   {{"bytes_after", seen.bytes_after}});
        break;
    }
  }
}

}  // namespace zelbrim::check
