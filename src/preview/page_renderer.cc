#include "preview/page_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "preview/dot_mask.h"
#include "util/utf8.h"

namespace zep::preview {
namespace {

// The head's 9 pins span 9/72 inch: capitals on the top 7, descenders below.
constexpr double kBaselineInches = 7.0 / 72;
constexpr double kHalfDotInches = 1.0 / 120;  // emphasized: struck again here
constexpr double kDoubleStrikeInches = 1.0 / 144;  // second pass, lower

// Outline faces, so that a PDF keeps its text: a sans for the draft matrix,
// a Courier-like serif for NLQ Roman, a bold sans for NLQ Sans Serif.
struct Face {
  const char* family;
  cairo_font_weight_t weight;
};
constexpr Face kDraft{"DejaVu Sans Mono", CAIRO_FONT_WEIGHT_NORMAL};
constexpr Face kRoman{"Nimbus Mono PS", CAIRO_FONT_WEIGHT_BOLD};
constexpr Face kSans{"DejaVu Sans Mono", CAIRO_FONT_WEIGHT_BOLD};

const Face& face_of(const GlyphStyle& style) {
  if (!style.nlq)
    return kDraft;
  return style.sans_serif ? kSans : kRoman;
}

// A form's units as inches on the paper.
double inches_x(const Form& form, int x) {
  return kLineOffsetInches + static_cast<double>(x) / form.across;
}
double inches_y(const Form& form, int y) {
  return static_cast<double>(y) / form.down;
}

// How tall a glyph is against a normal one.
double height_factor(const GlyphStyle& style) {
  if (style.double_height)
    return 2;
  return style.script == GlyphStyle::Script::none ? 1 : 0.5;
}

// Sets the face for `style`, scaled so that one character advances exactly
// `width` units of `across` an inch and capitals stand 7/72 inch high.
void set_font(cairo_t* cr, const GlyphStyle& style, int width, int across) {
  const Face& face = face_of(style);
  cairo_select_font_face(
      cr, face.family,
      style.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      face.weight);
  cairo_set_font_size(cr, 1);
  cairo_text_extents_t m, h;
  cairo_text_extents(cr, "M", &m);
  cairo_text_extents(cr, "H", &h);
  double advance = m.x_advance > 0 ? m.x_advance : 0.6;
  double cap = h.y_bearing < 0 ? -h.y_bearing : 0.7;
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix,
                          static_cast<double>(width) / across / advance,
                          kBaselineInches / cap * height_factor(style));
  cairo_set_font_matrix(cr, &matrix);
}

// Below the top of the print line, where a glyph in `style` stands: a
// superscript's bottom is at half the normal height, a subscript's and a
// double-height glyph's at the normal baseline.
double baseline_of(const GlyphStyle& style) {
  if (!style.double_height && style.script == GlyphStyle::Script::super)
    return kBaselineInches / 2;
  return kBaselineInches;
}

// Glyphs side by side on one line in one style: drawn as one string.
void draw_run(cairo_t* cr, const Form& form, std::size_t begin,
              std::size_t end) {
  const std::vector<PlacedGlyph>& glyphs = form.glyphs;
  const PlacedGlyph& first = glyphs[begin];
  std::string text;
  for (std::size_t i = begin; i < end; ++i)
    utf8::append(text, glyphs[i].ch);
  set_font(cr, first.style, first.width, form.across);
  double x = inches_x(form, first.x);
  double baseline = inches_y(form, first.y) + baseline_of(first.style);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
  // Second strikes are ink, not text, so that the text reads once.
  if (first.style.emphasized) {
    cairo_move_to(cr, x + kHalfDotInches, baseline);
    cairo_text_path(cr, text.c_str());
    cairo_fill(cr);
  }
  if (first.style.double_strike) {
    cairo_move_to(cr, x, baseline + kDoubleStrikeInches);
    cairo_text_path(cr, text.c_str());
    cairo_fill(cr);
  }
  if (first.style.underline) {
    double width = static_cast<double>(glyphs[end - 1].x + glyphs[end - 1].width -
                                       first.x) / form.across;
    cairo_rectangle(cr, x, baseline + 1.0 / 72, width, 0.6 / 72);
    cairo_fill(cr);
  }
}

bool continues_run(const PlacedGlyph& previous, const PlacedGlyph& next) {
  return next.y == previous.y && next.style == previous.style &&
         next.width == previous.width &&
         next.x == previous.x + previous.width;
}

// cairo keeps drawing nothing once an allocation failed: a page it could
// not draw is an error, never a blank page.
cairo_status_t drawing_status(cairo_t* cr) {
  cairo_status_t status = cairo_status(cr);
  if (status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_status(cairo_get_target(cr));
  return status;
}

cairo_status_t draw_form(cairo_t* cr, const Form& form,
                         double pixels_per_inch) {
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.12);  // a worn black ribbon
  if (cairo_status_t drawn = draw_dots(cr, form, kLineOffsetInches, pixels_per_inch);
      drawn != CAIRO_STATUS_SUCCESS)
    return drawn;
  const std::vector<PlacedGlyph>& glyphs = form.glyphs;
  std::size_t begin = 0;
  for (std::size_t i = 1; i <= glyphs.size(); ++i) {
    if (i == glyphs.size() || !continues_run(glyphs[i - 1], glyphs[i])) {
      draw_run(cr, form, begin, i);
      begin = i;
    }
  }
  return drawing_status(cr);
}

// An output file, written under a name of its own beside the file it is to
// become and renamed into place only when it is whole, so that a run that
// fails part-way leaves it whole or not at all. A device or a FIFO is
// written as it stands; a link, through to the file it leads to.
struct Output {
  std::string path;     // as the user named it, for messages
  std::string final;    // where it ends up
  std::string writing;  // where it is written until then
  std::FILE* file = nullptr;
  int error = 0;        // the first write's errno
};

cairo_status_t write_out(void* closure, const unsigned char* data,
                         unsigned int length) {
  Output* out = static_cast<Output*>(closure);
  if (out->error == 0 && std::fwrite(data, 1, length, out->file) != length)
    out->error = errno ? errno : EIO;
  return out->error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

std::string partial_name(const std::string& final) {
  std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".partial-%08x", random());
  return final + suffix;
}

Status open_output(const std::string& path, Output* out) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status target = fs::status(path, error);
  out->path = path;
  out->final = path;
  if (fs::exists(target) && !fs::is_regular_file(target)) {
    out->writing = path;
  } else {
    if (fs::exists(target))
      out->final = fs::canonical(path, error).string();
    out->writing = partial_name(out->final);
  }
  out->error = 0;
  out->file = std::fopen(out->writing.c_str(), "wb");
  if (!out->file)
    return Status::from_errno(path, errno);
  return {};
}

// Closes the output; whole, it takes its place, else it is removed.
Status close_output(Output* out, Status status) {
  if (std::fclose(out->file) != 0 && out->error == 0)
    out->error = errno;
  out->file = nullptr;
  if (out->error != 0)  // errno's reason beats cairo's
    status = Status::from_errno(out->path, out->error);
  const bool beside = out->writing != out->final;
  std::error_code error;
  if (!status.ok()) {
    if (beside)
      std::filesystem::remove(out->writing, error);
    return status;
  }
  if (beside) {
    std::filesystem::rename(out->writing, out->final, error);
    if (error) {
      std::filesystem::remove(out->writing, error);
      return Status::from_errno(out->path, error.value());
    }
  }
  return {};
}

Status cairo_result(const std::string& path, cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS)
    return {};
  return Status::error(path + ": " + cairo_status_to_string(status));
}

double form_height(const Form& form) { return inches_y(form, form.length); }

}  // namespace

namespace {

constexpr double kPointsPerInch = 72;

class PdfPages : public PageSink {
 public:
  explicit PdfPages(std::string path) : path_(std::move(path)) {}
  // Only a run that has already failed leaves the document unfinished:
  // that failure is the one to report.
  ~PdfPages() override {
    if (surface_ != nullptr)
      static_cast<void>(finish());
  }

  Status add(Form form) override {
    if (surface_ == nullptr) {
      if (Status opened = open_output(path_, &out_); !opened.ok())
        return opened;
      surface_ = cairo_pdf_surface_create_for_stream(
          write_out, &out_, kPaperWidthInches * kPointsPerInch,
          form_height(form) * kPointsPerInch);
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR,
                                     "zep-preview");
      cr_ = cairo_create(surface_);
    }
    cairo_pdf_surface_set_size(surface_, kPaperWidthInches * kPointsPerInch,
                               form_height(form) * kPointsPerInch);
    cairo_save(cr_);
    cairo_scale(cr_, kPointsPerInch, kPointsPerInch);
    cairo_status_t drawn = draw_form(cr_, form, 0);
    cairo_restore(cr_);
    if (drawn == CAIRO_STATUS_SUCCESS) {
      cairo_show_page(cr_);
      drawn = drawing_status(cr_);
    }
    if (drawn != CAIRO_STATUS_SUCCESS && out_.error != 0)
      return Status::from_errno(path_, out_.error);  // errno's reason
    if (drawn != CAIRO_STATUS_SUCCESS)
      return cairo_result(path_, drawn);
    ++pages_;
    return {};
  }

  Status finish() override {
    if (surface_ == nullptr)
      return {};
    cairo_destroy(cr_);
    cairo_surface_finish(surface_);
    cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    cr_ = nullptr;
    return close_output(&out_, cairo_result(path_, status));
  }

  void abandon() override {
    if (surface_ == nullptr)
      return;
    cairo_destroy(cr_);
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    cr_ = nullptr;
    static_cast<void>(close_output(&out_, Status::error("abandoned")));
  }

  std::string drawn_to() const override { return path_; }

 private:
  std::string path_;
  Output out_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// The ribbon's darkest gray: ink at full coverage.
constexpr int kInkGray = 20;

// libpng's reason for a failure, kept for the message before it jumps back.
struct PngError {
  char message[256] = "";
};

[[noreturn]] void keep_png_error(png_structp png, png_const_charp message) {
  PngError* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

// The coverage of an A8 surface, and where the gray of one row is made.
struct Coverage {
  int width, height, stride;
  const unsigned char* data;
  png_byte* row;  // width bytes
};

// libpng reports its failures by longjmp, which must not cross a frame
// with C++ objects alive: this one holds none. Returns false when libpng
// failed, with its reason in *error.
bool write_png_rows(std::FILE* file, const Coverage& page, PngError* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error,
                                            keep_png_error, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
               static_cast<png_uint_32>(page.height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < page.height; ++y) {
    const unsigned char* alpha =
        page.data + static_cast<std::ptrdiff_t>(y) * page.stride;
    for (int x = 0; x < page.width; ++x)
      page.row[x] =
          static_cast<png_byte>(255 - alpha[x] * (255 - kInkGray) / 255);
    png_write_row(png, page.row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes an A8 surface's coverage as an 8-bit gray PNG: paper white, ink
// the ribbon's near-black.
Status write_gray_png(const std::string& path, cairo_surface_t* coverage) {
  const int width = cairo_image_surface_get_width(coverage);
  std::vector<png_byte> row(static_cast<std::size_t>(width));
  const Coverage page{width, cairo_image_surface_get_height(coverage),
                      cairo_image_surface_get_stride(coverage),
                      cairo_image_surface_get_data(coverage), row.data()};
  Output out;
  if (Status opened = open_output(path, &out); !opened.ok())
    return opened;
  PngError error;
  errno = 0;
  Status status;
  if (!write_png_rows(out.file, page, &error)) {
    const int error_number = errno;
    if (std::ferror(out.file))  // a full disk, say: errno's reason beats libpng's
      status = Status::from_errno(path, error_number ? error_number : EIO);
    else
      status = Status::error(
          path + ": " + (error.message[0] ? error.message : "out of memory"));
  } else if (std::fflush(out.file) != 0 || std::ferror(out.file)) {
    status = Status::from_errno(path, errno ? errno : EIO);
  }
  return close_output(&out, status);
}

class PngPages : public PageSink {
 public:
  PngPages(std::string path, std::function<Status(const std::string&)> check)
      : path_(std::move(path)), check_(std::move(check)) {}

  // Ink is all a page holds: drawn as coverage on one byte a pixel, and
  // written as gray with zlib's fastest level, the page costs a fraction of
  // what cairo's own RGB writer at its default level takes.
  Status add(Form form) override {
    std::string name = png_page_name(path_, pages_ + 1);
    if (Status refused = check_(name); !refused.ok())
      return refused;
    int width = static_cast<int>(kPaperWidthInches * kPngDotsPerInch);
    int height = static_cast<int>(form_height(form) * kPngDotsPerInch + 0.5);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPngDotsPerInch, kPngDotsPerInch);
    Status status = cairo_result(name, draw_form(cr, form, kPngDotsPerInch));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (status.ok())
      status = write_gray_png(name, surface);
    cairo_surface_destroy(surface);
    if (!status.ok())
      return status;
    if (pages_++ == 0)
      first_ = name;
    last_ = name;
    return {};
  }

  Status finish() override { return {}; }
  // Every page written is whole already.
  void abandon() override {}

  std::string drawn_to() const override {
    return pages_ > 1 ? first_ + " ... " + last_ : first_;
  }

 private:
  std::string path_;
  std::function<Status(const std::string&)> check_;
  std::string first_, last_;
};

}  // namespace

Status out_of_memory() {
  return Status::error("out of memory for the form being drawn");
}

std::unique_ptr<PageSink> pdf_pages(const std::string& path) {
  return std::make_unique<PdfPages>(path);
}

std::unique_ptr<PageSink> png_pages(
    const std::string& path,
    std::function<Status(const std::string& name)> check) {
  return std::make_unique<PngPages>(path, std::move(check));
}

std::string png_page_name(const std::string& path, std::size_t page) {
  std::string stem = path.substr(0, path.size() - 4);  // without ".png"
  return stem + "-" + std::to_string(page) + ".png";
}

}  // namespace zep::preview
