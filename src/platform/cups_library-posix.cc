/*
 * Opens libcups at run time and fills a table with the addresses of its calls. The first
 * load_cups_library runs load, which looks up each name through find, and the result is kept in a
 * static for later callers. The table is handed out only when every call was found, so callers
 * need not test single pointers.
 */
#include "platform/cups_library-posix.h"

#include <dlfcn.h>

namespace zep::os {
namespace {

// The soname every CUPS 2 release keeps.
const char kLibrary[] = "libcups.so.2";

struct Loaded {
  CupsLibrary calls{};
  std::string error;  // empty when every call was found
};

// Call is deduced from the table's field, so the untyped address gets that function's exact
// signature. Only the first missing name is kept as the error.
template <typename Call>
void find(void* library, const char* name, Call& call, std::string& error) {
  call = reinterpret_cast<Call>(::dlsym(library, name));
  if (call == nullptr && error.empty())
    error = std::string(kLibrary) + ": no " + name;
}

Loaded load() {
  Loaded loaded;
  // Never closed: the calls stay valid for the run.
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror may return null; the library's name then stands in, since an empty error would count
    // as success.
    const char* why = ::dlerror();
    loaded.error = why ? why : kLibrary;
    return loaded;
  }
  CupsLibrary& c = loaded.calls;
  std::string& e = loaded.error;
  find(library, "cupsServer", c.cupsServer, e);
  find(library, "ippPort", c.ippPort, e);
  find(library, "cupsEncryption", c.cupsEncryption, e);
  find(library, "httpConnect2", c.httpConnect2, e);
  find(library, "httpClose", c.httpClose, e);
  find(library, "httpSetTimeout", c.httpSetTimeout, e);
  find(library, "cupsLastError", c.cupsLastError, e);
  find(library, "cupsLastErrorString", c.cupsLastErrorString, e);
  find(library, "cupsGetNamedDest", c.cupsGetNamedDest, e);
  find(library, "cupsFreeDests", c.cupsFreeDests, e);
  find(library, "cupsCreateJob", c.cupsCreateJob, e);
  find(library, "cupsStartDocument", c.cupsStartDocument, e);
  find(library, "cupsWriteRequestData", c.cupsWriteRequestData, e);
  find(library, "cupsFinishDocument", c.cupsFinishDocument, e);
  find(library, "cupsCancelJob2", c.cupsCancelJob2, e);
  return loaded;
}

}  // namespace

const CupsLibrary* load_cups_library(std::string* error) {
  // A failure is kept too: later calls report the same error without trying again.
  static const Loaded loaded = load();
  if (!loaded.error.empty()) {
    *error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace zep::os
