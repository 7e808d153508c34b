#ifndef ZEP_LISTING_LISTING_OPTIONS_H_
#define ZEP_LISTING_LISTING_OPTIONS_H_

#include <string>

namespace zep {

// The run's settings, filled from the command line before the first file is
// listed; after that only file_name changes, once per file.
struct ListingOptions {
  int page_length = 64;         // lines per printed page
  bool nlq = false;             // -q: near letter quality
  bool no_final_eject = false;  // -l: no form feed after each file
  bool page_headers = false;    // -h: a two-line header on every page
  bool line_numbers = false;    // -n
  // After the set-up sequence, select the PC437 table with its upper
  // letters printable (ESC t 1, ESC 6) for text that has been made PC437;
  // the command line never does.
  bool graphics_table = false;
  std::string file_name;        // the file being listed, as named
};

}  // namespace zep

#endif  // ZEP_LISTING_LISTING_OPTIONS_H_
