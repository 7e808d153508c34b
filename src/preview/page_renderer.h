#ifndef ZEP_PREVIEW_PAGE_RENDERER_H_
#define ZEP_PREVIEW_PAGE_RENDERER_H_

// Draws interpreted forms as the printer would put them on fan-fold paper
// 8.5 inches wide, the 8-inch line centred on it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "preview/escp_interpreter.h"
#include "util/status.h"

namespace zep::preview {

inline constexpr double kPaperWidthInches = 8.5;
inline constexpr double kLineOffsetInches = 0.25;  // paper edge to column 1
inline constexpr double kPngDotsPerInch = 120;

// Draws forms one at a time, as the interpreter finishes them, keeping
// nothing of those it has drawn. No file is made before the first form.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual Status add(Form form) = 0;
  // Ends the output.
  virtual Status finish() = 0;
  // Ends a run that failed: what is not whole is removed.
  virtual void abandon() = 0;
  // The pages drawn, and a name for them for a message ("out.pdf", or
  // "out-1.png ... out-9.png").
  std::size_t pages() const { return pages_; }
  virtual std::string drawn_to() const = 0;

 protected:
  std::size_t pages_ = 0;
};

// What a page that could not be drawn for want of memory says.
Status out_of_memory();

// One PDF page per form; the text stays text.
std::unique_ptr<PageSink> pdf_pages(const std::string& path);

// The name of page `page` (from 1) of a PNG drawing into `path`:
// "listing.png" gives listing-1.png, listing-2.png, ...
std::string png_page_name(const std::string& path, std::size_t page);

// One PNG per form, named by png_page_name; `check` may refuse a name
// before its file is written.
std::unique_ptr<PageSink> png_pages(
    const std::string& path,
    std::function<Status(const std::string& name)> check);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_PAGE_RENDERER_H_
