#ifndef ZEP_PRINTER_APP_IMAGE_JOB_H_
#define ZEP_PRINTER_APP_IMAGE_JOB_H_

#include <pappl/pappl.h>

namespace zep {

// JPEG and PNG documents, decoded here and scaled to the page at the
// head's own resolutions: PAPPL's image path takes the printer's dots for
// square, which on a 9-pin head they are not.
void add_image_filters(pappl_system_t* system);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_IMAGE_JOB_H_
