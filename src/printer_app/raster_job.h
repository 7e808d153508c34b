#ifndef ZEP_PRINTER_APP_RASTER_JOB_H_
#define ZEP_PRINTER_APP_RASTER_JOB_H_

#include <pappl/pappl.h>

namespace zep {

// The raster path: a client's 8-bit gray pages (PWG raster, Apple raster,
// and the images decoded for it) printed as ESC/P bit images at the
// resolution that print-quality chose, the job framed by the reset.
void set_raster_callbacks(pappl_pr_driver_data_t* data);

// What frames every bit-image job: the reset and the form's length before,
// the reset after.
bool start_bit_image_job(const pappl_pr_options_t& options,
                         pappl_device_t* device);
bool end_bit_image_job(pappl_device_t* device);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_RASTER_JOB_H_
