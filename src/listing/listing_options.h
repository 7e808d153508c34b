#ifndef ZEP_LISTING_LISTING_OPTIONS_H_
#define ZEP_LISTING_LISTING_OPTIONS_H_

#include <string>

#include "printer/escp.h"

namespace zep {

// What becomes of a line longer than the print line.
enum class Overflow {
  // The command's listing: pieces of at most 124 bytes, each counted and
  // numbered as a line, with nothing between them; tabs, form feeds and
  // every other byte go to the printer as they are.
  pieces,
  // The driver routes', fitted to the paper: rows as wide as the print
  // line at the pitch, a form feed in the text starts a page, tabs become
  // spaces. A long line goes on in more rows (wrap) or loses the rest of
  // its first (truncate).
  wrap,
  truncate,
};

// How a document is listed. The command fills one from its options and
// lists every file with it, only file_name changing from file to file.
struct ListingOptions {
  int page_length = 64;         // lines per printed page
  bool nlq = false;             // -q: near letter quality
  bool no_final_eject = false;  // -l: no form feed after each file
  bool page_headers = false;    // -h: a two-line header on every page
  bool line_numbers = false;    // -n
  Overflow overflow = Overflow::pieces;
  Pitch pitch = Pitch::elite;
  int form_lines = kDefaultFormLines;  // of 1/6 inch
  // The form's exact length in 1/100 mm when a driver route knows it:
  // then a form the printer cannot hold (A4, most custom sizes) ends with
  // feeds to the next form's top (printer/form_feeds.h). 0: form_lines.
  int form_length = 0;
  // Skip-over-perforation: lines kept blank at the top of every page as
  // well as at its foot (form_length.h's fit_page_to_form sets both).
  bool skip_perforation = false;
  int top_lines = 0;
  // After the set-up sequence, select the PC437 table, its upper half
  // printing as letters (ESC t 1, ESC 6), for text that has been made
  // PC437; the command line never does.
  bool graphics_table = false;
  // Start from the printer's reset (ESC @), so that nothing an earlier
  // job set carries into this one; the command line's set-up is its own.
  bool reset_first = false;
  // What the progress message and the page header call the document: the
  // file's name as named on the command line, or a spooler job's title.
  std::string file_name;
  // The header's bytes for that name when they differ from it: a UTF-8
  // title made code page 437, as the text is, for the printer's table.
  std::string printed_name;

  JobSetup setup() const {
    return {nlq, pitch, form_lines, form_length, reset_first};
  }
  const std::string& header_name() const {
    return printed_name.empty() ? file_name : printed_name;
  }
};

}  // namespace zep

#endif  // ZEP_LISTING_LISTING_OPTIONS_H_
