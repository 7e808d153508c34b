#include "printer_app/raster_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/scratch_file.h"
#include "printer_app/bit_image.h"
#include "printer_app/drivers.h"
#include "printer_app/form_run.h"
#include "printer_app/device_destination.h"

namespace zep {
namespace {

// A client streams its raster once, however many copies it asks for: the
// pages' bytes are kept in a scratch file of the process's own and sent
// again for each copy after the first.
class KeptPages {
 public:
  KeptPages() : platform_(make_platform({}, stop_)) {
    made_ = platform_->make_scratch_file(&file_);
  }

  // Why the pages cannot be kept, or success.
  const Status& made() const { return made_; }
  bool keep(std::string_view bytes) {
    if (made_.ok())
      made_ = file_->write(bytes.data(), bytes.size());
    return made_.ok();
  }
  // Sends what is kept, once, unless the job is cancelled part-way.
  Status send_again(pappl_job_t* job, pappl_device_t* device) {
    std::unique_ptr<InputFile> reader;
    Status status = file_->read_back(&reader);
    char buffer[65536];
    for (std::size_t count = 1; status.ok() && count > 0;) {
      if (papplJobIsCanceled(job))
        break;
      status = reader->read(buffer, sizeof buffer, &count);
      if (status.ok() && count > 0 && papplDeviceWrite(device, buffer, count) < 0)
        return Status::error("the device failed");
    }
    return status;
  }

 private:
  StopRequest stop_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<ScratchFile> file_;
  Status made_;
};

struct RasterJob {
  PrinterForms printer;
  JobMedia media;
  FormFeeds forms{0};
  BitImageMode mode{};
  std::unique_ptr<BitImagePage> page;
  bool page_open = false;  // begun and not fed to the next form's top
  int copies = 1;
  std::unique_ptr<KeptPages> kept;  // when copies > 1
  bool failed = false;              // a page was not printed whole
  bool write_failed = false;        // a write to the printer failed
};

RasterJob* state(pappl_job_t* job) {
  return static_cast<RasterJob*>(papplJobGetData(job));
}

bool put(pappl_device_t* device, std::string_view bytes) {
  return papplDeviceWrite(device, bytes.data(), bytes.size()) >= 0;
}

// A page's bytes; the first failure is said in the job's log and message
// (the later writes of a failed device fail at once).
bool put_page(pappl_job_t* job, pappl_device_t* device, bool* failed,
              std::string_view bytes) {
  Status written = write_to_device(job, device, bytes);
  if (!written.ok() && !*failed && !papplJobIsCanceled(job)) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Cannot write to printer: %s",
                written.message().c_str());
    papplJobSetMessage(job, "Cannot write to printer: %s",
                       written.message().c_str());
  }
  *failed = *failed || !written.ok();
  return written.ok();
}

PrintQuality quality_of(ipp_quality_t quality) {
  switch (quality) {
    case IPP_QUALITY_DRAFT:
      return PrintQuality::draft;
    case IPP_QUALITY_HIGH:
      return PrintQuality::high;
    default:
      return PrintQuality::normal;
  }
}

bool start_job(pappl_job_t* job, pappl_pr_options_t* options,
               pappl_device_t* device) {
  auto* raster = new RasterJob;
  raster->printer = printer_forms(job);
  raster->media = checked_job_media(job, *options, raster->printer);
  raster->mode = job_mode(job, raster->media);
  raster->forms = job_forms(job, raster->media, raster->mode);
  raster->copies = std::max(1, options->copies);
  if (raster->copies > 1) {
    raster->kept = std::make_unique<KeptPages>();
    if (!raster->kept->made().ok()) {
      papplLogJob(job, PAPPL_LOGLEVEL_ERROR,
                  "Cannot keep the pages for %d copies: %s", raster->copies,
                  raster->kept->made().message().c_str());
      delete raster;
      return false;
    }
  }
  papplJobSetData(job, raster);
  return start_bit_image_job(raster->mode, raster->forms, device);
}

bool start_page(pappl_job_t* job, pappl_pr_options_t* options,
                pappl_device_t* device, unsigned number) {
  const cups_page_header2_t& header = options->header;
  RasterJob* raster = state(job);
  RasterHeader client;
  client.width = header.cupsWidth;
  client.height = header.cupsHeight;
  client.bytes_per_line = header.cupsBytesPerLine;
  client.bits_per_pixel = header.cupsBitsPerPixel;
  client.x_dpi = header.HWResolution[0];
  client.y_dpi = header.HWResolution[1];
  client.ink_high = header.cupsColorSpace == CUPS_CSPACE_K;
  RasterFit fit;
  if (Status fitted =
          fit_raster(client, raster->media.form, raster->printer, &fit);
      !fitted.ok()) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Page %u: %s", number,
                fitted.message().c_str());
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR,
                       PAPPL_JREASON_NONE);
    raster->failed = true;
    return false;
  }
  if (fit.dropped_rows > 0)
    papplLogJob(job, PAPPL_LOGLEVEL_WARN,
                "Page %u is %.2f in long at %u dpi, its form %.2f in: the "
                "%llu rows below the form are not printed",
                number,
                static_cast<double>(header.cupsHeight) / header.HWResolution[1],
                header.HWResolution[1], fit.page.form_length_in,
                static_cast<unsigned long long>(fit.dropped_rows));
  raster->page_open = true;
  KeptPages* kept = raster->kept.get();
  raster->page = std::make_unique<BitImagePage>(
      fit.page, raster->mode, [job, device, raster, kept](std::string_view bytes) {
        return put_page(job, device, &raster->write_failed, bytes) &&
               (!kept || kept->keep(bytes));
      });
  return true;
}

bool write_line(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*,
                unsigned, const unsigned char* line) {
  RasterJob* raster = state(job);
  // A cancelled job stops at the band being printed: PAPPL goes on handing
  // over the page's rows (blank ones), and they would feed the paper to
  // the page's end.
  if (!raster->page || papplJobIsCanceled(job))
    return false;
  const bool ok = raster->page->add_row(line);
  raster->failed = raster->failed || !ok;
  return ok;
}

// A page cancelled part-way is not fed out: the reset that ends the job
// leaves the printer ready for the next.
bool end_page(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*,
              unsigned) {
  RasterJob* raster = state(job);
  bool ok = true;
  if (raster->page && !papplJobIsCanceled(job)) {
    ok = finish_bit_image_page(*raster->page, raster->forms);
    raster->page_open = !ok;
  }
  raster->page.reset();
  raster->failed = raster->failed || !ok;
  return ok;
}

// The copies after the first, collated; then the reset goes out before
// the job's turn at the device ends.
bool end_job(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
  RasterJob* raster = state(job);
  Status copied;
  if (raster && raster->kept && !raster->failed)
    for (int copy = 1; copied.ok() && copy < raster->copies; ++copy)
      copied = raster->kept->send_again(job, device);
  if (!copied.ok())
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR,
                "Cannot send the copies of the pages: %s",
                copied.message().c_str());
  const bool ended = end_bit_image_job(device) && copied.ok();
  // Pages sent again hold the first copy's feeds: the run of forms
  // starts afresh after them.
  if (ended && raster && !raster->page_open && raster->copies == 1)
    end_run_job(papplJobGetPrinter(job), raster->forms);
  else
    break_run(papplJobGetPrinter(job));
  delete state(job);
  papplJobSetData(job, nullptr);
  return ended;
}

}  // namespace

PrinterForms printer_forms(pappl_job_t* job) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  PrinterForms forms;
  bool any = false;
  for (int i = 0; i < data.num_media && i < PAPPL_MAX_MEDIA; ++i) {
    const pwg_media_t* size =
        data.media[i] ? pwgMediaForPWG(data.media[i]) : nullptr;
    if (!size)
      continue;
    forms.least_width =
        any ? std::min(forms.least_width, size->width) : size->width;
    forms.most_width = std::max(forms.most_width, size->width);
    forms.least_length =
        any ? std::min(forms.least_length, size->length) : size->length;
    forms.most_length = std::max(forms.most_length, size->length);
    any = true;
  }
  forms.side_margin = data.left_right;
  forms.end_margin = data.bottom_top;
  for (int i = 0; i < data.num_resolution && i < PAPPL_MAX_RESOLUTION; ++i)
    forms.resolutions.push_back({data.x_resolution[i], data.y_resolution[i]});
  return forms;
}

JobMedia checked_job_media(pappl_job_t* job, const pappl_pr_options_t& options,
                           const PrinterForms& printer) {
  Form asked;
  asked.width = options.media.size_width;
  asked.length = options.media.size_length;
  asked.left = options.media.left_margin;
  asked.right = options.media.right_margin;
  asked.top = options.media.top_margin;
  asked.bottom = options.media.bottom_margin;
  JobMedia media = check_job_media(
      asked, {options.printer_resolution[0], options.printer_resolution[1]},
      quality_of(options.print_quality), printer);
  if (!media.changes.empty()) {
    std::string said;
    for (const std::string& change : media.changes) {
      papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", change.c_str());
      said += (said.empty() ? "" : "; ") + change;
    }
    papplJobSetMessage(job, "Substituted: %s", said.c_str());
    papplJobSetReasons(job, PAPPL_JREASON_WARNINGS_DETECTED,
                       PAPPL_JREASON_NONE);
  }
  return media;
}

BitImageMode job_mode(pappl_job_t* job, const JobMedia& media) {
  return bit_image_mode(print_head(papplJobGetPrinter(job)),
                        media.resolution.x_dpi, media.resolution.y_dpi);
}

FormFeeds job_forms(pappl_job_t* job, const JobMedia& media,
                    const BitImageMode& mode) {
  return continue_run(papplJobGetPrinter(job), media.form.length, mode.feeds);
}

// The reset, the form's length (what FF feeds to, and where the printer's
// top of form lies), and for the densities whose columns are finest (and
// the interleaved passes of a 9-pin head's high quality) printing in one
// direction, so that the passes meet.
bool start_bit_image_job(const BitImageMode& mode, const FormFeeds& forms,
                         pappl_device_t* device) {
  std::string setup = "\x1b@" + forms.setup();
  if (mode.no_adjacent)
    setup += {'\x1b', 'U', '\x01'};
  return put(device, setup);
}

bool finish_bit_image_page(BitImagePage& page, FormFeeds& forms) {
  return page.finish([&forms](int position) {
    return forms.end_form(position);
  });
}

Scaling scaling_of(pappl_scaling_t scaling) {
  switch (scaling) {
    case PAPPL_SCALING_FIT:
      return Scaling::fit;
    case PAPPL_SCALING_FILL:
      return Scaling::fill;
    case PAPPL_SCALING_NONE:
      return Scaling::none;
    default:
      return Scaling::automatic;
  }
}

bool end_bit_image_job(pappl_device_t* device) {
  bool ok = put(device, "\x1b@");
  // Device writes are buffered, so the reset is pushed out here, while the job still holds its
  // turn.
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
