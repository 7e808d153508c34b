// Microbenchmarks of the hot path: the DOS text reader and the line writer,
// in memory, with no system calls in the loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "listing/dos_text_reader.h"
#include "listing/listing_line.h"
#include "printer/printer_stream.h"

namespace {

// CR LF lines of 0 to 300 characters from a fixed seed, a few TABs.
std::string make_text(std::size_t size) {
  std::mt19937 rng(1990);
  std::string text;
  text.reserve(size + 400);
  while (text.size() < size) {
    std::size_t length = rng() % 301;
    for (std::size_t i = 0; i < length; ++i)
      text += (rng() % 40 == 0) ? '\t' : static_cast<char>('a' + rng() % 26);
    text += "\r\n";
  }
  return text;
}

class MemoryFile : public zep::InputFile {
 public:
  explicit MemoryFile(const std::string& text) : text_(text) {}
  zep::Status read(char* buffer, std::size_t size,
                   std::size_t* count) override {
    std::size_t n = std::min(size, text_.size() - offset_);
    std::memcpy(buffer, text_.data() + offset_, n);
    offset_ += n;
    *count = n;
    return {};
  }

 private:
  const std::string& text_;
  std::size_t offset_ = 0;
};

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

const std::string& text() {
  static const std::string kText = make_text(16 << 20);
  return kText;
}

void BM_DosTextReader(benchmark::State& state) {
  const std::string& input = text();  // made once, outside the timing
  for (auto _ : state) {
    MemoryFile file(input);
    zep::DosTextReader reader(file);
    std::string_view piece;
    std::size_t pieces = 0;
    while (reader.next(piece))
      ++pieces;
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_DosTextReader)->Unit(benchmark::kMillisecond);

void BM_WriteListingLine(benchmark::State& state) {
  const bool numbers = state.range(0) != 0;
  const std::string piece = "a line of a listing, of a typical length\n";
  for (auto _ : state) {
    NullDestination destination;
    zep::PrinterStream printer(destination);
    zep::LineNumberText number;
    for (std::int64_t n = 1; n <= 100000; ++n, number.next())
      zep::write_listing_line(printer, numbers ? &number : nullptr, piece);
    printer.close();
    benchmark::DoNotOptimize(destination.bytes);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_WriteListingLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
