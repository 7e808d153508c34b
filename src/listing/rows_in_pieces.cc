#include "listing/rows_in_pieces.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "listing/decode_in_pieces.h"
#include "listing/fitted_page_writer.h"
#include "platform/clock.h"
#include "printer/printer_stream.h"
#include "util/aligned_buffer.h"

namespace zep {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
// A piece's rows pass through a small buffer: a large one, made for each
// piece, left each worker's heap a megabyte of fragments.
constexpr std::size_t kBlock = 16 * 1024;

// After the last line end.
std::size_t cut_after_line_end(const char* data, std::size_t size) {
  for (std::size_t at = size; at > 0; --at)
    if (data[at - 1] == '\n')
      return at;
  return 0;
}

// The rows as the printer stream hands them on.
class RowsDestination : public CancelledOnInterrupt {
 public:
  Status open() override { return {}; }
  Status write(const char* data, std::size_t size) override {
    rows.append(data, size);
    return {};
  }
  Status close() override { return {}; }
  void cancel(int) override {}

  std::string rows;
};

// Unpaged rows take no header, and so no time.
class NoClock : public Clock {
 public:
  LocalDateTime now() override { return {}; }
};

class RowsInput : public InputFile {
 public:
  RowsInput(std::unique_ptr<InputFile> text, const ListingOptions& options)
      : text_(std::move(text)),
        printer_(rows_, kBlock),
        writer_(options, printer_, clock_,
                FittedPageWriter::Layout::unpaged_rows),
        block_(kBlock) {}

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    while (at_ == rows_.rows.size()) {
      if (done_)
        return std::exchange(status_, Status());
      rows_.rows.clear();
      at_ = 0;
      lay_out_more();
    }
    *count = std::min(size, rows_.rows.size() - at_);
    std::memcpy(buffer, rows_.rows.data() + at_, *count);
    at_ += *count;
    return {};
  }

 private:
  void lay_out_more() {
    std::string_view bytes;
    Status status = text_->read_view(block_.get(), kBlock, &bytes);
    if (!status.ok() || bytes.empty() || writer_.ended()) {
      writer_.finish();
      done_ = true;
      status_ = status;
    } else {
      writer_.write(bytes.data(), bytes.size());
    }
    printer_.flush();
  }

  std::unique_ptr<InputFile> text_;
  RowsDestination rows_;
  NoClock clock_;
  PrinterStream printer_;
  FittedPageWriter writer_;
  AlignedBuffer block_;
  std::size_t at_ = 0;  // of rows_.rows, handed out
  bool done_ = false;
  Status status_;  // the text's, after the rows
};

}  // namespace

std::unique_ptr<InputFile> rows_in_pieces(std::unique_ptr<InputFile>* file,
                                          const ListingOptions& options,
                                          std::size_t workers) {
  return read_in_pieces(
      file,
      [&options](std::unique_ptr<InputFile> text) {
        return std::make_unique<RowsInput>(std::move(text), options);
      },
      cut_after_line_end, kPieceSize, workers);
}

}  // namespace zep
