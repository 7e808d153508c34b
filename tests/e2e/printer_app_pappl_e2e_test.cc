// zep-printer-app end to end, where PAPPL itself failed it: device browsing
// without a DNS-SD daemon, the state file's saving, printers added while the
// server runs, and the web page's labels for the vendor options.

#include <cups/cups.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstring>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

constexpr int kNoNamespaces = 77;

// Joins a network of the process's own, with only its loopback (up), and
// a /run of its own: nothing the server browses or broadcasts leaves this
// machine, no D-Bus system bus (so no avahi-daemon) is reachable whatever
// runs here, and a server run as root has its domain socket to itself.
bool enter_own_namespaces() {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWNET | CLONE_NEWNS | (uid ? CLONE_NEWUSER : 0)) != 0)
    return false;
  if (uid) {
    write_file("/proc/self/setgroups", "deny");
    write_file("/proc/self/uid_map",
               std::to_string(uid) + " " + std::to_string(uid) + " 1");
    write_file("/proc/self/gid_map",
               std::to_string(gid) + " " + std::to_string(gid) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0)
    return false;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq lo{};
  std::strcpy(lo.ifr_name, "lo");
  bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &lo) == 0;
  lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
  up = up && ioctl(fd, SIOCSIFFLAGS, &lo) == 0;
  close(fd);
  return up;
}

// Runs `body` in a child process in namespaces of its own; what went
// wrong there, "" when nothing. *skipped when it cannot have them.
std::string in_own_namespaces(const std::function<std::string()>& body,
                              bool* skipped) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0)
    return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    const bool entered = enter_own_namespaces();
    const std::string wrong = entered ? body() : "";
    for (std::size_t done = 0; done < wrong.size();) {
      const ssize_t n =
          write(pipe_fds[1], wrong.data() + done, wrong.size() - done);
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    _exit(entered ? 0 : kNoNamespaces);
  }
  close(pipe_fds[1]);
  std::string wrong;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    wrong.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  *skipped = WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespaces;
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !*skipped))
    wrong += "the test's own process did not end well (status " +
             std::to_string(status) + ")";
  return wrong;
}

fs::path test_root(const std::string& name) {
  return fs::temp_directory_path() /
         ("zep_pappl_" + name + "_" + std::to_string(getpid()));
}

// A test's own directory, removed however the test ends.
struct TestDirectory {
  explicit TestDirectory(const std::string& name) : path(test_root(name)) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TestDirectory() { fs::remove_all(path); }
  const fs::path path;
};

std::string file_device(const fs::path& folder) {
  return "file://" + folder.string() + "?ext=prn";
}

// zep-printer-app's sub-command `words`, run as the server's own user
// would (its HOME and TMPDIR); what it says on both streams.
std::string subcommand(const fs::path& root, const std::string& words,
                       int* status) {
  return command_output("HOME=" + (root / "home").string() +
                            " TMPDIR=" + (root / "tmp").string() +
                            " " ZEP_PRINTER_APP_BINARY " " + words + " 2>&1",
                        status);
}

// Waits for `done`, a minute at most.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 600; ++i) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

using Response = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

// The printer's Get-Printer-Attributes response, every attribute, asked
// for in English whatever the test's locale.
Response printer_attributes(const PrinterApp& app) {
  Response response(nullptr, &ippDelete);
  http_t* http = httpConnect2("localhost", app.port(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
  if (!http)
    return response;
  ipp_t* request = ippNew();
  ippSetOperation(request, IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippSetRequestId(request, 1);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_CHARSET,
               "attributes-charset", nullptr, "utf-8");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE,
               "attributes-natural-language", nullptr, "en");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               app.uri().c_str());
  response.reset(cupsDoRequest(http, request, "/ipp/print/fx"));
  httpClose(http);
  return response;
}

// Wakes the server's main loop, which saves the state between accepting
// connections: a connection that asks nothing (and logs little).
void wake(const PrinterApp& app) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(app.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
}

// Waits for the server to save a state file that holds `text`.
bool saved(const PrinterApp& app, const fs::path& state,
           const std::string& text) {
  return eventually([&] {
    wake(app);
    return read_file(state.string()).find(text) != std::string::npos;
  });
}

int times_listed(ipp_t* response, const char* name) {
  int times = 0;
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr;
       attr = ippNextAttribute(response))
    times += ippGetName(attr) && std::strcmp(ippGetName(attr), name) == 0;
  return times;
}

std::string value_of(ipp_t* response, const char* name) {
  char text[2048] = "";
  if (ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO))
    ippAttributeString(attr, text, sizeof text);
  return text;
}

// Sets the printer's attributes given as ipptool ATTR lines.
void set_printer(const PrinterApp& app, const std::string& attributes) {
  int status = 0;
  const std::string said =
      app.ipptool("{\n  NAME \"Set-Printer-Attributes\"\n" +
                      operation("Set-Printer-Attributes") +
                      "  GROUP printer-attributes-tag\n" + attributes +
                      "  STATUS successful-ok\n}\n",
                  "", &status);
  EXPECT_EQ(status, 0) << said;
}

// The lines of `log` that speak of `topic`.
std::string lines_about(const std::string& topic, const std::string& log) {
  std::istringstream in(log);
  std::string line, lines;
  while (std::getline(in, line))
    if (line.find(topic) != std::string::npos)
      lines += line + "\n";
  return lines;
}

// ipptool ATTR lines for the printer's contact, by name.
std::string contact(const std::string& name) {
  return "  ATTR collection printer-contact-col {\n"
         "    MEMBER name contact-name \"" +
         name + "\"\n  }\n";
}

// Browsing for devices finds no DNS-SD daemon: the web page that lists
// them and the `devices` sub-command say so, and the server lives on.
TEST(PrinterAppPapplTest, DeviceBrowsingWithoutDnsSdSaysSo) {
  const fs::path root = test_root("browse");
  bool skipped = false;
  const std::string wrong = in_own_namespaces(
      [&] {
        std::string wrong;
        PrinterApp app(root, file_device(root / "out"));
        if (!app.ready())
          return "the server did not start: " + app.errors();
        int status = 0;
        const std::string page = command_output(
            "curl -s -S -m 120 http://localhost:" + std::to_string(app.port()) +
                "/addprinter 2>&1",
            &status);
        if (status != 0 || page.find("</html>") == std::string::npos)
          wrong += "GET /addprinter gave no whole page (curl " +
                   std::to_string(status) + ")\n";
        if (!app.alive())
          wrong += "the server died of GET /addprinter\n";
        if (app.log().find("no DNS-SD") == std::string::npos)
          wrong += "its log does not say there is no DNS-SD\n";
        const std::string devices = subcommand(root, "devices", &status);
        if (status != 0 || devices.find("no DNS-SD") == std::string::npos)
          wrong += "devices, exit " + std::to_string(status) + ": " + devices;
        return wrong;
      },
      &skipped);
  if (skipped)
    GTEST_SKIP() << "no network and mount namespaces of our own here";
  EXPECT_EQ(wrong, "");
}

// A printer added while the server runs has its own printer-id, so that
// the sub-commands that find printers by it take it at once.
TEST(PrinterAppPapplTest, APrinterAddedAtRunTimeCanBeDefaultAndDeleted) {
  const fs::path root = test_root("add");
  bool skipped = false;
  const std::string wrong = in_own_namespaces(
      [&] {
        PrinterApp app(root, file_device(root / "out"));
        if (!app.ready())
          return "the server did not start: " + app.errors();
        fs::create_directories(root / "extra");
        const struct {
          std::string words;
          std::string said;
        } steps[] = {
            {"add -d extra -v '" + file_device(root / "extra") + "' -m fx850",
             ""},
            {"default -d extra", ""},
            {"default", "extra\n"},
            {"delete -d extra", ""},
            {"printers", "fx\n"},
        };
        std::string wrong;
        for (const auto& step : steps) {
          int status = 0;
          const std::string said = subcommand(root, step.words, &status);
          if (status != 0 || said != step.said)
            wrong += step.words + ": exit " + std::to_string(status) + ": " +
                     said + "\n";
        }
        return wrong;
      },
      &skipped);
  if (skipped)
    GTEST_SKIP() << "no network and mount namespaces of our own here";
  EXPECT_EQ(wrong, "");
}

// A state file whose directories are not there yet: they are made, and
// the printer's defaults set over IPP are there after a restart.
TEST(PrinterAppPapplTest, TheStateFilesDirectoryIsMade) {
  const TestDirectory directory("state_dir");
  const fs::path& base = directory.path;
  const fs::path state = base / "made" / "here" / "state";
  const std::vector<std::string> settings = {"-o",
                                             "state-file=" + state.string()};
  {
    PrinterApp app(base / "first", file_device(base / "out"), settings);
    ASSERT_TRUE(app.ready()) << app.errors();
    set_printer(app, "  ATTR integer zep-pitch-default 17\n");
    EXPECT_TRUE(saved(app, state, "zep-pitch-default 17"))
        << lines_about("system state", app.log());
  }
  PrinterApp again(base / "again", file_device(base / "out"), settings);
  ASSERT_TRUE(again.ready()) << again.errors();
  EXPECT_EQ(value_of(printer_attributes(again).get(), "zep-pitch-default"),
            "17");
}

// A state file that cannot be written, its path going through a file:
// the log says which file and why.
TEST(PrinterAppPapplTest, AStateFileThatCannotBeWrittenIsLoggedWithWhy) {
  const TestDirectory directory("state_unwritable");
  write_file((directory.path / "file").string(), "");
  const fs::path state = directory.path / "file" / "state";
  PrinterApp app(directory.path / "app", file_device(directory.path / "out"),
                 {"-o", "state-file=" + state.string()});
  ASSERT_TRUE(app.ready()) << app.errors();
  set_printer(app, "  ATTR integer zep-pitch-default 17\n");
  const std::string said = "Unable to create system state file '" +
                           state.string() + ".new': Not a directory";
  EXPECT_TRUE(eventually([&] {
    wake(app);
    return app.log().find(said) != std::string::npos;
  })) << lines_about("system state", app.log());
}

// A server killed in the middle of saving its state (here by a file size
// limit, exactly there) leaves the last whole state: the printer and its
// defaults as they were. The state file, which holds job and user names,
// is its owner's only.
TEST(PrinterAppPapplTest, AStateKilledWhileSavedIsTheLastWholeOne) {
  const TestDirectory directory("state_kill");
  const fs::path& base = directory.path;
  const fs::path state = base / "state";
  const std::vector<std::string> settings = {"-o",
                                             "state-file=" + state.string()};
  {
    PrinterApp app(base / "first", file_device(base / "out"), settings);
    ASSERT_TRUE(app.ready()) << app.errors();
    set_printer(app, "  ATTR integer zep-pitch-default 17\n" + contact("Hall"));
    EXPECT_TRUE(saved(app, state, "zep-pitch-default 17"))
        << lines_about("system state", app.log());
  }
  struct stat info {};
  ASSERT_EQ(stat(state.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The server, its log thrown away rather than kept in a file, may write
  // the state as it is and a little more; a long contact name is beyond.
  rlimit old_size{}, old_core{};
  getrlimit(RLIMIT_FSIZE, &old_size);
  getrlimit(RLIMIT_CORE, &old_core);
  rlimit size = old_size, core = old_core;
  size.rlim_cur = static_cast<rlim_t>(info.st_size + 64);
  core.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &size);
  setrlimit(RLIMIT_CORE, &core);
  std::vector<std::string> limited = settings;
  limited.insert(limited.end(), {"-o", "log-file=/dev/null"});
  auto killed = std::make_unique<PrinterApp>(
      base / "killed", file_device(base / "out"), limited);
  setrlimit(RLIMIT_FSIZE, &old_size);
  setrlimit(RLIMIT_CORE, &old_core);
  ASSERT_TRUE(killed->ready()) << killed->errors();
  const std::string far_away(200, 'x');
  set_printer(*killed, contact(far_away));
  ASSERT_TRUE(eventually([&] {
    wake(*killed);
    return !killed->alive();
  })) << "the server outlived a save beyond its file size limit";
  killed.reset();

  const std::string left = read_file(state.string());
  EXPECT_TRUE(left.ends_with("</Printer>\n")) << left;
  EXPECT_EQ(left.find(far_away), std::string::npos);
  PrinterApp again(base / "again", file_device(base / "out"), settings);
  ASSERT_TRUE(again.ready()) << again.errors();
  Response printer = printer_attributes(again);
  EXPECT_NE(
      value_of(printer.get(), "printer-contact-col").find("contact-name=Hall"),
      std::string::npos);
  EXPECT_EQ(value_of(printer.get(), "zep-pitch-default"), "17");
}

// The application's strings file is listed once in every response, not
// once more in each.
TEST(PrinterAppPapplTest, TheStringsLanguageIsListedOnce) {
  const fs::path root = test_root("languages");
  PrinterApp app(root, file_device(root / "out"));
  ASSERT_TRUE(app.ready()) << app.errors();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("request " + std::to_string(i + 1));
    Response printer = printer_attributes(app);
    ASSERT_TRUE(printer);
    EXPECT_EQ(
        times_listed(printer.get(), "printer-strings-languages-supported"), 1);
    EXPECT_EQ(value_of(printer.get(), "printer-strings-languages-supported"),
              "en");
  }
}

// The web page names the vendor options and their keywords from the
// application's strings file, which the printer serves.
TEST(PrinterAppPapplTest, VendorOptionsHaveReadableLabels) {
  const fs::path root = test_root("labels");
  PrinterApp app(root, file_device(root / "out"));
  ASSERT_TRUE(app.ready()) << app.errors();
  const std::string strings_uri =
      value_of(printer_attributes(app).get(), "printer-strings-uri");
  int status = 0;
  EXPECT_NE(
      command_output("curl -s -S -m 60 '" + strings_uri + "' 2>&1", &status)
          .find("\"zep-pitch\" = \"Pitch (characters per inch)\";"),
      std::string::npos)
      << "printer-strings-uri " << strings_uri;
  const std::string page = command_output(
      "curl -s -S -m 60 http://localhost:" + std::to_string(app.port()) +
          "/fx/printing 2>&1",
      &status);
  for (const char* label :
       {"Pitch (characters per inch)", "Long lines", "Wrap onto the next rows",
        "Cut at the margin", "Page headers (name, date and page number)"})
    EXPECT_NE(page.find(label), std::string::npos) << label;
}

// The web pages answer "Keep-Alive", and keep the connection: a browser
// sends its next request on it, often the page after a save, and one the
// server closed as it came failed under load. curl says, a request at a
// time, whether it had to connect again.
TEST(PrinterAppPapplTest, WebPagesKeepTheirConnection) {
  const fs::path root = test_root("keep-alive");
  PrinterApp app(root, file_device(root / "out"));
  ASSERT_TRUE(app.ready()) << app.errors();
  const std::string base = "http://localhost:" + std::to_string(app.port());
  const std::string each = " -s -o /dev/null -w '%{http_code}:%{num_connects} '";
  for (const char* path : {"/", "/fx", "/fx/printing", "/fx/media",
                           "/fx/jobs", "/style.css"}) {
    int status = 0;
    const std::string said = command_output(
        "curl" + each + " " + base + path + " --next" + each + " " + base +
            path + " 2>&1",
        &status);
    EXPECT_EQ(said, "200:1 200:0 ") << path;
  }
  int status = 0;
  const std::string page =
      command_output("curl -s " + base + "/fx/printing", &status);
  const std::string field = "name=\"session\" value=\"";
  const std::size_t at = page.find(field);
  ASSERT_NE(at, std::string::npos) << page;
  const std::string session =
      page.substr(at + field.size(), page.find('"', at + field.size()) -
                                         at - field.size());
  const std::string said = command_output(
      "curl" + each + " " + base + "/fx/printing --next" + each +
          " -d 'session=" + session + "&zep-pitch=17' " + base +
          "/fx/printing --next -s -w '%{http_code}:%{num_connects} ' " + base +
          "/fx/printing 2>&1",
      &status);
  EXPECT_NE(said.find("<option value=\"17\" selected>"), std::string::npos)
      << "the save did not take";
  EXPECT_EQ(said.substr(said.rfind("</html>") + 7), "\n200:0 ")
      << said.substr(0, 40);
  EXPECT_EQ(said.substr(0, 14), "200:1 200:0 <!") << said.substr(0, 40);
}

}  // namespace
}  // namespace zep::testing
