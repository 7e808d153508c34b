// zep.com under DOSBox, each case a DOSBox of its own with the case's
// commands in its [autoexec]: the printer stream, both console streams
// and the exit status, held against what the Linux zep gives on the same
// files. The DOS build is made apart; scripts/test names its zep.com in
// ZEP_DOS_COM, with capture.com beside it to take standard error and the
// status, which COMMAND.COM cannot redirect.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

struct DosRun {
  int status = -1;
  std::string out;      // standard output, CR LF as LF
  std::string raw_out;  // standard output as written
  std::string err;      // standard error, CR LF as LF
  std::optional<std::string> printed;
};

std::string without_cr(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      out += text[i];
  return out;
}

// "M/D/YYYY HH:MM" as a page header shows it, for the host's time in UTC.
std::string header_time(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%d/%d/%d  %2d:%02d", tm.tm_mon + 1,
                tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
  return text;
}

class DosTest : public ZepTest {
 protected:
  void SetUp() override {
    ZepTest::SetUp();
    const char* com = std::getenv("ZEP_DOS_COM");
    if (com == nullptr || *com == '\0')
      GTEST_SKIP() << "set ZEP_DOS_COM to a built zep.com";
    fs::path program(com);
    fs::copy_file(program, dir_ / "ZEP.COM");
    fs::copy_file(program.parent_path() / "capture.com", dir_ / "CAPTURE.COM");
    fs::create_directory(dir_ / "home");
    write_file(path("LONG.TXT"), std::string(300, 'x') + "\r\n" +
                                     std::string(1000, 'y') + "\r\nshort\r\n");
    write_file(path("CTRLZ.TXT"), "before\r\nhalf\x1a after\r\nnever\r\n");
    std::string big;
    for (int i = 1; i <= 12000; ++i)
      big += "line " + std::to_string(i) + " of a long file\tand a tab\r\n";
    write_file(path("BIG.TXT"), big);
    for (const char* name : {"D.LST", "B.LST", "A.LST", "C.LST"})
      write_file(path(name), std::string("list ") + name + "\r\n");
    for (int i = 1; i <= 20; ++i)
      write_file(path("F" + std::to_string(i) + ".DOC"),
                 "file " + std::to_string(i) + "\n");
  }

  // zep.com with `tail` as its DOS command line and these variables set
  // in DOS's environment; ZEP_PRINTER=OUT.PRN and SOURCE_DATE_EPOCH unless
  // `variables` says otherwise (an empty value leaves one unset). Given
  // `memory_kb`, zep.com gets only that much memory.
  DosRun run_dos(const std::string& tail,
                 std::map<std::string, std::string> variables = {},
                 int memory_kb = 0) {
    variables.try_emplace("ZEP_PRINTER", "OUT.PRN");
    variables.try_emplace("SOURCE_DATE_EPOCH", kEpoch);
    for (const char* name : {"OUT.TXT", "ERR.TXT", "STATUS.TXT", "OUT.PRN"})
      fs::remove(dir_ / name);
    std::string config =
        "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
        "[dos]\nems=false\n[autoexec]\n";
    config += "mount c " + dir_.string() + "\nc:\n";
    for (const auto& [name, value] : variables)
      if (!value.empty())
        config += "set " + name + "=" + value + "\n";
    config += "capture ";
    if (memory_kb > 0)
      config += "/" + std::to_string(memory_kb) + " ";
    config += "zep.com " + tail + " > OUT.TXT\nexit\n";
    write_file(path("dosbox.conf"), config);
    std::string command = "cd " + dir_.string() +
                          " && HOME=" + path("home") +
                          " TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy"
                          " timeout 120 dosbox -conf dosbox.conf"
                          " >dosbox.log 2>&1";
    int dosbox_status = -1;
    command_output(command, &dosbox_status);
    EXPECT_EQ(dosbox_status, 0) << read_file(path("dosbox.log"));
    DosRun run;
    if (fs::exists(path("STATUS.TXT")))
      run.status = std::atoi(read_file(path("STATUS.TXT")).c_str());
    if (fs::exists(path("OUT.TXT")))
      run.raw_out = read_file(path("OUT.TXT"));
    run.out = without_cr(run.raw_out);
    if (fs::exists(path("ERR.TXT")))
      run.err = without_cr(read_file(path("ERR.TXT")));
    if (fs::exists(path("OUT.PRN")))
      run.printed = read_file(path("OUT.PRN"));
    return run;
  }

  // The Linux zep on the same files, its printer in a file of its own.
  RunResult run_linux(const std::vector<std::string>& args,
                      std::optional<std::string>* printed_bytes) {
    fs::remove(printer_path());
    RunResult r = zep(args);
    *printed_bytes = printed();
    fs::remove(printer_path());
    return r;
  }
};

// Each case: the DOS command line, and the same arguments as the Linux zep
// is given them.
struct SameAsLinux {
  const char* name;
  std::string tail;
  std::vector<std::string> args;
};

TEST_F(DosTest, ListsAsLinuxDoes) {
  const SameAsLinux cases[] = {
      {"usage", "", {}},
      {"only_an_option", "-h", {"-h"}},
      {"help", "--help", {"--help"}},
      {"version", "--version", {"--version"}},
      {"plain", "a.txt", {"a.txt"}},
      {"headers", "130.txt -h", {"130.txt", "-h"}},
      {"numbers", "130.txt -n", {"130.txt", "-n"}},
      {"near_letter_quality", "a.txt b.txt -q", {"a.txt", "b.txt", "-q"}},
      {"last_page_kept", "b.txt a.txt -l", {"b.txt", "a.txt", "-l"}},
      {"every_option",
       "130.txt LONG.TXT -h -n -q",
       {"130.txt", "LONG.TXT", "-h", "-n", "-q"}},
      {"unknown_and_combined_options_ignored",
       "a.txt -x -hn",
       {"a.txt", "-x", "-hn"}},
      {"option_before_file_is_a_file", "-h a.txt", {"-h", "a.txt"}},
      {"long_lines", "LONG.TXT", {"LONG.TXT"}},
      {"long_lines_numbered", "LONG.TXT -n -h", {"LONG.TXT", "-n", "-h"}},
      {"ctrl_z_ends_the_text", "CTRLZ.TXT -n", {"CTRLZ.TXT", "-n"}},
      {"a_big_file", "BIG.TXT -h -n", {"BIG.TXT", "-h", "-n"}},
      {"many_files",
       "F1.DOC F2.DOC F3.DOC F4.DOC F5.DOC F6.DOC F7.DOC F8.DOC F9.DOC "
       "F10.DOC F11.DOC F12.DOC F13.DOC F14.DOC F15.DOC -h",
       {"F1.DOC", "F2.DOC", "F3.DOC", "F4.DOC", "F5.DOC", "F6.DOC", "F7.DOC",
        "F8.DOC", "F9.DOC", "F10.DOC", "F11.DOC", "F12.DOC", "F13.DOC",
        "F14.DOC", "F15.DOC", "-h"}},
      // DOSBox finds a directory's names in sorted order.
      {"wildcard_in_dos_order",
       "*.LST -h",
       {"A.LST", "B.LST", "C.LST", "D.LST", "-h"}},
      {"wildcard_of_one_character", "?.LST", {"A.LST", "B.LST", "C.LST",
                                              "D.LST"}},
      {"wildcard_of_many_files",
       "F*.DOC -n",
       {"F1.DOC", "F10.DOC", "F11.DOC", "F12.DOC", "F13.DOC", "F14.DOC",
        "F15.DOC", "F16.DOC", "F17.DOC", "F18.DOC", "F19.DOC", "F2.DOC",
        "F20.DOC", "F3.DOC", "F4.DOC", "F5.DOC", "F6.DOC", "F7.DOC", "F8.DOC",
        "F9.DOC", "-n"}},
      {"pattern_without_match_stays", "*.NONE", {"*.NONE"}},
      {"missing_last", "a.txt missing.txt", {"a.txt", "missing.txt"}},
      {"missing_first_still_fails", "missing.txt a.txt",
       {"missing.txt", "a.txt"}},
      {"two_missing_run_together", "x y", {"x", "y"}},
      {"directory_is_not_a_file", "adir", {"adir"}},
      {"quoted_names", "\"a.txt\" \"b.txt\" -n", {"a.txt", "b.txt", "-n"}},
  };
  for (const SameAsLinux& c : cases) {
    SCOPED_TRACE(c.name);
    DosRun dos = run_dos(c.tail);
    std::optional<std::string> linux_printed;
    RunResult linux = run_linux(c.args, &linux_printed);
    EXPECT_EQ(dos.printed, linux_printed);
    EXPECT_EQ(dos.out, linux.out);
    EXPECT_EQ(dos.err, linux.err);
    EXPECT_EQ(dos.status, linux.status);
  }
}

TEST_F(DosTest, PrinterOnStandardOutputIsBinary) {
  // Raw bytes on standard output: the CR LFs of the text and the printer's
  // codes as they are; the messages go to standard error.
  for (const char* file : {"a.txt", "CTRLZ.TXT", "BIG.TXT"}) {
    SCOPED_TRACE(file);
    DosRun dos = run_dos(std::string(file) + " -h", {{"ZEP_PRINTER", "-"}});
    env_["ZEP_PRINTER"] = "-";
    RunResult linux = zep({file, "-h"});
    EXPECT_EQ(dos.raw_out, linux.out);
    EXPECT_EQ(dos.err, linux.err);
    EXPECT_EQ(dos.status, 0);
  }
}

TEST_F(DosTest, SourceDateEpochFromDosEnvironment) {
  // What cannot be a time is reported, as on Linux, and the clock used.
  for (const char* epoch : {"-5", "12x", "999999999999999"}) {
    SCOPED_TRACE(epoch);
    DosRun dos = run_dos("a.txt", {{"SOURCE_DATE_EPOCH", epoch}});
    env_["SOURCE_DATE_EPOCH"] = epoch;
    std::optional<std::string> linux_printed;
    RunResult linux = run_linux({"a.txt"}, &linux_printed);
    EXPECT_EQ(dos.printed, linux_printed);
    EXPECT_EQ(dos.out, linux.out);
    EXPECT_EQ(dos.err, linux.err);
    EXPECT_EQ(dos.status, linux.status);
  }
}

TEST_F(DosTest, SubdirectoryPatternsTakeDosSeparators) {
  // The name as it was found, under the directory as it was typed.
  DosRun dos = run_dos("pat\\*.txt pat/*.txt");
  EXPECT_EQ(dos.out, kBanner + progress("pat\\R.TXT") + progress("pat/R.TXT"));
  EXPECT_EQ(dos.printed, kSetup + "r\n" + kReset + "\f" + kSetup + "r\n" +
                             kReset + "\f");
  EXPECT_EQ(dos.status, 0);
}

TEST_F(DosTest, QuotedPatternIsAName) {
  // A name no DOS file can have: DOS is not asked to match it.
  DosRun dos = run_dos("\"*.LST\" \"A?LST\"");
  EXPECT_EQ(dos.out, kBanner);
  EXPECT_EQ(dos.err,
            "Cannot open input file: *.LSTCannot open input file: A?LST");
  EXPECT_EQ(dos.printed, std::nullopt);
  EXPECT_EQ(dos.status, 1);
}

TEST_F(DosTest, HeaderTakesDosClock) {
  // DOSBox sets DOS's clock from the host's at its start.
  std::time_t before = std::time(nullptr);
  DosRun dos = run_dos("a.txt -h", {{"SOURCE_DATE_EPOCH", ""}});
  std::time_t after = std::time(nullptr);
  ASSERT_TRUE(dos.printed);
  const std::size_t start = kSetup.size() + std::string("a.txt\t\t\t").size();
  std::string shown = dos.printed->substr(start, dos.printed->find('\t', start) - start);
  EXPECT_TRUE(shown == header_time(before) || shown == header_time(after))
      << shown << " is not " << header_time(before);
}

TEST_F(DosTest, TooLittleMemoryEndsAsDosProgramsDid) {
  // zep.com needs some 370 KB: the program, its stack and two buffers of
  // 128 KB. With less, the allocator ends the run where the file's buffer
  // is made, after the printer's set-up went out.
  DosRun starved = run_dos("a.txt", {}, 300);
  EXPECT_EQ(starved.status, 3);
  EXPECT_EQ(starved.err, "Abnormal program termination\n");
  EXPECT_EQ(starved.printed, kSetup);
  DosRun enough = run_dos("a.txt", {}, 400);
  EXPECT_EQ(enough.status, 0);
  EXPECT_EQ(enough.printed, kSetup + "alpha\nbeta\n" + kReset + "\f");
}

struct DosOnly {
  const char* name;
  std::string tail;
  std::map<std::string, std::string> variables;
  std::string out;  // after the banner
  std::string err;
  int status;
};

TEST_F(DosTest, DosPrinters) {
  const DosOnly cases[] = {
      // PRN, DOSBox's printer port, takes the bytes.
      {"prn_by_default", "a.txt", {{"ZEP_PRINTER", ""}}, progress("a.txt"),
       "", 0},
      {"prn_named", "a.txt", {{"ZEP_PRINTER", "PRN"}}, progress("a.txt"), "",
       0},
      {"nul_takes_everything", "a.txt b.txt", {{"ZEP_PRINTER", "nul"}},
       progress("a.txt") + progress("b.txt"), "", 0},
      // DOSBox has one printer port: LPT2 is no device there, and no file
      // of that name is made.
      {"a_port_that_is_not_there",
       "a.txt",
       {{"ZEP_PRINTER", "LPT2"}},
       "",
       "Cannot open printer: LPT2: No such file or directory; check that the "
       "printer is connected and switched on\n",
       1},
      {"printer_file_is_a_file_to_print",
       "a.txt b.txt",
       {{"ZEP_PRINTER", "B.TXT"}},
       "",
       "Cannot open printer: B.TXT: is also a file to print\n",
       1},
  };
  for (const DosOnly& c : cases) {
    SCOPED_TRACE(c.name);
    DosRun dos = run_dos(c.tail, c.variables);
    EXPECT_EQ(dos.out, kBanner + c.out);
    EXPECT_EQ(dos.err, c.err);
    EXPECT_EQ(dos.status, c.status);
  }
  EXPECT_EQ(read_file(path("b.txt")), "one\ntwo");
  EXPECT_FALSE(fs::exists(path("LPT2")));
  EXPECT_FALSE(fs::exists(path("NUL")));
}

}  // namespace
}  // namespace zep::testing
