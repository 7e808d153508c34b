#include "listing/list_file.h"

#include <cstdint>
#include <string>

#include "listing/dos_text_reader.h"
#include "listing/listing_line.h"
#include "listing/page_header.h"
#include "platform/interrupt.h"
#include "printer/escp.h"

namespace zep {
namespace {

// Console text must not overtake the printer bytes written before it.
bool flush_printer(ListingContext& context) { return context.printer.flush(); }

// Writes the file's pieces in pages; false when the printer failed.
bool write_pages(const ListingOptions& options, DosTextReader& reader,
                 ListingContext& context) {
  PrinterStream& printer = context.printer;
  const std::int64_t lines_per_page =
      options.page_headers ? options.page_length - 2 : options.page_length;
  LineNumberText number;
  const LineNumberText* numbered = options.line_numbers ? &number : nullptr;
  std::int64_t lines_on_page = 0;
  std::int64_t page = 1;
  if (options.page_headers)
    write_page_header(printer, options.file_name, page, context.clock);
  std::string_view piece;
  while (reader.next(piece) && !pending_interrupt()) {
    ++lines_on_page;
    write_listing_line(printer, numbered, piece);
    number.next();
    if (lines_on_page >= lines_per_page) {
      ++page;
      send_form_feed(printer);
      if (options.page_headers)
        write_page_header(printer, options.file_name, page, context.clock);
      lines_on_page = 0;
    }
    if (!printer.ok())
      return false;
  }
  return printer.ok();
}

}  // namespace

ListResult list_file(const ListingOptions& options, ListingContext& context) {
  if (pending_interrupt())
    return ListResult::interrupted;
  OpenResult opened = open_input_file(options.file_name);
  if (!opened.file) {
    if (!flush_printer(context))
      return ListResult::printer_failed;
    context.console.error("Cannot open input file: " + options.file_name);
    return ListResult::not_opened;
  }
  return list_open_file(options, *opened.file, context);
}

ListResult list_open_file(const ListingOptions& options, InputFile& file,
                          ListingContext& context) {
  PrinterStream& printer = context.printer;
  send_job_setup(printer, options.nlq);
  if (!flush_printer(context))
    return ListResult::printer_failed;
  context.console.message("Printing file: " + options.file_name + " . . .");

  DosTextReader reader(file);
  bool written = write_pages(options, reader, context);
  if (pending_interrupt())
    return ListResult::interrupted;
  if (!written || !flush_printer(context))
    return ListResult::printer_failed;
  if (reader.error()) {
    context.console.message("\n");
    context.console.error("Cannot read input file: " + options.file_name +
                          ": " + reader.error()->message + "\n");
  } else {
    context.console.message(" Done.\n");
  }
  send_job_reset(printer);
  if (!options.no_final_eject)
    send_form_feed(printer);
  if (!printer.ok())
    return ListResult::printer_failed;
  return reader.error() ? ListResult::read_failed : ListResult::listed;
}

}  // namespace zep
