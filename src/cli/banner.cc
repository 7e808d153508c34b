#include "cli/banner.h"

namespace zep {

void show_banner(Console& console) {
  console.message("ZEP - Text file print utility for Epson FX-850\n");
  console.message("Version 1.21     Nov 11, 1990\n");
  console.message("Copyright (c) 2026 the ZEP authors; MIT License.\n");
}

void show_usage(Console& console) {
  console.error("USAGE: zep <filename(s)> <option(s)>\n");
  console.error("                  -h   header on each page\n");
  console.error("                  -n   add line numbers");
  console.error("\n                  -q   near letter quality");
}

}  // namespace zep
