// Lists arbitrary bytes with arbitrary options and checks what reaches the
// printer: the job's framing, the page capacity, and that every byte of
// the text arrives once and in order, with nothing added but line numbers,
// headers and form feeds; and that the scalar and the vector scan give the
// same bytes.
//
// Input: byte 0 the options (bit 0 -h, 1 -n, 2 -q, 3 -l), byte 1 the read
// size (1-32 bytes, then steps of 97, and 64 KB), the rest the file.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fakes.h"
#include "listing/list_file.h"
#include "listing/listing_context.h"
#include "listing/page_writer.h"
#include "listing_checks.h"
#include "printer/escp.h"
#include "util/aligned_buffer.h"
#include "property.h"

namespace {

using namespace zep;

using zep::fuzzing::check;

// What reaches the printer when `file` is listed with `options`, read
// `chunk` bytes at a time and scanned by `scan`. The fakes and the read
// block live from one input to the next: allocating them afresh costs
// more, under the sanitizers, than listing a short file.
std::string_view listing(const ListingOptions& options, std::string_view file,
                         std::size_t chunk, ScanPath scan) {
  static testing::FakePlatform platform;
  static std::unique_ptr<AlignedBuffer> read_block;
  testing::FakeFile& input = platform.files["F.TXT"];
  input.text = file;
  input.chunk = chunk;
  platform.printer.bytes.clear();
  testing::MemoryConsole& console = platform.memory_console();
  console.messages.clear();
  console.printer_bytes_at_each_message.clear();
  // Small buffers: their edges come up often.
  PrinterStream printer(platform.printer, 4096);
  StopRequest stop;
  ListingContext context{printer, platform, stop, 4096, scan};
  context.read_block = std::move(read_block);
  check(list_file(options, context) == ListResult::listed, "listed");
  check(printer.close(), "printer closed");
  check(console.messages == "Printing file: F.TXT . . . Done.\n", "console");
  read_block = std::move(context.read_block);
  return platform.printer.bytes;
}

// The pages alone, from the page writer fed `chunk` bytes at a time: the
// cheap way to hold the two scans against each other on every input.
std::string_view pages(const ListingOptions& options, std::string_view file,
                       std::size_t chunk, ScanPath scan) {
  static testing::MemoryDestination destination;
  destination.bytes.clear();
  testing::FixedClock clock({1990, 3, 7, 9, 5});
  PrinterStream printer(destination, 4096);
  PageWriter writer(options, printer, clock, scan);
  for (std::size_t at = 0; at < file.size() && !writer.ended(); at += chunk)
    writer.write(file.data() + at, std::min(chunk, file.size() - at));
  writer.finish();
  check(printer.close(), "printer closed");
  return destination.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2)
    return 0;
  ListingOptions options;
  options.page_headers = data[0] & 1;
  options.line_numbers = data[0] & 2;
  options.nlq = data[0] & 4;
  options.no_final_eject = data[0] & 8;
  options.file_name = "F.TXT";
  // Tiny reads (1 to 32 bytes) find the edge cases; most inputs read in
  // larger steps, which keeps each run fast.
  const std::size_t chunk = data[1] < 32     ? data[1] + 1u
                            : data[1] == 255 ? 1u << 16
                                             : (data[1] - 31u) * 97u;
  // A form feed in the text is a byte of its line, as any other: the
  // checks tell it from a page break by where it stands.
  const std::string_view file(reinterpret_cast<const char*>(data) + 2,
                              size - 2);

  const std::string_view vector =
      listing(options, file, chunk, ScanPath::vector);
  fuzzing::check_listing(options, file, vector);
  // The vector listing's pages lie between the set-up and the reset.
  const std::size_t setup =
      (options.nlq ? escp::kSetupNlq : escp::kSetupDraft).size();
  const std::size_t tail = escp::kReset.size() + !options.no_final_eject;
  check(pages(options, file, chunk, ScanPath::scalar) ==
            vector.substr(setup, vector.size() - setup - tail),
        "the scalar and the vector scan give the same bytes");
  return 0;
}
