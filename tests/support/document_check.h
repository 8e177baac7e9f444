// An independent check of zelbrim's output: whatever the input, standard output must be a
// well-formed document (or, after a fatal error, the beginning of one) and standard error
// must end the way the exit status says.
//
// The document, line by line, every line ending in CR LF:
//   <PARSERINFO ENCODE="iso-8859-1" WORDTYPE="SPCSEP">
//   <BIBLE NAME="name" INFO="info"[ ALIGN="RIGHT"]>
//   zero or more BOOK elements:
//     <BOOK NAME="book" NUMBER="n" SHORTCUT="short">
//     one or more CHAPTER elements:
//       <CHAPTER>
//       <VERSE><CHAPTEXT>heading<VERSTEXT>text</VERSE>     the first verse holds the heading
//       <VERSE>text</VERSE>                                 any number of further verses
//       (an empty verse may be followed by one empty line: a filler verse)
//       </CHAPTER>
//     </BOOK>
//   </BIBLE>
//
// The heading is the book's name, one space and the chapter number (reversed as a whole in
// right-to-left mode); the name must be the one on the BOOK line. Verse text is checked
// precisely: units separated by spaces, only word characters glued together, "<" and ">"
// only as the escapes "\<" and "\>", no control bytes. Book names and shortcuts are written
// unescaped, so the checker takes a BOOK line apart with the help of the heading that follows
// it; a BOOK line or heading cut off by the end of a partial document is checked loosely.
#pragma once

#include <string>
#include <string_view>

namespace zelbrim::testing {

struct document_rules {
  std::string bible_name;  // must hold no line feed
  std::string bible_info;  // must hold no line feed
  bool rtl_mode = false;
  bool hyphen_mode = false;
  bool latin_letters_mode = false;  // option l: the Latin-1 letters join words too
};

// The letters of ISO-8859-1 above 127, which option l joins into words like ASCII letters.
bool is_latin1_letter(char c);

// "" when `output` is a complete well-formed document; otherwise what is wrong, and where.
std::string check_document(std::string_view output, const document_rules& rules);

// "" when `output` is the beginning of a well-formed document, cut anywhere (also inside a
// line, as a failed write leaves it); otherwise what is wrong.
std::string check_document_prefix(std::string_view output, const document_rules& rules);

// The fixed text of a fatal message that `errors` ends with, or "" when it ends with none.
std::string_view trailing_fatal_message(std::string_view errors);

// A whole run: exit status 0 with a complete document and no fatal message at the end of
// standard error, or exit status 1 with the beginning of a document and a fatal message at
// the end of standard error. "" when the run obeys this; otherwise what is wrong.
std::string check_run(int status, std::string_view output, std::string_view errors,
                      const document_rules& rules);

}  // namespace zelbrim::testing
