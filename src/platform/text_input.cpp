#include "platform/text_input.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/cpu_features.h"

#ifdef ZELBRIM_X86_AVX2
#include <immintrin.h>
#endif

namespace zelbrim {

namespace {

// Room for many ordinary lines per read; the buffer grows only for a line that does not fit.
constexpr std::size_t initial_capacity = 256 * 1024;
// Least free space worth one read call.
constexpr std::size_t min_read = 16 * 1024;

// Removes every CR from [data, data + size) in place; returns the new size.
std::size_t drop_carriage_returns(char* data, std::size_t size) {
  char* cr = static_cast<char*>(std::memchr(data, carriage_return, size));
  if (!cr) return size;
  char* out = cr;
  const char* in = cr + 1;
  const char* end = data + size;
  while (in < end) {
    const char* next = static_cast<const char*>(std::memchr(in, carriage_return, static_cast<std::size_t>(end - in)));
    const char* stop = next ? next : end;
    std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    in = stop + 1;
  }
  return static_cast<std::size_t>(out - data);
}

// The first line feed in [p, end), or nullptr.
const char* find_line_feed_plain(const char* p, const char* end) {
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

#ifdef ZELBRIM_X86_AVX2
#define ZELBRIM_FIND_LINE_FEED_AVX2 1
// The same, 32 bytes a step without a call: a line is only a few steps long, and the library's
// search costs a call and its set-up on every line.
__attribute__((target("avx2"))) const char* find_line_feed_avx2(const char* p, const char* end) {
  const __m256i line_feed = _mm256_set1_epi8('\n');
  for (auto steps = static_cast<std::size_t>(end - p) / 64; steps > 0; --steps, p += 64) {
    __m256i first = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), line_feed);
    __m256i second = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), line_feed);
    __m256i either = _mm256_or_si256(first, second);
    if (!_mm256_testz_si256(either, either)) {
      auto low = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(first)));
      auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(second)));
      return p + __builtin_ctzll(high << 32 | low);  // not zero: a line feed is there
    }
  }
  return find_line_feed_plain(p, end);
}
#endif

// The first byte above 127 in [p, end), or end.
const char* find_high_byte_plain(const char* p, const char* end) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  for (; end - p >= 32; p += 32) {
    std::uint64_t words[4];
    std::memcpy(words, p, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & high_bits) != 0) break;
  }
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

#ifdef ZELBRIM_X86_AVX2
// The same, 128 bytes a step, then 32 to find the byte: the sign bits of the bytes are their
// high bits.
__attribute__((target("avx2"))) const char* find_high_byte_avx2(const char* p, const char* end) {
  for (; end - p >= 128; p += 128) {
    const auto* v = reinterpret_cast<const __m256i*>(p);
    __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                                  _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  for (; end - p >= 32; p += 32) {
    auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))));
    if (high != 0) return p + std::countr_zero(high);
  }
  return find_high_byte_plain(p, end);
}
#endif

// The searches this CPU does fastest, chosen once.
struct searches {
  line_feed_search line_feed;
  high_byte_search high_byte;
};
const searches& fastest_searches() {
  static const searches chosen = [] {
#ifdef ZELBRIM_FIND_LINE_FEED_AVX2
    if (widest_instruction_set() >= instruction_set::avx2) return searches{find_line_feed_avx2, find_high_byte_avx2};
#endif
    return searches{find_line_feed_plain, find_high_byte_plain};
  }();
  return chosen;
}

}  // namespace

text_input::text_input(byte_source& source, std::function<void()> before_read, stream_observer* observer)
    : source_(source),
      before_read_(std::move(before_read)),
      buffer_(std::make_unique_for_overwrite<char[]>(initial_capacity)),
      capacity_(initial_capacity),
      find_line_feed_(fastest_searches().line_feed),
      find_high_byte_(fastest_searches().high_byte),
      ascii_until_(buffer_.get()) {
  if (observer) watch_.emplace(*observer);
}

bool text_input::fill() {
  if (at_end_ || failed_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    scanned_ -= begin_;
    first_nul_ -= begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  if (capacity_ - end_ < min_read) {
    std::size_t grown = capacity_ * 2;
    auto bigger = std::make_unique_for_overwrite<char[]>(grown);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  if (before_read_) before_read_();
  ascii_until_ = buffer_.get();
  char* block = buffer_.get() + end_;
  std::ptrdiff_t got = source_.read(block, capacity_ - end_);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  std::size_t size = static_cast<std::size_t>(got);
  if (const void* stop = std::memchr(block, end_of_text, size)) {
    std::size_t limit = static_cast<std::size_t>(static_cast<const char*>(stop) - block);
    hidden_ = size - limit - 1;
    size = limit;
    at_end_ = true;
    ended_at_end_of_text_ = true;
  }
  if (watch_) watch_->scan(block, size, ended_at_end_of_text_);
  bool nul_seen = first_nul_ != end_;
  end_ += drop_carriage_returns(block, size);
  if (!nul_seen) first_nul_ = find_nul(first_nul_);
  return true;
}

std::size_t text_input::find_nul(std::size_t from) const {
  const char* data = buffer_.get();
  const void* nul = std::memchr(data + from, nul_byte, end_ - from);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : end_;
}

std::span<char> text_input::take(std::size_t length) {
  std::span<char> part(buffer_.get() + begin_, length);
  begin_ += length;
  scanned_ = begin_;
  if (first_nul_ < begin_) first_nul_ = find_nul(begin_);
  return part;
}

std::span<char> text_input::take_line(std::size_t length, std::size_t consumed) {
  // Bytes from a NUL on belong to no later step; the NUL is rare, so it is tracked per block.
  std::size_t kept = std::min(length, first_nul_ - begin_);
  return take(consumed).first(kept);
}

read_status text_input::next_line(std::span<char>& line) {
  // The common case, a whole line already in the buffer with no NUL before its end, makes no
  // call but the search; everything else takes the general path.
  char* data = buffer_.get();
  if (const char* lf = find_line_feed_(data + scanned_, data + end_)) {
    std::size_t length = static_cast<std::size_t>(lf - (data + begin_));
    if (first_nul_ > begin_ + length) {
      line = {data + begin_, length};
      begin_ += length + 1;
      scanned_ = begin_;
      return read_status::ok;
    }
  }
  return next_line_in_general(line);
}

[[gnu::noinline]] read_status text_input::next_line_in_general(std::span<char>& line) {
  for (;;) {
    char* data = buffer_.get();
    if (const void* lf = std::memchr(data + scanned_, '\n', end_ - scanned_)) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - (data + begin_));
      line = take_line(length, length + 1);
      return read_status::ok;
    }
    scanned_ = end_;
    if (!fill()) {
      if (failed_) return read_status::error;
      if (begin_ == end_) return read_status::end;
      line = take_line(end_ - begin_, end_ - begin_);
      return read_status::ok;
    }
  }
}

read_status text_input::next_piece(std::span<char>& piece, std::size_t max_chars) {
  for (;;) {
    char* data = buffer_.get();
    std::size_t available = end_ - begin_;
    std::size_t window = std::min(available, max_chars);
    std::size_t length;
    if (const void* lf = std::memchr(data + begin_, '\n', window)) {
      length = static_cast<std::size_t>(static_cast<const char*>(lf) - (data + begin_)) + 1;
    } else if (available >= max_chars) {
      length = max_chars;
    } else if (fill()) {
      continue;
    } else {
      if (failed_) return read_status::error;
      if (begin_ == end_) return read_status::end;
      length = end_ - begin_;
    }
    piece_ended_line_ = data[begin_ + length - 1] == '\n';
    piece = take_line(length, length);
    return read_status::ok;
  }
}

bool text_input::read_past_end() {
  if (!watch_ || !ended_at_end_of_text_) return true;
  char block[16 * 1024];
  for (;;) {
    std::ptrdiff_t got = source_.read(block, sizeof block);
    if (got < 0) return false;
    if (got == 0) break;
    hidden_ += static_cast<std::uint64_t>(got);
  }
  ended_at_end_of_text_ = false;
  watch_->report_end_of_text(hidden_);
  return true;
}

}  // namespace zelbrim
