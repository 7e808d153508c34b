#include "listing/decode_in_pieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/memory_input.h"
#include "platform/pipeline_stage.h"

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

// A piece of the file, as read and as decoded.
struct Piece {
  std::vector<char> in;       // the piece as read, from its first byte
  std::size_t length = 0;     // of the piece
  std::vector<char> out;      // the piece decoded
  std::size_t made = 0;       // of out
  Status status;              // after the text: a read's or a decoder's failure
  bool last = false;          // nothing follows it
  bool rest_in_turn = false;  // not decoded: the rest of the file follows it
};

// A worker's pieces, every so many of the file in turn: read into the
// worker's ring by the piece reader, decoded there by the worker, and
// handed out by the listing's reader, which gives each back to be read
// into again. The workers' rings taken in turn give the pieces in order.
struct Lane {
  // The worker's piece, and one read or handed out beside it.
  static constexpr std::size_t kPieces = 2;
  enum Stage : std::size_t { reading, decoding, handing_out, stages };

  Piece& piece(std::uint64_t n) { return pieces[n % kPieces]; }

  os::StageRing ring{kPieces, stages};
  Piece pieces[kPieces];
  os::PipelineStage worker{{&ring}};
};

class PieceDecoder : public InputFile {
 public:
  PieceDecoder(std::unique_ptr<InputFile> file, MakeDecoder decode,
               PieceCut cut, std::size_t piece_size)
      : file_(std::move(file)),
        decode_(std::move(decode)),
        cut_(cut),
        piece_size_(piece_size) {}
  ~PieceDecoder() override {
    reader_.reset();  // stops every ring, and so every worker
    lanes_.clear();
  }
  PieceDecoder(const PieceDecoder&) = delete;
  PieceDecoder& operator=(const PieceDecoder&) = delete;

  // The workers first: the file is untouched until the reader starts.
  bool start(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) {
      auto lane = std::make_unique<Lane>();
      if (!lane->worker.start([this, l = lane.get()] { work(*l); }))
        break;
      lanes_.push_back(std::move(lane));
    }
    if (lanes_.empty())
      return false;
    std::vector<os::StageRing*> rings;
    for (const auto& lane : lanes_)
      rings.push_back(&lane->ring);
    reader_ = std::make_unique<os::PipelineStage>(std::move(rings));
    if (!reader_->start([this] { read_pieces(); })) {
      reader_.reset();
      lanes_.clear();
      return false;
    }
    return true;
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
      Lane& lane = *lanes_[next_ % lanes_.size()];
      if (!holding_ && !take_piece(lane))
        return {};
      const Piece& piece = lane.piece(held_);
      if (at_ < piece.made) {
        const std::size_t n = std::min(size, piece.made - at_);
        *bytes = std::string_view(piece.out.data() + at_, n);
        at_ += n;
        return {};
      }
      if (piece.rest_in_turn) {
        // The reader has stopped.
        in_turn_ = decode_(std::make_unique<PrefixedInput>(
            std::string(piece.in.data(), piece.length), std::move(file_)));
      } else if (piece.last) {
        ended_ = true;
        return piece.status;
      }
      lane.ring.give_back();
      holding_ = false;
      ++next_;
    }
  }

 private:
  // The reader: reads the pieces in turn, each into its worker's ring as
  // soon as a slot there is free, until the file ends, fails or is left
  // to the listing's reader.
  void read_pieces() {
    for (std::uint64_t n = 0;; ++n) {
      os::StageRing& ring = lanes_[n % lanes_.size()]->ring;
      if (!ring.wait_free())
        return;
      const bool over =
          read_piece(lanes_[n % lanes_.size()]->piece(ring.end_filled()));
      ring.fill();
      if (over) {
        for (const auto& lane : lanes_)
          lane->ring.finish();
        return;
      }
    }
  }

  // A worker: decodes each piece read into its ring, until none is left.
  void work(Lane& lane) {
    std::uint64_t n = 0;
    while (lane.ring.wait_passed(Lane::decoding, &n)) {
      Piece& piece = lane.piece(n);
      if (!piece.rest_in_turn)
        decode_piece(piece);
      lane.ring.pass(Lane::decoding);
    }
  }

  // The next piece, from its worker's ring, once it is decoded.
  bool take_piece(Lane& lane) {
    if (!lane.ring.wait_filled(&held_)) {
      ended_ = true;
      return false;
    }
    holding_ = true;
    at_ = 0;
    return true;
  }

  // Reads the next piece: what the last cut left over, then the file's
  // bytes up to the piece's size, cut where it may be; the rest waits for
  // the next piece. Whether it is the last the reader reads.
  bool read_piece(Piece& piece) {
    piece.made = 0;
    piece.status = Status();
    piece.last = piece.rest_in_turn = false;
    std::size_t have = carry_.size();
    std::size_t limit = std::max(have, piece_size_);
    if (piece.in.size() < limit)
      piece.in.resize(limit);
    std::copy(carry_.begin(), carry_.end(), piece.in.begin());
    carry_.clear();
    for (;;) {
      while (have < limit) {
        std::size_t got = 0;
        Status status = file_->read(piece.in.data() + have, limit - have, &got);
        if (!status.ok() || got == 0) {
          // Decoded whole: nothing follows to finish it.
          piece.status = status;
          piece.length = have;
          piece.last = true;
          return true;
        }
        have += got;
      }
      if (const std::size_t cut = cut_(piece.in.data(), have); cut > 0) {
        carry_.assign(piece.in.begin() + static_cast<std::ptrdiff_t>(cut),
                      piece.in.begin() + static_cast<std::ptrdiff_t>(have));
        piece.length = cut;
        return false;
      }
      if (limit >= kLongestPiece * piece_size_) {
        piece.length = have;
        piece.rest_in_turn = true;
        return true;
      }
      limit += piece_size_;
      piece.in.resize(limit);
    }
  }

  // The decoder's failure comes before any failure to read on.
  void decode_piece(Piece& piece) {
    std::unique_ptr<InputFile> text = decode_(std::make_unique<MemoryInput>(
        std::string_view(piece.in.data(), piece.length)));
    // Most text decodes to no more bytes than it has.
    if (piece.out.size() < piece.length + kLeastRoom)
      piece.out.resize(piece.length + kLeastRoom);
    for (;;) {
      if (piece.out.size() - piece.made < kLeastRoom)
        piece.out.resize(piece.out.size() + piece.length + kLeastRoom);
      std::size_t got = 0;
      Status status = text->read(piece.out.data() + piece.made,
                                 piece.out.size() - piece.made, &got);
      if (!status.ok()) {
        piece.status = status;
        piece.last = true;
        return;
      }
      if (got == 0)
        return;
      piece.made += got;
    }
  }

  std::unique_ptr<InputFile> file_;
  const MakeDecoder decode_;
  const PieceCut cut_;
  const std::size_t piece_size_;
  // The reading thread's: what the last cut left of the file.
  std::vector<char> carry_;
  // The side that reads this: the piece handed out (its number in its
  // worker's ring), and how far.
  std::uint64_t next_ = 0;  // of the pieces, in the file's order
  std::uint64_t held_ = 0;
  std::size_t at_ = 0;
  bool holding_ = false;
  bool ended_ = false;
  std::unique_ptr<InputFile> in_turn_;  // the rest, once it is not cut
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::unique_ptr<os::PipelineStage> reader_;
};

}  // namespace

std::unique_ptr<InputFile> read_in_pieces(std::unique_ptr<InputFile>* file,
                                          MakeDecoder make, PieceCut cut,
                                          std::size_t piece_size,
                                          std::size_t workers) {
  auto pieces = std::make_unique<PieceDecoder>(std::move(*file),
                                               std::move(make), cut, piece_size);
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
