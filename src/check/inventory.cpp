#include "check/inventory.h"

#include "diagnostics/messages.h"

namespace zelbrim::check {

using diagnostics::append_hex;
using diagnostics::printable_file_name;
using diagnostics::quote;

void byte_inventory::on_verse(std::string_view text, std::string_view file, std::uint64_t line) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (counts_[byte]++ == 0) {
      first_line_[byte] = line;
      first_file_[byte] = file;
    }
  }
}

std::string byte_inventory::lines() const {
  std::string out;
  for (std::size_t byte = 0; byte < counts_.size(); ++byte) {
    if (counts_[byte] == 0) continue;
    append_hex(out, static_cast<std::uint32_t>(byte), 2);
    out += ' ';
    out += quote(std::string(1, static_cast<char>(byte)));
    out += ' ';
    out += std::to_string(counts_[byte]);
    out += ' ';
    out += printable_file_name(first_file_[byte]);
    out += ':';
    out += std::to_string(first_line_[byte]);
    out += '\n';
  }
  return out;
}

}  // namespace zelbrim::check
