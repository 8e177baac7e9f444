/*
 * Finds byte-level problems while a file is streamed and reports them in line order. Three queues
 * are filled: what the stream acted on, what a scan of the blocks finds, and what the decoding
 * could not take. The scan looks for one finding of each of two kinds and is left out for a file
 * read as UTF-8. next_until() merges the queues, and report_raw_until() turns what it yields into
 * diagnostics. Blocks must arrive in file order, because a sequence cut short at the end of one is
 * carried into the next.
 */
#include "check/raw_bytes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "diagnostics/messages.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

using diagnostics::append_hex;
using diagnostics::diagnostic_kind;
using diagnostics::hex_case;

namespace {

// The top bit of each of eight bytes: a word that has none of them set is all ASCII.
constexpr std::uint64_t high_bits = 0x8080808080808080u;
constexpr char32_t byte_order_mark = 0xFEFF;

// memcpy reads a word from any address, aligned or not. The byte order of the machine does not
// matter, since the result is only tested against a mask that is the same for every byte.
std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

void raw_findings::on_event(const stream_event& event) {
  switch (event.kind) {
    case stream_event_kind::byte_order_mark:
      if (!utf8_) from_stream_.push_back({event.line, raw_kind::byte_order_mark, event.offset});
      break;
    case stream_event_kind::lone_carriage_return:
      // A file with CR line ends throughout would otherwise give a finding for each of its lines.
      if (lone_cr_found_) break;
      lone_cr_found_ = true;
      from_stream_.push_back({event.line, raw_kind::lone_cr, event.offset});
      break;
    case stream_event_kind::nul:
      from_stream_.push_back({event.line, raw_kind::nul, event.offset});
      break;
    case stream_event_kind::end_of_text:
      // Set even when nothing follows the Ctrl-Z and no finding is queued: ends_inside_line() must
      // know that the text was ended on purpose.
      ctrl_z_ = true;
      if (event.count > 0) from_stream_.push_back({event.line, raw_kind::ctrl_z, event.offset, event.count});
      break;
    case stream_event_kind::unconvertible:
    case stream_event_kind::not_utf8:
      // These get the largest offset, so that next_until() places them after the other findings of
      // the same line.
      from_decoding_.push_back({event.line,
                                event.kind == stream_event_kind::not_utf8 ? raw_kind::not_utf8 : raw_kind::unconvertible,
                                UINT64_MAX, 0, {event.values.begin(), event.values.end()}});
      break;
  }
}

template <typename line_of>
void raw_findings::on_sequence(const utf8_sequence& sequence, unsigned char lead, std::uint64_t offset,
                               line_of line_at) {
  if (sequence.state == utf8_sequence::status::valid) {
    // The stream tells of the byte-order mark at the start itself; one further on is a finding.
    if (utf8_found_ || (offset == 0 && sequence.code == byte_order_mark)) return;
    // The flag goes up with the first sequence, so the line feeds that line_at counts are counted
    // once for this kind and not for every sequence of the file.
    utf8_found_ = true;
    from_bytes_.push_back({line_at(offset), raw_kind::utf8, offset});
  } else if (sequence.length == 1 && lead >= 0x80 && lead <= 0x9F && !windows_1252_found_) {
    // A C1 control in ISO-8859-1, but a printable character in Windows-1252; the continuation
    // bytes of a broken sequence are not looked at alone.
    windows_1252_found_ = true;
    from_bytes_.push_back({line_at(offset), raw_kind::windows_1252, offset});
  }
}

void raw_findings::on_block(const char* data, std::size_t size, std::uint64_t offset, std::uint64_t line) {
  // This stands before the early return below because ends_inside_line() needs the last byte of
  // the whole file, even after the scan has nothing left to find. An empty block leaves the
  // earlier byte in place.
  if (size > 0) {
    any_byte_ = true;
    last_byte_ = data[size - 1];
  }
  // Read as UTF-8, the decoding tells what is not UTF-8.
  if (utf8_ || (utf8_found_ && windows_1252_found_)) return;
  // The line of a byte of this block; a sequence begun in an earlier block holds no line feed,
  // so it is on the block's first line.
  auto line_at = [&](std::uint64_t at) {
    return at > offset ? line + count_line_feeds(data, data + (at - offset)) : line;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  if (pending_size_ > 0 && size > 0) {
    // The sequence the last block cut short, with the bytes of this one that may end it.
    unsigned char joined[4];
    // No more is taken than fills four bytes, the longest UTF-8 sequence: with two bytes held and
    // a block of 100, two are taken.
    std::size_t taken = std::min<std::size_t>(size, sizeof joined - pending_size_);
    std::memcpy(joined, pending_, pending_size_);
    std::memcpy(joined + pending_size_, bytes, taken);
    std::size_t before = pending_size_;
    utf8_sequence sequence = decode_utf8_sequence(joined, before + taken);
    // The block was too short to end the sequence, so all of it joins the held bytes.
    // pending_offset_ stays as it is, since the lead byte has not moved.
    if (sequence.state == utf8_sequence::status::cut_short) {
      std::memcpy(pending_, joined, before + taken);
      pending_size_ = static_cast<std::uint8_t>(before + taken);
      return;
    }
    pending_size_ = 0;
    // The finding belongs at the lead byte, which stands in an earlier block, hence the saved
    // offset and not this block's.
    on_sequence(sequence, joined[0], pending_offset_, line_at);
    // A broken sequence ends before the byte that broke it, which may start one.
    i = sequence.length - before;
  }
  while (i < size) {
    // Skip plain ASCII four words, then a word, at a time.
    while (size - i >= 32 && ((load_word(data + i) | load_word(data + i + 8) | load_word(data + i + 16) |
                               load_word(data + i + 24)) & high_bits) == 0)
      i += 32;
    while (size - i >= 8 && (load_word(data + i) & high_bits) == 0) i += 8;
    while (i < size && bytes[i] < 0x80) ++i;
    if (i == size) return;
    // Set before decoding, so a sequence that is cut short, or turns out broken, counts too.
    high_byte_ = true;
    utf8_sequence sequence = decode_utf8_sequence(bytes + i, size - i);
    if (sequence.state == utf8_sequence::status::cut_short) {
      // The held bytes must be copied, as the next call brings another block. The offset is kept
      // with them for the finding that may come of it.
      std::memcpy(pending_, bytes + i, sequence.length);
      pending_size_ = sequence.length;
      pending_offset_ = offset + i;
      return;
    }
    on_sequence(sequence, bytes[i], offset + i, line_at);
    // Both kinds are found, so the rest of this block is skipped, and later blocks return before
    // the scan.
    if (utf8_found_ && windows_1252_found_) return;
    i += sequence.length;
  }
}

bool raw_findings::next_until(std::uint64_t line, raw_observation& observation) {
  // The earliest of the three queues' first findings, by line and then by offset.
  std::deque<raw_observation>* earliest = nullptr;
  for (std::deque<raw_observation>* from : {&from_stream_, &from_bytes_, &from_decoding_}) {
    if (from->empty() || from->front().line > line) continue;
    if (!earliest || from->front().line < earliest->front().line ||
        (from->front().line == earliest->front().line && from->front().offset < earliest->front().offset))
      earliest = from;
  }
  if (!earliest) return false;
  // The whole observation is replaced, so a caller may reuse one object without values of the
  // former finding staying behind.
  observation = std::move(earliest->front());
  earliest->pop_front();
  return true;
}

namespace {

// "0xE9 0xFC"
std::string listed_bytes(const std::vector<char32_t>& bytes) {
  std::string out;
  for (char32_t byte : bytes) {
    if (!out.empty()) out += ' ';
    out += "0x";
    append_hex(out, byte, 2, hex_case::upper);
  }
  return out;
}

// Whether a character may stand in a diagnostic as itself: no control, format or private-use
// character, no mark that would combine with the quote, no line or paragraph separator.
bool shows_as_itself(char32_t c) {
  // The first test also turns away ASCII, which is then shown by number alone; 0xAD is the soft
  // hyphen.
  if (c < 0xA0 || (c >= 0x300 && c <= 0x36F) || c == 0xAD) return false;
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F)) return false;
  // The first range joins the surrogates, which are no characters, to the private-use area that
  // follows them.
  if ((c >= 0xD800 && c <= 0xF8FF) || (c >= 0xFFF0 && c <= 0xFFFF) || c == 0xFEFF || c >= 0xE0000) return false;
  return true;
}

// Each character by its number, and quoted as itself where it shows: U+05D0 "א", U+200F.
std::string listed_characters(const std::vector<char32_t>& characters) {
  std::string out;
  for (char32_t c : characters) {
    if (!out.empty()) out += ", ";
    out += "U+";
    // At least four digits, as is usual for code points, and more where needed: U+05D0, U+1F600,
    // U+10FFFF.
    append_hex(out, c, c > 0xFFFFF ? 6 : c > 0xFFFF ? 5 : 4, hex_case::upper);
    if (shows_as_itself(c)) {
      out += " \"";
      append_utf8(out, c);
      out += '"';
    }
  }
  return out;
}

}  // namespace

// Call this before handling a line, so that its byte findings precede what is made of the line
// itself. Findings of later lines stay queued for a later call.
void report_raw_until(raw_findings& raw, diagnostics::collector& out, std::string_view file, std::uint64_t line) {
  raw_observation seen;
  while (raw.next_until(line, seen)) {
    switch (seen.kind) {
      case raw_kind::byte_order_mark:
        out.report(file, seen.line, diagnostic_kind::encoding,
                   "UTF-8 byte-order mark at the start of the file: zelbrim takes its three bytes "
                   "as part of the first line; option u drops it (check with --utf8), or remove it");
        break;
      case raw_kind::utf8:
        out.report(file, seen.line, diagnostic_kind::encoding,
                   "UTF-8 multi-byte sequence, but the document declares ISO-8859-1 and zelbrim "
                   "copies bytes as they are: convert with option u (check with --utf8), or "
                   "convert the file first, for instance with iconv -f UTF-8 -t ISO-8859-1//TRANSLIT, and "
                   "check that iconv ends with status 0: without //TRANSLIT it stops at the first "
                   "character ISO-8859-1 lacks");
        break;
      case raw_kind::windows_1252:
        out.report(file, seen.line, diagnostic_kind::encoding,
                   "a byte from 0x80 to 0x9F, which is no character in ISO-8859-1, the encoding the "
                   "document declares: the file is probably Windows-1252 (\"ANSI\"), where these bytes "
                   "are the oe ligature, curly quotes, dashes and the euro sign; convert it with "
                   "iconv -f CP1252 -t ISO-8859-1//TRANSLIT, or save it as UTF-8 and convert with option u");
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
        // bytes_after is at least 1 here, since on_event() queues no finding for a Ctrl-Z that
        // ends the file.
        out.report(file, seen.line, diagnostic_kind::input_end,
                   "Ctrl-Z byte before the end of the file: zelbrim reads no further, so " +
                       (seen.bytes_after == 1 ? std::string("the byte after it is not read")
                                              : "the " + std::to_string(seen.bytes_after) +
                                                    " bytes after it are not read"),
                   {{"bytes_after", seen.bytes_after}});
        break;
      // The braces keep the string local to this case; without them the jump to the next label
      // would pass its initialization, which C++ does not allow.
      case raw_kind::not_utf8: {
        // One finding covers all such bytes of a line, so 0xE9 and 0xFC together give the plural
        // form, "bytes 0xE9 0xFC".
        std::string bytes = listed_bytes(seen.values);
        out.report(file, seen.line, diagnostic_kind::encoding,
                   (seen.values.size() == 1
                        ? "byte " + bytes + " is not UTF-8: zelbrim with option u keeps it as it is, as an ISO-8859-1 byte"
                        : "bytes " + bytes +
                              " are not UTF-8: zelbrim with option u keeps them as they are, as ISO-8859-1 bytes") +
                       "; if the file is ISO-8859-1, leave out --utf8 here and option u in zelbrim",
                   {{"bytes", bytes}});
        break;
      }
      case raw_kind::unconvertible: {
        std::string characters = listed_characters(seen.values);
        // The list may quote characters as themselves in UTF-8, so the value is passed on with its
        // encoding named.
        out.report(file, seen.line, diagnostic_kind::unconvertible,
                   characters + (seen.values.size() == 1 ? ": not in ISO-8859-1, and without a fixed form: "
                                                           "zelbrim with option u writes it as ?"
                                                         : ": not in ISO-8859-1, and without a fixed form: "
                                                           "zelbrim with option u writes each as ?"),
                   {{"characters", characters, diagnostics::text_encoding::utf8}});
        break;
      }
    }
  }
}

}  // namespace zelbrim::check
