// Runs the built zelbrim program as a child process with its standard streams set up by the
// test, and waits for it with a deadline: a child that outlives it is killed and reported.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zelbrim::faults {

struct child_end {
  bool timed_out = false;
  bool exited = false;
  int status = -1;  // exit status, when exited
  int signal = 0;   // the signal that ended it, when not exited
};

// Starts `program` with `args` (its name not included); `setup` runs in the child just before
// the program is started, to point its standard streams somewhere.
inline pid_t start_child(const std::string& program, const std::vector<std::string>& args,
                         const std::function<void()>& setup) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setup();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

inline child_end wait_child(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60)) {
  child_end end;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      end.timed_out = true;
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

}  // namespace zelbrim::faults
