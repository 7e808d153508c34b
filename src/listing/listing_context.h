#ifndef ZEP_LISTING_LISTING_CONTEXT_H_
#define ZEP_LISTING_LISTING_CONTEXT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "listing/special_bytes.h"
#include "platform/platform.h"
#include "printer/form_feeds.h"
#include "printer/printer_stream.h"
#include "util/aligned_buffer.h"
#include "util/stop_request.h"

namespace zep {

// What a listing writes to, reads from, and stops for.
struct ListingContext {
  PrinterStream& printer;
  Platform& platform;
  const StopRequest& stop;
  // How much of a file one read asks for.
  std::size_t read_size = 128 * 1024;
  // How the text is scanned; tests and the fuzzer try both.
  ScanPath scan = ScanPath::vector;
  // The block files are read into, made by the first file listed and kept
  // for the run: a large allocation per file would be a map and an unmap.
  std::unique_ptr<AlignedBuffer> read_block = nullptr;
  // The read block, made at its first use.
  char* block() {
    if (!read_block)
      read_block = std::make_unique<AlignedBuffer>(read_size);
    return read_block->get();
  }
  // Told the numbers of a document's pages, `first` to `last`, once they
  // are finished, their form feeds sent (or, for the last, the job's
  // reset): a spooler's page accounting. The pages a block of the text
  // finished come in one call, so that a text of many short pages costs a
  // call a block, not a page.
  std::function<void(std::int64_t first, std::int64_t last)> pages_finished =
      nullptr;
  // The job's forms, when the options give their exact length: counted
  // over all its documents and copies, so that the feeds that end forms
  // the printer cannot hold keep to the forms' tops from the first.
  std::optional<FormFeeds> forms = std::nullopt;
};

}  // namespace zep

#endif  // ZEP_LISTING_LISTING_CONTEXT_H_
