#include "platform/stream_observer.h"

#include <cstring>

namespace zelbrim {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t high_bits = 0x8080808080808080u;

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

const char* find(const char* p, const char* end, char byte) {
  return static_cast<const char*>(std::memchr(p, byte, static_cast<std::size_t>(end - p)));
}

}  // namespace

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

void stream_watch::scan(const char* data, std::size_t size, bool ends_stream) {
  observer_.on_block(data, size, offset_, line_);
  const char* const end = data + size;
  const char* counted = data;  // line_ counts the line feeds before this byte
  auto line_at = [&](const char* at) {
    line_ += count_line_feeds(counted, at);
    counted = at;
    return line_;
  };
  auto offset_at = [&](const char* at) { return offset_ + static_cast<std::uint64_t>(at - data); };

  for (std::size_t i = 0; i < size && offset_ + i < sizeof head_; ++i) {
    head_[offset_ + i] = static_cast<unsigned char>(data[i]);
    if (offset_ + i + 1 == sizeof head_ && std::memcmp(head_, utf8_byte_order_mark.data(), sizeof head_) == 0)
      observer_.on_event({stream_event_kind::byte_order_mark, 1, 0});
  }
  // A CR that ended the last block is lone unless this one starts with a line feed; before the
  // end of the data or a Ctrl-Z it ends nothing.
  if (cr_pending_ && size > 0) {
    cr_pending_ = false;
    if (data[0] != '\n')
      observer_.on_event({stream_event_kind::lone_carriage_return, cr_pending_line_, offset_ - 1});
  }

  // CRs and NULs in file order; after a NUL, the next one that counts is on a later line.
  const char* cr = find(data, end, carriage_return);
  const char* nul = find(data, end, nul_byte);
  while (cr || nul) {
    if (cr && (!nul || cr < nul)) {
      if (cr + 1 == end) {
        cr_pending_ = !ends_stream;
        cr_pending_line_ = line_at(cr);
        cr = nullptr;
        continue;
      }
      if (cr[1] != '\n')
        observer_.on_event({stream_event_kind::lone_carriage_return, line_at(cr), offset_at(cr)});
      cr = find(cr + 1, end, carriage_return);
      continue;
    }
    std::uint64_t line = line_at(nul);
    if (line != last_nul_line_) observer_.on_event({stream_event_kind::nul, line, offset_at(nul)});
    last_nul_line_ = line;
    const char* line_feed = find(nul, end, '\n');
    nul = line_feed ? find(line_feed + 1, end, nul_byte) : nullptr;
  }
  line_at(end);
  offset_ += size;
}

void stream_watch::report_end_of_text(std::uint64_t bytes_after) {
  observer_.on_event({stream_event_kind::end_of_text, line_, offset_, bytes_after});
}

}  // namespace zelbrim
