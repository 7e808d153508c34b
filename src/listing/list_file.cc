#include "listing/list_file.h"

#include <cstdint>
#include <memory>
#include <string>

#include "listing/dos_text_reader.h"
#include "listing/listing_line.h"
#include "listing/page_header.h"
#include "printer/escp.h"
#include "util/printable.h"

namespace zep {
namespace {

// Console text must not overtake the printer bytes written before it.
bool flush_printer(ListingContext& context) { return context.printer.flush(); }

// Writes the file's pieces in pages, until the text ends, the printer fails
// or a stop is requested.
void write_pages(const ListingOptions& options, DosTextReader& reader,
                 ListingContext& context) {
  PrinterStream& printer = context.printer;
  Clock& clock = context.platform.clock();
  const std::int64_t lines_per_page =
      options.page_headers ? options.page_length - 2 : options.page_length;
  LineNumberText number;
  const LineNumberText* numbered = options.line_numbers ? &number : nullptr;
  std::int64_t lines_on_page = 0;
  std::int64_t page = 1;
  const std::string name = page_header_name(options.file_name);
  if (options.page_headers)
    write_page_header(printer, name, page, clock);
  std::string_view piece;
  while (reader.next(piece) && !context.stop.pending()) {
    ++lines_on_page;
    write_listing_line(printer, numbered, piece);
    number.next();
    if (lines_on_page >= lines_per_page) {
      ++page;
      send_form_feed(printer);
      if (options.page_headers)
        write_page_header(printer, name, page, clock);
      lines_on_page = 0;
    }
    if (!printer.ok())
      return;
  }
}

bool interrupted(const Status& status, ListingContext& context) {
  return status.is_interrupted() || context.stop.pending();
}

ListResult list_text(const ListingOptions& options, InputFile& file,
                     ListingContext& context) {
  PrinterStream& printer = context.printer;
  Console& console = context.platform.console();
  send_job_setup(printer, options.nlq);
  if (!flush_printer(context))
    return interrupted(printer.error(), context) ? ListResult::interrupted
                                                 : ListResult::printer_failed;
  // The console shows the name with its control characters as '?'; the
  // printer gets it as it is.
  const std::string shown = printable(options.file_name);
  console.message("Printing file: " + shown + " . . .");

  DosTextReader reader(file, context.read_size);
  write_pages(options, reader, context);
  flush_printer(context);
  if (interrupted(reader.status(), context) ||
      interrupted(printer.error(), context))
    return ListResult::interrupted;
  if (!printer.ok())
    return ListResult::printer_failed;
  if (!reader.status().ok()) {
    console.message("\n");
    console.error("Cannot read input file: " + shown + ": " +
                  reader.status().message() + "\n");
  } else {
    console.message(" Done.\n");
  }
  send_job_reset(printer);
  if (!options.no_final_eject)
    send_form_feed(printer);
  if (!printer.ok())
    return ListResult::printer_failed;
  return reader.status().ok() ? ListResult::listed : ListResult::read_failed;
}

}  // namespace

ListResult list_file(const ListingOptions& options, ListingContext& context) {
  if (context.stop.pending())
    return ListResult::interrupted;
  std::unique_ptr<InputFile> file;
  Status opened = context.platform.open_input_file(options.file_name, &file);
  if (interrupted(opened, context))
    return ListResult::interrupted;
  if (!opened.ok()) {
    if (!flush_printer(context))
      return ListResult::printer_failed;
    // No line feed: a run of failures shows on one line, as it always has.
    context.platform.console().error("Cannot open input file: " +
                                     printable(options.file_name));
    return ListResult::not_opened;
  }
  return list_text(options, *file, context);
}

}  // namespace zep
