#include "listing/utf8_check.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string_view>
#include <memory>
#include <vector>

#include "platform/pipeline_stage.h"
#include "platform/stage_threads.h"
#include "util/utf8.h"

namespace zep {
namespace {

// Reads of 32 KB: as fast as larger ones here, and eight threads' blocks
// come at the start of a listing, when its other buffers fill.
constexpr std::size_t kBlock = 32 * 1024;
// More threads than this wait on memory, not on the check.
constexpr unsigned kMostThreads = 8;

enum Verdict : int { going, ill_formed, unreadable };

// A regular file cut in pieces, each checked by whichever thread takes it
// next. A piece starts at the first byte at or after its cut that starts
// a character: well-formed text is well formed on either side of such a
// byte, and each byte is checked once.
class PieceCheck {
 public:
  PieceCheck(InputFile& file, std::uint64_t offset, std::uint64_t size,
             std::size_t piece)
      : file_(file),
        offset_(offset),
        piece_(std::max<std::size_t>(piece, 1)),
        pieces_((size - offset + piece_ - 1) / piece_) {}

  std::uint64_t pieces() const { return pieces_; }

  // Takes pieces until none is left or the outcome is known.
  void run() {
    std::vector<char> block(kBlock);
    while (verdict_.load(std::memory_order_relaxed) == going) {
      const std::uint64_t k = next_.fetch_add(1);
      if (k >= pieces_)
        return;
      const Verdict verdict = check_piece(k, block.data());
      if (verdict != going) {
        int expected = going;
        verdict_.compare_exchange_strong(expected, verdict);
      }
    }
  }

  bool well_formed() const { return verdict_.load() != ill_formed; }

 private:
  // The first byte from `at` that is not a continuation byte, or the end
  // of the file, looked for in four bytes: when all four continue, the
  // piece before holds them, and they are ill formed there.
  Verdict character_start(std::uint64_t at, std::uint64_t* start) {
    char bytes[4];
    std::size_t got = 0;
    // A read may hand out fewer bytes than asked for before the end.
    for (std::size_t more = 1; more > 0 && got < sizeof bytes; got += more)
      if (!file_.read_at(at + got, bytes + got, sizeof bytes - got, &more).ok())
        return unreadable;
    for (std::size_t i = 0; i < got; ++i) {
      if (!utf8::is_continuation(bytes[i])) {
        *start = at + i;
        return going;
      }
    }
    *start = at + got;
    return going;
  }

  // `going` when piece k is well formed; the last piece runs to wherever
  // the file ends now.
  Verdict check_piece(std::uint64_t k, char* block) {
    const std::uint64_t cut = offset_ + k * piece_;
    std::uint64_t at = cut;
    if (k > 0)
      if (Verdict v = character_start(cut, &at); v != going)
        return v;
    std::uint64_t stop = std::numeric_limits<std::uint64_t>::max();
    if (k + 1 < pieces_)
      if (Verdict v = character_start(cut + piece_, &stop); v != going)
        return v;
    utf8::Validator check;
    while (at < stop) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, stop - at));
      std::size_t got = 0;
      if (!file_.read_at(at, block, want, &got).ok())
        return unreadable;
      if (got == 0)
        break;
      check.feed(std::string_view(block, got));
      at += got;
      if (check.ill_formed())
        return ill_formed;
      if (verdict_.load(std::memory_order_relaxed) != going)
        return going;  // decided elsewhere
    }
    return check.finish() ? going : ill_formed;
  }

  InputFile& file_;
  const std::uint64_t offset_;
  const std::size_t piece_;
  const std::uint64_t pieces_;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<int> verdict_{going};
};

unsigned threads_for(const Utf8CheckPlan& plan, std::uint64_t pieces) {
  unsigned threads = plan.threads;
  if (threads == 0)
    threads = os::stage_threads(os::InputKind::regular_file).utf8_checkers;
  threads = std::min(threads, kMostThreads);
  return static_cast<unsigned>(std::min<std::uint64_t>(threads, pieces));
}

bool check_in_pieces(InputFile& file, std::uint64_t offset,
                     std::uint64_t size, const Utf8CheckPlan& plan) {
  PieceCheck check(file, offset, size, plan.piece);
  // Helpers leave stop signals to the main thread: one taken here would
  // not make the main thread's blocked call return. The pieces are taken
  // from the check itself, in any order: no ring between the stages.
  std::vector<std::unique_ptr<os::PipelineStage>> helpers;
  for (unsigned i = 1; i < threads_for(plan, check.pieces()); ++i) {
    auto helper = std::make_unique<os::PipelineStage>(
        std::vector<os::StageRing*>{});
    if (!helper->start([&check] { check.run(); }))
      break;  // as many as could be had; this thread checks too
    helpers.push_back(std::move(helper));
  }
  check.run();
  helpers.clear();  // each waits for its thread
  return check.well_formed();
}

bool check_through(InputFile& file, std::uint64_t offset) {
  utf8::Validator check;
  std::vector<char> block(kBlock);
  std::uint64_t at = 0;
  for (std::size_t count = 1; count > 0 && !check.ill_formed();) {
    if (!file.read(block.data(), block.size(), &count).ok())
      return true;
    std::string_view bytes(block.data(), count);
    if (at < offset)
      bytes.remove_prefix(
          static_cast<std::size_t>(std::min<std::uint64_t>(offset - at, count)));
    at += count;
    check.feed(bytes);
  }
  return check.finish();
}

}  // namespace

bool is_utf8_from(InputFile& file, std::uint64_t offset,
                  const Utf8CheckPlan& plan) {
  const std::uint64_t size = file.positional_size();
  if (size > offset)
    return check_in_pieces(file, offset, size, plan);
  return check_through(file, offset);
}

}  // namespace zep
