#ifndef ZEP_PRINTER_APP_RASTER_JOB_H_
#define ZEP_PRINTER_APP_RASTER_JOB_H_

#include <pappl/pappl.h>

#include "printer/form_feeds.h"
#include "printer_app/bit_image.h"
#include "printer_app/picture_fit.h"

namespace zep {

// The raster path: a client's 8-bit gray pages (PWG raster, Apple raster,
// and the images decoded for it) printed as ESC/P bit images at the
// resolution that print-quality chose, in the densities of the printer's
// head, the job framed by the reset.
void set_raster_callbacks(pappl_pr_driver_data_t* data);

// The forms, margins and resolutions the job's printer's driver declares.
PrinterForms printer_forms(pappl_job_t* job);

// The job's form and resolution checked against `printer`; what the job
// asked for and does not get is said in its log and its message, and the
// job is marked as having warnings.
JobMedia checked_job_media(pappl_job_t* job, const pappl_pr_options_t& options,
                           const PrinterForms& printer);

// print-scaling as PAPPL gives it; auto-fit is taken for auto.
Scaling scaling_of(pappl_scaling_t scaling);

// The bit-image density of the job's printer's head at the job's
// resolution.
BitImageMode job_mode(pappl_job_t* job, const JobMedia& media);

// What frames every bit-image job: the reset and the form's length before,
// each page ended at the next form's top, the reset after. The job's forms
// go on with its printer's run of them (form_run.h), in its head's feeds.
FormFeeds job_forms(pappl_job_t* job, const JobMedia& media,
                    const BitImageMode& mode);
bool start_bit_image_job(const BitImageMode& mode, const FormFeeds& forms,
                         pappl_device_t* device);
bool finish_bit_image_page(BitImagePage& page, FormFeeds& forms);
bool end_bit_image_job(pappl_device_t* device);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_RASTER_JOB_H_
