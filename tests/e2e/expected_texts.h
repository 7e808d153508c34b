/*
 * Supplies the exact strings that tests compare with a run's console output and printer stream.
 * Tests concatenate them in output order: banner, then progress lines on the console; set-up,
 * header, text and reset for the printer.
 */
#ifndef ZEP_TESTS_E2E_EXPECTED_TEXTS_H_
#define ZEP_TESTS_E2E_EXPECTED_TEXTS_H_

// The program's fixed texts and byte sequences, as the end-to-end tests of
// every platform expect them.

#include <string>

namespace zep::testing {

inline const std::string kBanner =
    "ZEP - Text file print utility for Epson FX-850\n"
    "Version 1.21     Nov 11, 1990\n"
    "Copyright (c) 2026 the ZEP authors; MIT License.\n";
inline const std::string kUsage =
    "USAGE: zep <filename(s)> <option(s)>\n"
    "                  -h   header on each page\n"
    "                  -n   add line numbers\n"
    "                  -q   near letter quality";
// The explicit length keeps the embedded NUL; without it the string would stop after five bytes.
// Change it together with the literal.
inline const std::string kSetup("\x1bl\x05\x1bx\x00\x1bM", 8);
// ESC @, which the driver routes send before their set-up.
inline const std::string kInitialize("\x1b@", 2);
inline const std::string kSetupNlq("\x1bl\x05\x1bk\x00\x1bx\x01\x1bM", 11);
inline const std::string kReset("\x1bP\x1bl\x00\x1bx\x00", 8);
// SOURCE_DATE_EPOCH of every run: 1990-03-07 09:05:40 UTC.
inline const std::string kEpoch = "636800740";

inline std::string progress(const std::string& name) {
  return "Printing file: " + name + " . . . Done.\n";
}
// The date and time are kEpoch's in UTC, so the two must change together. The hour is padded to
// width two, hence three spaces before 9:05.
inline std::string header1(const std::string& name) {
  return name + "\t\t\t3/7/1990   9:05\t\t\tpage 1\n\n";
}
inline std::string header(const std::string& name, int page) {
  return name + "\t\t\t\t\t\t\t\tpage " + std::to_string(page) + "\n\n";
}
inline std::string numbered_lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    std::string n = std::to_string(i);
    // Right-aligns to five columns: 7 gets four spaces, 12345 none. The size test stops the
    // unsigned subtraction wrapping for longer numbers.
    text += std::string(n.size() < 5 ? 5 - n.size() : 0, ' ') + n +
            ":  line " + n + "\n";
  }
  return text;
}
inline std::string crlf_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_EXPECTED_TEXTS_H_
