// The letters of a UTF-8 text counted by script, block by block as the stream reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "check/script_share.h"

namespace zelbrim::testing {
namespace {

struct ignore_all final : stream_observer {
  void on_event(const stream_event&) override {}
};

// The text given to the counter in blocks of `block` bytes.
check::script_share counted(const std::string& text, std::size_t block) {
  static ignore_all next;
  check::script_share share(next);
  std::uint64_t line = 1;
  for (std::size_t at = 0; at < text.size(); at += block) {
    std::string part = text.substr(at, block);
    share.on_block(part.data(), part.size(), at, line);
    for (char c : part) line += c == '\n';
  }
  return share;
}

TEST(ScriptShare, CountsAsciiLettersExactlyOverLongRuns) {
  // The bytes next to A, Z, a and z are no letters; 3000 repetitions outgrow any byte lane.
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "@AZ[`az{ 09\n";
  for (std::size_t block : {std::size_t{7}, std::size_t{512}, text.size()})
    EXPECT_EQ(counted(text, block).latin1_letters(), 4u * 3000) << block;
}

TEST(ScriptShare, LetterCutByABlockIsCountedOnceOnItsLine) {
  std::string text = "ab\nc\xC3\xA9 \xCE\xB1\xE1\xBC\x80\n";  // "é", then Greek alpha twice
  for (std::size_t block = 1; block <= text.size(); ++block) {
    check::script_share share = counted(text, block);
    EXPECT_EQ(share.latin1_letters(), 4u) << block;
    EXPECT_EQ(share.letters(script::greek), 2u) << block;
    EXPECT_EQ(share.first_line(script::greek), 2u) << block;
    EXPECT_FALSE(share.census().mostly_beyond()) << block;
  }
}

}  // namespace
}  // namespace zelbrim::testing
