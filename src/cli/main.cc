/*
 * Turns the environment and arguments into one run and its exit status. ZEP_PRINTER is read first,
 * as it decides where messages go; the platform is built from it, and the console, the expanded
 * arguments and the destination come from the platform. One StopRequest is shared by the process
 * set-up, the platform, the printer stream and the listing, and is looked at again once the run is
 * over.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/argument_expansion.h"
#include "cli/banner.h"
#include "cli/command_line.h"
#include "cli/dos_command_line.h"
#include "cli/environment.h"
#include "util/source_date_epoch.h"
#include "cli/run.h"
#include "platform/os.h"
#include "platform/out_of_memory.h"
#include "platform/platform.h"
#include "printer/printer_stream.h"
#include "util/console_safe.h"

namespace {

zep::PlatformOptions platform_options(const zep::PrinterSetting& printer,
                                      std::string* epoch_warning) {
  zep::PlatformOptions options;
  // With the listing itself on standard output, messages there would mix with the printed bytes.
  options.messages_to_stderr =
      printer.kind == zep::PrinterSetting::Kind::standard_output;
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // A value that can't be parsed leaves fixed_time empty. The warning is handed back as text
  // because no console exists yet.
  if (epoch && *epoch) {
    options.fixed_time = zep::parse_source_date_epoch(epoch);
    if (!options.fixed_time)
      *epoch_warning = "Ignoring SOURCE_DATE_EPOCH: " +
                       zep::source_date_epoch_problem(epoch) + ": " +
                       zep::console_safe(epoch) + "\n";
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zep;
  StopRequest stop;
  os::prepare_process(stop);
  PrinterSetting setting = parse_printer_setting(std::getenv("ZEP_PRINTER"));
  std::string epoch_warning;
  std::unique_ptr<Platform> platform =
      make_platform(platform_options(setting, &epoch_warning), stop);
  Console& console = platform->console();

  CommandLine line;
  if (runs_out_of_memory([&] {
        os::RawArguments raw = os::raw_arguments(argc, argv);
        line = parse_command_line(expand_arguments(
            raw.line ? split_dos_command_line(*raw.line)
                     : shell_arguments(raw.words),
            *platform));
      })) {
    show_out_of_memory(console);
    return kOutOfMemory;
  }
  if (!epoch_warning.empty())
    console.error(epoch_warning);

  std::unique_ptr<PrinterDestination> destination =
      platform->make_destination(setting, line.files);
  PrinterStream printer(*destination, PrinterStream::kBufferSize, &stop);
  ListingContext context{printer, *platform, stop};
  int status = run(line, context);
  Status console_status = console.finish();
  // Comes before the console's status is judged, so a stop takes precedence over a failed message
  // stream.
  if (stop.pending())
    os::end_by_signal(stop.signal());
  if (!console_status.ok()) {
    console.error(console_status.message() + "\n");
    status = 1;
  }
  return status;
}
