/*
 * Prints a PDF page in the printer's own characters, or declines so that the caller can print it
 * as a picture. External programs give the page's fonts, its words with their boxes, and a coarse
 * picture of its ink; the layout is made from the words and the ink. When the layout asks for
 * strips, the page is rendered again at the head's grid, its words blanked out, and text and bands
 * go out together. All of this is settled before a page's first byte reaches the device, since a
 * page can be declined only until then. A job's PdfTextDocument must be opened before its pages
 * are read, and must outlive them.
 */
#include "printer_app/pdf_text_job.h"

#include <algorithm>
#include <cstdio>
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
// Room for a page 24 inches square at kInkDpi: 864 x 864 = 746,496 pixels.
constexpr std::size_t kMostInkPixels = 24u * 36 * 24 * 36;
// CPU seconds for one run of one program, not for the page: a page that needs pdffonts, pdftotext,
// pdftohtml and pdftoppm twice may use 5 x 20 = 100.
constexpr int kReadSeconds = 20;
// pdftohtml's boxes are whole units of its zoom: at 3, its largest, a
// third of a point.
constexpr double kFontRunZoom = 3;
// Reading and writing the whole document, which the readers then read a
// page at a time.
constexpr int kUnicodeMapSeconds = 60;
// The strips' page at the head's grid: as pdf_job's pages are bounded.
constexpr std::size_t kMostStripPixels = 32u * 1024 * 1024;

// Fixed notation with six decimals, as the programs' arguments take it: 3 becomes "3.000000".
// snprintf cuts a longer text at the buffer's end.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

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
        // A chunk that would pass `most` is dropped whole, and the false refuses the output. With
        // a limit of 262,144 and 262,000 bytes held, a chunk of 144 still fits and one of 145 does
        // not.
        too_long = out->size() + bytes.size() > most;
        if (!too_long)
          out->append(bytes);
        return !too_long;
      },
      [job] { return papplJobIsCanceled(job); }, &run);
  // A cancelled run counts as a failure here, and what the program wrote to its standard error
  // does not. After false, `out` may hold part of the output and must not be parsed.
  return started.ok() && !too_long && run.exited_cleanly && !run.cancelled;
}

// Marks the page's bold words by the runs pdftohtml gives; when it gives
// none, every word prints plain, as its font is not known.
void read_bold_words(pappl_job_t* job, const PdfTextReaders& readers,
                     const std::string& file, int page, PdfTextPage* text) {
  if (readers.pdftohtml.empty())
    return;
  const std::string n = std::to_string(page);
  std::string xml;
  std::vector<PdfFontRun> runs;
  // Starts as the error for a run that fails; after a good run, the parser's own status replaces
  // it, so the log below gives the right reason either way.
  Status read = Status::error("pdftohtml could not read it");
  if (read_page(job,
                {readers.pdftohtml, "-xml", "-i", "-q", "-stdout", "-nomerge",
                 "-fontfullname", "-zoom", number(kFontRunZoom), "-f", n, "-l",
                 n, file},
                kMostText, &xml))
    read = parse_font_runs(xml, *text, &runs);
  if (!read.ok()) {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG,
                "Page %d's fonts are not known, its words print plain: %s",
                page, read.message().c_str());
    return;
  }
  mark_bold_words(std::move(runs), text);
}

// Fills `text` and `ink` for one page; both are complete only when the status is ok. A document
// given in `print` must have been opened, as its path is empty until then.
Status read_text_page(pappl_job_t* job, const PdfTextReaders& readers,
                      const TextPagePrint& print, PdfTextPage* text,
                      PageInk* ink) {
  const std::string n = std::to_string(print.page);
  // Its text from the document with fonts mapped, its ink from the job's.
  const std::string file =
      print.document ? print.document->path() : papplJobGetFilename(job);
  std::string fonts;
  if (!read_page(job, {readers.pdffonts, "-f", n, "-l", n, file}, kMostFonts,
                 &fonts))
    return Status::error("pdffonts could not read it");
  // Checked before the words are read: the letters pdftotext reports are worth nothing if a font
  // does not say which ones it draws. The fonts are those of the mapped copy when there is one, so
  // a font that was given its map there can pass.
  if (!fonts_read_as_drawn(fonts))
    return Status::error("a font of it does not say which letters it draws");
  std::string words;
  if (!read_page(
          job,
          {readers.pdftotext, "-bbox", "-cropbox", "-f", n, "-l", n, file, "-"},
          kMostText, &words))
    return Status::error("pdftotext could not read it");
  std::vector<PdfTextPage> pages;
  if (Status parsed = parse_bbox_words(words, &pages); !parsed.ok())
    return parsed;
  // One page was asked for, so any other count means the words cannot be tied to it.
  if (pages.size() != 1)
    return Status::error("pdftotext gave no page");
  *text = std::move(pages[0]);
  // Needs the words already in `text`, since it marks them in place. It returns nothing because a
  // page without known bold words still prints.
  read_bold_words(job, readers, file, print.page, text);
  // Drawn with -cropbox, as the words were read, so that word boxes and pixels are measured from
  // the same corner.
  PgmImage picture(kMostInkPixels);
  std::string wrong;
  ProgramRun run;
  ProgramLimits limits;
  limits.cpu_seconds = kReadSeconds;
  const Status started = run_program(
      {readers.pdftoppm, "-f", n, "-l", n, "-r", std::to_string(kInkDpi),
       "-gray", "-cropbox", papplJobGetFilename(job)},
      limits, [&](std::string_view bytes) { return picture.add(bytes); },
      [job] { return papplJobIsCanceled(job); }, &run);
  if (!started.ok() || !run.exited_cleanly || !picture.whole())
    return Status::error("pdftoppm could not draw it");
  // The pixels are copied because `picture` ends with this call. Rows are packed without padding:
  // pixel (x, y) is at y * width + x.
  ink->width = picture.width();
  ink->height = picture.height();
  ink->dpi = kInkDpi;
  ink->pixels.reserve(static_cast<std::size_t>(ink->width) * ink->height);
  for (int y = 0; y < ink->height; ++y)
    ink->pixels.append(reinterpret_cast<const char*>(picture.row(y)),
                       static_cast<std::size_t>(ink->width));
  return Status();
}

std::string without_newlines(std::string text) {
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

// Runs zep-pdf-unicode from `in` to `out`; what it said of the fonts it
// mapped, or why it did not.
Status map_fonts_to_unicode(pappl_job_t* job, const std::string& program,
                            const std::string& in, const std::string& out,
                            std::string* said) {
  ProgramRun run;
  ProgramLimits limits;
  limits.cpu_seconds = kUnicodeMapSeconds;
  limits.memory_bytes = 512ull * 1024 * 1024;
  std::string output;
  const Status started = run_program(
      {program, in, out}, limits,
      [&output](std::string_view bytes) {
        // Keeps the first 1024 bytes, for the log, but goes on accepting the rest so that a
        // talkative program is not stopped. With 1000 bytes held, a chunk of 100 adds 24.
        if (output.size() < 1024)
          output.append(bytes.substr(0, 1024 - output.size()));
        return true;
      },
      [job] { return papplJobIsCanceled(job); }, &run);
  if (!started.ok())
    return started;
  if (!run.exited_cleanly)
    return Status::error(without_newlines(run.errors) + " (" + run.ending +
                         ")");
  *said = without_newlines(output);
  return Status();
}

// The page at the head's grid with its words' boxes white: its rules,
// boxes and logo alone.
struct Strips {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  // `y` is not checked: it must be from 0 to height - 1.
  const unsigned char* row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
};
bool render_strips(pappl_job_t* job, const PdfTextReaders& readers,
                   const TextPagePrint& print, const PdfTextPage& text,
                   Strips* strips) {
  PgmImage picture(kMostStripPixels);
  PgmImage* image = &picture;
  const PdfPagePlan& plan = print.plan;
  const std::string n = std::to_string(print.page);
  ProgramRun run;
  ProgramLimits limits;
  limits.cpu_seconds = kReadSeconds;
  const Status started = run_program(
      {readers.pdftoppm,
       "-f",
       n,
       "-l",
       n,
       "-rx",
       number(plan.x_res),
       "-ry",
       number(plan.y_res),
       "-x",
       std::to_string(plan.crop_x),
       "-y",
       std::to_string(plan.crop_y),
       "-W",
       std::to_string(plan.crop_width),
       "-H",
       std::to_string(plan.crop_height),
       "-gray",
       "-cropbox",
       papplJobGetFilename(job)},
      limits, [&](std::string_view bytes) { return image->add(bytes); },
      [job] { return papplJobIsCanceled(job); }, &run);
  // The picture must be whole before its pixels are taken, as the copy below reads width x height
  // bytes on from row 0 and so relies on the rows lying end to end.
  if (!started.ok() || !run.exited_cleanly || !image->whole())
    return false;
  strips->width = image->width();
  strips->height = image->height();
  strips->pixels.assign(
      image->row(0),
      image->row(0) + static_cast<std::size_t>(strips->width) * strips->height);
  for (const PdfWord& w : text.words) {
    // Words with no text are passed over, so any ink in their boxes stays in the strips.
    if (w.text.empty())
      continue;
    // Two dots past each side: a letter's strokes reach its box's edges.
    const int x0 = std::max(
        0, static_cast<int>(w.x_min / 72 * plan.x_res) - plan.crop_x - 2);
    // Boxes are in points from the page's corner, pixels from the crop's. At 120 pixels an inch
    // with crop_x 30, a word from 36 to 72 pt spans pixels 60 to 120 of the page, 30 to 90 of the
    // crop; x0 is 28 and x1, which is exclusive, is 93, so 28 to 92 turn white. A word wholly
    // outside the crop gives x0 >= x1 and blanks nothing.
    const int x1 =
        std::min(image->width(),
                 static_cast<int>(w.x_max / 72 * plan.x_res) - plan.crop_x + 3);
    const int y0 = std::max(
        0, static_cast<int>(w.y_min / 72 * plan.y_res) - plan.crop_y - 2);
    const int y1 =
        std::min(image->height(),
                 static_cast<int>(w.y_max / 72 * plan.y_res) - plan.crop_y + 3);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        strips->pixels[static_cast<std::size_t>(y) * strips->width + x] = 255;
  }
  return true;
}

// The strips as bit-image bands with the text lines among them.
bool print_with_strips(pappl_device_t* device, const TextPagePrint& print,
                       const TextLayout& layout, const Strips& image,
                       FormFeeds& forms) {
  // Declared before `bands`, whose callback holds a reference to it, so that it is destroyed after
  // it.
  TextAmongBands text(layout, print.nlq);
  BitImagePage bands(
      *print.form, print.mode, [device, &text](std::string_view bytes) {
        // The device gets what pass() returns, not the band bytes themselves; this is where the
        // text lines join them. A negative write result stops the page.
        const std::string out = text.pass(bytes);
        return papplDeviceWrite(device, out.data(), out.size()) >= 0;
      });
  const PdfPagePlan& plan = print.plan;
  std::vector<unsigned char> row(static_cast<std::size_t>(print.form->width));
  // The narrowest of what was rendered, what was planned and what the form has room for right of
  // at_x: with 960, 960 and 960 - 30, 930 dots are copied. Zero or less copies nothing, which the
  // test in the loop sees to.
  const int width =
      std::min({image.width, plan.crop_width, print.form->width - plan.at_x});
  bool ok = true;
  // Walks the form's rows, not the picture's, so that the bands cover the whole form. With at_y
  // 10, rows 0 to 9 stay white and row 10 takes the picture's row 0.
  for (int y = 0; ok && y < print.form->height; ++y) {
    std::fill(row.begin(), row.end(), 255);
    const int source = y - plan.at_y;
    if (source >= 0 && source < std::min(image.height, plan.crop_height) &&
        width > 0)
      std::copy_n(image.row(source), width, row.begin() + plan.at_x);
    ok = bands.add_row(row.data());
  }
  // rest() must run before end_form(), as it sets `used`. They are separate statements because a
  // single expression joined with + would not fix that order.
  return ok && bands.finish([&](int position) {
    int used = 0;
    std::string tail = text.rest(position, &used);
    return tail + forms.end_form(used);
  });
}

}  // namespace

PdfTextReaders find_pdf_text_readers() {
  std::string unicode_maps = find_beside_program("zep-pdf-unicode");
  if (unicode_maps.empty())
    unicode_maps = find_on_path("zep-pdf-unicode");
  // The order must match the fields of PdfTextReaders: all are strings, so a swap would compile
  // and run the wrong program.
  return {find_on_path("pdftotext"), find_on_path("pdffonts"),
          find_on_path("pdftoppm"), find_on_path("pdftohtml"), unicode_maps};
}

PdfTextDocument::~PdfTextDocument() {
  // Removes the copy and never the job's own file, which only path_ names. The copy goes even when
  // mapping its fonts failed.
  if (!copy_.empty())
    std::remove(copy_.c_str());
}

void PdfTextDocument::open(pappl_job_t* job, const PdfTextReaders& readers,
                           int first, int last) {
  // Set first, so that each early return below leaves the job's own document to be read.
  path_ = papplJobGetFilename(job);
  std::string fonts;
  // One run covers all the pages to be printed, under the same limits as a single page. If it
  // fails, no copy is made and each page is judged on its own later.
  if (!read_page(job,
                 {readers.pdffonts, "-f", std::to_string(first), "-l",
                  std::to_string(last), path_},
                 kMostFonts, &fonts) ||
      !fonts_lack_unicode_maps(fonts))
    return;
  if (readers.unicode_maps.empty()) {
    papplLogJob(job, PAPPL_LOGLEVEL_INFO,
                "A TrueType font of the PDF has no map to Unicode, and "
                "zep-pdf-unicode is not installed to give it one");
    return;
  }
  if (Status made =
          make_output_file(papplGetTempDir(), "zep-text-", ".pdf", &copy_);
      !made.ok()) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR,
                "The PDF's text is read as it is: %s", made.message().c_str());
    return;
  }
  std::string said;
  if (Status mapped =
          map_fonts_to_unicode(job, readers.unicode_maps, path_, copy_, &said);
      !mapped.ok()) {
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "The PDF's text is read as it is: %s",
                mapped.message().c_str());
    return;
  }
  papplLogJob(job, PAPPL_LOGLEVEL_INFO,
              "The PDF's text is read with its fonts mapped to Unicode: %s",
              said.c_str());
  // Switched only once the program has ended cleanly, so that pages are not read from a
  // half-written copy.
  path_ = copy_;
}

bool pdf_text_wanted(pappl_job_t* job, int y_dpi) {
  if (y_dpi > 72)
    return false;
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  ipp_t* defaults = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
  // The printer's defaults must be merged in before the lookup, or a default of "never" would be
  // missed for a job that does not set the option.
  add_printer_defaults(defaults, options);
  ippDelete(defaults);
  const char* value =
      cupsGetOption("zep-pdf-text", options->num_vendor, options->vendor);
  // Anything but "never" counts as wanted, a missing option included. The comparison comes before
  // the options are deleted, because `value` points into them.
  const bool wanted = value == nullptr || std::string_view(value) != "never";
  papplJobDeletePrintOptions(options);
  return wanted;
}

// True with *printed false means that nothing was sent and the page is still to be printed; false
// comes only with *printed true, when sending the page failed.
bool print_text_page(pappl_job_t* job, pappl_device_t* device,
                     const PdfTextReaders& readers, const TextPagePrint& print,
                     FormFeeds& forms, bool* printed) {
  *printed = false;
  const int page = print.page;
  PdfTextPage text;
  PageInk ink;
  TextLayout layout;
  Status read = read_text_page(job, readers, print, &text, &ink);
  if (read.ok())
    read = lay_out_text_page(text, ink, print.placement, &layout);
  Strips strips;
  // Rendered before anything is written, so that a failure here can still turn the page into a
  // picture.
  if (read.ok() && layout.strips &&
      !render_strips(job, readers, print, text, &strips))
    read = Status::error("pdftoppm could not draw its rules and boxes");
  if (!read.ok()) {
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Page %d prints as a picture: %s",
                page, read.message().c_str());
    return true;
  }
  papplLogJob(job, PAPPL_LOGLEVEL_INFO,
              "Page %d prints as text: %d lines at %d cpi%s", page,
              static_cast<int>(layout.lines.size()), layout.pitch,
              layout.strips ? ", its rules and boxes as bit images" : "");
  *printed = true;
  if (layout.strips)
    return print_with_strips(device, print, layout, strips, forms);
  int used = 0;
  // text_page_escp() sets `used`, which end_form() then takes to end the form, so this order must
  // stay.
  std::string bytes = text_page_escp(layout, print.nlq, &used);
  bytes += forms.end_form(used);
  return papplDeviceWrite(device, bytes.data(), bytes.size()) >= 0;
}

}  // namespace zep
