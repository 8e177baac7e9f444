/*
 * Checks the decoding of UTF-8 into one-byte Latin-1 text, from single sequences up to whole
 * streams. Characters outside Latin-1 become a fixed form such as "EUR", vanish, or turn into a
 * question mark, while invalid bytes stay as they are; the last two are also recorded as findings.
 * The plain decoder is checked against written-out results and then serves as the reference for
 * the stepwise one. At the top, utf8_input reads from a text_input and passes the findings to an
 * observer, with the line on disk they belong to.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "memory_streams.h"
#include "platform/text_input.h"
#include "text/utf8_decoding.h"
#include "text/utf8_text.h"

namespace zelbrim {
namespace {

using testing::memory_source;

// The result of one decoding, gathered so that a single comparison covers text and findings. Both
// lists hold each value once, in order of first appearance; invalid holds plain byte values,
// widened to the same type as the characters.
struct decoded {
  std::string text;
  std::vector<char32_t> unconvertible;
  std::vector<char32_t> invalid;
  bool operator==(const decoded&) const = default;
};
void PrintTo(const decoded& d, std::ostream* os) {
  *os << '"';
  // The loop variable is unsigned so that bytes from 0x80 up compare as above 126 and not as
  // negative. Such bytes are shown by their decimal value, 0xE9 as 233.
  for (unsigned char c : d.text) *os << (c < 32 || c > 126 ? "\\x" + std::to_string(c) + ";" : std::string(1, c));
  *os << "\" unconvertible";
  for (char32_t c : d.unconvertible) *os << ' ' << static_cast<unsigned>(c);
  *os << " invalid";
  for (char32_t c : d.invalid) *os << ' ' << static_cast<unsigned>(c);
}

// Decodes `in`, told that its first byte above 127 is at `first_high` (or from its start).
decoded decode(std::string_view in, std::size_t first_high = 0) {
  // Decoding happens in place: the copy is both input and output, and the returned length cuts off
  // what is left over behind the shorter text.
  std::string out(in);
  utf8_findings findings;
  out.resize(decode_utf8(out.data(), out.size(), first_high, findings));
  // The findings object ends with this function, so its lists are copied out.
  return {out,
          {findings.unconvertible().begin(), findings.unconvertible().end()},
          {findings.invalid_bytes().begin(), findings.invalid_bytes().end()}};
}

// The same text through decode_utf8_into, the vector steps, with the decoded line kept apart;
// both in buffers of their exact size, so that a sanitizer sees a step that reads or writes
// past them.
decoded decode_by_steps(std::string_view in, std::size_t first_high, instruction_set steps) {
  std::vector<char> text(in.begin(), in.end());
  // The input's size is enough because no form is longer than its sequence: "EUR" and "..."
  // replace three bytes each, "oe" replaces two.
  std::vector<char> out(in.size());
  utf8_findings findings;
  out.resize(decode_utf8_into_by(steps, text.data(), text.size(), first_high, out.data(), findings));
  return {std::string(out.begin(), out.end()),
          {findings.unconvertible().begin(), findings.unconvertible().end()},
          {findings.invalid_bytes().begin(), findings.invalid_bytes().end()}};
}

// The steps against the reference, with each kind of character at every place in and around
// a step, alone and beside a pair, and the text ending at every length.
TEST(Utf8DecodingBySteps, MatchesTheReferenceAtEveryPlace) {
  // Latin-1 letters alone and in runs, a letter with a combining mark, characters with a fixed
  // form, with none or dropped, and broken sequences: a lead without its continuation, a
  // continuation without a lead, and a byte that can never occur.
  const std::vector<std::string> pieces = {
      "\xC3\xA9", "\xC2\xA0", "\xC3\x80\xC2\xBF", "\xC3\xA9\xC3\xA9\xC3\xA9", "e\xCC\x81", "\xE2\x80\x94",
      "\xE2\x80\xA6", "\xF0\x9F\x98\x80", "\xD7\x90", "\xC3", "\xC3\xC3", "\x80", "\xC2\xC0", "\xFF", "\xE2\x82",
      "\xEF\xBB\xBF", "\xC5\x93"};
  const std::string ascii = "In the beginning God created the heaven and the earth. And the earth was";
  for (const std::string& piece : pieces) {
    // The neighbour is nothing, another two-byte letter directly behind the piece, or one
    // separated from it by a single ASCII byte.
    for (const std::string& beside : {std::string(), std::string("\xC3\xB1"), std::string("x\xC2\xAB")}) {
      for (std::size_t at = 0; at <= 40; ++at) {
        std::string text = ascii.substr(0, at) + piece + beside + ascii.substr(at, 40);
        // Up to 20 bytes past the start of the piece every length is tried, so the text also ends
        // in the middle of a sequence; beyond that every seventh is enough to vary the tail.
        for (std::size_t length = 0; length <= text.size(); length += (length < at + 20 ? 1 : 7)) {
          std::string_view line(text.data(), length);
          // The position may lie before the first high byte, as with the piece that begins with
          // the letter "e", but it must not lie past the end of a text cut off earlier.
          std::size_t first_high = std::min(at, length);
          for (instruction_set steps : {instruction_set::scalar, instruction_set::ssse3, instruction_set::avx2})
            ASSERT_EQ(decode_by_steps(line, first_high, steps), decode(line, first_high))
                << instruction_set_name(steps) << " steps, piece " << ::testing::PrintToString(piece) << " at " << at
                << ", length " << length;
        }
      }
    }
  }
}

struct decode_case {
  const char* name;
  std::string in;
  decoded out;
};
void PrintTo(const decode_case& c, std::ostream* os) { *os << c.name; }

class Utf8Decoding : public ::testing::TestWithParam<decode_case> {};

TEST_P(Utf8Decoding, GivesTheLatin1BytesAndTheFindings) { EXPECT_EQ(decode(GetParam().in), GetParam().out); }

// Findings name a value once however often it occurs. The bytes D7 90 give 0x17 * 64 + 0x10 =
// 0x5D0, which becomes a question mark each time but is listed once; the last case has 20
// characters and 18 distinct ones. Among the invalid bytes, E0 80 AF adds only E0, since 80 and AF
// were already listed. In the case cut short, E2 82 before "A" stays as two bytes, while the
// complete E2 82 AC after it becomes "EUR".
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    ::testing::Values(
        decode_case{"ascii", "In the beginning", {"In the beginning", {}, {}}},
        decode_case{"latin1_range", "\xC2\x80 \xC2\xA0 caf\xC3\xA9 \xC3\xBF", {"\x80 \xA0 caf\xE9 \xFF", {}, {}}},
        decode_case{"composed_marks", "e\xCC\x81 n\xCC\x83 A\xCC\x8A c\xCC\xA7 y\xCC\x88 U\xCC\x80",
                    {"\xE9 \xF1 \xC5 \xE7 \xFF \xD9", {}, {}}},
        // A mark takes only an ASCII letter that stands as itself, and only one mark.
        decode_case{"marks_that_do_not_compose",
                    "\xCC\x81x 1\xCC\x81 a\xCC\x84 e\xCC\x81\xCC\x81 \xC3\xA9\xCC\x81 \xC5\x92\xCC\x81",
                    {"?x 1? a? \xE9? \xE9? OE?", {0x301, 0x304}, {}}},
        decode_case{"fixed_forms",
                    "\xE2\x80\x98q\xE2\x80\x99 \xE2\x80\x9C\xE2\x80\x9D \xE2\x80\xB9\xE2\x80\xBA \xE2\x80\x93\xE2\x88\x92 "
                    "\xE2\x80\xA6 \xE2\x80\xA2 \xE2\x82\xAC \xC5\x93 \xC6\x92 \xCB\x86\xCB\x9C \xE2\x84\xA2",
                    {"'q' \"\" <> -- ... \xB7 EUR oe f ^~ TM", {}, {}}},
        decode_case{"spaces_and_dropped", "a\xE2\x80\x83" "b\xE2\x80\xAF" "c\xE2\x80\x8B" "d\xEF\xBB\xBF" "e\xE2\x81\xA0",
                    {"a b cde", {}, {}}},
        decode_case{"unconvertible_once_each_in_order",
                    "\xD7\x90\xD7\x91\xD7\x90 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xE2\x80\xA0\xD7\x91",
                    {"??? ? ? ??", {0x5D0, 0x5D1, 0x1F600, 0x10FFFF, 0x2020}, {}}},
        decode_case{"invalid_bytes_kept",
                    "\x80 \xBF \xC0\xAF \xC1\xBF \xE0\x80\xAF \xED\xA0\x80 \xF0\x80\x80\x80 \xF4\x90\x80\x80 \xF5 \xFF \xE9\xE9",
                    {"\x80 \xBF \xC0\xAF \xC1\xBF \xE0\x80\xAF \xED\xA0\x80 \xF0\x80\x80\x80 \xF4\x90\x80\x80 \xF5 \xFF \xE9\xE9",
                     {},
                     {0x80, 0xBF, 0xC0, 0xAF, 0xC1, 0xE0, 0xED, 0xA0, 0xF0, 0xF4, 0x90, 0xF5, 0xFF, 0xE9}}},
        decode_case{"sequence_cut_short", "\xE2\x82" "A \xE2\x82\xAC \xF0\x9F\x98", {"\xE2\x82" "A EUR \xF0\x9F\x98", {}, {0xE2, 0x82, 0xF0, 0x9F, 0x98}}},
        decode_case{"many_distinct_characters",
                    "\xD7\x90\xD7\x91\xD7\x92\xD7\x93\xD7\x94\xD7\x95\xD7\x96\xD7\x97\xD7\x98\xD7\x99\xD7\x9A\xD7\x9B"
                    "\xD7\x9C\xD7\x9D\xD7\x9E\xD7\x9F\xD7\xA0\xD7\xA1\xD7\x90\xD7\xA1",
                    {"????????????????????",
                     {0x5D0, 0x5D1, 0x5D2, 0x5D3, 0x5D4, 0x5D5, 0x5D6, 0x5D7, 0x5D8, 0x5D9, 0x5DA, 0x5DB, 0x5DC, 0x5DD,
                      0x5DE, 0x5DF, 0x5E0, 0x5E1},
                     {}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct sequence_case {
  const char* name;
  std::string bytes;
  // Given as character, length and state. The character is 0 in the failing cases and is not
  // compared there.
  utf8_sequence expected;
};
void PrintTo(const sequence_case& c, std::ostream* os) { *os << c.name; }

class Utf8Sequence : public ::testing::TestWithParam<sequence_case> {};

// A broken sequence is as long as the bytes that fit before it broke off; a valid one gives its
// character, wherever the bytes available end.
TEST_P(Utf8Sequence, GivesTheCharacterOrHowItFails) {
  const sequence_case& c = GetParam();
  const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
  // The size tells the decoder where the available bytes end, which is what separates a sequence
  // cut short from an invalid one.
  utf8_sequence got = decode_utf8_sequence(bytes, c.bytes.size());
  EXPECT_EQ(got.state, c.expected.state);
  EXPECT_EQ(got.length, c.expected.length);
  if (got.state == utf8_sequence::status::valid) {
    EXPECT_EQ(got.code, c.expected.code);
    // And the character written back is the same bytes.
    std::string written;
    append_utf8(written, got.code);
    // The input may go on after the sequence, as in "A\xC3", so only the bytes the decoder took
    // are compared.
    EXPECT_EQ(written, c.bytes.substr(0, got.length));
  }
}

using status = utf8_sequence::status;
// A second byte that its lead does not allow already breaks the sequence, so the length is 1: E0
// 9F BF would give 0x7FF, which fits two bytes, ED A0 80 a surrogate, and F4 90 80 80 the value
// 0x110000, beyond the last character. F0 9F 98 has length 3 either way: invalid when a space
// follows, cut short when the bytes end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Sequence,
    ::testing::Values(sequence_case{"ascii", "A\xC3", {'A', 1, status::valid}},
                      sequence_case{"two_bytes_lowest", "\xC2\x80", {0x80, 2, status::valid}},
                      sequence_case{"three_bytes_lowest", "\xE0\xA0\x80", {0x800, 3, status::valid}},
                      sequence_case{"below_the_surrogates", "\xED\x9F\xBF", {0xD7FF, 3, status::valid}},
                      sequence_case{"four_bytes_lowest", "\xF0\x90\x80\x80", {0x10000, 4, status::valid}},
                      sequence_case{"highest", "\xF4\x8F\xBF\xBFx", {0x10FFFF, 4, status::valid}},
                      sequence_case{"continuation_byte", "\x80\x80", {0, 1, status::invalid}},
                      sequence_case{"overlong_lead", "\xC1\xBF", {0, 1, status::invalid}},
                      sequence_case{"overlong_three", "\xE0\x9F\xBF", {0, 1, status::invalid}},
                      sequence_case{"surrogate", "\xED\xA0\x80", {0, 1, status::invalid}},
                      sequence_case{"beyond_the_last", "\xF4\x90\x80\x80", {0, 1, status::invalid}},
                      sequence_case{"no_lead", "\xF5\x80\x80\x80", {0, 1, status::invalid}},
                      sequence_case{"broken_after_two", "\xF0\x9F\x98 ", {0, 3, status::invalid}},
                      sequence_case{"cut_short_after_one", "\xE2", {0, 1, status::cut_short}},
                      sequence_case{"cut_short_after_three", "\xF0\x9F\x98", {0, 3, status::cut_short}}),
    [](const auto& info) { return std::string(info.param.name); });

// The ASCII runs move 16 bytes at a time: a sequence, or a mark after its letter, at every
// position around those blocks, after another sequence or after the stream's own look-ahead
// found the first one.
TEST(Utf8Decoding, SequencesAtEveryPositionOfTheBlocks) {
  // Forty positions cover two full blocks and part of a third.
  for (std::size_t at = 0; at < 40; ++at) {
    // The two sequences in front put the decoder past its first finding, so the run of "x" starts
    // at an output position that already lags behind the input.
    std::string shifted = "\xC3\xA9\xE2\x82\xAC" + std::string(at, 'x') + "e\xCC\x81" + std::string(30, 'y');
    EXPECT_EQ(decode(shifted).text, "\xE9" "EUR" + std::string(at, 'x') + "\xE9" + std::string(30, 'y')) << at;
    std::string late = std::string(at, 'x') + "e\xCC\x81" + std::string(30, 'y');
    // The position given is that of the mark, one byte after its letter, so the decoder has to
    // take back the "e" that lies before the place where it starts.
    EXPECT_EQ(decode(late, at + 1).text, std::string(at, 'x') + "\xE9" + std::string(30, 'y')) << at;
    // Puts the bytes at the given position with filler on both sides; at most 39 come before, so
    // at least 6 always follow and no sequence is cut short by the end of the text.
    auto around = [at](std::string_view middle) {
      std::string text(at, 'x');
      text.append(middle);
      text.append(45 - at, 'y');
      return text;
    };
    EXPECT_EQ(decode(around("\xC3\xA9")).text, around("\xE9")) << at;
    EXPECT_EQ(decode(around("e\xCC\x81")).text, around("\xE9")) << at;
    EXPECT_EQ(decode(around("\xE2\x80\xA6")).text, around("...")) << at;
    EXPECT_EQ(decode(around("\xE2\x82")).text, around("\xE2\x82")) << at;
  }
}

struct line_seen {
  std::string text;
  std::string reports;
};

// Records the events of a utf8_input.
class event_log final : public stream_observer {
 public:
  // Only events matter here, so the blocks passed on are ignored.
  void on_block(const char*, std::size_t, std::uint64_t, std::uint64_t) override {}
  void on_event(const stream_event& event) override {
    log += event.kind == stream_event_kind::unconvertible ? 'U' : 'B';
    log += std::to_string(event.line);
    for (char32_t value : event.values) log.append(":").append(std::to_string(value));
    log += ' ';
  }
  std::string log;
};

// A text whose lines need decoding now and then, among long ASCII runs, and in runs of lines
// with letters of two bytes: the look-ahead of the stream, and the lines decoded from their
// start after a decoded one, must be right across its reads, whatever their sizes.
TEST(Utf8Input, LinesDecodedAndReportedWithTheirLinesOnDisk) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 0 to 89 in steps of 7 that wrap at 90, so line ends keep shifting against
    // the decoder's blocks.
    std::string ascii(static_cast<std::size_t>(i * 7 % 90), 'a');
    // Up to three lines in a row, out of every 17, hold letters that all convert. They need
    // decoding but must cause no event.
    if (i % 17 < 3 && i % 11 != 0) {
      std::string before = ascii.substr(0, ascii.size() / 3);
      std::string after = ascii.substr(ascii.size() / 3);
      text.append(before).append("\xC3\xB1").append(after).append("\xC2\xBF\n");
      expected.push_back(before + "\xF1" + after + "\xBF");
    } else if (i % 11 == 0) {
      // One letter that converts and one character that does not: the line gives a question mark
      // and an event, and its CR is dropped.
      text.append(ascii).append("\xC3\xA9\xD7\x90\r\n");
      expected.push_back(ascii.append("\xE9?"));
    } else if (i % 13 == 0) {
      // 0xE9 is the lead of a three-byte sequence, but an "a" follows, so it is kept as an invalid
      // byte and reported.
      text.append("\xE9").append(ascii).append("\r\r\n");
      expected.push_back(std::string(1, '\xE9').append(ascii));
    } else {
      text.append(ascii).append("\n");
      expected.push_back(ascii);
    }
  }
  for (std::size_t max_read : {SIZE_MAX, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    memory_source source(text, max_read);
    text_input input(source);
    event_log events;
    utf8_input decoded(input, events);
    std::vector<std::string> lines;
    std::span<char> line;
    while (decoded.next_line(line) == read_status::ok) lines.emplace_back(line.data(), line.size());
    EXPECT_EQ(lines, expected) << "reads of at most " << max_read;
    std::string wanted;
    for (int i = 0; i < 300; ++i) {
      if (i % 17 < 3 && i % 11 != 0) continue;
      if (i % 11 == 0) wanted.append("U").append(std::to_string(i + 1)).append(":1488 ");
      else if (i % 13 == 0) wanted.append("B").append(std::to_string(i + 1)).append(":233 ");
    }
    EXPECT_EQ(events.log, wanted) << "reads of at most " << max_read;
  }
}

// Pieces count their lines on disk: a line cut into pieces is one line.
TEST(Utf8Input, PiecesTellTheLineTheyStartOn) {
  std::string data = "\xEF\xBB\xBF/ a\nxxxxxxxxxx\xD7\x90\n\xE9\n";
  memory_source source(data);
  text_input input(source);
  event_log events;
  utf8_input decoded(input, events);
  std::vector<std::string> pieces;
  std::span<char> piece;
  while (decoded.next_piece(piece, 8) == read_status::ok) pieces.emplace_back(piece.data(), piece.size());
  EXPECT_EQ(pieces, (std::vector<std::string>{"/ a\n", "xxxxxxxx", "xx?\n", "\xE9\n"}));
  EXPECT_EQ(events.log, "U2:1488 B3:233 ");
}

}  // namespace
}  // namespace zelbrim
