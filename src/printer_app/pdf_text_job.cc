#include "printer_app/pdf_text_job.h"

#include <string_view>
#include <vector>

#include "platform/program_run-posix.h"
#include "printer_app/pgm_image.h"
#include "printer_app/vendor_options.h"

namespace zep {
namespace {

// What the text readers may say of one page: a form of small letters is
// some 20,000 words of 120 bytes of markup each.
constexpr std::size_t kMostText = 4u * 1024 * 1024;
constexpr std::size_t kMostFonts = 256u * 1024;
// The check's picture: coarse, but a rule of a point or a picture's
// corner covers its pixels.
constexpr int kInkDpi = 36;
constexpr std::size_t kMostInkPixels = 24u * 36 * 24 * 36;
constexpr int kReadSeconds = 20;

// Runs a reader on one page; its output, or false when it did not end
// well or said more than `most` bytes.
bool read_page(pappl_job_t* job, const std::vector<std::string>& argv,
               std::size_t most, std::string* out) {
  ProgramRun run;
  ProgramLimits limits;
  limits.cpu_seconds = kReadSeconds;
  limits.memory_bytes = 512ull * 1024 * 1024;
  bool too_long = false;
  const Status started = run_program(
      argv, limits,
      [&](std::string_view bytes) {
        too_long = out->size() + bytes.size() > most;
        if (!too_long)
          out->append(bytes);
        return !too_long;
      },
      [job] { return papplJobIsCanceled(job); }, &run);
  return started.ok() && !too_long && run.exited_cleanly && !run.cancelled;
}

Status read_text_page(pappl_job_t* job, const PdfTextReaders& readers,
                      int page, PdfTextPage* text, PageInk* ink) {
  const std::string n = std::to_string(page);
  const std::string file = papplJobGetFilename(job);
  std::string fonts;
  if (!read_page(job, {readers.pdffonts, "-f", n, "-l", n, file}, kMostFonts,
                 &fonts))
    return Status::error("pdffonts could not read it");
  if (!fonts_read_as_drawn(fonts))
    return Status::error("a font of it does not say which letters it draws");
  std::string words;
  if (!read_page(job,
                 {readers.pdftotext, "-bbox", "-cropbox", "-f", n, "-l", n,
                  file, "-"},
                 kMostText, &words))
    return Status::error("pdftotext could not read it");
  std::vector<PdfTextPage> pages;
  if (Status parsed = parse_bbox_words(words, &pages); !parsed.ok())
    return parsed;
  if (pages.size() != 1)
    return Status::error("pdftotext gave no page");
  *text = std::move(pages[0]);
  PgmImage picture(kMostInkPixels);
  std::string wrong;
  ProgramRun run;
  ProgramLimits limits;
  limits.cpu_seconds = kReadSeconds;
  const Status started = run_program(
      {readers.pdftoppm, "-f", n, "-l", n, "-r", std::to_string(kInkDpi),
       "-gray", "-cropbox", file},
      limits, [&](std::string_view bytes) { return picture.add(bytes); },
      [job] { return papplJobIsCanceled(job); }, &run);
  if (!started.ok() || !run.exited_cleanly || !picture.whole())
    return Status::error("pdftoppm could not draw it");
  ink->width = picture.width();
  ink->height = picture.height();
  ink->dpi = kInkDpi;
  ink->pixels.reserve(static_cast<std::size_t>(ink->width) * ink->height);
  for (int y = 0; y < ink->height; ++y)
    ink->pixels.append(reinterpret_cast<const char*>(picture.row(y)),
                       static_cast<std::size_t>(ink->width));
  return Status();
}

}  // namespace

PdfTextReaders find_pdf_text_readers() {
  return {find_on_path("pdftotext"), find_on_path("pdffonts"),
          find_on_path("pdftoppm")};
}

bool pdf_text_wanted(pappl_job_t* job, int y_dpi) {
  if (y_dpi > 72)
    return false;
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  ipp_t* defaults = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
  add_printer_defaults(defaults, options);
  ippDelete(defaults);
  const char* value =
      cupsGetOption("zep-pdf-text", options->num_vendor, options->vendor);
  const bool wanted = value == nullptr || std::string_view(value) != "never";
  papplJobDeletePrintOptions(options);
  return wanted;
}

bool print_text_page(pappl_job_t* job, pappl_device_t* device,
                     const PdfTextReaders& readers, int page,
                     const TextPlacement& placement, bool nlq,
                     FormFeeds& forms, bool* printed) {
  *printed = false;
  PdfTextPage text;
  PageInk ink;
  TextLayout layout;
  Status read = read_text_page(job, readers, page, &text, &ink);
  if (read.ok())
    read = lay_out_text_page(text, ink, placement, &layout);
  if (!read.ok()) {
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Page %d prints as a picture: %s",
                page, read.message().c_str());
    return true;
  }
  papplLogJob(job, PAPPL_LOGLEVEL_INFO,
              "Page %d prints as text: %d lines at %d cpi", page,
              static_cast<int>(layout.lines.size()), layout.pitch);
  int used = 0;
  std::string bytes = text_page_escp(layout, nlq, &used);
  bytes += forms.end_form(used);
  *printed = true;
  return papplDeviceWrite(device, bytes.data(), bytes.size()) >= 0;
}

}  // namespace zep
