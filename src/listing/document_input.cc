#include "listing/document_input.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zep {
namespace {

class MemoryInput : public InputFile {
 public:
  explicit MemoryInput(std::string_view bytes) : left_(bytes) {}
  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = std::min(size, left_.size());
    std::memcpy(buffer, left_.data(), *count);
    left_.remove_prefix(*count);
    return {};
  }

 private:
  std::string_view left_;
};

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

}  // namespace

Status open_document(const DocumentSource& source, Platform& platform,
                     std::unique_ptr<InputFile>* file) {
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
  *file = source.decoder ? source.decoder(std::move(raw)) : std::move(raw);
  return {};
}

}  // namespace zep
