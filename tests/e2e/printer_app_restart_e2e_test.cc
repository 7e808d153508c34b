// The printer the server's settings name is there after every start: a
// state without it (deleted on the web page or over IPP, or naming only a
// default printer that is gone) does not leave a server with no printer.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

// Get-Printer-Attributes of the settings' printer succeeds.
bool has_printer(const PrinterApp& app) {
  int status = 0;
  app.ipptool("{\n  NAME \"Printer\"\n" + operation("Get-Printer-Attributes") +
                  "  STATUS successful-ok\n  EXPECT printer-name WITH-VALUE "
                  "fx\n}\n",
              "", &status);
  return status == 0;
}

class RestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("zep_app_restart_" + std::to_string(getpid()));
    fs::create_directories(root_);
    state_ = root_ / "state";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::unique_ptr<PrinterApp> start() {
    auto app = std::make_unique<PrinterApp>(
        root_ / "server", "file://" + (root_ / "server" / "out").string(),
        std::vector<std::string>{"-o", "state-file=" + state_.string()});
    EXPECT_TRUE(app->ready()) << app->log();
    return app;
  }

  fs::path root_;
  fs::path state_;
};

TEST_F(RestartTest, APrinterDeletedComesBackAtTheNextStart) {
  {
    auto app = start();
    ASSERT_TRUE(has_printer(*app));
    int status = 0;
    const std::string system_uri =
        "ipp://localhost:" + std::to_string(app->port()) + "/ipp/system";
    write_file((root_ / "delete.test").string(),
               "{\n  NAME \"Delete-Printer\"\n  OPERATION Delete-Printer\n"
               "  GROUP operation-attributes-tag\n"
               "  ATTR charset attributes-charset utf-8\n"
               "  ATTR naturalLanguage attributes-natural-language en\n"
               "  ATTR uri system-uri $uri\n"
               "  ATTR name requesting-user-name tester\n"
               "  ATTR integer printer-id 1\n  STATUS successful-ok\n}\n");
    const std::string said =
        command_output("ipptool -T 30 -t " + system_uri + " " +
                           (root_ / "delete.test").string() + " 2>&1",
                       &status);
    ASSERT_EQ(status, 0) << said;
    ASSERT_FALSE(has_printer(*app));
  }
  auto app = start();
  EXPECT_TRUE(has_printer(*app)) << read_file(state_.string());
}

TEST_F(RestartTest, AStateNamingOnlyAGoneDefaultPrinterGetsThePrinter) {
  write_file(state_.string(), "DefaultPrinterID 1\n");
  auto app = start();
  EXPECT_TRUE(has_printer(*app)) << app->log();
}

// After the last job id IPP allows, ids start again at 1: never a
// negative id that no operation could name.
TEST_F(RestartTest, JobIdsAfterTheLastStartAgainFromOne) {
  write_file((root_ / "a.txt").string(), "alpha\r\n");
  {
    // A job makes the server save its printer, with its next job id.
    auto app = start();
    int status = 0;
    const std::string said = app->ipptool(
        print_job_test("a", "text/plain", root_ / "a.txt", ""), "", &status);
    ASSERT_EQ(status, 0) << said;
  }
  std::string state = read_file(state_.string());
  const std::size_t at = state.find("NextJobId ");
  ASSERT_NE(at, std::string::npos) << state;
  state.replace(at, state.find('\n', at) - at, "NextJobId 2147483647");
  write_file(state_.string(), state);
  auto app = start();
  // Job 1, the job of the first start, is still there: the id after the
  // last is 2.
  std::string test;
  for (const char* id : {"2147483647", "2"}) {
    std::string job = print_job_test("a", "text/plain", root_ / "a.txt", "");
    const std::string any = "EXPECT job-id\n";
    job.replace(job.find(any), any.size(),
                std::string("EXPECT job-id WITH-VALUE ") + id + "\n");
    test += job;
  }
  int status = 0;
  const std::string said = app->ipptool(test, "", &status);
  EXPECT_EQ(status, 0) << said;
}

// A client that keeps its connection open after a request does not hold
// the server past a SIGTERM, and its thread is done before the server's
// state goes: the server ends within seconds, cleanly, however the client
// then uses its connection.
TEST_F(RestartTest, AnOpenClientConnectionEndsWithTheServer) {
  std::unique_ptr<PrinterApp> app = start();
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(app->port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address),
                    sizeof address),
            0);
  const std::string request =
      "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n";
  ASSERT_EQ(write(client, request.data(), request.size()),
            static_cast<ssize_t>(request.size()));
  char answer[256];
  ASSERT_GT(read(client, answer, sizeof answer), 0);
  std::string why;
  EXPECT_TRUE(app->stop(std::chrono::seconds(15), &why)) << why;
  // What the client does next reaches no thread of the server's.
  (void)send(client, request.data(), request.size(), MSG_NOSIGNAL);
  close(client);
  EXPECT_EQ(app->errors(), "");
}

}  // namespace
}  // namespace zep::testing
