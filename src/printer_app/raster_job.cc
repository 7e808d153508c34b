#include "printer_app/raster_job.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "listing/form_length.h"
#include "printer_app/bit_image.h"

namespace zep {
namespace {

constexpr double kLineInches = 8.0;  // the head's line

struct RasterJob {
  BitImageMode mode{};
  std::unique_ptr<BitImagePage> page;
};

RasterJob* state(pappl_job_t* job) {
  return static_cast<RasterJob*>(papplJobGetData(job));
}

bool put(pappl_device_t* device, std::string_view bytes) {
  return papplDeviceWrite(device, bytes.data(), bytes.size()) >= 0;
}

bool start_job(pappl_job_t* job, pappl_pr_options_t* options,
               pappl_device_t* device) {
  auto* raster = new RasterJob;
  raster->mode = bit_image_mode(options->printer_resolution[0],
                                options->printer_resolution[1]);
  papplJobSetData(job, raster);
  return start_bit_image_job(*options, device);
}

bool start_page(pappl_job_t* job, pappl_pr_options_t* options,
                pappl_device_t* device, unsigned) {
  const cups_page_header2_t& header = options->header;
  if (header.cupsBitsPerPixel != 8 || header.HWResolution[0] == 0 ||
      header.HWResolution[1] == 0) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR,
                "Cannot print a raster of %u bits a pixel: send 8-bit gray "
                "(sgray_8)",
                header.cupsBitsPerPixel);
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                       PAPPL_JREASON_NONE);
    return false;
  }
  RasterPage page;
  page.width = static_cast<int>(header.cupsWidth);
  page.height = static_cast<int>(header.cupsHeight);
  page.x_dpi = static_cast<int>(header.HWResolution[0]);
  page.y_dpi = static_cast<int>(header.HWResolution[1]);
  page.ink_high = header.cupsColorSpace == CUPS_CSPACE_K;
  const double page_inches = static_cast<double>(page.width) / page.x_dpi;
  page.line_in = std::min(kLineInches, page_inches);
  page.left_in = (page_inches - page.line_in) / 2;
  state(job)->page = std::make_unique<BitImagePage>(
      page, state(job)->mode,
      [device](std::string_view bytes) { return put(device, bytes); });
  return true;
}

bool write_line(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*,
                unsigned, const unsigned char* line) {
  RasterJob* raster = state(job);
  return raster->page && raster->page->add_row(line);
}

// A page cancelled part-way is not fed out: the reset that ends the job
// leaves the printer ready for the next.
bool end_page(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*,
              unsigned) {
  RasterJob* raster = state(job);
  bool ok = true;
  if (raster->page && !papplJobIsCanceled(job))
    ok = raster->page->finish();
  raster->page.reset();
  return ok;
}

// The reset goes out before the job's turn at the device ends.
bool end_job(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
  const bool ended = end_bit_image_job(device);
  delete state(job);
  papplJobSetData(job, nullptr);
  return ended;
}

}  // namespace

// The reset, the form's length in lines of 1/6 in (what FF feeds to), and
// for the interleaved passes of high quality printing in one direction,
// so that they meet.
bool start_bit_image_job(const pappl_pr_options_t& options,
                         pappl_device_t* device) {
  int lines = form_lines_of_inches(options.media.size_length / 2540.0);
  if (lines == 0)
    lines = 66;
  std::string setup = {'\x1b', '@', '\x1b', 'C', static_cast<char>(lines)};
  if (bit_image_mode(options.printer_resolution[0],
                     options.printer_resolution[1]).escp_mode == 3)
    setup += {'\x1b', 'U', '\x01'};
  return put(device, setup);
}

bool end_bit_image_job(pappl_device_t* device) {
  bool ok = put(device, "\x1b@");
  papplDeviceFlush(device);
  return ok;
}

void set_raster_callbacks(pappl_pr_driver_data_t* data) {
  data->rstartjob_cb = start_job;
  data->rstartpage_cb = start_page;
  data->rwriteline_cb = write_line;
  data->rendpage_cb = end_page;
  data->rendjob_cb = end_job;
}

}  // namespace zep
