// zelbrim-check: reports every problem of a scripture text and its books file, by zelbrim's rules.
#include <span>

#include "check/check_run.h"
#include "platform/run_environment.h"

int main(int argc, char** argv) {
  zelbrim::system_environment environment;
  return zelbrim::check::run_check(
      std::span<const char* const>(argv, static_cast<std::size_t>(argc)), environment);
}
