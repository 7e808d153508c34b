#ifndef ZEP_PRINTER_APP_PDF_DOCUMENT_H_
#define ZEP_PRINTER_APP_PDF_DOCUMENT_H_

#include <string>
#include <string_view>
#include <vector>

#include "printer_app/bit_image.h"
#include "printer_app/picture_fit.h"
#include "util/status.h"

namespace zep {

// A PDF's page as it is shown: its crop box, turned as the page says.
struct PdfPageSize {
  double width_pt = 0;
  double height_pt = 0;
};

// What Poppler's pdfinfo says of a document (`pdfinfo -box -f 1 -l N`):
// its pages' sizes, in order. Fails when it names no pages, or a page's
// box or turn is missing or makes no sense.
Status parse_pdf_info(std::string_view text, std::vector<PdfPageSize>* pages);

// Why a renderer's standard error says the document cannot be trusted to
// print whole: its first line of an error (Poppler goes on past damage,
// drawing what it can); empty when it holds warnings at most.
std::string first_error(std::string_view errors);

// One page rendered at the head's grid as print-scaling says, centred on
// the printable area: the resolution it is rendered at, which of its
// pixels are rendered (the part on the area), and where the first of them
// lands on the form, in the head's dots from its top left corner.
struct PdfPagePlan {
  double x_res = 0;  // pixels a page inch
  double y_res = 0;
  int crop_x = 0;
  int crop_y = 0;
  int crop_width = 0;
  int crop_height = 0;
  int at_x = 0;
  int at_y = 0;
};
// Fails on a page too small to scale or that shows nothing on the area.
Status plan_pdf_page(const PdfPageSize& size, Scaling scaling,
                     const Form& form, const PrinterForms& printer,
                     const BitImageMode& mode, PdfPagePlan* plan);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_PDF_DOCUMENT_H_
