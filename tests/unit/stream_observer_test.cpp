// What a text stream tells its observer of the bytes that its rules hide, whatever the sizes of
// the reads that bring them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "memory_streams.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"

namespace zelbrim {
namespace {

using testing::memory_source;

// Writes one short record per event and checks that the blocks cover the file in order.
class recording_observer final : public stream_observer {
 public:
  std::string log;
  std::string blocks;  // every block's bytes, as handed in
  // Once false it stays false, so a single misplaced block fails the case.
  bool blocks_in_order = true;

  void on_block(const char* data, std::size_t size, std::uint64_t offset, std::uint64_t line) override {
    blocks_in_order = blocks_in_order && offset == blocks.size() &&
                      line == 1 + count_line_feeds(blocks.data(), blocks.data() + blocks.size());
    blocks.append(data, size);
  }
  void on_event(const stream_event& event) override {
    // Indexed by the value of the event kind, so the names must stand in the order of the
    // enumerators.
    static const char* const names[] = {"bom", "cr", "nul", "ctrl-z"};
    log.append(names[static_cast<int>(event.kind)]).append("@").append(std::to_string(event.line));
    log.append(":").append(std::to_string(event.offset));
    // The count, the number of bytes hidden behind the Ctrl-Z, is recorded for this kind alone.
    if (event.kind == stream_event_kind::end_of_text) log.append("+").append(std::to_string(event.count));
    log.append(" ");
  }
};

struct observed_case {
  const char* name;
  std::string data;
  std::string events;
};
void PrintTo(const observed_case& c, std::ostream* os) { *os << c.name; }

class StreamObserver : public ::testing::TestWithParam<observed_case> {};

TEST_P(StreamObserver, TellsWhatTheRulesHide) {
  const observed_case& c = GetParam();
  // Small reads part a CR from its LF and split the three bytes of a byte order mark; the events
  // must not change.
  for (std::size_t max_read : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    memory_source source(c.data, max_read);
    recording_observer observer;
    text_input input(source, {}, &observer);
    std::span<char> line;
    // The lines themselves are of no interest: asking for them is what drives the observer.
    while (input.next_line(line) == read_status::ok) {
    }
    ASSERT_TRUE(input.read_past_end());
    EXPECT_EQ(observer.log, c.events) << "reads of at most " << max_read;
    EXPECT_TRUE(observer.blocks_in_order) << "reads of at most " << max_read;
    // Without a Ctrl-Z, find gives npos and substr the whole text; with one, the blocks must stop
    // just before it.
    EXPECT_EQ(observer.blocks, c.data.substr(0, c.data.find('\x1a'))) << "reads of at most " << max_read;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamObserver,
    ::testing::Values(
        observed_case{"plain_text_tells_nothing", "a\nb\r\nc", ""},
        observed_case{"lone_cr_on_its_disk_line", "a\nb\rc\nd\re", "cr@2:3 cr@3:7 "},
        observed_case{"cr_before_cr_lf", "a\r\r\n", "cr@1:1 "},
        observed_case{"cr_at_the_end_ends_nothing", "a\nb\r", ""},
        observed_case{"cr_before_ctrl_z_ends_nothing", "a\r\x1a", "ctrl-z@1:2+0 "},
        observed_case{"nul_once_a_line", std::string("a\0b\0\nc\n\0", 8), "nul@1:1 nul@3:7 "},
        observed_case{"nul_and_cr_in_file_order", std::string("\rx\0y", 4), "cr@1:0 nul@1:2 "},
        observed_case{"byte_order_mark", "\xEF\xBB\xBF" "Genesis 1\n", "bom@1:0 "},
        observed_case{"byte_order_mark_only_at_the_start", "a\xEF\xBB\xBF\n", ""},
        observed_case{"ctrl_z_and_the_bytes_it_hides", "a\nb\x1a" "cd\ne", "ctrl-z@2:3+4 "},
        observed_case{"ctrl_z_at_the_end_hides_nothing", "a\n\x1a", "ctrl-z@2:2+0 "},
        observed_case{"nothing_seen_after_ctrl_z", std::string("a\x1a\r\0", 4), "ctrl-z@1:1+2 "}),
    [](const auto& info) { return std::string(info.param.name); });

// The books file is read in pieces: a NUL ends a piece's text as it ends a line's.
TEST(TextInputPieces, NulCutsThePieceButNotTheLineCount) {
  // The 14 bytes are the 13 written out plus the literal's closing NUL, so the second piece meets
  // a NUL as well. Reads of 3 put the first NUL at the start of a read.
  const std::string data("1 A\0x\tB\n2 C\tD", 14);
  memory_source source(data, 3);
  text_input input(source);
  std::span<char> piece;
  ASSERT_EQ(input.next_piece(piece, 100), read_status::ok);
  EXPECT_EQ(std::string(piece.data(), piece.size()), "1 A");
  // The text stops at the NUL, but the rest of the line is passed over up to its line feed, so the
  // next piece starts at "2" and not at "x".
  EXPECT_TRUE(input.piece_ended_line());
  ASSERT_EQ(input.next_piece(piece, 100), read_status::ok);
  EXPECT_EQ(std::string(piece.data(), piece.size()), "2 C\tD");
  EXPECT_FALSE(input.piece_ended_line());
  EXPECT_EQ(input.next_piece(piece, 100), read_status::end);
}

}  // namespace
}  // namespace zelbrim
