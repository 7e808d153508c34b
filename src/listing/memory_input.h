/*
 * Serves bytes already in memory as an InputFile, alone or ahead of a file's own, each read going
 * on where the last one stopped.
 */
#ifndef ZEP_LISTING_MEMORY_INPUT_H_
#define ZEP_LISTING_MEMORY_INPUT_H_

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/input_file.h"

namespace zep {

// Bytes in memory that outlive the reader, read as a file.
class MemoryInput : public InputFile {
 public:
  explicit MemoryInput(std::string_view bytes) : left_(bytes) {}
  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = std::min(size, left_.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
    if (*count > 0)
      std::memcpy(buffer, left_.data(), *count);
    left_.remove_prefix(*count);
    return {};
  }
  // Hands out the bytes where they lie, leaving the caller's buffer unused; past the end the view
  // is empty and the status still ok.
  Status read_view(char*, std::size_t size, std::string_view* bytes) override {
    *bytes = left_.substr(0, size);
    left_.remove_prefix(bytes->size());
    return {};
  }

 private:
  std::string_view left_;
};

// `head`, then the rest of `file`.
class PrefixedInput : public InputFile {
 public:
  PrefixedInput(std::string head, std::unique_ptr<InputFile> file)
      : head_(std::move(head)), file_(std::move(file)) {}

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    // One read never joins head and file: a head of 10 bytes read 8 at a time gives 8, then 2,
    // then the file's bytes.
    if (at_ == head_.size())
      return file_->read(buffer, size, count);
    *count = std::min(size, head_.size() - at_);
    std::memcpy(buffer, head_.data() + at_, *count);
    at_ += *count;
    return {};
  }

 private:
  std::string head_;
  std::size_t at_ = 0;
  std::unique_ptr<InputFile> file_;
};

}  // namespace zep

#endif  // ZEP_LISTING_MEMORY_INPUT_H_
