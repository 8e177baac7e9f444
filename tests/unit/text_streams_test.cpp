/*
 * Checks the byte streams under the program's text handling, using sources and sinks in memory. On
 * the input side, bytes arriving in reads of chosen sizes must give the same lines or pieces. On
 * the output side, text is held back and goes out in whole 512-byte blocks until finish, or at
 * once for a character device. Error output shares state with normal output: it brings that output
 * up to date before its own message, so the order of calls shows in what the sinks record.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "memory_streams.h"
#include "platform/fatal.h"
#include "platform/text_input.h"
#include "platform/text_output.h"

namespace zelbrim {
namespace {

using testing::memory_sink;
using testing::memory_source;

// Each line is copied into a string before the next call reuses the span. The loop stops at the
// end and at an error alike, so the test for read errors calls next_line itself.
std::vector<std::string> read_lines(std::string_view data, std::size_t max_read = SIZE_MAX) {
  memory_source source(data, max_read);
  text_input input(source);
  std::vector<std::string> lines;
  std::span<char> line;
  while (input.next_line(line) == read_status::ok) lines.emplace_back(line.data(), line.size());
  return lines;
}

struct input_case {
  const char* name;
  std::string data;
  std::vector<std::string> lines;
};
void PrintTo(const input_case& c, std::ostream* os) { *os << c.name; }


class TextInputLines : public ::testing::TestWithParam<input_case> {};

TEST_P(TextInputLines, SameLinesWhateverTheReadSizes) {
  const input_case& c = GetParam();
  // Reads of 1, 2 and 7 bytes put the boundary between a CR and its line feed, or right before a
  // NUL or Ctrl-Z, where state has to survive from one read to the next.
  for (std::size_t max_read : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    EXPECT_EQ(read_lines(c.data, max_read), c.lines) << "reads of at most " << max_read;
  }
}

// Only a line feed ends a line; CRs vanish wherever they stand, a NUL drops the rest of its line,
// and 0x1A ends the whole stream. Texts holding a NUL need an explicit length, or the string would
// stop at it. Literals are split after \x1a because a following "c" or "a" would be read as
// another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextInputLines,
    ::testing::Values(
        input_case{"empty", "", {}},
        input_case{"last_line_without_line_feed", "a\nb", {"a", "b"}},
        input_case{"empty_lines_kept", "\n\nx\n", {"", "", "x"}},
        input_case{"crlf", "a\r\nb\r\n", {"a", "b"}},
        input_case{"cr_anywhere_dropped", "\ra\r\rb\r\r\nc\r", {"ab", "c"}},
        input_case{"lone_cr_is_no_line_end", "a\rb\n", {"ab"}},
        input_case{"ctrl_z_ends_stream", "a\nb\x1a" "c\nd\n", {"a", "b"}},
        input_case{"ctrl_z_at_start", "\x1a" "a\n", {}},
        input_case{"ctrl_z_after_line_feed", "a\n\x1a\n", {"a"}},
        input_case{"nul_ends_line", std::string("a\0b\nc\0\0\n\0\nd\0e", 13), {"a", "c", "", "d"}},
        input_case{"nul_after_cr", std::string("x\r\0y\nz\n", 7), {"x", "z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextInput, LongLineIsReturnedWhole) {
  std::string line(1'000'000, 'x');
  // The dropped CR lies far inside the line, so the bytes after it must close up and the result is
  // one byte shorter.
  line[123456] = '\r';
  std::string expected = line;
  expected.erase(123456, 1);
  EXPECT_EQ(read_lines(line + "\nshort\n"), (std::vector<std::string>{expected, "short"}));
}

TEST(TextInput, EveryLineLengthAroundTheSearchSteps) {
  // Lines of 0 to 200 bytes one after another, so that each line feed falls at every place
  // in the search's steps, with a NUL cutting some of them.
  std::string data;
  std::vector<std::string> expected;
  for (std::size_t length = 0; length <= 200; ++length) {
    std::string line(length, static_cast<char>('a' + length % 26));
    // This hits lengths 7, 57, 107 and 157; in the first, the NUL lands at index 3 and the
    // expected line is its first three letters.
    if (length % 50 == 7) line[length / 2] = '\0';
    data += line + "\n";
    // Without a NUL, find gives npos and substr keeps the whole line.
    expected.push_back(line.substr(0, line.find('\0')));
  }
  EXPECT_EQ(read_lines(data), expected);
  EXPECT_EQ(read_lines(data, 100), expected);
}

TEST(TextInput, ReadErrorAfterCompleteLines) {
  memory_source source("one\ntwo\npartial");
  // The source fails where it would otherwise report its end, so "partial" must not come back as a
  // last line: the third call gives the error instead.
  source.fail_at_end();
  text_input input(source);
  std::span<char> line;
  ASSERT_EQ(input.next_line(line), read_status::ok);
  ASSERT_EQ(input.next_line(line), read_status::ok);
  EXPECT_EQ(input.next_line(line), read_status::error);
}

TEST(TextInput, HookRunsBeforeEveryRead) {
  memory_source source("ab\ncd\n", 3);
  int reads = 0;
  text_input input(source, [&reads] { ++reads; });
  std::span<char> line;
  // The lines themselves do not matter, but the loop has to run to the end for the last read to be
  // counted.
  while (input.next_line(line) == read_status::ok) {
  }
  EXPECT_EQ(reads, 3);  // two reads with data, one that finds the end
}

// The line feed stays in the piece and counts towards the limit of 4: "aa" and its line feed fit
// together, but "bbbb" fills a piece, so its line feed comes alone. Reads of 3 bytes are shorter
// than the limit, so a piece has to be gathered from more than one read.
TEST(TextInput, PiecesEndAfterLineFeedOrAtTheLimit) {
  std::string data = std::string(10, 'a') + "\n" + std::string(4, 'b') + "\nccc";
  memory_source source(data, 3);
  text_input input(source);
  std::vector<std::string> pieces;
  std::span<char> piece;
  while (input.next_piece(piece, 4) == read_status::ok) pieces.emplace_back(piece.data(), piece.size());
  EXPECT_EQ(pieces, (std::vector<std::string>{"aaaa", "aaaa", "aa\n", "bbbb", "\n", "ccc"}));
}

TEST(TextOutput, LineFeedsBecomeCrLf) {
  memory_sink sink;
  text_output output(sink);
  output.write_text("a\nb\n\n");
  output.write_raw("c");
  // The nine bytes are less than a block, so they reach the sink only through finish.
  output.finish();
  EXPECT_EQ(sink.contents(), "a\r\nb\r\n\r\nc");
}

TEST(TextOutput, OnlyWholeBlocksGoOutBeforeTheEnd) {
  memory_sink sink;
  text_output output(sink);
  output.write_raw(std::string(1000, 'x'));
  EXPECT_TRUE(sink.contents().empty()) << "nothing is due before an error message or the end";
  // Of the 1000 bytes one whole block of 512 is due; the other 488 wait.
  output.sync_before_error_output();
  EXPECT_EQ(sink.contents().size(), 512u);
  output.sync_before_input();
  EXPECT_EQ(sink.contents().size(), 512u) << "a file is not a character device";
  output.write_raw(std::string(300'000, 'y'));  // more than the buffer holds
  // This has to come before finish, which also writes the incomplete last block: 301,000 bytes are
  // 587 blocks and 456 bytes.
  for (std::size_t size : sink.write_sizes()) EXPECT_EQ(size % 512, 0u);
  output.finish();
  EXPECT_EQ(sink.contents(), std::string(1000, 'x') + std::string(300'000, 'y'));
}

// For a character device the block size does not hold anything back: three bytes go out at a sync
// point, before input as well as before error output.
TEST(TextOutput, CharacterDeviceGetsEverythingAtEachSyncPoint) {
  memory_sink sink(/*char_device=*/true);
  text_output output(sink);
  output.write_raw("abc");
  output.sync_before_input();
  EXPECT_EQ(sink.contents(), "abc");
  output.write_raw("de");
  output.sync_before_error_output();
  EXPECT_EQ(sink.contents(), "abcde");
}

TEST(TextOutput, FirstFailedWriteEndsTheRunAndNothingFollows) {
  memory_sink sink(false, /*limit=*/600);
  text_output output(sink);
  output.write_raw(std::string(1100, 'x'));
  try {
    output.sync_before_error_output();  // 1024 bytes due, 600 fit
    // FAIL returns from the test instead of throwing, so the handler below sees only what the sync
    // threw.
    FAIL() << "a failed write must end the run";
  } catch (const fatal_error& error) {
    EXPECT_STREQ(error.text, message::write_error);
  }
  EXPECT_TRUE(output.failed());
  // Counted after the failure, so that any further attempt to write, even from finish, would
  // change the number.
  std::size_t writes = sink.write_sizes().size();
  output.write_raw("more");
  output.finish();
  EXPECT_EQ(sink.write_sizes().size(), writes);
}

TEST(ErrorOutput, OneWritePerMessageAfterOutputIsBroughtUpToDate) {
  memory_sink out_sink;
  memory_sink err_sink;
  // Both sinks append to this one string, which therefore records the order of writes across the
  // two streams.
  std::string merged;
  out_sink.also_append_to(&merged);
  err_sink.also_append_to(&merged);
  text_output output(out_sink);
  error_output errors(err_sink, output);
  output.write_raw(std::string(600, 'o'));
  errors.write({"\nSkipping: \"", "line", "\"\n"});
  EXPECT_EQ(err_sink.contents(), "\r\nSkipping: \"line\"\r\n");
  EXPECT_EQ(err_sink.write_sizes().size(), 1u);
  output.finish();
  // One block of the 600 bytes goes out ahead of the message, and the remaining 88 follow only at
  // finish.
  EXPECT_EQ(merged, std::string(512, 'o') + "\r\nSkipping: \"line\"\r\n" + std::string(88, 'o'));
}

}  // namespace
}  // namespace zelbrim

namespace zelbrim {
namespace {

using testing::memory_sink;

// With an error sink that discards everything, the message causes no write and no sync: the whole
// block among the 600 bytes stays held back until finish.
TEST(ErrorOutput, NullDeviceIsNotWrittenAndHoldsNothingBack) {
  memory_sink out_sink;
  memory_sink err_sink(/*char_device=*/true, SIZE_MAX, /*discards=*/true);
  text_output output(out_sink);
  error_output errors(err_sink, output);
  output.write_raw(std::string(600, 'o'));
  errors.write({"[Gen1]"});
  EXPECT_TRUE(err_sink.write_sizes().empty());
  EXPECT_TRUE(out_sink.write_sizes().empty()) << "no reader can tell the order apart";
  output.finish();
  EXPECT_EQ(out_sink.contents(), std::string(600, 'o'));
}

}  // namespace
}  // namespace zelbrim
