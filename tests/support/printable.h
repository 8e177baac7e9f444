// Bytes made readable for a failure message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelbrim::testing {

// `bytes` as C-like text: printable ASCII as is, \n, \r, \t and \\ escaped, any other byte as
// \xNN; cut after `most` bytes, with "..." after the cut.
std::string printable(std::string_view bytes, std::size_t most = SIZE_MAX);

}  // namespace zelbrim::testing
