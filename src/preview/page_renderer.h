#ifndef ZEP_PREVIEW_PAGE_RENDERER_H_
#define ZEP_PREVIEW_PAGE_RENDERER_H_

// Draws interpreted forms as the printer would put them on fan-fold paper
// 8.5 inches wide, the 8-inch line centred on it.

#include <string>
#include <vector>

#include "preview/escp_interpreter.h"
#include "util/status.h"

namespace zep::preview {

inline constexpr double kPaperWidthInches = 8.5;
inline constexpr double kLineOffsetInches = 0.25;  // paper edge to column 1
inline constexpr double kPngDotsPerInch = 120;

// One PDF page per form; the text stays text.
Status render_pdf(const std::vector<Form>& forms, const std::string& path);

// The name of page `page` (from 1) of a PNG drawing into `path`.
std::string png_page_name(const std::string& path, std::size_t page);

// One PNG per form: "listing.png" gives listing-1.png, listing-2.png, ...
// `written` receives the names.
Status render_png(const std::vector<Form>& forms, const std::string& path,
                       std::vector<std::string>* written);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_PAGE_RENDERER_H_
