#include "listing/list_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "listing/document_input.h"
#include "listing/fitted_page_writer.h"
#include "listing/fitted_pages.h"
#include "listing/page_input.h"
#include "listing/page_writer.h"
#include "printer/escp.h"
#include "util/aligned_buffer.h"
#include "util/console_safe.h"

namespace zep {
namespace {

// Eight reads ahead keep the helper busy through a slow stretch of the
// listing (a run of short pages) at 1 MB of memory, and wake it once
// every four reads: four woke it every two (800 times for 200 MB), for
// 1 to 4 % more CPU in runs side by side.
constexpr std::size_t kReadAheadBlocks = 8;
constexpr std::uint64_t kReadAheadFrom = 1024 * 1024;

// Console text must not overtake the printer bytes written before it.
bool flush_printer(ListingContext& context) { return context.printer.flush(); }

// Reads the file block by block into its pages, until the text ends, the
// printer fails or a stop is requested; the status of the reading.
template <typename Pages>
Status write_pages(Pages& pages, InputFile& file, ListingContext& context,
                   std::int64_t* last_page) {
  char* const block = context.block();
  Status status;
  std::int64_t reported = 1;  // the first page not yet told finished
  auto report_pages = [&] {
    if (context.pages_finished && reported < pages.page())
      context.pages_finished(reported, pages.page() - 1);
    reported = pages.page();
  };
  while (!pages.ended() && !context.stop.pending() && context.printer.ok()) {
    std::string_view bytes;
    status = file.read_view(block, context.read_size, &bytes);
    if (!status.ok() || bytes.empty())
      break;
    pages.write(bytes.data(), bytes.size());
    report_pages();
  }
  pages.finish();
  report_pages();
  *last_page = pages.page();
  return status;
}

// The feeds that end the fitted pages of a form the printer cannot hold;
// null when its form feed ends them.
FormFeeds* fitted_form_feeds(const ListingOptions& options,
                             ListingContext& context) {
  if (options.form_length <= 0 || options.overflow == Overflow::pieces)
    return nullptr;
  if (!context.forms)
    context.forms.emplace(options.form_length);
  return context.forms->mode() == FormFeeds::Mode::feeds ? &*context.forms
                                                         : nullptr;
}

bool interrupted(const Status& status, ListingContext& context) {
  return status.is_interrupted() || context.stop.pending();
}

ListResult list_text(const DocumentSource& source,
                     const ListingOptions& options, InputFile& file,
                     bool text_in_rows, ListingContext& context) {
  PrinterStream& printer = context.printer;
  Console& console = context.platform.console();
  send_job_setup(printer, options.setup());
  if (options.graphics_table)
    printer.write(escp::kGraphicsTable);
  if (!flush_printer(context))
    return interrupted(printer.error(), context) ? ListResult::interrupted
                                                 : ListResult::printer_failed;
  // The console shows the name with its control characters as '?'; the
  // printer gets it as it is.
  const std::string shown = console_safe(options.file_name);
  console.message("Printing file: " + shown + " . . .");

  Status read;
  std::int64_t last_page = 1;
  FormFeeds* feeds = fitted_form_feeds(options, context);
  std::int64_t fed_lines = 0;  // down the last page
  if (options.overflow == Overflow::pieces) {
    PageWriter pages(options, printer, context.platform.clock(), context.scan);
    read = write_pages(pages, file, context, &last_page);
  } else if (text_in_rows) {
    FittedPages pages(options, printer, context.platform.clock(), feeds);
    read = write_pages(pages, file, context, &last_page);
    fed_lines = pages.fed_lines();
  } else {
    FittedPageWriter pages(options, printer, context.platform.clock(),
                           FittedPageWriter::Layout::pages, feeds);
    read = write_pages(pages, file, context, &last_page);
    fed_lines = pages.fed_lines();
  }
  flush_printer(context);
  if (interrupted(read, context) || interrupted(printer.error(), context))
    return ListResult::interrupted;
  if (!printer.ok())
    return ListResult::printer_failed;
  if (!read.ok()) {
    console.message("\n");
    console.error("Cannot read input file: " + console_safe(source.name) + ": " +
                  read.message() + "\n");
  } else {
    console.message(" Done.\n");
  }
  send_job_reset(printer, options.setup());
  if (!options.no_final_eject && feeds)
    printer.write(feeds->end_form(fed_lines * feeds->units().line()));
  else if (!options.no_final_eject)
    send_form_feed(printer);
  if (!printer.ok())
    return ListResult::printer_failed;
  if (context.pages_finished)
    context.pages_finished(last_page, last_page);
  return read.ok() ? ListResult::listed : ListResult::read_failed;
}

}  // namespace

ListResult list_document(const DocumentSource& source,
                         const ListingOptions& options,
                         ListingContext& context) {
  if (context.stop.pending())
    return ListResult::interrupted;
  std::unique_ptr<InputFile> file;
  const ReadAheadPlan ahead{kReadAheadFrom, context.read_size, kReadAheadBlocks};
  bool on_threads = false;
  Status opened =
      open_document(source, context.platform, &file, &ahead, &on_threads);
  if (interrupted(opened, context))
    return ListResult::interrupted;
  if (!opened.ok()) {
    if (!flush_printer(context))
      return ListResult::printer_failed;
    // No line feed: a run of failures shows on one line, as it always has.
    context.platform.console().error("Cannot open input file: " +
                                     console_safe(source.name));
    return ListResult::not_opened;
  }
  PageInput input = page_input(std::move(file), on_threads, options, ahead);
  return list_text(source, options, *input.file, input.in_rows, context);
}

ListResult list_file(const ListingOptions& options, ListingContext& context) {
  return list_document(DocumentSource::file(options.file_name), options,
                       context);
}

}  // namespace zep
