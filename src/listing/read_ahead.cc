#include "listing/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/helper_thread.h"
#include "util/aligned_buffer.h"

namespace zep {
namespace {

class ReadAhead : public InputFile {
 public:
  ReadAhead(std::unique_ptr<InputFile> file, std::size_t block_size,
            std::size_t blocks)
      : file_(std::move(file)), block_size_(block_size) {
    for (std::size_t i = 0; i < std::max<std::size_t>(blocks, 1); ++i)
      slots_.push_back({std::make_unique<AlignedBuffer>(block_size), 0, {}});
  }
  ~ReadAhead() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quitting_ = true;
    }
    changed_.notify_all();
    thread_.reset();  // waits for the read under way
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool start() {
    thread_ = os::start_helper_thread([this] { run(); });
    return thread_ != nullptr;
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
      if (holding_)
        give_back_slot();
      if (ended_)
        return {};
      const Slot& slot = take_slot();
      holding_ = true;
      at_ = 0;
      held_ = slot.data->get();
      held_count_ = slot.count;
      if (!slot.status.ok() || slot.count == 0) {
        ended_ = true;
        return slot.status;
      }
    }
    const std::size_t n = std::min(size, held_count_ - at_);
    *bytes = std::string_view(held_ + at_, n);
    at_ += n;
    return {};
  }

 private:
  struct Slot {
    std::unique_ptr<AlignedBuffer> data;
    std::size_t count;
    Status status;
  };

  // The helper: fills the slots in turn, each as soon as the reader has
  // given it back, until the file ends or fails. Once every slot is
  // filled it sleeps until half of them are free again: woken for each
  // slot, it would cost the reader a system call a block.
  void run() {
    for (std::uint64_t next = 0;; ++next) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!slot_free(next)) {
          helper_asleep_ = true;
          changed_.wait(lock, [&] { return quitting_ || half_free(); });
          helper_asleep_ = false;
        }
        if (quitting_)
          return;
      }
      Slot& slot = slots_[next % slots_.size()];
      slot.status = file_->read(slot.data->get(), block_size_, &slot.count);
      if (!slot.status.ok())
        slot.count = 0;
      const bool last = !slot.status.ok() || slot.count == 0;
      bool wake;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        filled_.store(next + 1, std::memory_order_release);
        wake = reader_asleep_;
      }
      if (wake)
        changed_.notify_all();
      if (last)
        return;
    }
  }

  // Whether the helper may fill the slot of its read `next`.
  bool slot_free(std::uint64_t next) const {
    return next - given_back_.load(std::memory_order_acquire) < slots_.size();
  }
  // Whether half the slots, or more, are free; under mutex_.
  bool half_free() const {
    return filled_.load(std::memory_order_relaxed) -
               given_back_.load(std::memory_order_relaxed) <=
           slots_.size() / 2;
  }
  // Whether the reader's next slot is filled; the reader alone moves
  // given_back_.
  bool slot_filled() const {
    return filled_.load(std::memory_order_acquire) >
           given_back_.load(std::memory_order_relaxed);
  }

  // The reader's next slot, once it is filled.
  const Slot& take_slot() {
    if (!slot_filled()) {
      std::unique_lock<std::mutex> lock(mutex_);
      reader_asleep_ = true;
      changed_.wait(lock, [&] { return slot_filled(); });
      reader_asleep_ = false;
    }
    return slots_[given_back_.load(std::memory_order_relaxed) % slots_.size()];
  }

  void give_back_slot() {
    holding_ = false;
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      given_back_.fetch_add(1, std::memory_order_release);
      wake = helper_asleep_ && half_free();
    }
    if (wake)
      changed_.notify_all();
  }

  std::unique_ptr<InputFile> file_;
  const std::size_t block_size_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Changed under mutex_, and looked at without it before a side sleeps.
  std::atomic<std::uint64_t> filled_{0};      // slots filled so far, in turn
  std::atomic<std::uint64_t> given_back_{0};  // of them, those the reader
                                              // is done with
  bool quitting_ = false;
  // Under mutex_: who sleeps on changed_.
  bool helper_asleep_ = false;
  bool reader_asleep_ = false;
  // The reader's side: the slot handed out, and how far.
  const char* held_ = nullptr;
  std::size_t held_count_ = 0;
  std::size_t at_ = 0;
  bool holding_ = false;
  bool ended_ = false;
  std::unique_ptr<os::HelperThread> thread_;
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
