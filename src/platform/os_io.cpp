#include "platform/os_io.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zelbrim::os {

namespace {

int last_failure_code = 0;

// Keeps errno of a failed call for last_failure, and gives `result` back.
template <class T>
T failed(T result, int code = errno) {
  last_failure_code = code;
  return result;
}

}  // namespace

const char* last_failure() { return last_failure_code ? std::strerror(last_failure_code) : ""; }

#ifdef _WIN32

void use_binary_standard_streams() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

namespace {

UINT code_page_before = 0;  // the console's output code page before the run, once it is changed

void restore_console_code_page() { SetConsoleOutputCP(code_page_before); }

bool is_console(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

void use_utf8_console() {
  // The code page belongs to the console, not to one handle: one change serves both streams.
  if (!is_console(STD_OUTPUT_HANDLE) && !is_console(STD_ERROR_HANDLE)) return;
  UINT current = GetConsoleOutputCP();
  if (current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  code_page_before = current;
  std::atexit(restore_console_code_page);
}

int open_for_reading(const char* path) {
  // A directory cannot be opened as a file on Windows; say so as POSIX systems do.
  struct _stat64 info;
  if (_stat64(path, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR) return failed(-1, EISDIR);
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  return fd < 0 ? failed(-1) : fd;
}

void close(int fd) { _close(fd); }

std::ptrdiff_t read(int fd, char* data, std::size_t size) {
  // _read takes an unsigned int count.
  unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
  int got = _read(fd, data, chunk);
  return got < 0 ? failed(std::ptrdiff_t{-1}) : got;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
    int written = _write(fd, data, chunk);
    if (written <= 0) return failed(false, written < 0 ? errno : EIO);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool is_char_device(int fd) {
  struct _stat64 info;
  return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFCHR;
}

bool is_null_device(int) { return false; }

#else

void use_binary_standard_streams() {}

void use_utf8_console() {}

int open_for_reading(const char* path) {
  int fd;
  do fd = ::open(path, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return failed(-1);
  struct stat info;
  int code = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (code != 0) {
    ::close(fd);
    return failed(-1, code);
  }
  if (fd <= 2) {
    // A closed standard stream gave its number to the file; keep the stream closed.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
  }
  return fd;
}

void close(int fd) { ::close(fd); }

std::ptrdiff_t read(int fd, char* data, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, data, size);
    if (got >= 0) return got;
    if (errno != EINTR) return failed(got);
  }
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return failed(false);
    }
    if (written == 0) return failed(false, EIO);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool is_char_device(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

bool is_null_device(int fd) {
  struct stat info;
  struct stat null_device;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(null_device.st_mode) && info.st_rdev == null_device.st_rdev;
}

#endif

}  // namespace zelbrim::os
