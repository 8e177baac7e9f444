// Writes the bash completion file of the three programs to the path it is given; the build runs it.
#include <cstdio>
#include <fstream>

#include "completion/completion.h"
#include "completion/import_completion.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: zelbrim_completion FILE\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << zelbrim::completion::bash_completion() << '\n' << zelbrim::completion::import_bash_completion();
  out.close();
  if (!out) {
    std::fprintf(stderr, "zelbrim_completion: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
