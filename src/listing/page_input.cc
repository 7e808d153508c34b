#include "listing/page_input.h"

#include <utility>

#include "listing/read_ahead.h"
#include "listing/rows_in_pieces.h"
#include "platform/stage_threads.h"

namespace zep {

PageInput page_input(std::unique_ptr<InputFile> text, bool on_threads,
                     const ListingOptions& options, const ReadAheadPlan& plan) {
  PageInput input{std::move(text), false};
  if (!on_threads)
    return input;
  const std::size_t workers =
      os::stage_threads(os::InputKind::regular_file).piece_workers;
  // Fitted rows without numbers owe nothing to the lines before them.
  const bool rows = options.overflow != Overflow::pieces &&
                    !options.line_numbers && workers > 0;
  if (rows) {
    // The pieces are read on a thread of their own: nothing to read ahead.
    if (auto laid = rows_in_pieces(&input.file, options, workers)) {
      input.file = std::move(laid);
      input.in_rows = true;
    }
  } else if (auto ahead =
                 read_ahead(&input.file, plan.block_size, plan.blocks)) {
    input.file = std::move(ahead);
  }
  return input;
}

}  // namespace zep
