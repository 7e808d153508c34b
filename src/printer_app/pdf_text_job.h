#ifndef ZEP_PRINTER_APP_PDF_TEXT_JOB_H_
#define ZEP_PRINTER_APP_PDF_TEXT_JOB_H_

#include <pappl/pappl.h>

#include <string>

#include "printer/form_feeds.h"
#include "printer_app/bit_image.h"
#include "printer_app/pdf_document.h"
#include "printer_app/pdf_text_page.h"

namespace zep {

// Poppler's programs that read a page's text and fonts, and draw its ink
// to check that text is all it has; empty when not on PATH, and pages then
// print as pictures.
// pdftohtml tells which words are bold; without it they print plain.
// zep-pdf-unicode, which maps to Unicode the fonts that texttopdf embeds
// for UTF-8 text, is found beside the server's own program or on PATH;
// without it those pages print as pictures.
struct PdfTextReaders {
  std::string pdftotext;
  std::string pdffonts;
  std::string pdftoppm;
  std::string pdftohtml;
  std::string unicode_maps;
  bool found() const {
    return !pdftotext.empty() && !pdffonts.empty() && !pdftoppm.empty();
  }
};
PdfTextReaders find_pdf_text_readers();

// Whether the job's pages may print as text: zep-pdf-text is auto (the
// job's, or the printer's default) and the job prints at draft or normal
// quality. High quality asks for the document's own letters at the
// head's finest grid, which the printer's characters are not.
bool pdf_text_wanted(pappl_job_t* job, int y_dpi);

// The document the job's pages' text is read from: the job's own, or a
// copy of it whose fonts zep-pdf-unicode gave maps to Unicode, made once
// for the job and removed with this.
class PdfTextDocument {
 public:
  PdfTextDocument() = default;
  PdfTextDocument(const PdfTextDocument&) = delete;
  PdfTextDocument& operator=(const PdfTextDocument&) = delete;
  ~PdfTextDocument();
  // The job's document, or the mended copy when its pages `first` to
  // `last` have a font with no map that the copy could give one; a copy
  // that could not be made is logged, and the pages' text is read from
  // the job's document.
  void open(pappl_job_t* job, const PdfTextReaders& readers, int first,
            int last);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string copy_;
};

// How a page lands on the form, both as text and as the bit image of its
// rules and boxes.
struct TextPagePrint {
  int page = 1;
  TextPlacement placement;
  bool nlq = false;
  const RasterPage* form = nullptr;
  BitImageMode mode{};
  PdfPagePlan plan;
  // Where its text is read: the job's document when null.
  const PdfTextDocument* document = nullptr;
};

// Prints the page in the printer's characters when it is text they show,
// what else it draws (rules, boxes, a logo) in bit-image strips between
// its lines, and ends its form; *printed says whether it did. A page that
// is not, or that Poppler cannot read, is left to be printed as a
// picture, its reason in the job's log.
bool print_text_page(pappl_job_t* job, pappl_device_t* device,
                     const PdfTextReaders& readers, const TextPagePrint& print,
                     FormFeeds& forms, bool* printed);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_PDF_TEXT_JOB_H_
