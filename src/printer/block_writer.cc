#include "printer/block_writer.h"

#include <utility>

namespace zep {

std::unique_ptr<BlockWriter> BlockWriter::start(PrinterDestination& destination,
                                                const StopRequest& stop,
                                                std::size_t block_size,
                                                std::size_t blocks) {
  auto writer =
      std::make_unique<BlockWriter>(destination, stop, block_size, blocks);
  if (!writer->stage_.start([w = writer.get()] { w->run(); }))
    return nullptr;
  return writer;
}

// A stop reaches a write that blocks only through the thread: the waits
// of this side nudge it until it has seen the stop.
BlockWriter::BlockWriter(PrinterDestination& destination,
                         const StopRequest& stop, std::size_t block_size,
                         std::size_t blocks)
    : destination_(destination),
      stop_(stop),
      block_size_(block_size),
      nudge_([this] {
        if (stop_.pending())
          stage_.interrupt();
      }),
      ring_(blocks),
      stage_({&ring_}) {
  for (std::size_t i = 0; i < ring_.slots(); ++i)
    blocks_.push_back({std::make_unique<AlignedBuffer>(block_size), 0});
}

BlockWriter::~BlockWriter() {
  if (!taken_back_)
    take_back();
}

// The block the ring fills next.
char* BlockWriter::first_block() {
  return block(ring_.end_filled()).data->get();
}

Status BlockWriter::hand_on(char** block_out, std::size_t used) {
  // The block handed on is held until a free one takes its place.
  if (!ring_.wait_free(1, nudge_))
    return ring_.status();
  // Before fill(): the writer may take the block at once.
  block(ring_.end_filled()).used = used;
  *block_out = block(ring_.fill() + 1).data->get();
  return {};
}

Status BlockWriter::drain() { return ring_.wait_empty(nudge_); }

std::string BlockWriter::take_back() {
  taken_back_ = true;
  stage_.stop(nudge_);
  std::string rest;
  const Status status = ring_.status();
  if (!status.ok() && !status.is_interrupted())
    return rest;  // dropped after the failure, as on one thread
  for (std::uint64_t n = ring_.first_held(); n < ring_.end_filled(); ++n)
    rest.append(block(n).data->get(), block(n).used);
  return rest;
}

// Writes the queued blocks in order. A stop pending before a write leaves
// that block and those after it queued, to be taken back with the rest;
// after a failure they are dropped, as the stream drops what comes after
// one.
void BlockWriter::run() {
  for (std::uint64_t next = 0; ring_.wait_filled(&next);) {
    if (stop_.pending()) {
      ring_.stop(Status::interrupted(stop_.signal()));
      return;
    }
    Status written =
        destination_.write(block(next).data->get(), block(next).used);
    // What a failed or interrupted write left, the destination holds: the
    // block is given back, and the failure seen with it.
    if (!written.ok()) {
      ring_.give_back_and_stop(std::move(written));
      return;
    }
    ring_.give_back();
  }
}

}  // namespace zep
