// What the text stream hides: it drops CRs, stops at a Ctrl-Z and cuts a line at a NUL. The
// observer sits between a byte source and the text stream, passes every block on unchanged and
// notes where those bytes stand, by the line numbers of the file as it is on disk.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "check/diagnostics.h"
#include "platform/streams.h"

namespace zelbrim::check {

enum class raw_kind {
  byte_order_mark,  // a UTF-8 byte-order mark at the start of the file
  utf8,             // the first UTF-8 multi-byte sequence (the mark aside)
  lone_cr,          // the first CR followed by a byte other than LF
  nul,              // a NUL: one observation per line
  ctrl_z,           // a Ctrl-Z with bytes after it
};

struct raw_observation {
  std::uint64_t line;
  raw_kind kind;
  std::uint64_t bytes_after = 0;  // ctrl_z: the bytes after it, not read by the stream
};

class observed_source final : public byte_source {
 public:
  explicit observed_source(byte_source& source) : source_(source) {}
  std::ptrdiff_t read(char* data, std::size_t size) override;

  // The next observation at or before `line`, in file order; false when there is none.
  bool next_until(std::uint64_t line, raw_observation& observation);
  // Once the stream has ended: reads the rest of the source, so that the Ctrl-Z observation,
  // if any, can tell how many bytes it hides. False on a read error.
  bool drain();

 private:
  struct mark {
    std::size_t position;
    raw_kind kind;
  };
  void scan(const char* data, std::size_t size);
  void scan_utf8(const char* data, std::size_t size);

  byte_source& source_;
  std::deque<raw_observation> observations_;
  std::vector<mark> marks_;
  std::uint64_t line_ = 1;        // the line of the next byte
  std::uint64_t offset_ = 0;      // file offset of the next byte
  bool stopped_ = false;          // a Ctrl-Z was seen: later bytes are only counted
  bool ctrl_z_seen_ = false;
  std::uint64_t ctrl_z_line_ = 0;
  std::uint64_t bytes_after_ = 0;
  bool cr_found_ = false;
  bool cr_pending_ = false;       // the last block ended in a CR
  std::uint64_t cr_pending_line_ = 0;
  bool utf8_found_ = false;
  // A multi-byte sequence under way: the continuation bytes still needed and the range of the
  // next one.
  int utf8_needed_ = 0;
  unsigned char utf8_low_ = 0x80, utf8_high_ = 0xBF;
  std::uint64_t utf8_lead_offset_ = 0;
  bool utf8_lead_here_ = false;   // the lead byte is in the block being scanned
  std::size_t utf8_lead_position_ = 0;
  std::uint64_t last_nul_line_ = 0;
  unsigned char head_[3] = {};    // the file's first bytes, for the byte-order mark
};

// Reports the observations of `source` at or before `line` as diagnostics of `file`.
void report_raw_until(observed_source& source, diagnostics& out, std::string_view file,
                      std::uint64_t line);

}  // namespace zelbrim::check
