#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "cli/argument_expansion.h"
#include "cli/job_title.h"
#include "cli/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/printer_destination.h"
#include "platform/printer_setting.h"
#include "printer/printer_stream.h"

namespace {

// Exit status when the expanded arguments don't fit in memory.
constexpr int kOutOfMemory = 3;

int run_zep(std::vector<std::string> args) {
  using namespace zep;
  PrinterSetting setting = parse_printer_setting(std::getenv("ZEP_PRINTER"));
  StandardConsole console(setting.kind ==
                          PrinterSetting::Kind::standard_output);

  const char* epoch_text = std::getenv("SOURCE_DATE_EPOCH");
  std::optional<std::int64_t> epoch;
  if (epoch_text && *epoch_text) {
    epoch = parse_source_date_epoch(epoch_text);
    if (!epoch)
      console.error(std::string("Ignoring SOURCE_DATE_EPOCH: not a whole "
                                "number of seconds: ") +
                    epoch_text + "\n");
  }
  std::unique_ptr<Clock> clock = make_system_clock(epoch);
  std::unique_ptr<PrinterDestination> destination =
      make_printer_destination(setting, job_title(args));
  PrinterStream printer(*destination);
  ListingContext context{printer, console, *clock};

  catch_interrupts();
  int status = run(args, context);
  Status console_failure = console.finish();
  if (int signal = pending_interrupt())
    end_by_signal(signal);
  if (console_failure) {
    console.error(console_failure->message + "\n");
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  try {
    args = zep::expand_arguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fputs("Abnormal program termination\n", stderr);
    return kOutOfMemory;
  }
  return run_zep(std::move(args));
}
