#include "listing/document_input.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "listing/decode_in_pieces.h"
#include "listing/memory_input.h"
#include "listing/utf8_check.h"
#include "listing/utf8_decision.h"
#include "platform/stage_threads.h"
#include "util/utf8.h"

namespace zep {
namespace {

// A stream the caller keeps, read through as if it were ours.
class BorrowedInput : public InputFile {
 public:
  explicit BorrowedInput(InputFile& stream) : stream_(stream) {}
  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    return stream_.read(buffer, size, count);
  }

 private:
  InputFile& stream_;
};

// Whether a path or a block of memory is UTF-8 from `offset` on; a file
// that cannot be read says nothing here, and fails when it is listed.
bool rest_is_utf8(const DocumentSource& source, Platform& platform,
                  std::uint64_t offset) {
  utf8::Validator check;
  if (source.kind == DocumentSource::Kind::memory) {
    check.feed(source.bytes.substr(std::min<std::uint64_t>(
        offset, source.bytes.size())));
    return check.finish();
  }
  std::unique_ptr<InputFile> file;
  if (!platform.open_input_file(source.name, &file).ok())
    return true;
  return is_utf8_from(*file, offset);
}

// What is decoded is cut in pieces that workers decode at once. Pieces
// of 64 KB, four of them under way, were as fast as pieces of 128 or
// 192 KB, and keep the peak 0.5 MB lower, which the rows laid out after
// them need; three under way left the workers waiting.
constexpr std::size_t kPieceSize = 64 * 1024;

}  // namespace

Status open_document(const DocumentSource& source, Platform& platform,
                     std::unique_ptr<InputFile>* file,
                     const ReadAheadPlan* ahead, bool* on_threads) {
  if (on_threads != nullptr)
    *on_threads = false;
  std::unique_ptr<InputFile> raw;
  switch (source.kind) {
    case DocumentSource::Kind::path:
      if (Status opened = platform.open_input_file(source.name, &raw);
          !opened.ok())
        return opened;
      break;
    case DocumentSource::Kind::stream:
      raw = std::make_unique<BorrowedInput>(*source.stream);
      break;
    case DocumentSource::Kind::memory:
      raw = std::make_unique<MemoryInput>(source.bytes);
      break;
  }
  // A small file is read before a thread would have started.
  const std::uint64_t size =
      source.kind == DocumentSource::Kind::path ? raw->positional_size() : 0;
  const os::StageThreads threads = os::stage_threads(
      size == 0        ? os::InputKind::stream
      : source.decoder ? os::InputKind::decoded_file
                       : os::InputKind::regular_file);
  const bool threaded =
      ahead != nullptr && size > 0 && size >= ahead->from && threads.read_ahead;
  const std::size_t workers = threaded ? threads.piece_workers : 0;
  // What is decoded is decoded in pieces, from where decoding starts.
  MakeDecoder decoder = source.decoder;
  if (workers > 0 && decoder)
    decoder = [decode = source.decoder,
               workers](std::unique_ptr<InputFile> bytes) {
      if (auto pieces = decode_in_pieces(&bytes, decode, kPieceSize, workers))
        return pieces;
      return decode(std::move(bytes));
    };
  if (!decoder) {
    *file = std::move(raw);
  } else if (source.decode_only_utf8) {
    *file = decide_utf8_at_first_need(
        std::move(raw), std::move(decoder),
        [source, &platform](std::uint64_t offset) {
          return rest_is_utf8(source, platform, offset);
        });
  } else {
    *file = decoder(std::move(raw));
  }
  if (on_threads != nullptr)
    *on_threads = threaded;
  return {};
}

}  // namespace zep
