// zelbrim-check's command line read into what the run needs.
#pragma once

#include <array>
#include <span>
#include <string>

#include "check/check_options.h"
#include "check/versification_schemes.h"
#include "diagnostics/kinds.h"

namespace zelbrim::check {

// The options and files of one run.
struct command_line {
  bool rtl = false;
  bool strict = false;
  bool quiet = false;
  bool all = false;
  bool against = false;
  bool against_rtl = false;
  bool utf8 = false;
  bool against_utf8 = false;
  const char* reference_books = nullptr;
  const char* reference_text = nullptr;
  const versification_scheme* scheme = nullptr;
  bool closest_scheme = false;  // --versification auto
  const char* books = nullptr;
  const char* text = nullptr;  // nothing: standard input
  std::array<bool, diagnostics::kind_count> enabled{};  // by --enable
  std::array<bool, diagnostics::kind_count> ignored{};  // by --ignore
  output_format format = output_format::gnu;
  bool inventory = false;
};

// What the command line asks for.
enum class parse_result { run, help, version, wrong };

// Reads `args` (the program's name first) into `line`; with wrong, `problem` says why.
parse_result parse_command_line(std::span<const char* const> args, command_line& line, std::string& problem);

}  // namespace zelbrim::check
