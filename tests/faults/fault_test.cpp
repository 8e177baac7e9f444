// The built program under hostile surroundings: standard streams that fail, are closed, are
// directories or character devices, a reader that goes away, oversized input. Every child
// runs under a deadline, so a hang fails the test instead of stalling the suite.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "document_check.h"

namespace zelbrim::testing {
namespace {

const std::string program = ZELBRIM_PROGRAM;
const std::string books_text = "1 Genesis\tGen\t\n2 Exodus\tExo\t\n";
const std::string head =
    "<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">\r\n"
    "<BIBLE NAME=\"Sample\" INFO=\"A sample text\">\r\n";
const document_rules sample_rules{"Sample", "A sample text", false, false};

// Ends in "Verses out of sequence." at the last line, after two books.
const std::string failing_text = "Genesis 1\n1 a\n\nExodus 1\n1 b\n1 c\n";
const std::string failing_output =
    head +
    "<BOOK NAME=\"Genesis\" NUMBER=\"1\" SHORTCUT=\"Gen\">\r\n<CHAPTER>\r\n"
    "<VERSE><CHAPTEXT>Genesis 1<VERSTEXT>a</VERSE>\r\n</CHAPTER>\r\n"
    "</BOOK>\r\n<BOOK NAME=\"Exodus\" NUMBER=\"2\" SHORTCUT=\"Exo\">\r\n<CHAPTER>\r\n"
    "<VERSE><CHAPTEXT>Exodus 1<VERSTEXT>b</VERSE>\r\n";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelbrim-faults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    write_all(path("books.txt"), books_text);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> args(const std::string& books = "books.txt") const {
    return {books[0] == '/' ? books : path(books), "Sample", "A sample text"};
  }

  // Runs the program with standard input from `input`, standard output to the file "out"
  // unless `setup` points it elsewhere, standard error to the file "err".
  child_end run(const std::string& input, const std::function<void()>& setup = [] {},
                const std::vector<std::string>& arguments = {}) {
    write_all(path("in"), input);
    std::string in = path("in"), out = path("out"), err = path("err");
    pid_t pid = start_child(program, arguments.empty() ? args() : arguments, [&] {
      redirect(0, in.c_str(), O_RDONLY);
      redirect(1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
      redirect(2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
      setup();
    });
    return wait_child(pid);
  }
  std::string out() const { return read_all(path("out")); }
  std::string err() const { return read_all(path("err")); }

  std::string dir_;
};

void expect_status(const child_end& end, int status) {
  ASSERT_FALSE(end.timed_out) << "the program did not end in time";
  ASSERT_TRUE(end.exited) << "ended by signal " << end.signal;
  EXPECT_EQ(end.status, status);
}

TEST_F(FaultTest, WriteErrorOnStandardOutputEndsTheRun) {
  // /dev/full is a character device: the document start goes out before the books file is
  // read, fails, and nothing else reaches standard error.
  child_end end = run("Genesis 1\n1 a\n", [] { redirect(1, "/dev/full", O_WRONLY); });
  expect_status(end, 1);
  EXPECT_EQ(err(), "Error writing output");

  // A closed standard output fails at the first write, here at the end of the run.
  end = run("Genesis 1\n1 a\n", [] { close(1); });
  expect_status(end, 1);
  EXPECT_EQ(err(), "[Gen1]Error writing output");
}

TEST_F(FaultTest, DiskFullInsideTheDocumentKeepsExactlyWhatFitted) {
  const std::string sample_args_books = std::string(ZELBRIM_SOURCE_DIR) + "/examples/books.txt";
  const std::string text = read_all(std::string(ZELBRIM_SOURCE_DIR) + "/examples/sample.txt");
  std::vector<std::string> arguments = {sample_args_books, "Sample", "A sample text"};
  expect_status(run(text, [] {}, arguments), 0);
  const std::string whole = out();
  ASSERT_GT(whole.size(), 20000u);

  // A file-size limit that is no multiple of the block size: the write that crosses it is
  // cut short, the next one fails.
  constexpr rlim_t limit = 10000;
  child_end end = run(text, [] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
  }, arguments);
  expect_status(end, 1);
  EXPECT_EQ(out(), whole.substr(0, limit));
  EXPECT_TRUE(err().ends_with("Error writing output")) << err();
  EXPECT_EQ(check_run(1, out(), err(), sample_rules), "");
}

TEST_F(FaultTest, StandardInputThatIsADirectory) {
  std::string directory = dir_;
  child_end end = run("", [directory] { redirect(0, directory.c_str(), O_RDONLY); });
  expect_status(end, 1);
  EXPECT_EQ(err(), "Error reading input");
  EXPECT_EQ(out(), head);
}

TEST_F(FaultTest, BooksFileThatCannotBeOpened) {
  for (const std::string& books : {std::string("missing.txt"), dir_}) {
    SCOPED_TRACE(books);
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"h", "d"}}) {
      std::vector<std::string> arguments = args(books);
      arguments.insert(arguments.end(), options.begin(), options.end());
      expect_status(run("Genesis 1\n1 a\n", [] {}, arguments), 1);
      EXPECT_EQ(err(), "Cannot open books file");
      EXPECT_EQ(out(), "");
    }
  }
}

// The descriptors of process `pid` that refer to the same file as `path`; nullopt when the
// process's descriptors cannot be listed.
std::optional<std::vector<int>> descriptors_on(pid_t pid, const std::string& path) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return std::nullopt;
  std::error_code error;
  std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
  if (error) return std::nullopt;
  std::vector<int> found;
  for (const auto& entry : fds) {
    struct stat target;
    if (stat(entry.path().c_str(), &target) == 0 && target.st_dev == file.st_dev &&
        target.st_ino == file.st_ino)
      found.push_back(std::stoi(entry.path().filename().string()));
  }
  return found;
}

TEST_F(FaultTest, BooksFileNeverTakesAStandardDescriptor) {
  // A closed standard stream leaves its descriptor free for the books file. The file must
  // not stay there, or the stream would stop being closed: standard input would read the
  // books file. The books file is a pipe here, so that the test can look at the program's
  // descriptors while the program still holds the file open.
  const std::string fifo = path("books.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct closed_case {
    std::vector<int> fds;
    int status;
    std::string errors;
  };
  for (const closed_case& c : {closed_case{{0}, 1, "Error reading input"},
                               closed_case{{1}, 1, "[Gen1]Error writing output"},
                               closed_case{{2}, 0, ""},
                               closed_case{{0, 1, 2}, 1, ""}}) {
    SCOPED_TRACE(::testing::PrintToString(c.fds) + " closed");
    write_all(path("in"), "Genesis 1\n1 a\n");
    std::string in = path("in"), out_path = path("out"), err_path = path("err");
    pid_t pid = start_child(program, {fifo, "Sample", "A sample text"}, [&] {
      redirect(0, in.c_str(), O_RDONLY);
      redirect(1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
      redirect(2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
      for (int fd : c.fds) close(fd);
    });
    // Opening the writing end without a reader fails; wait until the program opens the file.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int writer;
    while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (writer < 0) {
      wait_child(pid, std::chrono::seconds(0));
      FAIL() << "the program did not open the books file";
    }
    ASSERT_EQ(write(writer, books_text.data(), books_text.size()),
              static_cast<ssize_t>(books_text.size()));
    // Once it has read the books, the program holds the file on its final descriptor and
    // waits for the rest.
    int unread = 1;
    while (ioctl(writer, FIONREAD, &unread) == 0 && unread > 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::optional<std::vector<int>> held = descriptors_on(pid, fifo);
    close(writer);
    child_end end = wait_child(pid);
    if (!held) GTEST_SKIP() << "no /proc/PID/fd here";
    ASSERT_EQ(unread, 0) << "the program did not read the books file";
    ASSERT_EQ(held->size(), 1u);
    EXPECT_GE(held->front(), 3);
    expect_status(end, c.status);
    EXPECT_EQ(err(), c.errors);
  }
}

TEST_F(FaultTest, BookTableHoldsOneHundredBooks) {
  auto books_file = [](int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += std::to_string(i) + " Book" + std::to_string(i) + "\tB\t\n";
    return text;
  };
  write_all(path("hundred.txt"), books_file(100));
  expect_status(run("Book100 1\n1 last\n", [] {}, args("hundred.txt")), 0);
  EXPECT_NE(out().find("<BOOK NAME=\"Book100\" NUMBER=\"100\" SHORTCUT=\"B\">"), std::string::npos);

  write_all(path("too_many.txt"), books_file(101));
  expect_status(run("Book1 1\n1 a\n", [] {}, args("too_many.txt")), 1);
  EXPECT_EQ(err(), "processing books file");
  EXPECT_EQ(out(), head);
}

TEST_F(FaultTest, TenMegabyteVerseLineIsConvertedWhole) {
  constexpr std::size_t words = 2'000'000;  // "word " each: a 10 MB line
  std::string line = "1 ";
  std::string written;
  line.reserve(words * 5 + 2);
  written.reserve(words * 6);
  for (std::size_t i = 0; i < words; ++i) {
    line += i + 1 < words ? "word " : "end";
    written += i + 1 < words ? "word  " : "end";
  }
  child_end end = run("Genesis 1\n" + line + "\n2 next\n");
  expect_status(end, 0);
  const std::string document = out();
  const std::string expected =
      head + "<BOOK NAME=\"Genesis\" NUMBER=\"1\" SHORTCUT=\"Gen\">\r\n<CHAPTER>\r\n"
             "<VERSE><CHAPTEXT>Genesis 1<VERSTEXT>" + written + "</VERSE>\r\n"
             "<VERSE>next</VERSE>\r\n</CHAPTER>\r\n</BOOK>\r\n</BIBLE>\r\n";
  // Compared in parts, so that a failure does not print 20 MB.
  ASSERT_EQ(document.size(), expected.size());
  EXPECT_EQ(document.substr(0, 300), expected.substr(0, 300));
  EXPECT_EQ(document.substr(document.size() - 300), expected.substr(expected.size() - 300));
  EXPECT_TRUE(document == expected);
  EXPECT_EQ(err(), "[Gen1]");
}

TEST_F(FaultTest, OutputPipeClosedEarlyEndsTheProgram) {
  std::string text;
  for (int chapter = 1; chapter <= 400; ++chapter) {
    text += "Genesis " + std::to_string(chapter) + "\n";
    for (int verse = 1; verse <= 100; ++verse)
      text += std::to_string(verse) + " And the evening and the morning were the day.\n";
    text += "\n";
  }
  write_all(path("in"), text);  // about 20 MB of output
  std::string in = path("in"), err_path = path("err");
  for (bool ignore_sigpipe : {false, true}) {
    SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE default");
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    pid_t pid = start_child(program, args(), [&] {
      signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
      redirect(0, in.c_str(), O_RDONLY);
      dup2(fds[1], 1);
      redirect(2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    });
    close(fds[1]);
    char first[10];
    std::size_t got = 0;
    while (got < sizeof first) {
      ssize_t n = read(fds[0], first + got, sizeof first - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    close(fds[0]);  // like `| head -c 10`
    EXPECT_EQ(std::string(first, got), head.substr(0, 10));
    child_end end = wait_child(pid);
    ASSERT_FALSE(end.timed_out) << "the program hung on a closed pipe";
    if (ignore_sigpipe) {
      expect_status(end, 1);
      EXPECT_TRUE(err().ends_with("Error writing output")) << err().substr(0, 200);
    } else {
      EXPECT_TRUE(end.signal == SIGPIPE || (end.exited && end.status == 1))
          << "exited " << end.exited << " status " << end.status << " signal " << end.signal;
    }
  }
}

TEST_F(FaultTest, CharacterDeviceOutputAndFatalErrorOrder) {
  // /dev/null: a character device that takes everything.
  child_end end = run(failing_text, [] { redirect(1, "/dev/null", O_WRONLY); });
  expect_status(end, 1);
  EXPECT_EQ(err(), "[Gen1][Exo1]Verses out of sequence.");

  // Standard output and error on one terminal: on a character device everything written so
  // far reaches it before each report and before the fatal message.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string terminal = ptsname(master);
  int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios mode;
  ASSERT_EQ(tcgetattr(slave, &mode), 0);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // no line-end translation by the terminal
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &mode), 0);
  end = run(failing_text, [slave] {
    dup2(slave, 1);
    dup2(slave, 2);
  });
  close(slave);
  expect_status(end, 1);
  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
  close(master);
  std::size_t exodus = failing_output.find("</BOOK>");
  std::size_t genesis = failing_output.find("<BOOK");
  EXPECT_EQ(seen, failing_output.substr(0, genesis) + "[Gen1]" +
                      failing_output.substr(genesis, exodus - genesis) + "[Exo1]" +
                      failing_output.substr(exodus) + "Verses out of sequence.");

  // One file for both (`>file 2>&1`): the document is held in 512-byte blocks, so the
  // reports and the message stand before its last, partial block.
  std::string out_path = path("out");
  end = run(failing_text, [out_path] {
    redirect(1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    dup2(1, 2);
  });
  expect_status(end, 1);
  EXPECT_EQ(out(), "[Gen1][Exo1]Verses out of sequence." + failing_output);
}

TEST_F(FaultTest, StandardErrorOnTheNullDeviceChangesNothingElse) {
  auto errors_to_null = [] { redirect(2, "/dev/null", O_WRONLY); };
  expect_status(run(failing_text, errors_to_null), 1);
  EXPECT_EQ(out(), failing_output);

  const std::string text = "Intro\nGenesis 1\n1 a\n\nExodus 1\n2 b\n";
  expect_status(run(text), 0);
  const std::string seen_with_reports = out();
  expect_status(run(text, errors_to_null), 0);
  EXPECT_EQ(out(), seen_with_reports);

  expect_status(run(text, [] {
    redirect(1, "/dev/full", O_WRONLY);
    redirect(2, "/dev/null", O_WRONLY);
  }), 1);
}

}  // namespace
}  // namespace zelbrim::testing
