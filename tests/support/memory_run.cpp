/*
 * Runs the program on a fresh in-memory environment per call and copies the streams out before
 * that environment is destroyed.
 */
#include "memory_run.h"

namespace zelbrim::testing {

run_result run_in_memory(const std::string& books, const std::string& input,
                         std::vector<std::string> args, const memory_run_options& options) {
  memory_environment environment({{"books.txt", books}}, input, options);
  std::vector<std::string> all = {"zelbrim", "books.txt"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  // The list must be complete by now, since argv points into its strings and a later insertion
  // could move them.
  for (const std::string& arg : all) argv.push_back(arg.c_str());
  int status = run_zelbrim(argv, environment);
  return {status, environment.output().contents(), environment.error().contents(),
          environment.merged()};
}

}  // namespace zelbrim::testing
