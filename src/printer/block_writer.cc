#include "printer/block_writer.h"

#include <chrono>
#include <utility>

namespace zep {

std::unique_ptr<BlockWriter> BlockWriter::start(PrinterDestination& destination,
                                                const StopRequest& stop,
                                                std::size_t block_size,
                                                std::size_t blocks) {
  auto writer =
      std::make_unique<BlockWriter>(destination, stop, block_size, blocks);
  writer->thread_ = os::start_helper_thread([w = writer.get()] { w->run(); });
  if (!writer->thread_)
    return nullptr;
  return writer;
}

BlockWriter::BlockWriter(PrinterDestination& destination,
                         const StopRequest& stop, std::size_t block_size,
                         std::size_t blocks)
    : destination_(destination), stop_(stop), block_size_(block_size) {
  for (std::size_t i = 0; i < blocks; ++i) {
    blocks_.push_back(std::make_unique<AlignedBuffer>(block_size));
    free_.push_back(blocks_.back()->get());
  }
}

BlockWriter::~BlockWriter() {
  if (thread_)
    take_back();
}

char* BlockWriter::first_block() {
  std::lock_guard lock(mutex_);
  char* block = free_.back();
  free_.pop_back();
  return block;
}

// A stop reaches a write that blocks only through the thread: it is woken
// until it has seen the stop, since a wake-up that comes a moment before
// the write blocks is lost.
template <typename Done>
void BlockWriter::wait(std::unique_lock<std::mutex>& lock, Done done) {
  while (!done()) {
    if (stop_.pending() && writing_ && thread_)
      thread_->interrupt();
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

Status BlockWriter::hand_on(char** block, std::size_t used) {
  std::unique_lock lock(mutex_);
  wait(lock, [&] { return !free_.empty() || !failed_.ok(); });
  if (!failed_.ok())
    return failed_;
  queued_.push_back({*block, used});
  *block = free_.back();
  free_.pop_back();
  changed_.notify_all();
  return {};
}

Status BlockWriter::drain() {
  std::unique_lock lock(mutex_);
  wait(lock, [&] { return (queued_.empty() && !writing_) || !failed_.ok(); });
  return failed_;
}

std::string BlockWriter::take_back() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    wait(lock, [&] { return !writing_; });
  }
  thread_.reset();  // joins
  std::string rest;
  for (const Queued& q : queued_) {
    rest.append(q.block, q.used);
    free_.push_back(q.block);
  }
  queued_.clear();
  return rest;
}

// Writes the queued blocks in order. After an interrupt the blocks not
// yet written stay queued, to be taken back with the rest; after a failure
// they are dropped, as the stream drops what comes after one.
void BlockWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return stopping_ || (!queued_.empty() && failed_.ok());
    });
    if (stopping_)
      return;
    if (stop_.pending()) {
      failed_ = Status::interrupted(stop_.signal());
      changed_.notify_all();
      continue;
    }
    const Queued next = queued_.front();
    writing_ = true;
    lock.unlock();
    Status written = destination_.write(next.block, next.used);
    lock.lock();
    writing_ = false;
    queued_.pop_front();
    free_.push_back(next.block);
    if (!written.ok() && failed_.ok())
      failed_ = written;
    if (!failed_.ok() && !failed_.is_interrupted()) {
      for (const Queued& q : queued_)
        free_.push_back(q.block);
      queued_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace zep
