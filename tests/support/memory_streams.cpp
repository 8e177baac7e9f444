/*
 * Reads consume a view from its front; writes append up to a limit.
 */
#include "memory_streams.h"

#include <algorithm>

namespace zelbrim::testing {

std::ptrdiff_t memory_source::read(char* data, std::size_t size) {
  if (data_.empty()) return fail_at_end_ ? -1 : 0;
  // With 6 bytes left, size 10 and max_read_ 4, reads return 4, then 2.
  std::size_t count = std::min({size, max_read_, data_.size()});
  std::copy_n(data_.data(), count, data);
  data_.remove_prefix(count);
  return static_cast<std::ptrdiff_t>(count);
}

bool memory_sink::write(const char* data, std::size_t size) {
  write_sizes_.push_back(size);
  // A full disk still takes what fits: with limit 10 and 8 held, writing 5 stores 2 and returns
  // false.
  std::size_t room = limit_ - std::min(limit_, contents_.size());
  std::size_t count = std::min(size, room);
  contents_.append(data, count);
  if (merged_) merged_->append(data, count);
  return count == size;
}

}  // namespace zelbrim::testing
