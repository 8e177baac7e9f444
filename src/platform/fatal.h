// The program's single error exit. Every error ends the run: the core throws `fatal_error`
// and the driver turns it into the message on standard error and exit status 1.
#pragma once

namespace zelbrim {

namespace message {
inline constexpr char usage[] = "Usage: zelbrim booksfile biblename \"bibleinfo\" [h] [d]";
inline constexpr char cannot_open_books[] = "Cannot open books file";
inline constexpr char bad_books_file[] = "processing books file";
inline constexpr char bad_heading[] = "Error parsing heading";
inline constexpr char verses_out_of_sequence[] = "Verses out of sequence.";
inline constexpr char read_error[] = "Error reading input";
inline constexpr char write_error[] = "Error writing output";
inline constexpr char out_of_memory[] = "Out of memory";
}  // namespace message

// Carries one of the fixed texts of `message`; none ends with a line end.
struct fatal_error {
  const char* text;
};

[[noreturn]] inline void fatal(const char* text) { throw fatal_error{text}; }

}  // namespace zelbrim
