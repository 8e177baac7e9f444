/*
 * Serves a run from descriptors 0, 1 and 2, which stay open when it is destroyed.
 */
#include "platform/run_environment.h"

#include "platform/os_io.h"

namespace zelbrim {

system_environment::system_environment() : input_(0, false), output_(1), error_(2) {
  os::use_binary_standard_streams();
  os::use_utf8_console();
}

std::unique_ptr<byte_source> system_environment::open_books_file(const char* path) {
  int fd = os::open_for_reading(path);
  if (fd < 0) return nullptr;
  // Owned, unlike descriptor 0, so destroying the source closes the file.
  return std::make_unique<fd_source>(fd, true);
}

std::string system_environment::failure_reason() const { return os::last_failure(); }

}  // namespace zelbrim
