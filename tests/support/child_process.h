// Runs a built program (zelbrim, zelbrim-check, or a wrapper before one) as a child process with
// its standard streams set up by the test, and waits for it with a deadline: a child that
// outlives it is killed and reported. POSIX only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zelbrim::testing {

struct child_end {
  bool timed_out = false;
  bool exited = false;
  int status = -1;  // exit status, when exited
  int signal = 0;   // the signal that ended it, when not exited
  int wait_error = 0;  // errno of a failed waitpid; the child's end is then unknown
};

// Starts `program` (looked up on PATH when it holds no slash) with `args` (its name not
// included); `setup` runs in the child just before the program is started, to point its
// standard streams somewhere. Returns the child's id, or -1 when fork failed.
inline pid_t start_child(const std::string& program, const std::vector<std::string>& args,
                         const std::function<void()>& setup) {
  // Built before the fork, so that the child allocates nothing.
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  setup();
  execvp(argv[0], argv.data());
  _exit(127);
}

// Waits for the child until `limit` has passed, then kills it.
inline child_end wait_child(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60)) {
  child_end end;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      end.wait_error = errno;
      return end;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      end.timed_out = true;
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  end.exited = WIFEXITED(status);
  if (end.exited) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

// For use in a child's setup: opens `path` onto descriptor `fd`, or ends the child.
inline void redirect(int fd, const char* path, int flags) {
  int opened = open(path, flags, 0644);
  if (opened < 0 || dup2(opened, fd) < 0) _exit(126);
  if (opened != fd) close(opened);
}

}  // namespace zelbrim::testing
