// Runs zep.exe under Wine on real files, started with command lines as a
// user types them, and compares exact bytes: the printer stream, both
// console streams and the exit status.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "e2e/expected_texts.h"
#include "win32/win32_runner.h"

namespace zep::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as it is. A file that cannot be opened reads as empty, so printed()
// looks for the file first.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before zep
// starts.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a directory of its own, filled with small input files, and runs zep inside it.
// Relative names on the command line and in ZEP_PRINTER therefore land in that directory.
class ZepExeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zep_win_" + std::to_string(::GetCurrentProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process IDs come round again, so a directory left by an earlier run may bear this name.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pat");
    // The two files differ on purpose: a.txt has CR LF line ends, b.txt a bare LF and no line end
    // at the last line.
    write_bytes(dir_ / "a.txt", "alpha\r\nbeta\r\n");
    write_bytes(dir_ / "b.txt", "one\ntwo");
    write_bytes(dir_ / "my file.txt", "spaced\r\n");
    write_bytes(dir_ / "pat" / "R.TXT", "r\n");
    write_bytes(dir_ / "pat" / "r.doc", "doc\n");
    // The fixed time keeps page headers the same from run to run.
    env_ = {{L"SOURCE_DATE_EPOCH", L"636800740"}, {L"ZEP_PRINTER", L"out.prn"}};
  }
  void TearDown() override {
    // With an error_code, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // `line` starts with the program's name, as typed. env_ is read at the call, so a test changes
  // it beforehand.
  RunResult zep(const std::wstring& line) {
    return run_program(windows_path(ZEP_EXE), line, env_, dir_.wstring());
  }
  // nullopt tells a printer file that was never made from one that is empty.
  std::optional<std::string> printed(const char* name = "out.prn") const {
    if (!fs::exists(dir_ / name))
      return std::nullopt;
    return read_bytes(dir_ / name);
  }

  fs::path dir_;
  std::map<std::wstring, std::wstring> env_;
};

// `out` and `err` are written with bare line feeds; the loop puts them through crlf before
// comparing.
struct Case {
  const char* name;
  const wchar_t* line;                 // as typed, after "zep"
  std::optional<std::string> printer;  // nullopt: never opened
  std::string out;                     // after the banner
  std::string err;
  unsigned long status;
};

// The names of the files a run listed, from its progress messages, sorted:
// the directory search decides their order.
std::vector<std::string> listed_names(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream lines(out);
  // getline stops at the LF and leaves the CR, hence the '\r' in the ending. The prefix is 15
  // characters and the ending 13: a line of 33 characters for a.txt leaves 33 - 15 - 13 = 5.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Printing file: ") && line.ends_with(" . . . Done.\r"))
      names.push_back(line.substr(15, line.size() - 15 - 13));
  // Sorted by character code, so capitals come before small letters: ONE.TXT, Three.Txt, two.txt.
  std::sort(names.begin(), names.end());
  return names;
}

// The messages follow one another with no line end between them: abc and def give "Cannot open
// input file: abcCannot open input file: def".
std::string open_failures(std::initializer_list<const char*> names) {
  std::string text;
  for (const char* name : names)
    text += std::string("Cannot open input file: ") + name;
  return text;
}

// Every splitting rule and both quoted-argument edge cases, end to end:
// which names zep tries shows how it split the line.
TEST_F(ZepExeTest, CommandLinesAsTyped) {
  // What a.txt prints with no options, closing form feed included. The cases with -l expect the
  // same shape without that form feed.
  const std::string a = kSetup + "alpha\nbeta\n" + kReset + "\f";
  // Options count only after the last file name. In `-h a.txt` the -h is tried as a file, and an
  // empty argument at the end makes the -h before it a file name too. The status is 1 as soon as
  // one name fails, even when other files print.
  const Case cases[] = {
      {"no_arguments", L"", std::nullopt, "", kUsage, 0},
      {"only_separators", L" \t\r ", std::nullopt, "", kUsage, 0},
      {"only_an_option", L"-h", std::nullopt, "", "", 0},
      {"unknown_pattern_option", L"-?", std::nullopt, "", "", 0},
      {"plain", L"a.txt", a, progress("a.txt"), "", 0},
      {"tab_and_cr_separate", L"a.txt\t-n\r",
       kSetup + "    1:  alpha\n    2:  beta\n" + kReset + "\f",
       progress("a.txt"), "", 0},
      {"quoted_name_with_space", L"\"my file.txt\" -l",
       kSetup + "spaced\n" + kReset, progress("my file.txt"), "", 0},
      {"quote_inside_word_ends_it", L"abc\"def ghi\"", std::nullopt, "",
       open_failures({"abc", "def", "ghi"}), 1},
      {"text_after_closing_quote_is_a_word", L"\"a.txt\"b.txt -l",
       kSetup + "alpha\nbeta\n" + kReset + kSetup + "one\ntwo" + kReset,
       progress("a.txt") + progress("b.txt"), "", 0},
      {"quoted_pattern_is_not_expanded", L"\"pat\\*.txt\"", std::nullopt, "",
       open_failures({"pat\\*.txt"}), 1},
      {"empty_quoted_argument_last_stops_the_scan", L"a.txt -h \"\"", a,
       progress("a.txt"), open_failures({"-h", ""}), 1},
      {"lone_quote_at_the_end_is_empty", L"a.txt -n \"", a, progress("a.txt"),
       open_failures({"-n", ""}), 1},
      {"backslash_quote_is_a_quote", L"say\\\"hi", std::nullopt, "",
       open_failures({"say\"hi"}), 1},
      {"backslash_quote_word_is_not_a_pattern", L"pat\\*.txt\\\"", std::nullopt,
       "", open_failures({"pat\\*.txt\""}), 1},
      {"option_before_file_is_a_file", L"-h a.txt", a, progress("a.txt"),
       open_failures({"-h"}), 1},
      {"unknown_option_ignored", L"a.txt -x -n",
       kSetup + "    1:  alpha\n    2:  beta\n" + kReset + "\f",
       progress("a.txt"), "", 0},
      {"options_apply_to_every_file", L"a.txt b.txt -q",
       kSetupNlq + "alpha\nbeta\n" + kReset + "\f" + kSetupNlq + "one\ntwo" +
           kReset + "\f",
       progress("a.txt") + progress("b.txt"), "", 0},
      {"missing_last", L"a.txt missing.txt", a, progress("a.txt"),
       open_failures({"missing.txt"}), 1},
      {"missing_first_still_fails", L"missing.txt a.txt", a, progress("a.txt"),
       open_failures({"missing.txt"}), 1},
      {"pattern_directory_as_typed", L"PAT\\*.TXT -l", kSetup + "r\n" + kReset,
       progress("PAT\\R.TXT"), "", 0},
      {"pattern_with_slash", L"pat/*.txt -l", kSetup + "r\n" + kReset,
       progress("pat/R.TXT"), "", 0},
      {"pattern_then_its_match", L"pat\\*.txt pat\\R.TXT -l",
       kSetup + "r\n" + kReset + kSetup + "r\n" + kReset,
       progress("pat\\R.TXT") + progress("pat\\R.TXT"), "", 0},
      {"pattern_without_match_stays", L"pat\\*.none", std::nullopt, "",
       open_failures({"pat\\*.none"}), 1},
      {"pattern_in_missing_directory_stays", L"nodir\\*.txt", std::nullopt, "",
       open_failures({"nodir\\*.txt"}), 1},
      {"directory_is_not_a_file", L"pat", std::nullopt, "",
       open_failures({"pat"}), 1},
      // A device is not a file to print: opening it would wait for input.
      {"devices_are_not_files", L"AUX com1 nul.txt pat\\LPT1.log CON a.txt",
       a, progress("a.txt"),
       open_failures({"AUX", "com1", "nul.txt", "pat\\LPT1.log", "CON"}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case that prints nothing would find the stream of the case before it.
    fs::remove(dir_ / "out.prn");
    RunResult r = zep(std::wstring(L"zep ") + c.line);
    EXPECT_EQ(printed(), c.printer);
    // The banner is expected in every case, even when only the usage text or nothing follows.
    EXPECT_EQ(r.out, crlf(kBanner + c.out));
    EXPECT_EQ(r.err, crlf(c.err));
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(ZepExeTest, PatternsMatchOnlyOrdinaryReadOnlyAndArchiveFiles) {
  fs::create_directory(dir_ / "attr");
  // A directory whose name fits the pattern; it must not be listed.
  fs::create_directory(dir_ / "attr" / "d.txt");
  const std::pair<const wchar_t*, DWORD> files[] = {
      {L"plain.txt", FILE_ATTRIBUTE_NORMAL},
      {L"ro.txt", FILE_ATTRIBUTE_READONLY},
      {L"ar.txt", FILE_ATTRIBUTE_ARCHIVE},
      {L"hid.txt", FILE_ATTRIBUTE_HIDDEN},
      {L"sys.txt", FILE_ATTRIBUTE_SYSTEM},
  };
  for (const auto& [name, attributes] : files) {
    write_bytes(dir_ / "attr" / name, "x\n");
    std::wstring path = (dir_ / "attr" / name).wstring();
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes));
    // Wine keeps DOS attributes in extended attributes; where the file
    // system has none, hidden and system cannot be set at all.
    if (attributes != FILE_ATTRIBUTE_NORMAL) {
      // Stops here if the attribute did not stick; otherwise a hidden file would be listed and the
      // pattern search would look wrong.
      ASSERT_TRUE(::GetFileAttributesW(path.c_str()) & attributes)
          << "this file system keeps no DOS attributes";
    }
  }
  // The pattern is in capitals and the files are not, so this also checks that matching ignores
  // case.
  RunResult r = zep(L"zep attr\\*.TXT -l");
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(listed_names(r.out),
            (std::vector<std::string>{"attr\\ar.txt", "attr\\plain.txt",
                                      "attr\\ro.txt"}));
  // Windows can refuse to delete a read-only file, so the attributes are cleared before TearDown
  // removes the directory.
  for (const auto& [name, attributes] : files)
    ::SetFileAttributesW((dir_ / "attr" / name).wstring().c_str(),
                         FILE_ATTRIBUTE_NORMAL);
}

// zep *.TXT -n with three matches: each listed once, numbered, named as
// the file system has it.
TEST_F(ZepExeTest, APatternListsEveryMatch) {
  fs::create_directory(dir_ / "three");
  for (const char* name : {"ONE.TXT", "two.txt", "Three.Txt"})
    write_bytes(dir_ / "three" / name, "x\r\n");
  // Has another extension, so it must stay out of the list.
  write_bytes(dir_ / "three" / "four.doc", "x\r\n");
  RunResult r = zep(L"zep three\\*.TXT -n");
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(listed_names(r.out),
            (std::vector<std::string>{"three\\ONE.TXT", "three\\Three.Txt",
                                      "three\\two.txt"}));
  std::string one = kSetup + "    1:  x\n" + kReset + "\f";
  // All three files hold the same text, so the stream is the same whatever order the search
  // returns them in. Numbering begins again at 1 in each.
  EXPECT_EQ(printed(), one + one + one);
}

TEST_F(ZepExeTest, HeaderTakesTheFixedTimeAndPrinterGetsBareLineFeeds) {
  RunResult r = zep(L"zep a.txt -h -n");
  EXPECT_EQ(r.status, 0u);
  // a.txt has CR LF line ends, yet the printer stream is expected with LF alone.
  EXPECT_EQ(printed(), kSetup + header1("a.txt") + "    1:  alpha\n" +
                           "    2:  beta\n" + kReset + "\f");
}

TEST_F(ZepExeTest, PrinterOnStandardOutputIsBinary) {
  // "-" sends the printer stream to standard output, so the banner and progress messages move to
  // standard error.
  env_[L"ZEP_PRINTER"] = L"-";
  RunResult r = zep(L"zep a.txt");
  EXPECT_EQ(r.status, 0u);
  // Compared without crlf: a stream in text mode would have put a CR before every LF.
  EXPECT_EQ(r.out, kSetup + "alpha\nbeta\n" + kReset + "\f");
  EXPECT_EQ(r.err, crlf(kBanner + progress("a.txt")));
}

TEST_F(ZepExeTest, PrinterCommandGetsTheStreamThroughCmd) {
  std::wstring copy = windows_path(COPY_STDIN_EXE);
  // After the '|' comes a command that reads the stream on its standard input. Its relative file
  // name lands in the test's directory.
  env_[L"ZEP_PRINTER"] = L"|" + copy + L" piped.prn";
  RunResult r = zep(L"zep a.txt b.txt");
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.err, "");
  // The command empties its file whenever it starts, so finding both documents there shows that it
  // ran once for the whole job.
  EXPECT_EQ(printed("piped.prn"), kSetup + "alpha\nbeta\n" + kReset + "\f" +
                                      kSetup + "one\ntwo" + kReset + "\f");

  // The 3 is the status the command exits with after copying everything. zep must report it and
  // itself return 1.
  env_[L"ZEP_PRINTER"] = L"|" + copy + L" piped.prn 3";
  r = zep(L"zep a.txt");
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, crlf("Cannot write to printer: " + fs::path(copy).string() +
                        " piped.prn 3 exited with status 3\n"));
}

TEST_F(ZepExeTest, PrinterFailures) {
  struct FailureCase {
    const char* name;
    const wchar_t* printer;
    std::string err;
  };
  const FailureCase cases[] = {
      {"is_a_file_to_print", L"a.txt",
       "Cannot open printer: a.txt: is also a file to print\n"},
      {"missing_directory", L"no\\such\\x.prn",
       "Cannot open printer: no\\such\\x.prn: "},
      {"no_command", L"|",
       "Cannot open printer: |: ZEP_PRINTER names no "
       "command after the '|'\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    env_[L"ZEP_PRINTER"] = c.printer;
    RunResult r = zep(L"zep a.txt");
    EXPECT_EQ(r.status, 1u);
    // No progress line is expected: the printer fails before any file is listed.
    EXPECT_EQ(r.out, crlf(kBanner));
    // Only the start is compared, because the missing directory's message goes on with a reason
    // not spelled out here.
    EXPECT_TRUE(r.err.starts_with(crlf(c.err))) << r.err;
    EXPECT_TRUE(r.err.ends_with("\r\n")) << r.err;
  }
  // The refused printer name was a.txt itself, which must still hold its text.
  EXPECT_EQ(read_bytes(dir_ / "a.txt"), "alpha\r\nbeta\r\n");
}

TEST_F(ZepExeTest, NoSpoolerPrinterIsReported) {
  // Set but empty, which must count as naming no printer. run_program has already dropped any
  // inherited LPDEST and PRINTER.
  env_[L"ZEP_PRINTER"] = L"";
  // Points CUPS at a local port where no print server is expected, so a default printer on the
  // machine running the tests does not change the result.
  env_[L"CUPS_SERVER"] = L"127.0.0.1:1";
  RunResult r = zep(L"zep a.txt");
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, crlf("Cannot open printer: no default printer is set; "
                        "choose one in the printer settings, set LPDEST, or "
                        "set ZEP_PRINTER to a port, a file or |COMMAND\n"));
}

TEST_F(ZepExeTest, HelpAndVersionOnStandardOutput) {
  RunResult r = zep(L"zep --version");
  EXPECT_EQ(r.status, 0u);
  // ZEP_VERSION_TEXT is joined to its neighbours by the compiler, so it has to be a string
  // literal.
  EXPECT_EQ(r.out, "zep " ZEP_VERSION_TEXT "\r\n");
  // Asking for the version must not open the printer.
  EXPECT_EQ(printed(), std::nullopt);
}

}  // namespace
}  // namespace zep::testing
