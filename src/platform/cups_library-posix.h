#ifndef ZEP_PLATFORM_CUPS_LIBRARY_POSIX_H_
#define ZEP_PLATFORM_CUPS_LIBRARY_POSIX_H_

// libcups, loaded the first time the spooler is used. The CUPS client
// stands on some thirty libraries (Kerberos, GnuTLS, Avahi, D-Bus) that
// cost every start about 5 MB and a few milliseconds; a listing to a
// port, a file or a command needs none of them, and runs where libcups is
// not installed at all.

#include <cups/cups.h>

#include <string>

namespace zep::os {

// The calls the spooler makes, each named as in libcups.
struct CupsLibrary {
  decltype(&::cupsServer) cupsServer;
  decltype(&::ippPort) ippPort;
  decltype(&::cupsEncryption) cupsEncryption;
  decltype(&::httpConnect2) httpConnect2;
  decltype(&::httpClose) httpClose;
  decltype(&::httpSetTimeout) httpSetTimeout;
  decltype(&::cupsLastError) cupsLastError;
  decltype(&::cupsLastErrorString) cupsLastErrorString;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest;
  decltype(&::cupsFreeDests) cupsFreeDests;
  decltype(&::cupsCreateJob) cupsCreateJob;
  decltype(&::cupsStartDocument) cupsStartDocument;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData;
  decltype(&::cupsFinishDocument) cupsFinishDocument;
  decltype(&::cupsCancelJob2) cupsCancelJob2;
};

// The library, loaded once for the run; null when it cannot be, with
// *error saying why (the loader's own words).
const CupsLibrary* load_cups_library(std::string* error);

}  // namespace zep::os

#endif  // ZEP_PLATFORM_CUPS_LIBRARY_POSIX_H_
