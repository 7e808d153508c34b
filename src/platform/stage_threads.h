#ifndef ZEP_PLATFORM_STAGE_THREADS_H_
#define ZEP_PLATFORM_STAGE_THREADS_H_

#include <cstddef>

namespace zep::os {

// Where the input comes from: only a regular file can be read ahead of
// the listing, or cut in pieces, without holding a pipe's or a terminal's
// writer back. A decoded file's read-ahead decodes it too.
enum class InputKind { regular_file, decoded_file, stream };

// Which of the listing's stages run on helper threads beside the main
// thread, decided here alone. A stage pays for its thread only when it
// has a core to run on while the one it feeds runs: on fewer cores the
// stages take turns on the same core, and every hand-over between them
// costs a switch. On one core no stage has a thread.
struct StageThreads {
  bool read_ahead = false;        // the file's reads
  std::size_t piece_workers = 0;  // threads decoding or laying out pieces
  bool block_writer = false;      // the printer's writes
  unsigned utf8_checkers = 1;     // threads checking UTF-8, the caller's too
};

StageThreads stage_threads(InputKind input, unsigned cores);
// On the cores this process may use.
StageThreads stage_threads(InputKind input);

}  // namespace zep::os

#endif  // ZEP_PLATFORM_STAGE_THREADS_H_
