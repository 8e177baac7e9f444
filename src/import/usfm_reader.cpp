#include "import/usfm_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "import/book_builder.h"
#include "import/book_names.h"
#include "platform/byte_classes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelbrim::import {

namespace {

enum class marker_kind : std::uint8_t {
  unknown,
  id,
  ide,
  name,        // \h \toc1 \toc2 \toc3; extra: the name_source
  chapter,
  verse,
  paragraph,   // a paragraph or poetry line: a space in the verse
  left_out,    // a paragraph left out up to the next paragraph, \c or \v; extra: left_out_kind
  title,       // \d
  note,        // extra: 0 footnote, 1 cross reference
  note_keep,   // a note's part whose text is kept
  note_drop,   // a note's caller-like part: \fr \xo \fv
  character,   // text kept, marker left out
  span_out,    // left out with its text up to its closing marker; extra: left_out_kind
  published_chapter,  // \cp N
  sidebar,     // \esb ... \esbe
  periph,
};

struct marker_info {
  std::string_view name;
  marker_kind kind;
  std::uint8_t extra = 0;
};

constexpr auto lk(left_out_kind k) { return static_cast<std::uint8_t>(k); }

// Numbered markers stand here bare: "q" is \q, \q1, \q2 ...
constexpr marker_info markers[] = {
    {"id", marker_kind::id}, {"ide", marker_kind::ide},
    {"h", marker_kind::name, static_cast<std::uint8_t>(name_source::h)},
    {"toc1", marker_kind::name, static_cast<std::uint8_t>(name_source::toc1)},
    {"toc2", marker_kind::name, static_cast<std::uint8_t>(name_source::toc2)},
    {"toc3", marker_kind::name, static_cast<std::uint8_t>(name_source::toc3)},
    {"c", marker_kind::chapter}, {"v", marker_kind::verse},
    // Paragraphs and poetry.
    {"p", marker_kind::paragraph}, {"m", marker_kind::paragraph}, {"pi", marker_kind::paragraph},
    {"mi", marker_kind::paragraph}, {"nb", marker_kind::paragraph}, {"pc", marker_kind::paragraph},
    {"pm", marker_kind::paragraph}, {"pmo", marker_kind::paragraph}, {"pmc", marker_kind::paragraph},
    {"pmr", marker_kind::paragraph}, {"pr", marker_kind::paragraph}, {"ph", marker_kind::paragraph},
    {"po", marker_kind::paragraph}, {"cls", marker_kind::paragraph}, {"lit", marker_kind::paragraph},
    {"q", marker_kind::paragraph}, {"qr", marker_kind::paragraph}, {"qc", marker_kind::paragraph},
    {"qm", marker_kind::paragraph}, {"qd", marker_kind::paragraph}, {"li", marker_kind::paragraph},
    {"lim", marker_kind::paragraph}, {"lh", marker_kind::paragraph}, {"lf", marker_kind::paragraph},
    {"b", marker_kind::paragraph}, {"pb", marker_kind::paragraph}, {"tr", marker_kind::paragraph},
    {"th", marker_kind::paragraph}, {"thr", marker_kind::paragraph}, {"thc", marker_kind::paragraph},
    {"tc", marker_kind::paragraph}, {"tcr", marker_kind::paragraph}, {"tcc", marker_kind::paragraph},
    // Left out: headings, introductions, titles, remarks.
    {"s", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"ms", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"mr", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"r", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"sr", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"sp", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"sd", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"cl", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"cd", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"qa", marker_kind::left_out, lk(left_out_kind::section_headings)},
    {"imt", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"imte", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"is", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"ip", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"ipi", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"im", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"imi", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"ipq", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"imq", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"ipr", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"iq", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"ib", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"ili", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"io", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"iot", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"iex", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"ie", marker_kind::left_out, lk(left_out_kind::introductions)},
    {"mt", marker_kind::left_out, lk(left_out_kind::titles)},
    {"mte", marker_kind::left_out, lk(left_out_kind::titles)},
    {"rem", marker_kind::left_out, lk(left_out_kind::remarks)},
    {"usfm", marker_kind::left_out, lk(left_out_kind::remarks)},
    {"sts", marker_kind::left_out, lk(left_out_kind::remarks)},
    {"toca1", marker_kind::left_out, lk(left_out_kind::remarks)},
    {"toca2", marker_kind::left_out, lk(left_out_kind::remarks)},
    {"toca3", marker_kind::left_out, lk(left_out_kind::remarks)},
    {"restore", marker_kind::left_out, lk(left_out_kind::remarks)},
    {"d", marker_kind::title},
    {"periph", marker_kind::periph},
    {"esb", marker_kind::sidebar},
    // Notes and their parts.
    {"f", marker_kind::note, 0}, {"fe", marker_kind::note, 0}, {"ef", marker_kind::note, 0},
    {"x", marker_kind::note, 1}, {"ex", marker_kind::note, 1},
    {"fr", marker_kind::note_drop}, {"xo", marker_kind::note_drop}, {"fv", marker_kind::note_drop},
    {"fm", marker_kind::note_drop}, {"xop", marker_kind::note_drop},
    {"ft", marker_kind::note_keep}, {"fq", marker_kind::note_keep}, {"fqa", marker_kind::note_keep},
    {"fk", marker_kind::note_keep}, {"fl", marker_kind::note_keep}, {"fw", marker_kind::note_keep},
    {"fp", marker_kind::note_keep}, {"fdc", marker_kind::note_keep}, {"xt", marker_kind::note_keep},
    {"xq", marker_kind::note_keep}, {"xk", marker_kind::note_keep}, {"xta", marker_kind::note_keep},
    {"xnt", marker_kind::note_keep}, {"xot", marker_kind::note_keep}, {"xdc", marker_kind::note_keep},
    // Character markup.
    {"wj", marker_kind::character}, {"add", marker_kind::character}, {"nd", marker_kind::character},
    {"k", marker_kind::character}, {"tl", marker_kind::character}, {"qs", marker_kind::character},
    {"qac", marker_kind::character}, {"sc", marker_kind::character}, {"bd", marker_kind::character},
    {"it", marker_kind::character}, {"em", marker_kind::character}, {"bdit", marker_kind::character},
    {"no", marker_kind::character}, {"sup", marker_kind::character}, {"bk", marker_kind::character},
    {"pn", marker_kind::character}, {"png", marker_kind::character}, {"ord", marker_kind::character},
    {"sls", marker_kind::character}, {"dc", marker_kind::character}, {"jmp", marker_kind::character},
    {"w", marker_kind::character}, {"rb", marker_kind::character}, {"wg", marker_kind::character},
    {"wh", marker_kind::character}, {"wa", marker_kind::character}, {"addpn", marker_kind::character},
    {"ndx", marker_kind::character}, {"pro", marker_kind::character}, {"lik", marker_kind::character},
    {"liv", marker_kind::character}, {"litl", marker_kind::character}, {"sig", marker_kind::character},
    {"qt", marker_kind::character},
    // Left out with their text.
    {"va", marker_kind::span_out, lk(left_out_kind::published_numbers)},
    {"vp", marker_kind::span_out, lk(left_out_kind::published_numbers)},
    {"ca", marker_kind::span_out, lk(left_out_kind::published_numbers)},
    {"cp", marker_kind::published_chapter, lk(left_out_kind::published_numbers)},
    {"rq", marker_kind::span_out, lk(left_out_kind::section_headings)},
    {"fig", marker_kind::span_out, lk(left_out_kind::figures)},
    {"cat", marker_kind::span_out, lk(left_out_kind::remarks)},
};

// A marker name of up to 8 bytes as one number, for the hash table.
constexpr std::uint64_t pack(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < name.size() && i < 8; ++i) key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return key;
}

constexpr std::size_t hash_slots = 512;
constexpr std::size_t slot_of(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 55); }

// Open addressing: the index of each marker plus one, or 0 for an empty slot.
constexpr auto marker_slots = [] {
  std::array<std::uint8_t, hash_slots> slots{};
  for (std::size_t i = 0; i < std::size(markers); ++i) {
    std::size_t slot = slot_of(pack(markers[i].name));
    while (slots[slot] != 0) slot = (slot + 1) % hash_slots;
    slots[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return slots;
}();
static_assert(std::size(markers) < 255);

constexpr auto marker_keys = [] {
  std::array<std::uint64_t, std::size(markers)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = pack(markers[i].name);
  return keys;
}();

const marker_info* lookup(std::string_view name) {
  if (name.empty() || name.size() > 8) return nullptr;
  std::uint64_t key = pack(name);
  for (std::size_t slot = slot_of(key);; slot = (slot + 1) % hash_slots) {
    std::uint8_t index = marker_slots[slot];
    if (index == 0) return nullptr;
    if (marker_keys[index - 1] == key) return &markers[index - 1];
  }
}

// The table's entry for `name`, or for it without its number ("q2" is "q"); the \toc lines
// are told apart by theirs.
const marker_info* find_marker(std::string_view name) {
  if (name.empty() || !is_digit(name.back())) return lookup(name);
  if (name.starts_with("toc")) return lookup(name);
  std::size_t bare = name.size();
  while (bare > 0 && is_digit(name[bare - 1])) --bare;
  return bare == 0 ? nullptr : lookup(name.substr(0, bare));
}

constexpr bool is_name_byte(char c) { return is_letter(c) || is_digit(c); }
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A marker as it stands: "\+nd*" is the closing form of nd, nested.
struct marker_token {
  std::string_view name;  // without "+" and "*", with "-s" or "-e"
  bool nested = false;  // "\+nd"
  bool closing = false;
  bool milestone_suffix = false;
  const char* after = nullptr;  // the byte after the marker
};

inline marker_token take_marker(const char* at, const char* end) {
  marker_token token;
  const char* q = at + 1;
  if (q < end && *q == '+') {
    token.nested = true;
    ++q;
  }
  const char* name = q;
  while (q < end && is_name_byte(*q)) ++q;
  if (q > name && end - q >= 2 && *q == '-' && (q[1] == 's' || q[1] == 'e') && (end - q == 2 || !is_name_byte(q[2]))) {
    q += 2;
    token.milestone_suffix = true;
  }
  token.name = {name, static_cast<std::size_t>(q - name)};
  if (q < end && *q == '*') {
    token.closing = true;
    ++q;
  }
  token.after = q;
  return token;
}

// Appends only: GCC at -O3 sees a false overlap in concatenations of temporaries here.
std::string unclosed_message(std::string_view name) {
  std::string message = shown_marker(name);
  message.append(" is not closed where its verse ends: closed there");
  return message;
}

// An open character marker.
struct open_marker {
  std::string_view name;
  const char* at;
};
constexpr std::size_t max_open_markers = 32;

enum class mode {
  before_book,  // nothing yet, or a book left out: until the next \id
  header,       // after \id, before the first \c
  before_verse, // after \c, before its first \v
  text,         // a verse's text
  left_out,     // a paragraph left out
  title,        // a psalm title
  dead,         // after a number in error: until the next \c or \v
};

class usfm_reader final : line_finder {
 public:
  usfm_reader(std::string_view file, std::string_view bytes, read_context& context, std::deque<imported_book>& books)
      : file_(file), begin_(bytes.data()), end_(bytes.data() + bytes.size()), counted_(begin_), context_(context),
        books_(books), builder_(context.settings, context.out, this) {}

  void read() {
    const char* p = begin_;
    while (p < end_) {
      const char* bs;
      if (*p == '\\') {
        bs = p;
      } else if (mode_ == mode::text && !in_note_ && open_count_ == 0) {
        // Most of a text: a verse's own words, copied up to the next marker in the pass that finds
        // it; the line end or space between two markers is a space.
        if (p[1] == '\\' && (*p == '\n' || *p == ' ')) {
          builder_.text().space();
          bs = p + 1;
        } else {
          builder_.text().set_readable(begin_, end_ + source_padding);
          bs = builder_.append_to_marker(p, end_, encoding_, [this](const char* at) { return line_of(at); });
        }
      } else {
        bs = next_backslash(p);
        if (bs > p) on_text(p, bs);
      }
      if (bs == end_) break;
      const char* fast = mode_ == mode::before_book ? nullptr : on_common_marker(bs);
      p = fast ? fast : on_marker(bs);
    }
    end_book();
  }

 private:
  // The first `byte` in [p, end), or end; end is at most the source's end.
  static const char* find_in(const char* p, const char* end, char byte) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; p < end; p += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
      if (mask != 0) return std::min(p + __builtin_ctz(mask), end);
    }
    return end;
#else
    const void* found = std::memchr(p, byte, static_cast<std::size_t>(end - p));
    return found ? static_cast<const char*>(found) : end;
#endif
  }

  // The first backslash at or after `p`, or the end. Most runs between markers are short (a
  // word of an aligned text and its attributes), shorter than a call of memchr costs.
  const char* next_backslash(const char* p) const {
#if defined(__SSE2__)
    // The source's padding lets sixteen bytes be read from any place before its end.
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; p < end_; p += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash)));
      if (mask != 0) return std::min(p + __builtin_ctz(mask), end_);
    }
    return end_;
#else
    const void* found = std::memchr(p, '\\', static_cast<std::size_t>(end_ - p));
    return found ? static_cast<const char*>(found) : end_;
#endif
  }

  // A chapter or verse is placed by its offset, for its line to be counted only when a
  // diagnostic names it.
  std::uint64_t place_of(const char* at) const { return static_cast<std::uint64_t>(at - begin_); }
  std::uint64_t line_at(std::uint64_t place) override { return line_of(begin_ + place); }

  // The line of `at`, counted from the last place asked about.
  std::uint64_t line_of(const char* at) {
    if (at >= counted_) {
      for (const char* p = counted_;
           (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(at - p)))) != nullptr; ++p)
        ++line_;
    } else {
      line_ -= static_cast<std::uint64_t>(std::count(at, counted_, '\n'));
    }
    counted_ = at;
    return line_;
  }

  void report(const char* at, diagnostic_kind kind, std::string message) {
    context_.out.report(file_, line_of(at), kind, std::move(message));
  }

  void count(left_out_kind kind) { ++context_.left_out[static_cast<std::size_t>(kind)]; }

  const char* line_end(const char* p) const {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end_ - p)));
    return nl ? nl : end_;
  }

  // The word after a marker: up to a space, a line end or a backslash.
  std::string_view take_word(const char*& p) const {
    while (p < end_ && is_blank(*p)) ++p;
    const char* word = p;
    while (p < end_ && !is_space(*p) && *p != '\\') ++p;
    return {word, static_cast<std::size_t>(p - word)};
  }

  void on_text(const char* p, const char* end) {
    switch (mode_) {
      case mode::before_book:
        if (!book_ && !book_skipped_) {
          const char* first = std::find_if(p, end, [](char c) { return !is_space(c); });
          if (first != end) no_id(first);
        }
        return;
      case mode::text:
        if (in_note_ && !note_text_kept()) return;
        // The line end or space between two markers (most runs of an aligned text) is a space.
        if (end - p == 1 && (*p == '\n' || *p == ' ')) {
          builder_.text().space();
          return;
        }
        if (open_count_ > 0) end = find_in(p, end, '|');
        builder_.text().set_readable(begin_, end_ + source_padding);
        builder_.append(p, end, encoding_, [this](const char* at) { return line_of(at); });
        return;
      case mode::title:
        if ((in_note_ && !note_text_kept()) || context_.settings.titles == titles_mode::drop) return;
        if (open_count_ > 0) end = find_in(p, end, '|');
        // Its bytes that are no text are told when verse 1 takes the title: a chapter with no
        // verse writes none of it.
        title_text_.append(p, end, encoding_, [this](const char* at, byte_problem kind) {
          std::uint64_t line = line_of(at);
          if (title_problems_.empty() || title_problems_.back().line != line)
            title_problems_.push_back({kind, static_cast<unsigned char>(*at), line});
        });
        return;
      case mode::before_verse:
        if (!in_note_ && std::any_of(p, end, [](char c) { return !is_space(c); })) count(left_out_kind::text_outside_verses);
        return;
      default:
        return;
    }
  }

  // Whether the text of the open note's part goes into the brackets.
  bool note_text_kept() const { return note_open_ && note_keep_ && note_drop_depth_ == 0; }

  void no_id(const char* at) {
    report(at, diagnostic_kind::source_book, "text before the \\id line that names the book: a USFM book begins with \\id");
    book_skipped_ = true;
  }

  // The markers that make most of a text, told from their first bytes without a lookup: what
  // on_marker would do with them, or nullptr for any other marker. The source's padding lets a
  // few bytes past its end be read; they are NUL and match no marker.
  const char* on_common_marker(const char* at) {
    auto own_space = [](const char* after) { return is_space(*after) ? after + 1 : nullptr; };
    switch (at[1]) {
      case 'v':
        return at[2] == ' ' ? on_verse(at, at + 3) : nullptr;
      case 'p':
      case 'm':
      case 'b':
        if (!is_space(at[2])) return nullptr;
        on_paragraph();
        return at + 3;
      case 'q':
        if (const char* after = own_space(is_digit(at[2]) ? at + 3 : at + 2)) {
          on_paragraph();
          return after;
        }
        return nullptr;
      case 'w':
        if (at[2] == ' ') {
          open_character({at + 1, 1}, at);
          return at + 3;
        }
        if (at[2] == '*') {
          close_character({at + 1, 1});
          return at + 3;
        }
        return nullptr;
      case 'f':
      case 'x':
        return at[2] == ' ' ? skip_dropped_note(at) : nullptr;
      case 'z':
        // An aligned word's milestones and their attributes.
        if (std::memcmp(at + 1, "zaln-e\\*", 8) == 0) return at + 9;
        if (std::memcmp(at + 1, "zaln-s", 6) == 0 && !is_name_byte(at[7])) {
          const char* next = next_backslash(at + 7);
          if (end_ - next >= 2 && next[1] == '*') return next + 2;
        }
        return nullptr;
      default:
        return nullptr;
    }
  }

  // A footnote ("\f ") or cross reference ("\x ") in a verse, with --notes drop: past its
  // closing marker when every marker before that is one of its parts ("\fr", "\ft", "\+xt"),
  // else nullptr, for on_marker to read it marker by marker.
  const char* skip_dropped_note(const char* at) {
    if (mode_ != mode::text || in_note_ || context_.settings.notes != notes_mode::drop) return nullptr;
    char family = at[1];
    for (const char* p = at + 3;;) {
      const char* bs = next_backslash(p);
      if (end_ - bs < 3) return nullptr;
      const char* name = bs + 1 + (bs[1] == '+');
      // The parts: \fr \ft \fq \fqa \fk \fl \fw \fp \fv \fm \fdc, \xo \xt \xq \xk \xnt \xdc, and \xt in a footnote.
      bool part = name[0] == family ? std::strchr(family == 'f' ? "rtqklwpvmd" : "otqknd", name[1]) != nullptr
                                    : name[0] == 'x' && name[1] == 't';
      if (name[1] == '\0' || (!part && !(bs[1] == family && bs[2] == '*'))) return nullptr;
      if (bs[1] == family && bs[2] == '*') {
        count(family == 'f' ? left_out_kind::footnotes : left_out_kind::cross_references);
        return bs + 3;
      }
      p = bs + 1;
    }
  }

  void open_character(std::string_view name, const char* at) {
    if (open_count_ < max_open_markers) open_[open_count_++] = {name, at};
  }

  // Closes the innermost open character marker `name`, of those opened in the open note if any.
  void close_character(std::string_view name) {
    for (std::size_t i = open_count_; i > note_base_; --i)
      if (open_[i - 1].name == name) {
        open_count_ = i - 1;
        return;
      }
  }

  const char* on_marker(const char* at) {
    marker_token token = take_marker(at, end_);
    const char* p = token.after;
    if (token.name.empty()) {
      // A lone "\" or "\+" names no marker: it is text. A stray "\*" closes nothing.
      if (!token.closing) {
        on_text(at, p);
      } else if (mode_ != mode::before_book) {
        context_.markers.add("*", tallied_marker::unknown, file_, line_of(at));
      }
      return p;
    }
    // A milestone and its attributes: "\ts\*", "\zaln-s |x-strong="G2424"\*", "\qt-e\*".
    if (!token.closing) {
      if (end_ - p >= 2 && p[0] == '\\' && p[1] == '*') return p + 2;
      if (token.milestone_suffix) {
        const char* next = next_backslash(p);
        if (end_ - next >= 2 && next[1] == '*') return next + 2;
      }
    }
    const marker_info* info = find_marker(token.name);
    if (mode_ == mode::before_book && (!info || info->kind != marker_kind::id)) {
      if (!book_ && !book_skipped_) no_id(at);
      return p;
    }
    if (token.closing) {
      on_closing(token.name, info);
      return p;
    }
    if (p < end_ && is_space(*p)) ++p;  // the marker's own space
    if (!info) {
      if (token.name.front() == 'z') {
        context_.markers.add(token.name, tallied_marker::project, file_, line_of(at));
        count(left_out_kind::project_markers);
        return skip_to_closing(token.name, p);
      }
      context_.markers.add(token.name, tallied_marker::unknown, file_, line_of(at));
      return p;
    }
    switch (info->kind) {
      case marker_kind::id: return on_id(at, p);
      case marker_kind::ide: return on_ide(at, p);
      case marker_kind::name: return on_name(static_cast<name_source>(info->extra), at, p);
      case marker_kind::chapter: return on_chapter(at, p);
      case marker_kind::verse: return on_verse(at, p);
      case marker_kind::paragraph:
        on_paragraph();
        return p;
      case marker_kind::left_out:
        end_paragraph();
        if (mode_ != mode::dead && mode_ != mode::before_book) {
          count(static_cast<left_out_kind>(info->extra));
          previous_ = mode_ == mode::header ? mode::header : builder_.in_verse() ? mode::text : mode::before_verse;
          enter(mode::left_out);
        }
        return p;
      case marker_kind::title: return on_title(p);
      case marker_kind::note: return on_note(token.name, info->extra, at, p);
      case marker_kind::note_keep:
      case marker_kind::note_drop:
        if (in_note_) {
          // Nested in a part ("\fq ... \+fv 12\+fv* ..."): a verse number is left out, the
          // part's text around it kept; a kept part ("\+xt Gen 1:1|link-href=...\+xt*") is
          // character markup, whose attributes after "|" are left out.
          if (token.nested) {
            if (info->kind == marker_kind::note_drop)
              ++note_drop_depth_;
            else
              open_character(token.name, at);
            return p;
          }
          note_keep_ = info->kind == marker_kind::note_keep;
          note_drop_depth_ = 0;
          if (note_open_) note_target_->space();
        }
        return p;
      case marker_kind::character:
        open_character(token.name, at);
        return p;
      case marker_kind::span_out:
        count(static_cast<left_out_kind>(info->extra));
        if (info->extra == lk(left_out_kind::published_numbers))
          context_.markers.add(token.name, tallied_marker::published_number, file_, line_of(at));
        return skip_to_closing(token.name, p);
      case marker_kind::published_chapter:
        count(left_out_kind::published_numbers);
        context_.markers.add(token.name, tallied_marker::published_number, file_, line_of(at));
        take_word(p);
        return p;
      case marker_kind::sidebar:
        // A sidebar is a block of its own: a left-out paragraph or a title before it ends there.
        end_paragraph();
        return skip_sidebar(p);
      case marker_kind::periph:
        end_paragraph();
        previous_ = mode_ == mode::header ? mode::header : mode::before_verse;
        enter(mode::left_out);
        return p;
      case marker_kind::unknown: break;
    }
    return p;
  }

  // Past the closing marker of `name` on the same line, or else to the end of the line.
  const char* skip_to_closing(std::string_view name, const char* p) {
    const char* stop = line_end(p);
    while (p < stop) {
      const char* bs = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(stop - p)));
      if (!bs) break;
      marker_token token = take_marker(bs, stop);
      if (token.closing && token.name == name) return token.after;
      p = bs + 1;
    }
    return stop;
  }

  const char* skip_sidebar(const char* p) {
    count(left_out_kind::sidebars);
    while (p < end_) {
      const char* bs = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end_ - p)));
      if (!bs) break;
      marker_token token = take_marker(bs, end_);
      if (token.name == "esbe") return token.after;
      p = bs + 1;
    }
    return end_;
  }

  void on_closing(std::string_view name, const marker_info* info) {
    if (in_note_ && info && info->kind == marker_kind::note) {
      end_note();
      return;
    }
    if (in_note_ && info && info->kind == marker_kind::note_drop) {
      if (note_drop_depth_ > 0) --note_drop_depth_;
      return;
    }
    close_character(name);
  }

  // A paragraph or poetry line: a space in a verse, the end of a left-out paragraph or title.
  void on_paragraph() {
    end_paragraph();
    if (mode_ == mode::text && !in_note_) builder_.text().space();
  }

  // A left-out paragraph or a title begins: what is open now outlives it.
  void enter(mode paragraph) {
    mode_ = paragraph;
    open_before_paragraph_ = open_count_;
    note_before_paragraph_ = in_note_;
  }

  void end_paragraph() {
    if (mode_ == mode::left_out || mode_ == mode::title) {
      // Markup opened in the paragraph ends with it, untold.
      if (in_note_ && !note_before_paragraph_) end_note();
      open_count_ = std::min(open_count_, open_before_paragraph_);
      mode_ = previous_;
    }
    if (mode_ == mode::text && !builder_.in_verse()) mode_ = mode::before_verse;
  }

  const char* on_title(const char* p) {
    end_paragraph();
    if (mode_ == mode::before_book || mode_ == mode::dead) return p;
    previous_ = mode_;
    if (mode_ == mode::before_verse && builder_.chapter_verses() == 0) {
      count(left_out_kind::psalm_titles);
      // A title of several \d lines is one text.
      if (context_.settings.titles == titles_mode::verse) {
        if (title_.empty()) title_text_.start(title_);
        title_text_.space();
      }
      enter(mode::title);
    } else {
      // After a verse: left out either way.
      count(left_out_kind::psalm_titles);
      if (mode_ == mode::text) previous_ = mode::text;
      enter(mode::left_out);
    }
    return p;
  }

  const char* on_note(std::string_view name, std::uint8_t kind, const char* at, const char* p) {
    if (in_note_) end_note();
    count(kind == 0 ? left_out_kind::footnotes : left_out_kind::cross_references);
    in_note_ = true;
    note_keep_ = true;
    note_drop_depth_ = 0;
    note_base_ = open_count_;
    note_ = {name, at};
    bool in_title = mode_ == mode::title && context_.settings.titles == titles_mode::verse;
    note_open_ = context_.settings.notes == notes_mode::brackets &&
                 ((mode_ == mode::text && builder_.in_verse()) || in_title);
    // The kept text goes into the verse, or into the psalm title that verse 1 takes.
    note_target_ = in_title ? &title_text_ : &builder_.text();
    if (note_open_) note_restore_ = note_target_->open_bracket();
    take_word(p);  // the caller: "+", "-" or a letter
    return p;
  }

  void end_note() {
    in_note_ = false;
    open_count_ = note_base_;
    note_base_ = 0;
    if (note_open_) note_target_->close_bracket(note_restore_);
    note_open_ = false;
  }

  // The open verse ends: a note or markers not closed are closed here, told once for the verse
  // at the first of them.
  void close_open_markers() {
    if (builder_.in_verse() && (open_count_ > 0 || in_note_)) {
      const open_marker& first = open_count_ > 0 ? open_[0] : note_;
      report(first.at, diagnostic_kind::unclosed_marker, unclosed_message(first.name));
    }
    if (in_note_) end_note();
    open_count_ = 0;
  }

  const char* on_id(const char* at, const char* p) {
    end_book();
    std::uint64_t line = line_of(at);
    std::string_view code = take_word(p);
    const char* rest = line_end(p);
    book_skipped_ = true;
    mode_ = mode::before_book;
    if (is_peripheral_code(code)) {
      count(left_out_kind::peripheral_books);
      context_.out.report(file_, line, diagnostic_kind::left_out,
                          "the peripheral book " + printable(code) + " holds no chapters of scripture: left out");
      return rest;
    }
    std::optional<int> index = find_code(code);
    if (!index) {
      context_.out.report(file_, line, diagnostic_kind::source_book,
                          (code.empty() ? std::string("no book code in the \\id line")
                                        : "no book code " + quote(code) + " in the \\id line") +
                              "; the codes are GEN, EXO, ... 1SA, ... TOB, as USFM has them");
      return rest;
    }
    repeated_ = std::any_of(context_.books_named.begin(), context_.books_named.end(),
                            [&](const book_place& place) { return place.code == *index; });
    context_.books_named.push_back({*index, file_, line});
    book_ = &books_.emplace_back();
    book_->code = *index;
    book_->file = file_;
    book_->id_line = line;
    // The verse texts are never longer than the source's bytes.
    book_->text.reserve(static_cast<std::size_t>(end_ - p));
    builder_.begin_book(*book_);
    mode_ = mode::header;
    encoding_ = source_encoding::utf8;
    return rest;
  }

  const char* on_ide(const char* at, const char* p) {
    std::string_view name = take_word(p);
    const char* rest = line_end(p);
    std::string key;
    for (char c : name)
      if (c != '-' && c != '_' && c != ' ') key += fold_ascii_case(c);
    if (key == "UTF8" || key == "65001" || key.empty()) {
      encoding_ = source_encoding::utf8;
    } else if (key == "CP1252" || key == "WINDOWS1252" || key == "1252" || key == "ANSI") {
      encoding_ = source_encoding::cp1252;
    } else if (key == "ISO88591" || key == "LATIN1" || key == "88591" || key == "28591" || key == "L1") {
      encoding_ = source_encoding::latin1;
    } else {
      report(at, diagnostic_kind::encoding, "the encoding " + quote(name) + " is not known: the text is read as UTF-8");
    }
    return rest;
  }

  const char* on_name(name_source source, const char* at, const char* p) {
    const char* stop = line_end(p);
    if (const void* bs = std::memchr(p, '\\', static_cast<std::size_t>(stop - p))) stop = static_cast<const char*>(bs);
    if (!book_) return stop;
    source_name& name = book_->names[static_cast<std::size_t>(source)];
    if (name.line != 0) return stop;
    name.line = line_of(at);
    // A TAB or a control byte cannot stand in the books file; the writer sees it still there.
    std::string raw;
    bool space = false;
    for (const char* q = p; q < stop; ++q) {
      if (*q == ' ') {
        space = !raw.empty();
        continue;
      }
      if (space) raw += ' ';
      space = false;
      raw += *q;
    }
    name.text = encoding_ == source_encoding::utf8 ? std::move(raw) : single_byte_to_utf8(raw, encoding_);
    return stop;
  }

  const char* on_chapter(const char* at, const char* p) {
    if (!book_) return p;
    close_open_markers();
    end_paragraph();
    std::string_view digits = take_word(p);
    mode_ = builder_.begin_chapter(digits, place_of(at)) ? mode::before_verse : mode::dead;
    title_.clear();
    title_problems_.clear();
    return p;
  }

  const char* on_verse(const char* at, const char* p) {
    if (!book_) return p;
    close_open_markers();
    end_paragraph();
    // Most verse numbers are digits and a space, read here without take_word's tests.
    std::string_view digits;
    const char* q = p;
    while (q < end_ && is_digit(*q)) ++q;
    if (q > p && q < end_ && *q == ' ') {
      digits = {p, static_cast<std::size_t>(q - p)};
      p = q + 1;
    } else {
      digits = take_word(p);
      if (p < end_ && is_blank(*p)) ++p;
    }
    bool first = builder_.chapter_verses() == 0;
    // "2\x963" in a Windows-1252 source is the bridge 2-3 with an en dash.
    if (encoding_ != source_encoding::utf8 &&
        std::any_of(digits.begin(), digits.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      decoded_digits_ = single_byte_to_utf8(digits, encoding_);
      digits = decoded_digits_;
    }
    if (!builder_.begin_verse(digits, place_of(at))) {
      mode_ = mode::dead;
      return p;
    }
    mode_ = mode::text;
    if (first)
      for (const title_problem& problem : title_problems_) builder_.report_byte(problem.kind, problem.byte, problem.line);
    title_problems_.clear();
    if (first && !title_.empty()) {
      builder_.text().append_plain(title_);
      builder_.text().space();
    }
    title_.clear();
    return p;
  }

  void end_book() {
    if (!book_) return;
    close_open_markers();
    builder_.end_book();
    if (book_->chapters.empty()) {
      // A second copy is an error of its own, told by the run.
      if (!repeated_)
        context_.out.report(file_, book_->id_line, diagnostic_kind::left_out,
                          "the book " + std::string(book_code_table()[static_cast<std::size_t>(book_->code)].code) +
                              " has no chapter: left out");
      books_.pop_back();
    }
    book_ = nullptr;
  }

  std::string_view file_;
  const char* begin_;
  const char* end_;
  const char* counted_;
  std::uint64_t line_ = 1;
  read_context& context_;
  std::deque<imported_book>& books_;
  book_builder builder_;
  imported_book* book_ = nullptr;
  bool repeated_ = false;      // the open book was named before
  bool book_skipped_ = false;  // text before the first \id was told, or a book is left out
  source_encoding encoding_ = source_encoding::utf8;
  mode mode_ = mode::before_book;
  mode previous_ = mode::header;  // the mode a left-out paragraph or a title returns to
  std::array<open_marker, max_open_markers> open_{};
  std::size_t open_count_ = 0;
  std::size_t open_before_paragraph_ = 0;  // open markers when a left-out paragraph or title began
  bool note_before_paragraph_ = false;
  bool in_note_ = false;
  bool note_keep_ = true;
  bool note_open_ = false;        // a bracket is open in the verse or the title
  std::size_t note_drop_depth_ = 0;  // nested verse numbers open in the note's part
  open_marker note_{};            // the open note's marker
  text_builder* note_target_ = nullptr;
  std::size_t note_base_ = 0;     // the open markers when the note began
  std::size_t note_restore_ = 0;
  std::string title_;
  text_builder title_text_;
  std::string decoded_digits_;  // a verse number of a single-byte source, in UTF-8
  struct title_problem {
    byte_problem kind;
    unsigned char byte;
    std::uint64_t line;
  };
  std::vector<title_problem> title_problems_;  // once a line, until verse 1 takes the title
};

}  // namespace

void read_usfm(std::string_view file, std::string_view bytes, read_context& context, std::deque<imported_book>& books) {
  usfm_reader(file, bytes, context, books).read();
}

void report_repeated_books(const read_context& context) {
  std::vector<const book_place*> first(book_code_table().size(), nullptr);
  for (const book_place& place : context.books_named) {
    const book_place*& seen = first[static_cast<std::size_t>(place.code)];
    if (!seen) {
      seen = &place;
      continue;
    }
    context.out.report(place.file, place.line, diagnostic_kind::source_book,
                       "the book " + std::string(book_code_table()[static_cast<std::size_t>(place.code)].code) +
                           " again: it is in " + printable_file_name(seen->file) + ":" + std::to_string(seen->line) + " already");
  }
}

}  // namespace zelbrim::import
