#include "platform/dos_device_name.h"
#include "platform/os.h"
#include "platform/platform-dos.h"

namespace zep::os {
namespace {

class DosInputFile : public InputFile {
 public:
  DosInputFile(std::uint16_t handle, const StopRequest& stop)
      : handle_(handle), stop_(stop) {}
  ~DosInputFile() override { dos::close(handle_); }
  DosInputFile(const DosInputFile&) = delete;
  DosInputFile& operator=(const DosInputFile&) = delete;

  // Bytes as they are on disk: a Ctrl-Z is the listing's to see.
  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    Status status = dos::read(handle_, buffer, size, count);
    if (stop_.pending())
      return Status::interrupted(stop_.signal());
    return status;
  }

 private:
  std::uint16_t handle_;
  const StopRequest& stop_;
};

constexpr std::uint16_t kDirectory = 0x10;

}  // namespace

Status open_input_file(const std::string& path, const StopRequest& stop,
                       std::unique_ptr<InputFile>* file) {
  // AUX or COM1.TXT, in any directory, is the device: it would hold the
  // run until the port sends something.
  std::size_t name = path.find_last_of("\\/:");
  if (is_dos_device_name(std::string_view(path).substr(
          name == std::string::npos ? 0 : name + 1)))
    return Status::error("a device, not a file");
  std::string dos_name;
  if (!dos::dos_path(path, &dos_name))
    return Status::from_errno("", ENOENT);
  dos::RealAddress at = dos::real_address(dos_name.c_str());
  dos::Registers attributes;
  attributes.eax = 0x4300;
  attributes.ds = at.segment;
  attributes.edx = at.offset;
  if (dos::call(attributes) && (attributes.ecx & kDirectory))
    return Status::error("Is a directory");
  dos::Registers r;
  r.eax = 0x3D00;  // read only
  r.ds = at.segment;
  r.edx = at.offset;
  if (!dos::call(r))
    return dos::from_error_code("", r.ax());
  *file = std::make_unique<DosInputFile>(r.ax(), stop);
  return {};
}

}  // namespace zep::os
