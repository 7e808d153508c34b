#ifndef ZEP_TESTS_E2E_FITTED_CASES_H_
#define ZEP_TESTS_E2E_FITTED_CASES_H_

// The driver routes' listing, fitted to the paper: one table of documents,
// job options and the printer bytes each must give, run through zep-filter
// as CUPS runs it and through a private scheduler's text queue.

#include <string>
#include <vector>

#include "e2e/expected_texts.h"

namespace zep::testing {

struct FittedCase {
  const char* name;
  std::string text;     // the document, in a file of its own
  std::string options;  // name=value ...
  std::string expected;
};

inline const std::string kTable("\x1bt\x01\x1b" "6", 5);

// The frame of a job: the printer's reset, the set-up with the margin at
// pica, the pitch and the form, the table, the body, then the reset and
// the closing form feed.
inline std::string framed(const std::string& body,
                          const std::string& pitch = "\x1bM",
                          const std::string& form = "",
                          const std::string& reset_first = "") {
  return kInitialize + std::string("\x1bl\x05\x1bx\x00", 6) + pitch + form +
         kTable + body +
         reset_first + kReset + "\f";
}

inline std::string repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

inline std::string text_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "line " + std::to_string(i) + "\n";
  return text;
}

// `count` lines on pages of `per_page`, a form feed between pages.
inline std::string paged_lines(int count, int per_page) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1 && (i - 1) % per_page == 0)
      text += "\f";
    text += "line " + std::to_string(i) + "\n";
  }
  return text;
}

// `count` feeds of 255/216 in.
inline std::string repeat_feed(int count) {
  std::string feeds;
  for (int i = 0; i < count; ++i)
    feeds += "\x1bJ\xff";
  return feeds;
}

// The pages a listing's bytes end: each with a form feed, or, on a form
// the printer cannot hold, with feeds and the ESC C that makes the next
// form's top the top of form.
inline int pages_ended(const std::string& bytes) {
  int pages = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    pages += bytes[i] == '\f' ||
             (i >= 3 && bytes[i] == '\x1b' && bytes[i + 1] == 'C' &&
              bytes[i - 3] == '\x1b' && bytes[i - 2] == 'J');
  return pages;
}

// The title of every job: short enough for the headers at any pitch.
inline const std::string kTitle = "t.txt";

// Its header at elite: the title at the margin, the date from column 36
// and the number in the last columns of the 90, placed by column.
inline const std::string fitted_header1 =
    kTitle + repeat(' ', 31) + "3/7/1990   9:05" + repeat(' ', 33) +
    "page 1\n\n";
inline std::string fitted_header(int page) {
  return kTitle + repeat(' ', 79) + "page " + std::to_string(page) + "\n\n";
}

inline std::vector<FittedCase> fitted_cases() {
  const std::string x300 = repeat('x', 300);
  const std::string log = x300 + "\nnext\n";
  const std::string box =
      "\xda\xc4\xc4\xbf\n\xb3\xc4\xb3\xb3\n\xc3\xb4\xc4\xb4\n\xc0\xc4\xc4\xd9\n";
  return {
      {"long_line_wrapped", log, "",
       framed(repeat('x', 90) + "\n" + repeat('x', 90) + "\n" +
              repeat('x', 90) + "\n" + repeat('x', 30) + "\nnext\n")},
      {"long_line_wrapped_numbered", log, "LineNumbers=True",
       framed("    1:  " + repeat('x', 82) + "\n" + repeat(' ', 8) +
              repeat('x', 82) + "\n" + repeat(' ', 8) + repeat('x', 82) +
              "\n" + repeat(' ', 8) + repeat('x', 54) + "\n    2:  next\n")},
      {"long_line_truncated", log, "Overflow=Truncate",
       framed(repeat('x', 90) + "\nnext\n")},
      {"long_line_in_pieces_as_zep", log, "Overflow=Pieces",
       framed(repeat('x', 124) + repeat('x', 124) + repeat('x', 52) +
              "\nnext\n")},
      {"form_feeds_start_headed_pages", "one\n\ftwo\n\f\fthree\n\f",
       "PageHeaders=True",
       framed(fitted_header1 + "one\n\f" + fitted_header(2) + "two\n\f" +
              fitted_header(3) + "three\n")},
      {"tabs_every_eight_columns", "\tint x;\n        int y;\nab\tc\n",
       "LineNumbers=True",
       framed("    1:          int x;\n    2:          int y;\n"
              "    3:  ab      c\n")},
      {"letter_fan_fold", text_lines(65), "PageSize=Letter",
       framed(paged_lines(65, 64))},
      {"fan_fold_12_in", text_lines(71), "PageSize=FanFoldGerman",
       framed(paged_lines(71, 70), "\x1bM", "\x1b" "CH")},
      // Forms of no whole lines: each page ends with the feeds to the next
      // form's top, 2526 and 5051 units of 1/216 in down on A4 (11.69 in),
      // and ESC C of the lines just over the form makes it the top of form.
      {"a4", text_lines(69), "media=iso_a4_210x297mm",
       kInitialize + std::string("\x1bl\x05\x1bx\x00", 6) + "\x1bM\x1b" "CG" + kTable +
           paged_lines(68, 68) + "\x1bJN\x1b" "CGline 69\n" + kReset +
           repeat_feed(9) + "\x1bJ\xc2\x1b" "CG"},
      {"custom_7.25_in", text_lines(42), "PageSize=Custom.8x7.25in",
       kInitialize + std::string("\x1bl\x05\x1bx\x00", 6) + "\x1bM\x1b" "C," + kTable +
           paged_lines(41, 41) + "\x1bJZ\x1b" "C,line 42\n" + kReset +
           repeat_feed(6) + "\x1b" "C,"},
      // Three blank lines at the top of each page and three more at its
      // foot: 60 lines of an 11-inch form; on A4, with the header, the
      // feeds to the next top count them (3 + 2 + 62 lines, 114/216 in).
      {"skip_perforation", text_lines(61), "SkipPerforation=True",
       framed("\n\n\n" + paged_lines(60, 60) + "\f\n\n\nline 61\n")},
      {"skip_perforation_headed_a4", text_lines(62),
       "SkipPerforation=True PageHeaders=True media=iso_a4_210x297mm",
       kInitialize + std::string("\x1bl\x05\x1bx\x00", 6) + "\x1bM\x1b" "CG" + kTable +
           "\n\n\n" + fitted_header1 + paged_lines(62, 62) + kReset +
           "\x1bJr\x1b" "CG"},
      {"legal", text_lines(83), "PageSize=Legal",
       framed(paged_lines(83, 82), "\x1bM", "\x1b" "CT")},
      {"half_form", text_lines(32), "PageSize=StatementRotated",
       framed(paged_lines(32, 31), "\x1bM", "\x1b" "C!")},
      {"custom_10_in", text_lines(59), "PageSize=Custom.8.5x10in",
       framed(paged_lines(59, 58), "\x1bM", "\x1b" "C<")},
      {"pitch_10", repeat('y', 80) + "\n", "Pitch=10",
       framed(repeat('y', 75) + "\n" + repeat('y', 5) + "\n", "\x1bP")},
      {"pitch_17", repeat('y', 130) + "\n", "Pitch=17",
       framed(repeat('y', 128) + "\n" + repeat('y', 2) + "\n", "\x1bP\x0f", "",
              "\x12")},
      {"pitch_20", repeat('y', 151) + "\n", "Pitch=20",
       framed(repeat('y', 150) + "\n" + repeat('y', 1) + "\n", "\x1bM\x0f", "",
              "\x12")},
      // A DOS file of box drawing holds pairs that are valid UTF-8 (C4 B3,
      // C3 B4): under Auto it passes whole, read as UTF-8 it does not.
      {"pc437_box_under_auto", box, "", framed(box)},
      {"pc437_box_as_pc437", box, "InputEncoding=PC437", framed(box)},
      {"pc437_box_read_as_utf8", box, "InputEncoding=UTF-8",
       framed("\xda\xc4?\n\xb3ij\xb3\n\x93?\n\xc0\xc4\xc4\xd9\n")},
      {"utf8_under_auto", "caf\xc3\xa9 \xe2\x80\x93 \xe2\x82\xac 5\n", "",
       framed("caf\x82 - EUR 5\n")},
      {"decomposed_accent_composed", "cafe\xcc\x81 na\xcc\x88ve\n", "",
       framed("caf\x82 n\x84ve\n")},
      {"latin1", "caf\xe9 cr\xe8me \x80 5\n", "InputEncoding=Latin1",
       framed("caf\x82 cr\x8ame EUR 5\n")},
  };
}

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_FITTED_CASES_H_
