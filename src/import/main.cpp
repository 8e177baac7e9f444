// zelbrim-import: turns USFM, verse-per-line and table Bibles into zelbrim's input.
#include <span>

#include "import/import_run.h"
#include "platform/run_environment.h"

int main(int argc, char** argv) {
  zelbrim::system_environment environment;
  return zelbrim::import::run_import(std::span<const char* const>(argv, static_cast<std::size_t>(argc)), environment);
}
