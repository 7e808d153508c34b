#ifndef ZEP_PRINTER_APP_PDF_JOB_H_
#define ZEP_PRINTER_APP_PDF_JOB_H_

#include <pappl/pappl.h>

namespace zep {

// PDF documents, rendered by Poppler's pdftoppm (run as a program of its
// own) once, at the head's own grid, and printed as bit images. The
// format is taken only when pdftoppm and pdfinfo are on PATH; false when
// they are not, and PDF is then refused as any format the printer does
// not take.
bool add_pdf_filter(pappl_system_t* system);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_PDF_JOB_H_
