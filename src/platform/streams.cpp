/*
 * Forwards reads and writes to the os layer and passes its -1 or false on.
 */
#include "platform/streams.h"

#include "platform/os_io.h"

namespace zelbrim {

fd_source::~fd_source() {
  if (owned_) os::close(fd_);
}

std::ptrdiff_t fd_source::read(char* data, std::size_t size) { return os::read(fd_, data, size); }

// Both answers are asked once and kept for the sink's life.
fd_sink::fd_sink(int fd)
    : fd_(fd), char_device_(os::is_char_device(fd)), null_device_(os::is_null_device(fd)) {}

bool fd_sink::write(const char* data, std::size_t size) { return os::write_all(fd_, data, size); }

}  // namespace zelbrim
