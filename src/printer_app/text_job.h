#ifndef ZEP_PRINTER_APP_TEXT_JOB_H_
#define ZEP_PRINTER_APP_TEXT_JOB_H_

#include <pappl/pappl.h>

#include <cstddef>

namespace zep {

// The text path: a text/plain job listed straight to the device, as the
// CUPS filter lists it for the same document and options (the job's name
// in the header).
bool list_text_job(pappl_job_t* job, pappl_device_t* device, void* data);

// A job in the printer's own language, sent as it is.
bool copy_job_file(pappl_job_t* job, pappl_device_t* device);

// What an application/octet-stream document is, from its first bytes
// (PAPPL has told PDF, PostScript, JPEG, PNG and raster before): ESC/P
// when it starts with an ESC command, or is text whose every ESC starts
// one; text when it holds only text and the usual controls; else unknown
// (nullptr), which is refused.
const char* sniff_document(const unsigned char* header, std::size_t size,
                           void* data);

}  // namespace zep

#endif  // ZEP_PRINTER_APP_TEXT_JOB_H_
