#include "printer_app/image_job.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "printer_app/bit_image.h"
#include "printer_app/drivers.h"
#include "printer_app/form_run.h"
#include "printer_app/picture_fit.h"
#include "printer_app/raster_job.h"

namespace zep {
namespace {

// A larger picture than this is refused rather than let take the
// server's memory: PNG is decoded whole, and a progressive JPEG keeps all
// its coefficients (a 987-byte file can declare 40000 by 40000 pixels).
constexpr std::size_t kMostPicturePixels = 64u * 1024 * 1024;
// What libjpeg may take besides: a colour progressive JPEG at the pixel
// bound needs 384 MB of coefficients, and is refused.
constexpr long kMostJpegMemory = 256L * 1024 * 1024;

// Rows of one picture, top first, as 8-bit gray (255 white).
class PictureReader {
 public:
  virtual ~PictureReader() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The next row, into the first width() bytes of `row`; false when the
  // picture is damaged, has no rows left or `row` is too short.
  virtual bool read_row(std::span<unsigned char> row) = 0;
};

class JpegReader : public PictureReader {
 public:
  ~JpegReader() override {
    if (started_)
      jpeg_destroy_decompress(&info_);
    if (file_)
      std::fclose(file_);
  }
  bool open(const char* path) {
    if (!(file_ = std::fopen(path, "rb")))
      return false;
    info_.err = jpeg_std_error(&error_);
    error_.error_exit = fail;
    if (setjmp(jump_))
      return false;
    jpeg_create_decompress(&info_);
    info_.client_data = this;
    started_ = true;
    jpeg_stdio_src(&info_, file_);
    info_.mem->max_memory_to_use = kMostJpegMemory;
    jpeg_read_header(&info_, TRUE);
    const std::size_t pixels =
        static_cast<std::size_t>(info_.image_width) * info_.image_height;
    if (pixels == 0 || pixels > kMostPicturePixels)
      return false;
    info_.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info_);
    return info_.output_components == 1;
  }
  int width() const override { return static_cast<int>(info_.output_width); }
  int height() const override { return static_cast<int>(info_.output_height); }
  bool read_row(std::span<unsigned char> row) override {
    if (row.size() < static_cast<std::size_t>(width()))
      return false;
    if (setjmp(jump_))
      return false;
    JSAMPROW rows[1] = {row.data()};
    return jpeg_read_scanlines(&info_, rows, 1) == 1;
  }

 private:
  // libjpeg's errors end the process unless they jump out.
  static void fail(j_common_ptr info) {
    std::longjmp(static_cast<JpegReader*>(info->client_data)->jump_, 1);
  }

  std::FILE* file_ = nullptr;
  jpeg_decompress_struct info_{};
  jpeg_error_mgr error_{};
  std::jmp_buf jump_{};
  bool started_ = false;
};

class PngReader : public PictureReader {
 public:
  ~PngReader() override { png_image_free(&image_); }
  bool open(const char* path) {
    image_.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image_, path))
      return false;
    image_.format = PNG_FORMAT_GRAY;
    const std::size_t pixels =
        static_cast<std::size_t>(image_.width) * image_.height;
    if (pixels == 0 || pixels > kMostPicturePixels)
      return false;
    pixels_.resize(pixels);
    // Transparent parts are the paper's white.
    png_color white{255, 255, 255};
    return png_image_finish_read(&image_, &white, pixels_.data(), 0, nullptr);
  }
  int width() const override { return static_cast<int>(image_.width); }
  int height() const override { return static_cast<int>(image_.height); }
  bool read_row(std::span<unsigned char> row) override {
    if (next_ >= height() || row.size() < static_cast<std::size_t>(width()))
      return false;
    std::copy_n(
        pixels_.begin() + static_cast<std::ptrdiff_t>(next_++) * width(),
        width(), row.begin());
    return true;
  }

 private:
  png_image image_{};
  std::vector<unsigned char> pixels_;
  int next_ = 0;
};

bool damaged(pappl_job_t* job) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "The picture is damaged");
  papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                     PAPPL_JREASON_NONE);
  return false;
}

// The picture scaled to the job's form as print-scaling says
// (picture_fit.h), drawn on a page of white rows.
bool print_picture(pappl_job_t* job, pappl_device_t* device,
                   PictureReader& picture, const JobMedia& media,
                   const PrinterForms& printer, Scaling scaling,
                   FormFeeds& forms, bool* started) {
  PictureFit fit;
  if (Status fitted = fit_picture(picture.width(), picture.height(),
                                  media.form, printer, &fit, scaling);
      !fitted.ok()) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", fitted.message().c_str());
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                       PAPPL_JREASON_NONE);
    return false;
  }
  const BitImageMode mode = job_mode(job, media);
  if (!*started && !start_bit_image_job(mode, forms, device))
    return false;
  *started = true;
  const RasterPage& page = fit.page;
  BitImagePage printed(page, mode, [device](std::string_view bytes) {
    return papplDeviceWrite(device, bytes.data(), bytes.size()) >= 0;
  });
  std::vector<unsigned char> row(static_cast<std::size_t>(page.width), 255);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(picture.width()));
  const auto shown = std::span(pixels).subspan(
      static_cast<std::size_t>(fit.from_x),
      static_cast<std::size_t>(fit.shown_width));
  // The rows above the part shown are read and dropped.
  for (int y = 0; y < fit.from_y; ++y)
    if (!picture.read_row(pixels))
      return damaged(job);
  bool ok = true;
  for (int y = 0; ok && y < page.height; ++y) {
    // A cancelled page is not fed out: the reset that ends the job
    // leaves the printer ready for the next.
    if (papplJobIsCanceled(job))
      return true;
    std::fill(row.begin(), row.end(), 255);
    if (y >= fit.top && y - fit.top < fit.shown_height) {
      if (!picture.read_row(pixels))
        return damaged(job);
      std::copy(shown.begin(), shown.end(), row.begin() + fit.left);
    }
    ok = printed.add_row(row.data());
  }
  return ok && finish_bit_image_page(printed, forms);
}

template <typename Reader>
bool print_file(pappl_job_t* job, pappl_device_t* device, void*) {
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  const PrinterForms printer = printer_forms(job);
  const JobMedia media = checked_job_media(job, *options, printer);
  const Scaling scaling = scaling_of(options->print_scaling);
  const int copies = std::max(1, options->copies);
  papplJobDeletePrintOptions(options);
  papplJobSetImpressions(job, copies);
  FormFeeds forms = job_forms(job, media, job_mode(job, media));
  bool ok = true;
  bool started = false;
  // Each copy reads the picture again, as the first did.
  for (int copy = 0; ok && copy < copies && !papplJobIsCanceled(job); ++copy) {
    Reader reader;
    if (!reader.open(papplJobGetFilename(job))) {
      papplLogJob(job, PAPPL_LOGLEVEL_ERROR,
                  "Cannot read the picture: damaged, or too large");
      papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR,
                         PAPPL_JREASON_NONE);
      ok = false;
      break;
    }
    ok = print_picture(job, device, reader, media, printer, scaling, forms,
                       &started);
    if (ok && !papplJobIsCanceled(job))
      papplJobSetImpressionsCompleted(job, 1);
  }
  if (!started)
    return ok;
  if (ok && !papplJobIsCanceled(job))
    end_run_job(papplJobGetPrinter(job), forms);
  else
    break_run(papplJobGetPrinter(job));
  return end_bit_image_job(device) && ok;
}

}  // namespace

void add_image_filters(pappl_system_t* system) {
  papplSystemAddMIMEFilter(system, "image/jpeg", kEscpFormat,
                           print_file<JpegReader>, nullptr);
  papplSystemAddMIMEFilter(system, "image/png", kEscpFormat,
                           print_file<PngReader>, nullptr);
}

}  // namespace zep
