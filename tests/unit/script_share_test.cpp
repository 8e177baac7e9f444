// The letters of a UTF-8 text counted by script, block by block as the stream reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "check/script_share.h"
#include "platform/byte_classes.h"
#include "text/utf8_text.h"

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

// The letters that ISO-8859-1 holds, one character at a time.
std::uint64_t latin1_letters_of(const std::string& text) {
  std::uint64_t letters = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    utf8_sequence sequence = decode_utf8_sequence(bytes + at, text.size() - at);
    if (sequence.state == utf8_sequence::status::valid && sequence.code < 0x100 &&
        (sequence.code < 0x80 ? is_letter(static_cast<char>(sequence.code))
                              : is_latin1_letter(static_cast<unsigned char>(sequence.code))))
      ++letters;
    at += sequence.length;
  }
  return letters;
}

TEST(ScriptShare, LettersNextToBytesAbove127AreCountedAtEveryOffset) {
  // A letter or a sign above ASCII (é, ×, ª, £, an em dash, a byte of no sequence) after 0 to
  // 40 ASCII bytes, so that it falls at every place of a vector step and of a block.
  const char* const highs[] = {"\xC3\xA9", "\xC3\x97", "\xC2\xAA", "\xC2\xA3", "\xE2\x80\x94", "\xFF"};
  std::string text;
  for (int run = 0; run <= 40; ++run) {
    for (int i = 0; i < run; ++i) text += "aZ 9<q"[i % 6];
    text += highs[run % 6];
  }
  for (std::size_t block : {std::size_t{1}, std::size_t{5}, std::size_t{16}, std::size_t{31}, text.size()})
    EXPECT_EQ(counted(text, block).latin1_letters(), latin1_letters_of(text)) << block;
}

}  // namespace
}  // namespace zelbrim::testing
