#include "listing/utf8_decision.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "listing/memory_input.h"
#include "util/utf8.h"

namespace zep {
namespace {

class DecidingInput : public InputFile {
 public:
  DecidingInput(std::unique_ptr<InputFile> raw, MakeDecoder decoder,
                RestIsUtf8 rest_is_utf8)
      : raw_(std::move(raw)),
        decoder_(std::move(decoder)),
        rest_is_utf8_(std::move(rest_is_utf8)) {}

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    if (staged_at_ < staged_) {
      *count = std::min(size, staged_ - staged_at_);
      std::memcpy(buffer, stage_ + staged_at_, *count);
      staged_at_ += *count;
      return {};
    }
    if (decided_)
      return decided_->read(buffer, size, count);
    if (size == 0)
      return {};
    if (!failure_.ok())
      return std::exchange(failure_, Status());
    if (size >= sizeof stage_)
      return read_undecided(buffer, size, count);
    // Too little room to hold a byte back in: two bytes through our own.
    staged_at_ = staged_ = 0;
    if (Status status = read_undecided(stage_, sizeof stage_, &staged_);
        !status.ok())
      return status;
    return read(buffer, size, count);
  }

 private:
  // The last ASCII byte read is held back, for the rest may begin with
  // what it joins; it leads the next read's bytes. `size` is at least 2.
  Status read_undecided(char* buffer, std::size_t size, std::size_t* count) {
    for (;;) {
      std::size_t have = 0;
      if (holding_) {
        buffer[0] = held_;
        have = 1;
        holding_ = false;
      }
      std::size_t got = 0;
      Status status = raw_->read(buffer + have, size - have, &got);
      if (!status.ok()) {
        // The held byte was read before the failure: it goes first.
        *count = have;
        if (have == 0)
          return status;
        failure_ = status;
        return {};
      }
      if (got == 0) {
        *count = have;  // the end: all of it ASCII
        decided_ = std::move(raw_);
        return {};
      }
      const std::size_t total = have + got;
      const char* found = utf8::first_non_ascii(buffer, buffer + total);
      read_ += got;
      if (found == buffer + total) {
        held_ = buffer[total - 1];
        holding_ = true;
        if (total > 1) {
          *count = total - 1;
          return {};
        }
        continue;  // only the held byte so far: read on
      }
      const std::size_t at = static_cast<std::size_t>(found - buffer);
      const std::size_t start = at > 0 ? at - 1 : 0;
      // Where the byte that is not ASCII lies in the document.
      const std::uint64_t offset = read_ - (total - at);
      std::string rest(buffer + start, total - start);
      auto tail = std::make_unique<PrefixedInput>(std::move(rest),
                                                  std::move(raw_));
      if (rest_is_utf8_(offset))
        decided_ = decoder_(std::move(tail));
      else
        decided_ = std::move(tail);
      *count = start;
      if (start > 0)
        return {};
      return decided_->read(buffer, size, count);
    }
  }

  std::unique_ptr<InputFile> raw_;
  MakeDecoder decoder_;
  RestIsUtf8 rest_is_utf8_;
  std::unique_ptr<InputFile> decided_;  // what reads the rest, once decided
  std::uint64_t read_ = 0;              // bytes read from raw_
  char held_ = 0;
  bool holding_ = false;
  Status failure_;  // a read that failed after bytes it must hand out first
  char stage_[2] = {};  // for a reader that asks for one byte at a time
  std::size_t staged_ = 0, staged_at_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> decide_utf8_at_first_need(
    std::unique_ptr<InputFile> raw, MakeDecoder decoder,
    RestIsUtf8 rest_is_utf8) {
  return std::make_unique<DecidingInput>(std::move(raw), std::move(decoder),
                                         std::move(rest_is_utf8));
}

}  // namespace zep
