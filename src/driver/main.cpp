// zelbrim: converts a scripture text on standard input into a tagged markup document.
#include <span>

#include "driver/run.h"

int main(int argc, char** argv) {
  zelbrim::system_environment environment;
  return zelbrim::run_zelbrim(std::span<const char* const>(argv, static_cast<std::size_t>(argc)),
                              environment);
}
