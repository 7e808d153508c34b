// Faults end to end: destinations that fail, inputs that are odd or go
// away, interruption and memory exhaustion. Each case checks the message,
// the exit status and what the printer received up to the fault.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

struct DestinationCase {
  const char* name;
  std::string printer;
  std::string err;
  bool as_nobody = false;  // root writes anywhere; nobody can't
};

TEST_F(ZepTest, DestinationFaults) {
  write_file(path("readonly.prn"), "");
  fs::permissions(path("readonly.prn"), fs::perms::owner_read |
                                            fs::perms::group_read |
                                            fs::perms::others_read);
  const DestinationCase cases[] = {
      {"command_not_found", "|nosuch-zep-command",
       "/bin/sh: 1: nosuch-zep-command: not found\n"
       "Cannot write to printer: nosuch-zep-command exited with status 127\n"},
      {"killed_command", "|kill -9 $$",
       "Cannot write to printer: kill -9 $$ was killed by signal 9 "
       "(Killed)\n"},
      {"read_only_file", path("readonly.prn"),
       "Cannot open printer: " + path("readonly.prn") +
           ": Permission denied\n",
       true},
  };
  for (const DestinationCase& c : cases) {
    SCOPED_TRACE(c.name);
    env_["ZEP_PRINTER"] = c.printer;
    RunOptions options;
    if (c.as_nobody && geteuid() == 0)
      options.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                         "--clear-groups"};
    RunResult r = run_zep({"a.txt"}, env_, dir_.string(), options);
    // Whether "Printing file" came before the failure depends on when the
    // command ended; the outcome does not.
    EXPECT_TRUE(r.out.starts_with(kBanner)) << r.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(ZepTest, FileVanishesAfterExpansion) {
  fs::create_directory(dir_ / "va");
  fs::create_directory(dir_ / "vb");
  // Larger than a pipe holds: the command has run before the first file
  // is through, and so before the second is opened.
  std::string big(1 << 20, 'b');
  write_file(path("va/big.txt"), big);
  write_file(path("vb/gone.txt"), "gone\n");
  env_["ZEP_PRINTER"] = "|rm vb/gone.txt; cat > piped.prn";
  RunResult r = zep({"va/*.txt", "vb/*.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + progress("va/big.txt"));
  EXPECT_EQ(r.err, "Cannot open input file: vb/gone.txt");
  std::string piped = read_file(path("piped.prn"));
  EXPECT_TRUE(piped.starts_with(kSetup + std::string(124, 'b')));
  EXPECT_TRUE(piped.ends_with(std::string(big.size() % 124, 'b') + kReset +
                              "\f"));
}

TEST_F(ZepTest, HundredMegabytesWithoutALineFeed) {
  const std::size_t size = 100'000'000;
  {
    std::ofstream out(path("oneline.txt"), std::ios::binary);
    std::string block(1 << 20, 'x');
    for (std::size_t left = size; left > 0;) {
      std::size_t n = std::min(left, block.size());
      out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
  }
  RunResult r = zep({"oneline.txt", "-l"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::size_t pieces = (size + 123) / 124;
  const std::size_t form_feeds = pieces / 64;
  EXPECT_EQ(fs::file_size(printer_path()),
            kSetup.size() + size + form_feeds + kReset.size());
  std::ifstream printed_file(printer_path(), std::ios::binary);
  std::string page(kSetup.size() + 64 * 124 + 2, '\0');
  printed_file.read(page.data(), static_cast<std::streamsize>(page.size()));
  EXPECT_EQ(page, kSetup + std::string(64 * 124, 'x') + "\fx");
}

TEST_F(ZepTest, EveryByteValue) {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != 0x1a)
      bytes += static_cast<char>(b);
  write_file(path("all.bin"), bytes + "\x1a" + "after the end\n");
  std::string expected;
  for (char c : bytes)
    if (c != '\r')
      expected += c;
  RunResult r = zep({"all.bin", "-n"});
  EXPECT_EQ(r.status, 0);
  // Line feed at 0x0A; the rest, 244 bytes, comes as 124 + 120.
  std::size_t lf = expected.find('\n');
  EXPECT_EQ(printed(), kSetup + "    1:  " + expected.substr(0, lf + 1) +
                           "    2:  " + expected.substr(lf + 1, 124) +
                           "    3:  " + expected.substr(lf + 125) + kReset +
                           "\f");
}

TEST_F(ZepTest, AwkwardNames) {
  const std::vector<std::string> names = {"with space.txt", "new\nline.txt",
                                          "bad\xff\xfe.txt", "-dash.txt"};
  std::vector<std::string> args = {"-dash.txt"};  // first: a file, not an option
  std::string out = kBanner, printer;
  for (const std::string& name : names) {
    write_file(path(name), "x\n");
    if (name != "-dash.txt")
      args.push_back(name);
  }
  args.push_back("-h");
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    // On the console a control character in a name shows as '?'; the
    // printer gets the name as it is.
    std::string shown = args[i];
    std::replace(shown.begin(), shown.end(), '\n', '?');
    out += progress(shown);
    printer += kSetup + header1(args[i]) + "x\n" + kReset + "\f";
  }
  RunResult r = zep(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(printed(), printer);
}

TEST_F(ZepTest, TenThousandArguments) {
  std::vector<std::string> args(10000, "b.txt");
  RunResult r = zep(args);
  EXPECT_EQ(r.status, 0);
  std::string one = kSetup + "one\ntwo" + kReset + "\f";
  std::string all;
  for (int i = 0; i < 10000; ++i)
    all += one;
  EXPECT_EQ(printed(), all);
  EXPECT_EQ(r.out.size(), kBanner.size() + 10000 * progress("b.txt").size());
}

// 100,000 files, half of them *.TXT, made once for the suite.
class ManyFilesTest : public ZepTest {
 protected:
  static constexpr int kFiles = 100000;
  static void SetUpTestSuite() {
    many_ = fs::temp_directory_path() /
            ("zep_many_" + std::to_string(getpid()));
    fs::create_directories(many_);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "F%06d.%s", i,
                    i % 2 == 0 ? "TXT" : "doc");
      write_file((many_ / name).string(), "x\n");
    }
  }
  static void TearDownTestSuite() { fs::remove_all(many_); }
  void SetUp() override {
    ZepTest::SetUp();
    fs::create_directory_symlink(many_, dir_ / "many");
  }

  static inline fs::path many_;
};

TEST_F(ManyFilesTest, PatternMatchingHalfOfThem) {
  env_["ZEP_PRINTER"] = "/dev/null";
  RunResult r = zep({"many/*.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::size_t done = 0;
  for (std::size_t at = 0; (at = r.out.find(" Done.\n", at)) != std::string::npos;
       ++at)
    ++done;
  EXPECT_EQ(done, static_cast<std::size_t>(kFiles / 2));
  EXPECT_EQ(r.out.find(".doc"), std::string::npos);
}

#ifndef ZEP_SANITIZED  // the sanitizers reserve far more address space
TEST_F(ManyFilesTest, ArgumentsThatDoNotFitInMemory) {
  // Find the least address space in which zep starts and shows its usage,
  // then give the expansion of 50,000 names little more than that.
  long enough = 0;
  for (long limit = 4 << 20; limit < (512 << 20); limit += 256 << 10) {
    RunOptions options;
    options.address_space_limit = limit;
    if (run_zep({}, env_, dir_.string(), options).status == 0) {
      enough = limit;
      break;
    }
  }
  ASSERT_GT(enough, 0);
  RunOptions options;
  options.address_space_limit = enough + (512 << 10);
  RunResult r = run_zep({"many/*.TXT"}, env_, dir_.string(), options);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Abnormal program termination\n");
  EXPECT_FALSE(printed());
}
#endif

struct InterruptCase {
  const char* name;
  int signal;
  bool command;  // through a command, which is cancelled, not finished
};

TEST_F(ZepTest, Interrupted) {
  std::string text;
  for (int i = 0; text.size() < (40 << 20); ++i)
    text += "line " + std::to_string(i) + "\r\n";
  write_file(path("big.txt"), text);
  ASSERT_EQ(zep({"big.txt"}).status, 0);
  const std::string full = read_file(printer_path());

  const InterruptCase cases[] = {
      {"sigint_file", SIGINT, false},
      {"sigterm_file", SIGTERM, false},
      {"sigterm_command", SIGTERM, true},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(printer_path());
    fs::remove(path("piped.prn"));
    const std::string target = c.command ? path("piped.prn") : printer_path();
    env_["ZEP_PRINTER"] = c.command ? "|cat > piped.prn" : printer_path();
    RunningZep running = start_zep({"big.txt"}, env_, dir_.string());
    // Wait for the listing to be under way.
    for (int i = 0; i < 5000; ++i) {
      if (fs::exists(target) && fs::file_size(target) > 0)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(running.pid, c.signal);
    RunResult r = finish_zep(running);
    EXPECT_EQ(r.status, 128 + c.signal);
    EXPECT_EQ(r.out, kBanner + "Printing file: big.txt . . .");
    EXPECT_EQ(r.err, "");
    std::string got = read_file(target);
    ASSERT_LT(got.size(), full.size()) << "interrupted part-way";
    if (c.command) {
      // Nothing more after the interrupt: a prefix, with no reset added.
      EXPECT_TRUE(full.starts_with(got));
    } else {
      // What was buffered, then the reset sequence.
      ASSERT_TRUE(got.ends_with(kReset));
      EXPECT_TRUE(full.starts_with(got.substr(0, got.size() - kReset.size())));
    }
  }
}

}  // namespace
}  // namespace zep::testing
