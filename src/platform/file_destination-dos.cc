// The destinations written through a DOS handle: a printer port (PRN,
// LPT2, COM1), a file, or standard output.

#include <cctype>
#include <memory>

#include "platform/dos_device_name.h"
#include "platform/file_destination.h"
#include "platform/platform-dos.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

constexpr std::uint16_t kStandardOutput = 1;
constexpr std::uint16_t kDevice = 0x80;
constexpr std::uint16_t kRaw = 0x20;

// A device takes the bytes as they are: in DOS's cooked mode a Ctrl-Z in
// the stream would end the write, and DOS would look for Ctrl-C in it.
void make_raw(std::uint16_t handle) {
  std::uint16_t info = 0;
  if (!dos::device_info(handle, &info) || !(info & kDevice))
    return;
  dos::Registers r;
  r.eax = 0x4401;
  r.ebx = handle;
  r.edx = (info & 0xFF) | kRaw;
  dos::call(r);
}

// DOS's own full name for a path (int 21h 60h), to tell whether two names
// are one file; the name itself, in capitals, when DOS has none.
std::string full_name(const std::string& path) {
  std::string name;
  if (!dos::dos_path(path, &name))
    return path;
  char* out = new char[128]();
  dos::RealAddress from = dos::real_address(name.c_str());
  dos::RealAddress to = dos::real_address(out);
  dos::Registers r;
  r.eax = 0x6000;
  r.ds = from.segment;
  r.esi = from.offset;
  r.es = to.segment;
  r.edi = to.offset;
  std::string full;
  if (dos::call(r)) {
    full = out;
  } else {
    for (char c : path)
      full += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  delete[] out;
  return full;
}

class HandleDestination : public FileDestination {
 public:
  using FileDestination::FileDestination;
  ~HandleDestination() override {
    if (ours_)
      static_cast<void>(release());
  }
  HandleDestination(const HandleDestination&) = delete;
  HandleDestination& operator=(const HandleDestination&) = delete;

 private:
  // A device is written as it is, never created; a file is made anew only
  // once it is known not to be one of the files to print.
  Status open_path(const std::string& path) override {
    std::string name;
    if (!dos::dos_path(path, &name))
      return Status::from_errno(console_safe(path), ENOENT);
    const bool device = is_dos_device_name(path);
    if (!device) {
      const std::string destination = full_name(path);
      if (Status refused = refuse_if_listed(
              path,
              [&destination](const std::string& file) {
                return full_name(file) == destination;
              });
          !refused.ok())
        return refused;
    }
    dos::RealAddress at = dos::real_address(name.c_str());
    dos::Registers r;
    r.eax = device ? 0x3D01 : 0x3C00;  // open for writing, or create
    r.ecx = 0;
    r.ds = at.segment;
    r.edx = at.offset;
    if (!dos::call(r)) {
      Status failure = dos::from_error_code(console_safe(path), r.ax());
      if (device)
        failure = failure.with_suffix(
            "; check that the printer is connected and switched on");
      return failure;
    }
    handle_ = r.ax();
    held_ = true;
    ours_ = true;
    make_raw(handle_);
    return {};
  }

  Status open_standard_output() override {
    std::uint16_t info = 0;
    if (!dos::device_info(kStandardOutput, &info))
      return Status::from_errno("standard output", EBADF);
    handle_ = kStandardOutput;
    held_ = true;
    make_raw(handle_);
    return {};
  }

  Status release() override {
    if (held_ && ours_)
      dos::close(handle_);
    held_ = false;
    ours_ = false;
    return {};
  }

  bool held() const override { return held_; }
  Status write_held(const char* data, std::size_t size,
                    std::size_t* written) override {
    return dos::write_all(handle_, data, size, written);
  }
  Status deliver(std::string_view data, Delivery& delivery) override {
    Status status = dos::write_all(handle_, data.data(), data.size());
    if (delivery.stopped_again())
      return Delivery::interrupted_again();
    return status;
  }

  std::uint16_t handle_ = 0;
  bool held_ = false;
  bool ours_ = false;  // opened here, not standard output
};

}  // namespace

std::unique_ptr<FileDestination> make_file_destination(
    const std::string& path, const std::vector<std::string>& files,
    const StopRequest& stop) {
  return std::make_unique<HandleDestination>(path, files, stop);
}

}  // namespace zep::os
