/*
 * Holds the program's fixed texts and sends each to one of the console's three channels: the
 * banner as messages, the short usage and the termination notice as errors, and the help and
 * version as output. The functions keep no state and leave exit codes to their callers.
 */
#include "cli/banner.h"

#include "util/version.h"

namespace zep {

void show_banner(Console& console) {
  console.message("ZEP - Text file print utility for Epson FX-850\n");
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  console.message("Version " ZEP_VERSION_MAJOR_MINOR "     Nov 11, 1990\n");
  console.message("Copyright (c) 2026 the ZEP authors; MIT License.\n");
}

void show_usage(Console& console) {
  console.error("USAGE: zep <filename(s)> <option(s)>\n");
  console.error("                  -h   header on each page\n");
  // This line is ended by the line feed that opens the next text, so the two calls must stay
  // together and in order. The usage itself ends without a line feed.
  console.error("                  -n   add line numbers");
  console.error("\n                  -q   near letter quality");
}

void show_help(Console& console) {
  // The adjacent literals form one string, so the whole help goes out in a single call.
  console.output(
      "USAGE: zep <filename(s)> <option(s)>\n"
      "Prints text files on an Epson FX-850 or another ESC/P printer.\n"
      "File names come first, options last; the options apply to every file.\n"
      "\n"
      "  -h   a header on each page: the file name, the date and time, the page\n"
      "  -n   add line numbers\n"
      "  -q   near letter quality\n"
      "  -l   leave the last page in the printer: no form feed after each file\n"
      "\n"
      "ZEP_PRINTER says where the printer bytes go:\n"
      "  unset or empty   one raw job to the print spooler\n"
      "  a path           a printer port (/dev/usb/lp0, LPT1) or a file\n"
      "  -                standard output\n"
      "  |COMMAND         piped into COMMAND, run by the shell\n"
      "\n"
      "Exit status: 0 when every file was listed, 1 when a file could not be\n"
      "listed or the printer failed, 3 when the arguments do not fit in memory.\n");
}

void show_version(Console& console) {
  console.output("zep " ZEP_VERSION "\n");
}

void show_out_of_memory(Console& console) {
  console.error("Abnormal program termination\n");
}

}  // namespace zep
