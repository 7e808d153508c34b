#ifndef ZEP_TESTS_E2E_CUPS_FIXTURES_H_
#define ZEP_TESTS_E2E_CUPS_FIXTURES_H_

// A printer's network interface and a CUPS scheduler of our own, for the
// tests that print through real spoolers and servers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/zep_runner.h"

namespace zep::testing {

namespace fs = std::filesystem;

inline const char kCupsd[] = "/usr/sbin/cupsd";
inline const char kSocketBackend[] = "/usr/lib/cups/backend/socket";

// A TCP socket bound on 127.0.0.1 to *port, or to a free port when it is
// 0; -1 on failure.
inline int bound_socket(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(*port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// A port that nothing listens on.
inline int closed_port() {
  int port = 0;  // any
  close(bound_socket(&port));
  return port;
}

// Stands in for the printer's network interface: one job per connection,
// on `port` (a free one when 0), taking `chunk` bytes every `pause` when
// it is to be a slow printer.
class JobListener {
 public:
  explicit JobListener(int port = 0,
                       std::chrono::milliseconds pause = {},
                       std::size_t chunk = 65536)
      : port_(port), pause_(pause), chunk_(chunk) {
    fd_ = bound_socket(&port_);
    if (fd_ >= 0 && listen(fd_, 8) == 0)
      thread_ = std::thread([this] { accept_jobs(); });
  }
  ~JobListener() {
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable())
      thread_.join();
    close(fd_);
  }
  int port() const { return port_; }

  // The jobs received so far, waiting up to `timeout` for `count` of them.
  std::vector<std::string> jobs(std::size_t count,
                                std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
    return jobs_;
  }
  // Waits up to `timeout` for the job coming in to reach `bytes`.
  bool receiving(std::size_t bytes, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout,
                             [&] { return receiving_ >= bytes; });
  }

 private:
  void accept_jobs() {
    for (;;) {
      int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0)
        return;
      std::string job;
      char buffer[65536];
      ssize_t n;
      while ((n = read(connection, buffer, std::min(chunk_, sizeof buffer))) >
             0) {
        job.append(buffer, static_cast<std::size_t>(n));
        std::lock_guard lock(mutex_);
        receiving_ = job.size();
        arrived_.notify_all();
        if (pause_.count() > 0)
          std::this_thread::sleep_for(pause_);
      }
      close(connection);
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      arrived_.notify_all();
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::chrono::milliseconds pause_;
  std::size_t chunk_;
  std::size_t receiving_ = 0;  // bytes of the job coming in
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
};

// A cupsd of our own, in the foreground, everything under one directory.
class PrivateCupsd {
 public:
  // `server_bin` holds the scheduler's filters, backends and helpers;
  // `extra_files_conf` goes at the end of cups-files.conf.
  explicit PrivateCupsd(const fs::path& root,
                        std::string server_bin = "/usr/lib/cups",
                        std::string extra_files_conf = "")
      : root_(root),
        server_bin_(std::move(server_bin)),
        extra_files_conf_(std::move(extra_files_conf)) {
    fs::remove_all(root_);
    for (const char* sub : {"conf", "spool/tmp", "cache", "state", "log"})
      fs::create_directories(root_ / sub);
    // The backends run as user lp and must reach the spool.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      fs::permissions(entry.path(), fs::perms(0755));
    fs::permissions(root_, fs::perms(0755));
    port_ = closed_port();
    write_file((root_ / "conf/cupsd.conf").string(), cupsd_conf());
    write_file((root_ / "conf/cups-files.conf").string(), cups_files_conf());
    pid_ = fork();
    if (pid_ == 0) {
      std::string conf = (root_ / "conf/cupsd.conf").string();
      std::string files = (root_ / "conf/cups-files.conf").string();
      if (!freopen((root_ / "log/stderr").c_str(), "w", stderr))
        _exit(126);
      execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PrivateCupsd() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(root_);
  }

  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  pid_t pid() const { return pid_; }
  const fs::path& root() const { return root_; }

  // Runs a CUPS client command against this scheduler; its output.
  std::string client(const std::string& command, int* status) const {
    std::string line = "CUPS_SERVER=" + server() + " HOME=" + root_.string() +
                       " LC_ALL=C " + command + " 2>&1";
    return command_output(line, status);
  }

  // Waits for the scheduler to answer, then adds a raw queue, or one made
  // from the PPD `ppd` when one is given.
  bool add_queue(const std::string& name, int device_port,
                 const std::string& ppd = "") {
    std::string uri = "'socket://127.0.0.1:" + std::to_string(device_port) +
                      "/?snmp=false&contimeout=5'";
    std::string model = ppd.empty() ? "-m raw" : "-P '" + ppd + "'";
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      client("lpadmin -p " + name + " -E " + model + " -v " + uri, &status);
      if (status == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Adds an everywhere queue for the IPP printer at `uri`, as any Linux
  // computer adds one, and waits for it: "" once it is ready, else what
  // went wrong. lpadmin makes the PPD from the printer's attributes; it
  // is tried again only when it fails (the scheduler or the printer not
  // answering yet), never over a queue being written. The scheduler
  // writes the PPD on a thread of its own after lpadmin has returned: the
  // queue is ready when it is idle and accepting and its PPD is whole (it
  // names the raster filter).
  std::string add_everywhere_queue(const std::string& name,
                                   const std::string& uri) {
    int status = 1;
    std::string said;
    for (int i = 0; i < 300 && status != 0; ++i) {
      said = client("lpadmin -p " + name + " -E -v " + uri + " -m everywhere",
                    &status);
      if (status != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const fs::path ppd = root_ / "conf/ppd" / (name + ".ppd");
    for (int i = 0; status == 0 && i < 600; ++i) {
      const std::string state =
          client("lpstat -p " + name + " -a " + name, &status);
      if (status == 0 && state.find("is idle") != std::string::npos &&
          state.find("accepting requests") != std::string::npos &&
          read_file(ppd.string()).find("*cupsFilter2: \"image/urf") !=
              std::string::npos)
        return "";
      said = state;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return said + read_file(ppd.string()) +
           read_file((root_ / "log/error_log").string());
  }

  // The job's control file, which holds its IPP attributes.
  std::string control_file(int job) const {
    char name[16];
    std::snprintf(name, sizeof name, "c%05d", job);
    return read_file((root_ / "spool" / name).string());
  }

 private:
  std::string cupsd_conf() const {
    return "Listen " + server() +
           "\n"
           "ServerName 127.0.0.1\n"
           "LogLevel debug\n"
           "ErrorPolicy abort-job\n"
           "Browsing No\n"
           "WebInterface No\n"
           "DefaultAuthType None\n"
           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
           "  </Limit>\n</Policy>\n";
  }
  std::string cups_files_conf() const {
    std::string r = root_.string();
    return "ServerRoot " + r + "/conf\nRequestRoot " + r +
           "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r +
           "/cache\nStateDir " + r + "/state\nErrorLog " + r +
           "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " +
           r + "/log/page_log\nServerBin " + server_bin_ + "\n"
           "DataDir /usr/share/cups\nFileDevice No\n" + extra_files_conf_;
  }

  fs::path root_;
  std::string server_bin_;
  std::string extra_files_conf_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_CUPS_FIXTURES_H_
