#ifndef ZEP_PREVIEW_DRAWING_THREAD_H_
#define ZEP_PREVIEW_DRAWING_THREAD_H_

// Pages drawn on a thread of their own while the stream's next form is
// interpreted: a graphics page costs about as much to draw and compress as
// to take from the stream, so the two together take little more than the
// longer of them. One form waits at most, so memory stays that of three.

#include <memory>

#include "preview/page_renderer.h"

namespace zep::preview {

std::unique_ptr<PageSink> drawing_thread(std::unique_ptr<PageSink> pages);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_DRAWING_THREAD_H_
