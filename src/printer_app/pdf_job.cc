#include "printer_app/pdf_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_run-posix.h"
#include "printer_app/bit_image.h"
#include "printer_app/drivers.h"
#include "printer_app/form_run.h"
#include "printer_app/pdf_document.h"
#include "printer_app/pdf_text_job.h"
#include "printer_app/pgm_image.h"
#include "printer_app/picture_fit.h"
#include "printer_app/raster_job.h"

namespace zep {
namespace {

struct Renderer {
  std::string pdftoppm;
  std::string pdfinfo;
  PdfTextReaders text;
};

// The most a rendered page may hold: the head's line by the longest form
// at the finest grid is 8 x 22 in at 240 x 216 dpi, 9.1 million pixels.
constexpr std::size_t kMostPagePixels = 32u * 1024 * 1024;
// What pdfinfo may say of a document: some 400 bytes a page.
constexpr std::size_t kMostInfo = 16u * 1024 * 1024;
// The first pass renders every page to be printed this coarsely: enough
// for Poppler to read all of each page, and cheap beside the printing.
constexpr char kCheckDpi[] = "9";
// A page gets this much CPU, the whole document's check this much besides
// a second a page: a document that sends Poppler into a loop ends there.
constexpr int kPageSeconds = 60;
constexpr int kCheckSeconds = 60;

// Why a job stops, for its log, its message and its reason.
struct Refusal {
  std::string message;
  pappl_jreason_t reason = PAPPL_JREASON_DOCUMENT_FORMAT_ERROR;
};

bool refuse(pappl_job_t* job, const Refusal& refusal) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", refusal.message.c_str());
  papplJobSetMessage(job, "%s", refusal.message.c_str());
  papplJobSetReasons(job, refusal.reason, PAPPL_JREASON_NONE);
  return false;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// Runs one of Poppler's programs on the job's document, its output to
// `take`. How it ended, in a user's words, when that was not well; a
// cancelled job's run is not a failure.
bool run_poppler(pappl_job_t* job, const std::vector<std::string>& argv,
                 int cpu_seconds, const TakeOutput& take, Refusal* refusal) {
  ProgramRun run;
  ProgramLimits limits;
  limits.cpu_seconds = cpu_seconds;
  const std::string name = argv[0].substr(argv[0].rfind('/') + 1);
  if (Status started = run_program(
          argv, limits, take, [job] { return papplJobIsCanceled(job); }, &run);
      !started.ok()) {
    *refusal = {started.message(), PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
    return false;
  }
  papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "%s ran in %llu KB at most",
              name.c_str(), static_cast<unsigned long long>(run.peak_kb));
  // The caller knows why it refused the output, and says so.
  if (run.cancelled || run.output_refused)
    return true;
  const std::string error = first_error(run.errors);
  if (!run.errors.empty())
    papplLogJob(job, error.empty() ? PAPPL_LOGLEVEL_DEBUG : PAPPL_LOGLEVEL_WARN,
                "%s said: %s", name.c_str(), run.errors.c_str());
  if (run.errors.find("Incorrect password") != std::string::npos) {
    *refusal = {"Cannot print the PDF: it is encrypted, and opens only with "
                "a password, which the job does not give",
                PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR};
    return false;
  }
  if (run.out_of_cpu) {
    *refusal = {"Cannot print the PDF: " + name + " took more than " +
                    std::to_string(cpu_seconds) + " s of CPU on it",
                PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
    return false;
  }
  if (run.killed) {
    // Poppler ends this way out of memory, or on a fault of its own.
    *refusal = {"Cannot print the PDF: " + run.ending + " rendering it",
                PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
    return false;
  }
  if (!run.exited_cleanly || !error.empty()) {
    const std::string why = error.empty() ? run.ending : error;
    *refusal = {"Cannot print the PDF: it is damaged (" + why + ")"};
    return false;
  }
  return true;
}

// The sizes of the document's pages.
bool read_pages(pappl_job_t* job, const Renderer& renderer,
                std::vector<PdfPageSize>* pages, Refusal* refusal) {
  std::string info;
  bool too_long = false;
  if (!run_poppler(job,
                   {renderer.pdfinfo, "-box", "-f", "1", "-l", "2147483647",
                    papplJobGetFilename(job)},
                   kCheckSeconds,
                   [&](std::string_view bytes) {
                     too_long = info.size() + bytes.size() > kMostInfo;
                     if (!too_long)
                       info.append(bytes);
                     return !too_long;
                   },
                   refusal))
    return false;
  if (too_long) {
    *refusal = {"Cannot print the PDF: it has too many pages to list",
                PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
    return false;
  }
  if (Status parsed = parse_pdf_info(info, pages); !parsed.ok()) {
    *refusal = {"Cannot print the PDF: " + parsed.message()};
    return false;
  }
  return true;
}

// What a job prints, settled before its first byte goes to the printer.
struct PdfPrint {
  JobMedia media;
  BitImageMode mode{};
  RasterPage form;
  int first = 1;  // pages, from 1
  int last = 0;
  int copies = 1;
  std::vector<PdfPagePlan> plans;  // first to last
  bool text = false;  // pages that are text print in the printer's letters
};

// Where a page printed at its size lies on the form, for its text; false
// for a page scaled to fit or fill, whose letters are not the printer's.
bool text_placement(const PdfPrint& print, const PdfPagePlan& plan,
                    TextPlacement* placement) {
  if (std::abs(plan.x_res - print.mode.x_dpi) > 1e-6 ||
      std::abs(plan.y_res - print.mode.y_dpi) > 1e-6)
    return false;
  placement->page_left_in =
      static_cast<double>(plan.at_x - plan.crop_x) / print.mode.x_dpi;
  placement->page_top_in =
      static_cast<double>(plan.at_y - plan.crop_y) / print.mode.y_dpi;
  placement->line_left_in = print.form.left_in;
  placement->line_in = print.form.line_in;
  placement->form_length_in = print.form.form_length_in;
  return true;
}

bool plan_job(pappl_job_t* job, const std::vector<PdfPageSize>& pages,
              PdfPrint* print, Refusal* refusal) {
  pappl_pr_options_t* options = papplJobCreatePrintOptions(
      job, static_cast<unsigned>(pages.size()), false);
  const PrinterForms printer = printer_forms(job);
  print->media = checked_job_media(job, *options, printer);
  const Scaling scaling = scaling_of(options->print_scaling);
  print->first = static_cast<int>(std::max(1u, options->first_page));
  print->last = static_cast<int>(
      std::min<unsigned>(options->last_page, pages.size()));
  print->copies = std::max(1, options->copies);
  papplJobDeletePrintOptions(options);
  if (print->first > print->last) {
    *refusal = {"Cannot print the PDF: page-ranges selects none of its " +
                    std::to_string(pages.size()) + " pages",
                PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
    return false;
  }
  print->mode = job_mode(job, print->media);
  print->form = form_page(print->media.form, printer, print->mode.x_dpi,
                          print->mode.y_dpi);
  if (Status page = check_page(print->form); !page.ok()) {
    *refusal = {page.message(), PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
    return false;
  }
  for (int page = print->first; page <= print->last; ++page) {
    PdfPagePlan plan;
    if (Status planned =
            plan_pdf_page(pages[static_cast<std::size_t>(page - 1)], scaling,
                          print->media.form, printer, print->mode, &plan);
        !planned.ok()) {
      *refusal = {"Page " + std::to_string(page) + ": " + planned.message(),
                  PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
      return false;
    }
    print->plans.push_back(plan);
  }
  print->text = pdf_text_wanted(job, print->mode.y_dpi);
  return true;
}

// Every page to be printed, rendered coarsely and thrown away: what Poppler
// finds damaged in any of them stops the job before it prints.
bool check_pages(pappl_job_t* job, const Renderer& renderer,
                 const PdfPrint& print, Refusal* refusal) {
  const int pages = print.last - print.first + 1;
  return run_poppler(
      job,
      {renderer.pdftoppm, "-f", std::to_string(print.first), "-l",
       std::to_string(print.last), "-r", kCheckDpi, "-gray", "-cropbox",
       papplJobGetFilename(job)},
      kCheckSeconds + std::min(pages, 3600),
      [](std::string_view) { return true; }, refusal);
}

// One page at the head's grid, the part of it on the printable area.
bool render_page(pappl_job_t* job, const Renderer& renderer, int page,
                 const PdfPagePlan& plan, PgmImage* image, Refusal* refusal) {
  const std::string number_text = std::to_string(page);
  std::string wrong;
  if (!run_poppler(job,
                   {renderer.pdftoppm, "-f", number_text, "-l", number_text,
                    "-rx", number(plan.x_res), "-ry", number(plan.y_res), "-x",
                    std::to_string(plan.crop_x), "-y",
                    std::to_string(plan.crop_y), "-W",
                    std::to_string(plan.crop_width), "-H",
                    std::to_string(plan.crop_height), "-gray", "-cropbox",
                    papplJobGetFilename(job)},
                   kPageSeconds,
                   [&](std::string_view bytes) {
                     if (image->add(bytes))
                       return true;
                     wrong = image->error();
                     return false;
                   },
                   refusal))
    return false;
  if (papplJobIsCanceled(job))
    return true;
  if (!wrong.empty() || !image->whole()) {
    *refusal = {"Cannot print page " + number_text + " of the PDF: " +
                    (wrong.empty() ? "the renderer ended before its end"
                                   : wrong),
                PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR};
    return false;
  }
  return true;
}

// The rendered page on its form, white around it. A page cancelled
// part-way is not fed out: the reset that ends the job leaves the printer
// ready for the next.
bool print_page(pappl_job_t* job, pappl_device_t* device,
                const PdfPrint& print, const PdfPagePlan& plan,
                const PgmImage& image, FormFeeds& forms) {
  BitImagePage printed(print.form, print.mode,
                       [device](std::string_view bytes) {
                         return papplDeviceWrite(device, bytes.data(),
                                                 bytes.size()) >= 0;
                       });
  std::vector<unsigned char> row(static_cast<std::size_t>(print.form.width));
  const int width = std::min({image.width(), plan.crop_width,
                              print.form.width - plan.at_x});
  bool ok = true;
  for (int y = 0; ok && y < print.form.height; ++y) {
    if (papplJobIsCanceled(job))
      return true;
    std::fill(row.begin(), row.end(), 255);
    const int source = y - plan.at_y;
    if (source >= 0 && source < std::min(image.height(), plan.crop_height) &&
        width > 0)
      std::copy_n(image.row(source), width, row.begin() + plan.at_x);
    ok = printed.add_row(row.data());
  }
  return ok && finish_bit_image_page(printed, forms);
}

// The end of a job that printed: a job that ended every form it began
// lets the printer's run of forms go on.
bool end_pdf_job(pappl_job_t* job, pappl_device_t* device,
                 const FormFeeds& forms, bool whole) {
  if (whole && !papplJobIsCanceled(job))
    end_run_job(papplJobGetPrinter(job), forms);
  else
    break_run(papplJobGetPrinter(job));
  return end_bit_image_job(device);
}

bool print_pdf(pappl_job_t* job, pappl_device_t* device, void* data) {
  const Renderer& renderer = *static_cast<const Renderer*>(data);
  Refusal refusal;
  std::vector<PdfPageSize> pages;
  PdfPrint print;
  // A job cancelled while its document is read ends as it is.
  if (!read_pages(job, renderer, &pages, &refusal))
    return papplJobIsCanceled(job) || refuse(job, refusal);
  if (!plan_job(job, pages, &print, &refusal) ||
      !check_pages(job, renderer, print, &refusal))
    return refuse(job, refusal);
  if (papplJobIsCanceled(job))
    return true;
  const int selected = print.last - print.first + 1;
  papplJobSetImpressions(job, selected * print.copies);
  papplLogJob(job, PAPPL_LOGLEVEL_INFO,
              "Printing pages %d to %d of %d, %d copies, at %dx%d dpi",
              print.first, print.last, static_cast<int>(pages.size()),
              print.copies,
              print.mode.x_dpi, print.mode.y_dpi);
  FormFeeds forms = job_forms(job, print.media, print.mode);
  if (!start_bit_image_job(print.mode, forms, device)) {
    break_run(papplJobGetPrinter(job));
    return false;
  }
  PdfTextDocument text_document;
  if (renderer.text.found() && print.text)
    text_document.open(job, renderer.text, print.first, print.last);
  // One page's copies are rendered once; a longer document's pages are
  // rendered again for each copy, so that one page is held at a time.
  std::unique_ptr<PgmImage> kept;
  bool ok = true;
  for (int copy = 0; ok && copy < print.copies; ++copy)
    for (int page = print.first; ok && page <= print.last; ++page) {
      if (papplJobIsCanceled(job))
        return end_pdf_job(job, device, forms, false);
      const PdfPagePlan& plan =
          print.plans[static_cast<std::size_t>(page - print.first)];
      TextPagePrint text{page, {}, print.mode.x_dpi > 60, &print.form,
                         print.mode, plan};
      text.document = &text_document;
      bool as_text = false;
      if (renderer.text.found() && print.text &&
          text_placement(print, plan, &text.placement)) {
        ok = print_text_page(job, device, renderer.text, text, forms,
                             &as_text);
        if (as_text) {
          if (ok && !papplJobIsCanceled(job))
            papplJobSetImpressionsCompleted(job, 1);
          continue;
        }
      }
      if (!kept || selected > 1) {
        kept = std::make_unique<PgmImage>(kMostPagePixels);
        if (!render_page(job, renderer, page, plan, kept.get(), &refusal)) {
          end_pdf_job(job, device, forms, false);
          return refuse(job, refusal);
        }
        if (papplJobIsCanceled(job))
          return end_pdf_job(job, device, forms, false);
      }
      ok = print_page(job, device, print, plan, *kept, forms);
      if (ok && !papplJobIsCanceled(job))
        papplJobSetImpressionsCompleted(job, 1);
    }
  return end_pdf_job(job, device, forms, ok) && ok;
}

}  // namespace

bool add_pdf_filter(pappl_system_t* system) {
  static Renderer renderer;
  renderer.pdftoppm = find_on_path("pdftoppm");
  renderer.pdfinfo = find_on_path("pdfinfo");
  renderer.text = find_pdf_text_readers();
  if (renderer.pdftoppm.empty() || renderer.pdfinfo.empty())
    return false;
  papplSystemAddMIMEFilter(system, "application/pdf", kEscpFormat, print_pdf,
                           &renderer);
  return true;
}

}  // namespace zep
