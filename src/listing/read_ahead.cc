/*
 * A helper thread reads the wrapped file into a ring of buffers while the reader takes views
 * straight out of them, so bytes are copied only for callers of read(). Each block has a running
 * number, and its remainder by the slot count picks the same buffer on both sides. The ring hands
 * slots back and forth and carries the final status; once start() succeeds, the file is the
 * helper's to read.
 */
#include "listing/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/pipeline_stage.h"
#include "util/aligned_buffer.h"

namespace zep {
namespace {

class ReadAhead : public InputFile {
 public:
  ReadAhead(std::unique_ptr<InputFile> file, std::size_t block_size,
            std::size_t blocks)
      : file_(std::move(file)),
        block_size_(block_size),
        ring_(std::max<std::size_t>(blocks, 1)),
        stage_({&ring_}) {
    for (std::size_t i = 0; i < ring_.slots(); ++i)
      slots_.push_back({std::make_unique<AlignedBuffer>(block_size), 0});
  }
  ~ReadAhead() override { stage_.stop(); }  // waits for the read under way
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool start() {
    return stage_.start([this] { run(); });
  }
  std::unique_ptr<InputFile> give_back() { return std::move(file_); }

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    std::string_view bytes;
    Status status = read_view(buffer, size, &bytes);
    if (!bytes.empty())  // an empty view may have no bytes at all
      std::memcpy(buffer, bytes.data(), bytes.size());
    *count = bytes.size();
    return status;
  }

  Status read_view(char*, std::size_t size, std::string_view* bytes) override {
    *bytes = {};
    if (at_ == held_count_) {
      // The last view handed out points into this slot, so it goes back only when the caller asks
      // for more; any sooner, the helper could overwrite bytes still in use.
      if (holding_)
        ring_.give_back();
      holding_ = false;
      if (ended_)
        return {};
      std::uint64_t next = 0;
      if (!ring_.wait_filled(&next)) {
        ended_ = true;
        return ring_.status();
      }
      const Slot& slot = slots_[next % slots_.size()];
      holding_ = true;
      at_ = 0;
      held_ = slot.data->get();
      held_count_ = slot.count;
    }
    // A block of 100 bytes read with a size of 64 gives views of 64 and then 36, both from one
    // slot.
    const std::size_t n = std::min(size, held_count_ - at_);
    *bytes = std::string_view(held_ + at_, n);
    at_ += n;
    return {};
  }

 private:
  struct Slot {
    std::unique_ptr<AlignedBuffer> data;
    std::size_t count;
  };

  // The stage's work: fills the slots in turn until the file ends or
  // fails, which finishes the ring.
  void run() {
    for (std::uint64_t next = 0; ring_.wait_free(); ++next) {
      Slot& slot = slots_[next % slots_.size()];
      Status status = file_->read(slot.data->get(), block_size_, &slot.count);
      // An empty or failed read fills no slot: its status finishes the ring, and the reader gets
      // it after the blocks already filled.
      if (!status.ok() || slot.count == 0) {
        ring_.finish(std::move(status));
        return;
      }
      ring_.fill();
    }
  }

  std::unique_ptr<InputFile> file_;
  const std::size_t block_size_;
  std::vector<Slot> slots_;
  // The reader's side: the slot handed out, and how far.
  const char* held_ = nullptr;
  std::size_t held_count_ = 0;
  std::size_t at_ = 0;
  bool holding_ = false;
  bool ended_ = false;
  os::StageRing ring_;
  os::PipelineStage stage_;  // last: stopped before the rest goes
};

}  // namespace

std::unique_ptr<InputFile> read_ahead(std::unique_ptr<InputFile>* file,
                                      std::size_t block_size,
                                      std::size_t blocks) {
  auto ahead = std::make_unique<ReadAhead>(std::move(*file), block_size, blocks);
  if (!ahead->start()) {
    *file = ahead->give_back();
    return nullptr;
  }
  return ahead;
}

}  // namespace zep
