#ifndef ZEP_PLATFORM_FILE_DESTINATION_H_
#define ZEP_PLATFORM_FILE_DESTINATION_H_

// What the destinations written through a descriptor or handle of our own
// (a printer device or port, a FIFO, a regular file, standard output) do
// alike on every system; file_destination-SYSTEM.cc has the system calls.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_destination.h"
#include "util/status.h"
#include "util/stop_request.h"

namespace zep::os {

// One delivery after an interrupt: it gives up when the stop is asked for
// again, or when the printer takes nothing for the patience, and says once
// that it waits.
class Delivery {
 public:
  Delivery(const StopRequest& stop, const std::function<void()>& waiting)
      : stop_(stop), stops_before_(stop.count()), waiting_(waiting) {}
  bool stopped_again() const { return stop_.count() != stops_before_; }
  void announce_wait() {
    if (!announced_)
      waiting_();
    announced_ = true;
  }
  static Status interrupted_again() {
    return Status::error("interrupted again");
  }
  static Status took_nothing() {
    return Status::error(
        "the printer took nothing for " +
        std::to_string(PrinterDestination::kDeliveryPatienceSeconds) +
        " seconds");
  }

 private:
  const StopRequest& stop_;
  const int stops_before_;
  const std::function<void()>& waiting_;
  bool announced_ = false;
};

// A device, a FIFO or a regular file at `path`, or standard output when
// `path` is empty: the latter is written but never closed or cancelled,
// since it is shared with whoever started us.
class FileDestination : public PrinterDestination {
 public:
  FileDestination(std::string path, std::vector<std::string> files,
                  const StopRequest& stop)
      : path_(std::move(path)), files_(std::move(files)), stop_(stop) {}

  Status open() final {
    return path_.empty() ? open_standard_output() : open_path(path_);
  }
  Status close() final { return path_.empty() ? Status() : release(); }
  // The output is abandoned: what its close says no longer matters.
  void cancel(int) final {
    if (!path_.empty())
      static_cast<void>(release());
  }

  // Every byte, or what an interrupt left undelivered is kept for
  // deliver_after_interrupt.
  Status write(const char* data, std::size_t size) final;
  // A device or a file still takes the rest and the reset: it is not
  // left in elite pitch with a margin.
  bool finishes_on_interrupt() const final { return true; }
  Status deliver_after_interrupt(const char* data, std::size_t size,
                                 const std::function<void()>& waiting) final;

 protected:
  // Listing a file into itself would destroy it, and read back what was
  // just written until the disk is full: a destination that is one of the
  // files to print is refused before anything is written. `is_destination`
  // tells whether a file to print is the destination itself.
  Status refuse_if_listed(
      const std::string& name,
      const std::function<bool(const std::string&)>& is_destination) const;

  const StopRequest& stop() const { return stop_; }

 private:
  // The system's part: opening the path, with the advice for a printer
  // that is not there, or taking standard output; closing what was
  // opened; whether a descriptor or handle is held; write(2) or WriteFile
  // until every byte is out, *written saying how far it got; and `data`
  // handed over within the rules of `delivery`.
  virtual Status open_path(const std::string& path) = 0;
  virtual Status open_standard_output() = 0;
  virtual Status release() = 0;
  virtual bool held() const = 0;
  virtual Status write_held(const char* data, std::size_t size,
                            std::size_t* written) = 0;
  virtual Status deliver(std::string_view data, Delivery& delivery) = 0;

  const std::string path_;
  const std::vector<std::string> files_;
  const StopRequest& stop_;
  std::string undelivered_;  // what an interrupted write left
};

}  // namespace zep::os

#endif  // ZEP_PLATFORM_FILE_DESTINATION_H_
