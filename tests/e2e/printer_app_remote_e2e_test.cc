// zep-printer-app seen from another computer: a client in a network
// namespace of the test's own, joined by a veth pair to the server's.
// Without an auth-service the server is administered from its own computer
// only, through its web pages as through IPP; its status pages and
// printing stay open to all.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

// Two network namespaces joined by a veth pair: the server's, 10.201.X.1,
// which this thread is in while the object lives, so that the server
// started meanwhile listens there on loopback and the pair alone; and the
// other computer's, 10.201.X.2. Both go, and the pair with them, when the
// object does.
class RemoteNetwork {
 public:
  RemoteNetwork()
      : server_ns_("zep_srv_" + std::to_string(getpid())),
        client_ns_("zep_cli_" + std::to_string(getpid())),
        subnet_("10.201." + std::to_string(1 + getpid() % 254) + ".") {
    int status = 0;
    std::string said =
        command_output("ip netns add " + server_ns_ + " 2>&1", &status);
    if (status != 0) {
      unavailable_ = "cannot make a network namespace: " + said;
      return;
    }
    made_server_ns_ = true;
    if (!ip("netns add " + client_ns_))
      return;
    made_client_ns_ = true;
    const std::string pid = std::to_string(getpid());
    const std::string server_end = "zs" + pid, client_end = "zc" + pid;
    if (!ip("link add " + server_end + " netns " + server_ns_ +
            " type veth peer name " + client_end + " netns " + client_ns_) ||
        !ip("-n " + server_ns_ + " addr add " + server_address() + "/24 dev " +
            server_end) ||
        !ip("-n " + server_ns_ + " link set " + server_end + " up") ||
        !ip("-n " + server_ns_ + " link set lo up") ||
        !ip("-n " + client_ns_ + " addr add " + subnet_ + "2/24 dev " +
            client_end) ||
        !ip("-n " + client_ns_ + " link set " + client_end + " up"))
      return;
    home_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home_ < 0) {
      error_ =
          std::string("cannot open /proc/self/ns/net: ") + std::strerror(errno);
      return;
    }
    const std::string path = "/run/netns/" + server_ns_;
    const int server = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (server < 0 || setns(server, CLONE_NEWNET) != 0)
      error_ = "cannot enter " + path + ": " + std::strerror(errno);
    else
      entered_ = true;
    if (server >= 0)
      close(server);
  }
  ~RemoteNetwork() {
    if (entered_ && setns(home_, CLONE_NEWNET) != 0)
      ADD_FAILURE() << "cannot return to this computer's network: "
                    << std::strerror(errno);
    if (home_ >= 0)
      close(home_);
    int status = 0;
    if (made_client_ns_)
      command_output("ip netns del " + client_ns_ + " 2>&1", &status);
    if (made_server_ns_)
      command_output("ip netns del " + server_ns_ + " 2>&1", &status);
  }

  // Why this machine cannot make one, if it cannot; empty if it can.
  const std::string& unavailable() const { return unavailable_; }
  // What went wrong in making it; empty when it stands.
  const std::string& error() const { return error_; }
  bool ready() const { return entered_; }
  std::string server_address() const { return subnet_ + "1"; }

  // `command` run on the other computer.
  std::string remote(const std::string& command) const {
    return "ip netns exec " + client_ns_ + " " + command;
  }

 private:
  bool ip(const std::string& words) {
    int status = 0;
    std::string said = command_output("ip " + words + " 2>&1", &status);
    if (status != 0)
      error_ = "ip " + words + ": " + said;
    return status == 0;
  }

  std::string server_ns_, client_ns_, subnet_;
  std::string unavailable_, error_;
  bool made_server_ns_ = false, made_client_ns_ = false, entered_ = false;
  int home_ = -1;
};

struct Reply {
  int code = 0;  // 0: no answer
  std::string headers, body;
};

class PrinterAppRemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "needs root to make network namespaces";
    int status = 0;
    command_output("ip netns list >/dev/null 2>&1", &status);
    if (status != 0)
      GTEST_SKIP() << "ip netns is unavailable";
    network_ = std::make_unique<RemoteNetwork>();
    if (!network_->unavailable().empty())
      GTEST_SKIP() << network_->unavailable();
    ASSERT_TRUE(network_->ready()) << network_->error();
    const fs::path root =
        fs::temp_directory_path() / ("zep_remote_" + std::to_string(getpid()));
    // Every interface of the server's namespace: loopback and the pair.
    std::vector<std::string> args = {"-o", "listen-hostname=*"};
    const std::vector<std::string> more = more_args();
    args.insert(args.end(), more.begin(), more.end());
    app_ = std::make_unique<PrinterApp>(
        root, "file://" + (root / "out").string() + "?ext=prn", args);
    ASSERT_TRUE(app_->ready()) << app_->log();
  }
  virtual std::vector<std::string> more_args() const { return {}; }
  void TearDown() override {
    if (app_) {
      EXPECT_TRUE(app_->alive()) << app_->log();
    }
    // The server goes before its network.
    app_.reset();
    network_.reset();
  }

  std::string remote_url(const std::string& path) const {
    return "http://" + network_->server_address() + ":" +
           std::to_string(app_->port()) + path;
  }
  std::string local_url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(app_->port()) + path;
  }

  // A GET, or a POST of `form` when it is not empty, by curl run through
  // `prefix`.
  Reply http(const std::string& prefix, const std::string& url,
             const std::string& form = "") const {
    const fs::path body = app_->path("reply.html");
    const fs::path headers = app_->path("reply.headers");
    fs::remove(body);
    fs::remove(headers);
    std::string command = prefix + "curl -s -S -m 60 -o " + body.string() +
                          " -D " + headers.string() + " -w '%{http_code}' ";
    if (!form.empty())
      command += "--data-raw '" + form + "' ";
    int status = 0;
    std::string said = command_output(command + url + " 2>&1", &status);
    Reply reply;
    reply.headers = read_file(headers.string());
    reply.body = read_file(body.string());
    if (said.size() >= 3)
      reply.code = std::atoi(said.substr(said.size() - 3).c_str());
    if (reply.code == 0)
      reply.body = said;
    return reply;
  }
  Reply remote(const std::string& url, const std::string& form = "") const {
    return http(network_->remote(""), remote_url(url), form);
  }
  Reply local(const std::string& url, const std::string& form = "") const {
    return http("", local_url(url), form);
  }

  // What a form posts: `fields` after the session value; nothing, for a
  // GET, when `fields` is null.
  static std::string form_of(const std::string& session, const char* fields) {
    if (!fields)
      return "";
    return "session=" + session + (*fields ? std::string("&") + fields : "");
  }

  // The session value of the first form in `page`.
  static std::string session_of(const std::string& page) {
    const std::string before = "name=\"session\" value=\"";
    const std::size_t start = page.find(before);
    if (start == std::string::npos)
      return "";
    const std::size_t from = start + before.size();
    const std::size_t end = page.find('"', from);
    return end == std::string::npos ? "" : page.substr(from, end - from);
  }

  // ipptool's output for `test` sent from the other computer.
  std::string remote_ipptool(const std::string& test, int* status) const {
    const fs::path file = app_->path("remote.test");
    write_file(file.string(), test);
    const std::string uri = "ipp://" + network_->server_address() + ":" +
                            std::to_string(app_->port()) + "/ipp/print/fx";
    return command_output(
        network_->remote("ipptool -T 60 -t " + uri + " " + file.string()) +
            " 2>&1",
        status);
  }

  // The printer as the test found it: there, idle, not holding new jobs,
  // printing at normal quality by default; what is not so, empty when all
  // is.
  std::string printer_changes() const {
    int status = 0;
    std::string said = app_->ipptool(
        "{\n  NAME \"Printer as found\"\n" +
            operation("Get-Printer-Attributes") +
            "  STATUS successful-ok\n"
            "  EXPECT printer-state WITH-VALUE 3\n"
            "  EXPECT printer-state-reasons WITH-ALL-VALUES none\n"
            "  EXPECT print-quality-default WITH-VALUE 4\n}\n",
        "", &status);
    return status == 0 ? "" : said;
  }

  // Whether the web pages ask this computer for a password.
  bool password_asked() const {
    const Reply page = local("/fx/printing");
    return page.code != 200 ||
           page.body.find("type=\"password\"") != std::string::npos;
  }

  std::unique_ptr<RemoteNetwork> network_;
  std::unique_ptr<PrinterApp> app_;
};

struct Refused {
  const char* what;
  std::string path;
  const char* form;  // see form_of
};

// A client on another computer takes the session value from the printer's
// status page, which anyone may read, and tries every page and action
// that administers the server or shows its log: each is refused and the
// printer stays as it was. The last rows are the ones that leave nothing
// to try after them.
TEST_F(PrinterAppRemoteTest, AdministrationFromAnotherComputerIsRefused) {
  const Reply status_page = remote("/fx/");
  ASSERT_EQ(status_page.code, 200) << status_page.body;
  const std::string session = session_of(status_page.body);
  ASSERT_FALSE(session.empty()) << status_page.body;

  const Refused cases[] = {
      {"log page", "/logs", nullptr},
      {"log file", "/logfile.txt", nullptr},
      {"printing defaults page", "/fx/printing", nullptr},
      {"media page", "/fx/media", nullptr},
      {"printer configuration page", "/fx/config", nullptr},
      {"jobs page", "/fx/jobs", nullptr},
      {"server configuration page", "/config", nullptr},
      {"security page", "/security", nullptr},
      {"printing defaults changed", "/fx/printing", "print-quality=draft"},
      {"printer paused", "/fx/", "action=pause-printer"},
      {"new jobs held", "/fx/", "action=hold-new-jobs"},
      {"log level changed", "/logs", "log_level=fatal"},
      {"server location changed", "/config", "location=Elsewhere"},
      {"all jobs cancelled", "/fx/cancelall", ""},
      {"printer deleted", "/fx/delete", ""},
      {"password set", "/security",
       "new_password=Remote123&new_password2=Remote123"},
      {"add printer page", "/addprinter", nullptr},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = remote(c.path, form_of(session, c.form));
    EXPECT_EQ(reply.code, 403) << reply.body.substr(0, 200);
    EXPECT_EQ(reply.body.find("<form"), std::string::npos);
    EXPECT_EQ(printer_changes(), "");
    EXPECT_FALSE(password_asked());
  }
}

// The same pages and actions from the server's own computer are not
// refused, and do what they say.
TEST_F(PrinterAppRemoteTest, AdministrationFromThisComputerWorks) {
  // PAPPL answers for the whole log file with 206 Partial Content.
  const std::pair<const char*, int> pages[] = {
      {"/logs", 200},     {"/logfile.txt", 206}, {"/fx/printing", 200},
      {"/fx/media", 200}, {"/fx/config", 200},   {"/fx/jobs", 200},
      {"/config", 200},   {"/security", 200},
  };

  for (const auto& [path, code] : pages) {
    const Reply reply = local(path);
    EXPECT_EQ(reply.code, code) << path << ": " << reply.body.substr(0, 200);
  }
  const std::string session = session_of(local("/fx/printing").body);
  ASSERT_FALSE(session.empty());
  int status = 0;
  auto quality_is = [&](int quality) {
    return app_->ipptool("{\n  NAME \"Quality\"\n" +
                             operation("Get-Printer-Attributes") +
                             "  STATUS successful-ok\n"
                             "  EXPECT print-quality-default WITH-VALUE " +
                             std::to_string(quality) + "\n}\n",
                         "", &status);
  };
  Reply reply = local("/fx/printing", "print-quality=draft&session=" + session);
  EXPECT_EQ(reply.code, 200) << reply.body;
  std::string said = quality_is(3);
  EXPECT_EQ(status, 0) << said;
  reply = local("/fx/printing", "print-quality=normal&session=" + session);
  EXPECT_EQ(reply.code, 200) << reply.body;
  said = quality_is(4);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(printer_changes(), "");
  EXPECT_FALSE(password_asked());
}

// From the other computer, the status pages stay readable, a job prints,
// and IPP's administrative operations are refused as before.
TEST_F(PrinterAppRemoteTest, AnotherComputerPrintsButCannotPause) {
  for (const char* path : {"/", "/fx/"}) {
    const Reply reply = remote(path);
    EXPECT_EQ(reply.code, 200) << path << ": " << reply.body;
    EXPECT_NE(reply.body.find("/fx/"), std::string::npos) << reply.body;
  }

  for (const auto& entry : fs::directory_iterator(app_->out()))
    fs::remove(entry.path());
  write_file(app_->path("remote.txt").string(), "from another computer\r\n");
  int status = 0;
  std::string said = remote_ipptool(
      print_job_test("remote", "text/plain", app_->path("remote.txt"), ""),
      &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(take_output(app_->out()).find("from another computer"),
            std::string::npos);

  // PAPPL refuses it in HTTP, with no IPP response.
  said = remote_ipptool(
      "{\n  NAME \"Pause-Printer\"\n" + operation("Pause-Printer") + "}\n",
      &status);
  EXPECT_NE(said.find("status-code = client-error-forbidden"),
            std::string::npos)
      << said;
  EXPECT_EQ(printer_changes(), "");
}

class PrinterAppRemoteAuthTest : public PrinterAppRemoteTest {
 protected:
  // A PAM service of no users: no one logs in, and no one need.
  std::vector<std::string> more_args() const override {
    return {"-o", "auth-service=zep-remote-test"};
  }
};

// With an auth-service, every client logs in to administer: this computer
// is asked for a user and password, another computer first for TLS; the
// printer's status page is still for all to read, its actions are not.
TEST_F(PrinterAppRemoteAuthTest, AdministrationAsksForALogin) {
  const Reply status_page = remote("/fx/");
  ASSERT_EQ(status_page.code, 200) << status_page.body;
  const std::string session = session_of(status_page.body);
  ASSERT_FALSE(session.empty()) << status_page.body;
  const std::string local_session = session_of(local("/fx/").body);
  ASSERT_FALSE(local_session.empty());

  struct Case {
    const char* what;
    bool from_here;
    std::string path;
    const char* form;  // see form_of
    int code;
    const char* header;  // that the answer must have
  };
  const Case cases[] = {
      {"defaults page from another computer", false, "/fx/printing", nullptr,
       301, "Location: https://"},
      {"log file from another computer", false, "/logfile.txt", nullptr, 301,
       "Location: https://"},
      {"printer paused from another computer", false, "/fx/",
       "action=pause-printer", 426, ""},
      {"printer deleted from another computer", false, "/fx/delete", "", 426,
       ""},
      {"defaults page from this computer", true, "/fx/printing", nullptr, 401,
       "WWW-Authenticate: Basic"},
      {"printer paused from this computer", true, "/fx/",
       "action=pause-printer", 401, "WWW-Authenticate: Basic"},
      {"printer deleted from this computer", true, "/fx/delete", "", 401,
       "WWW-Authenticate: Basic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = c.from_here
                            ? local(c.path, form_of(local_session, c.form))
                            : remote(c.path, form_of(session, c.form));
    EXPECT_EQ(reply.code, c.code) << reply.body.substr(0, 200);
    EXPECT_NE(reply.headers.find(c.header), std::string::npos) << reply.headers;
    EXPECT_EQ(printer_changes(), "");
  }
}

}  // namespace
}  // namespace zep::testing
