// The little of the operating system that zelbrim needs, the same on POSIX and Windows.
// Streams are binary at this level: the text-stream translation is zelbrim's own.
#pragma once

#include <cstddef>

namespace zelbrim::os {

// Puts standard input, output and error in binary mode (Windows); nothing elsewhere.
void use_binary_standard_streams();

// When standard output or error is a console, has it show the programs' UTF-8 reports for the
// run: its output code page is UTF-8 until exit, then what it was (Windows); nothing elsewhere,
// and the bytes written are the same either way.
void use_utf8_console();

// Opens a file for reading; -1 when it cannot be opened or is a directory. The descriptor is
// never 0, 1 or 2, so a closed standard stream is never taken over by the file.
int open_for_reading(const char* path);

void close(int fd);

// One read call; the count, 0 at the end, -1 on error (interrupted calls are retried).
std::ptrdiff_t read(int fd, char* data, std::size_t size);

// Writes everything, looping over partial writes; false on error.
bool write_all(int fd, const char* data, std::size_t size);

// True for a character device: a terminal or console, /dev/null, NUL. A closed descriptor is
// no character device.
bool is_char_device(int fd);

// True for the null device, which discards what is written to it unseen.
bool is_null_device(int fd);
// The system's reason for the last open, read or write here that failed, as a text; empty
// when none has failed.
const char* last_failure();

}  // namespace zelbrim::os
