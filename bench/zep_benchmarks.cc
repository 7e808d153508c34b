// Microbenchmarks of the hot path: the page writers (both scans of the
// command's, and the driver routes' fitted one), in
// memory, with no system calls in the loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "listing/fitted_page_writer.h"
#include "listing/page_writer.h"
#include "printer/printer_stream.h"

namespace {

// CR LF lines from a fixed seed, of the lengths bench/generate.py deals
// out (empty, short, up to a piece, longer than one), a few TABs.
std::string make_text(std::size_t size) {
  std::mt19937 rng(1990);
  std::string text;
  text.reserve(size + 400);
  while (text.size() < size) {
    std::size_t lengths[] = {0, 1 + rng() % 79, 1 + rng() % 79,
                             80 + rng() % 44, 124 + rng() % 177};
    std::size_t length = lengths[rng() % 5];
    for (std::size_t i = 0; i < length; ++i)
      text += (rng() % 40 == 0) ? '\t' : static_cast<char>('a' + rng() % 26);
    text += "\r\n";
  }
  return text;
}

class NullDestination : public zep::PrinterDestination {
 public:
  zep::Status open() override { return {}; }
  zep::Status write(const char*, std::size_t size) override {
    bytes += size;
    return {};
  }
  zep::Status close() override { return {}; }
  bool finishes_on_interrupt() const override { return true; }
  zep::Status deliver_after_interrupt(const char*, std::size_t size,
                                      const std::function<void()>&) override {
    bytes += size;
    return {};
  }
  void cancel(int) override {}
  std::size_t bytes = 0;
};

// The text: made here, or the first 16 MB of the file ZEP_BENCH_TEXT names
// (bench/run's own text, say).
std::string load_text() {
  if (const char* path = std::getenv("ZEP_BENCH_TEXT")) {
    std::ifstream file(path, std::ios::binary);
    std::string text(16 << 20, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (!text.empty())
      return text;
  }
  return make_text(16 << 20);
}

const std::string& text() {
  static const std::string kText = load_text();
  return kText;
}

class NoClock : public zep::Clock {
 public:
  zep::LocalDateTime now() override { return {1990, 3, 7, 9, 5}; }
};

// Lists the text in memory, in 128 KB blocks, as list_file does, with the
// page writer `make` gives for a printer stream, as often as `state` asks.
template <typename Make>
void list_in_memory(benchmark::State& state, Make make) {
  const std::string& input = text();  // made once, outside the timing
  for (auto _ : state) {
    NullDestination destination;
    zep::PrinterStream printer(destination);
    auto pages = make(printer);
    for (std::size_t at = 0; at < input.size(); at += 128 * 1024)
      pages.write(input.data() + at,
                  std::min<std::size_t>(128 * 1024, input.size() - at));
    pages.finish();
    printer.close();
    benchmark::DoNotOptimize(destination.bytes);
  }
  state.SetBytesProcessed(state.iterations() * input.size());
}

// The whole listing of 16 MB: scanning, dropping CRs, pieces, numbers and
// pages. Arg 0 picks the scan (0 scalar, 1 vector), arg 1 headers and
// numbers.
void BM_PageWriter(benchmark::State& state) {
  zep::ListingOptions options;
  options.page_headers = options.line_numbers = state.range(1) != 0;
  const zep::ScanPath scan =
      state.range(0) ? zep::ScanPath::vector : zep::ScanPath::scalar;
  NoClock clock;
  list_in_memory(state, [&](zep::PrinterStream& printer) {
    return zep::PageWriter(options, printer, clock, scan);
  });
}
BENCHMARK(BM_PageWriter)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same text fitted to the paper, as the driver routes list it: rows of
// 80 columns, the long lines wrapped. Arg 0: headers and numbers.
void BM_FittedPageWriter(benchmark::State& state) {
  zep::ListingOptions options;
  options.page_headers = options.line_numbers = state.range(0) != 0;
  NoClock clock;
  list_in_memory(state, [&](zep::PrinterStream& printer) {
    return zep::FittedPageWriter(options, printer, clock);
  });
}
BENCHMARK(BM_FittedPageWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
