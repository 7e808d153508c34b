#include "listing/decode_in_pieces.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/memory_input.h"
#include "platform/helper_thread.h"

namespace zep {
namespace {

// A piece with nowhere to cut it grows to this many times its size.
constexpr std::size_t kLongestPiece = 4;

// The least room a decoder is given to decode into.
constexpr std::size_t kLeastRoom = 4096;

// Before the last ASCII byte but the first, or else before the last byte
// that leads a character below U+0300.
std::size_t cut_before_character(const char* data, std::size_t size) {
  for (std::size_t at = size; at-- > 1;)
    if (static_cast<unsigned char>(data[at]) < 0x80)
      return at;
  for (std::size_t at = size; at-- > 1;) {
    const unsigned char byte = static_cast<unsigned char>(data[at]);
    if (byte >= 0xC2 && byte < 0xCC)
      return at;
  }
  return 0;
}

struct Slot {
  std::vector<char> in;       // the piece as read, from its first byte
  std::size_t length = 0;     // of the piece
  std::vector<char> out;      // the piece decoded
  std::size_t made = 0;       // of out
  Status status;              // after the text: a read's or a decoder's failure
  bool last = false;          // nothing follows it
  bool rest_in_turn = false;  // not decoded: the rest of the file follows it
  // 1 + the number of the piece held, once it is read, and once it is
  // ready to be handed out.
  std::atomic<std::uint64_t> read_for{0};
  std::atomic<std::uint64_t> ready_for{0};
};

class PieceDecoder : public InputFile {
 public:
  PieceDecoder(std::unique_ptr<InputFile> file, MakeDecoder decode,
               PieceCut cut, std::size_t piece_size, std::size_t workers)
      : file_(std::move(file)),
        decode_(std::move(decode)),
        cut_(cut),
        piece_size_(piece_size) {
    // Each worker's piece, the reader's, and one decoded ahead of it.
    for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1) + 2; ++i)
      slots_.push_back(std::make_unique<Slot>());
  }
  ~PieceDecoder() override { stop(); }
  PieceDecoder(const PieceDecoder&) = delete;
  PieceDecoder& operator=(const PieceDecoder&) = delete;

  // The workers first: the file is untouched until the reader starts.
  bool start(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) {
      std::unique_ptr<os::HelperThread> worker =
          os::start_helper_thread([this] { work(); });
      if (worker == nullptr)
        break;
      workers_.push_back(std::move(worker));
    }
    if (!workers_.empty())
      reader_ = os::start_helper_thread([this] { read_pieces(); });
    if (reader_ == nullptr)
      stop();
    return reader_ != nullptr;
  }
  std::unique_ptr<InputFile> give_back() { return std::move(file_); }

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    std::string_view bytes;
    Status status = read_view(buffer, size, &bytes);
    if (!bytes.empty())
      std::memcpy(buffer, bytes.data(), bytes.size());
    *count = bytes.size();
    return status;
  }

  Status read_view(char* buffer, std::size_t size,
                   std::string_view* bytes) override {
    *bytes = {};
    for (;;) {
      if (in_turn_)
        return in_turn_->read_view(buffer, size, bytes);
      if (ended_)
        return {};
      if (!holding_)
        take_piece();
      Slot& slot = *slots_[next_ % slots_.size()];
      if (at_ < slot.made) {
        const std::size_t n = std::min(size, slot.made - at_);
        *bytes = std::string_view(slot.out.data() + at_, n);
        at_ += n;
        return {};
      }
      if (slot.rest_in_turn) {
        // The reader has stopped.
        in_turn_ = decode_(std::make_unique<PrefixedInput>(
            std::string(slot.in.data(), slot.length), std::move(file_)));
      } else if (slot.last) {
        ended_ = true;
        return slot.status;
      }
      give_back_piece();
    }
  }

 private:
  // The reader: reads the pieces in turn into their slots, each as soon as
  // it is free, until the file ends, fails or is left to the reader.
  void read_pieces() {
    for (std::uint64_t n = 0;; ++n) {
      if (!wait_for_slot(n))
        return;
      Slot& slot = *slots_[n % slots_.size()];
      read_piece(slot);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.read_for.store(n + 1, std::memory_order_release);
        if (input_over_)
          pieces_.store(n + 1);
      }
      changed_.notify_all();
      if (input_over_)
        return;
    }
  }

  // A worker: takes the next piece to be decoded, waits for it to be read,
  // decodes it and says it is ready; until there are no more.
  void work() {
    for (;;) {
      std::uint64_t n;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        n = next_work_++;
      }
      Slot& slot = *slots_[n % slots_.size()];
      auto read = [&] {
        return slot.read_for.load(std::memory_order_acquire) == n + 1;
      };
      auto over = [&] { return quitting_.load() || n >= pieces_.load(); };
      if (!read()) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return read() || over(); });
      }
      if (!read())
        return;
      if (!slot.rest_in_turn)
        decode_piece(slot);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.ready_for.store(n + 1, std::memory_order_release);
      }
      changed_.notify_all();
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quitting_.store(true);
    }
    changed_.notify_all();
    reader_.reset();   // waits for the piece being read
    workers_.clear();  // and for those under way
  }

  // Whether the slot of piece `n` is free, or has come free, before a
  // stop.
  bool wait_for_slot(std::uint64_t n) {
    auto free = [&] {
      return n - given_back_.load(std::memory_order_acquire) < slots_.size();
    };
    if (!free()) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return quitting_.load() || free(); });
    }
    return !quitting_.load();
  }

  // Reads the next piece into `slot`: what the last cut left over, then
  // the file's bytes up to the piece's size, cut where it may be; the rest
  // waits for the next piece.
  void read_piece(Slot& slot) {
    slot.made = 0;
    slot.status = Status();
    slot.last = slot.rest_in_turn = false;
    std::size_t have = carry_.size();
    std::size_t limit = std::max(have, piece_size_);
    if (slot.in.size() < limit)
      slot.in.resize(limit);
    std::copy(carry_.begin(), carry_.end(), slot.in.begin());
    carry_.clear();
    for (;;) {
      while (have < limit) {
        std::size_t got = 0;
        Status status = file_->read(slot.in.data() + have, limit - have, &got);
        if (!status.ok() || got == 0) {
          // Decoded whole: nothing follows to finish it.
          slot.status = status;
          slot.length = have;
          slot.last = true;
          input_over_ = true;
          return;
        }
        have += got;
      }
      if (const std::size_t cut = cut_(slot.in.data(), have); cut > 0) {
        carry_.assign(slot.in.begin() + static_cast<std::ptrdiff_t>(cut),
                      slot.in.begin() + static_cast<std::ptrdiff_t>(have));
        slot.length = cut;
        return;
      }
      if (limit >= kLongestPiece * piece_size_) {
        slot.length = have;
        slot.rest_in_turn = true;
        input_over_ = true;
        return;
      }
      limit += piece_size_;
      slot.in.resize(limit);
    }
  }

  // The decoder's failure comes before any failure to read on.
  void decode_piece(Slot& slot) {
    std::unique_ptr<InputFile> text = decode_(std::make_unique<MemoryInput>(
        std::string_view(slot.in.data(), slot.length)));
    // Most text decodes to no more bytes than it has.
    if (slot.out.size() < slot.length + kLeastRoom)
      slot.out.resize(slot.length + kLeastRoom);
    for (;;) {
      if (slot.out.size() - slot.made < kLeastRoom)
        slot.out.resize(slot.out.size() + slot.length + kLeastRoom);
      std::size_t got = 0;
      Status status = text->read(slot.out.data() + slot.made,
                                 slot.out.size() - slot.made, &got);
      if (!status.ok()) {
        slot.status = status;
        slot.last = true;
        return;
      }
      if (got == 0)
        return;
      slot.made += got;
    }
  }

  // Waits for the next piece to be ready.
  void take_piece() {
    const Slot& slot = *slots_[next_ % slots_.size()];
    auto ready = [&] {
      return slot.ready_for.load(std::memory_order_acquire) == next_ + 1;
    };
    if (!ready()) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, ready);
    }
    holding_ = true;
    at_ = 0;
  }

  void give_back_piece() {
    holding_ = false;
    ++next_;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      given_back_.fetch_add(1, std::memory_order_release);
    }
    changed_.notify_all();
  }

  std::unique_ptr<InputFile> file_;
  const MakeDecoder decode_;
  const PieceCut cut_;
  const std::size_t piece_size_;
  std::vector<std::unique_ptr<Slot>> slots_;
  // The reading thread's: what the last cut left of the file, and whether
  // none is left to read.
  std::vector<char> carry_;
  bool input_over_ = false;
  // Changed under mutex_, and looked at without it before a side sleeps.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<std::uint64_t> given_back_{0};  // pieces the reader is done
                                              // with
  std::atomic<bool> quitting_{false};
  std::uint64_t next_work_ = 0;  // the next piece a worker takes
  // How many pieces there are, once the last is read.
  std::atomic<std::uint64_t> pieces_{UINT64_MAX};
  // The side that reads this: the piece handed out, and how far.
  std::uint64_t next_ = 0;
  std::size_t at_ = 0;
  bool holding_ = false;
  bool ended_ = false;
  std::unique_ptr<InputFile> in_turn_;  // the rest, once it is not cut
  std::vector<std::unique_ptr<os::HelperThread>> workers_;
  std::unique_ptr<os::HelperThread> reader_;
};

}  // namespace

std::unique_ptr<InputFile> read_in_pieces(std::unique_ptr<InputFile>* file,
                                          MakeDecoder make, PieceCut cut,
                                          std::size_t piece_size,
                                          std::size_t workers) {
  auto pieces = std::make_unique<PieceDecoder>(
      std::move(*file), std::move(make), cut, piece_size, workers);
  if (!pieces->start(workers)) {
    *file = pieces->give_back();
    return nullptr;
  }
  return pieces;
}

std::unique_ptr<InputFile> decode_in_pieces(std::unique_ptr<InputFile>* file,
                                            InputDecoder decode,
                                            std::size_t piece_size,
                                            std::size_t workers) {
  return read_in_pieces(file, decode, cut_before_character, piece_size,
                        workers);
}

}  // namespace zep
