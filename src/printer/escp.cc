/*
 * Turns a job's settings into ESC/P bytes on the printer stream, and gives the character widths
 * and line capacity that go with each pitch. Set-up and reset take the same JobSetup, since the
 * reset depends on whether the pitch was condensed.
 */
#include "printer/escp.h"

#include <string>

#include "printer/form_feeds.h"

namespace zep {
namespace {

bool condensed(Pitch pitch) {
  return pitch == Pitch::condensed_pica || pitch == Pitch::condensed_elite;
}

}  // namespace

int character_width(Pitch pitch) {
  switch (pitch) {
    case Pitch::pica:
      return 24;
    case Pitch::elite:
      return 20;
    case Pitch::condensed_pica:
      return 14;
    case Pitch::condensed_elite:
      return 12;
  }
  return 20;
}

int line_columns(Pitch pitch) {
  // Division drops a partial character: elite gives (1920 - 120) / 20 = 90, condensed pica 1800 /
  // 14 = 128 with 8 units left over.
  return (escp::kLineEnd - escp::kMargin) / character_width(pitch);
}

void send_job_setup(PrinterStream& printer, const JobSetup& setup) {
  // The margin is set while the printer is still at pica, so it lies half
  // an inch in whatever the pitch; the command's set-up ends with elite.
  std::string_view base = setup.nlq ? escp::kSetupNlq : escp::kSetupDraft;
  // Must come first: ESC @ would undo the settings sent below.
  if (setup.reset_first)
    printer.write(escp::kInitialize);
  if (setup.pitch == Pitch::pica || setup.pitch == Pitch::condensed_pica) {
    // Both set-ups end with the two bytes ESC M; they are cut so that ESC P takes their place.
    base.remove_suffix(2);
    printer.write(base);
    printer.write("\x1bP");
  } else {
    printer.write(base);
  }
  if (condensed(setup.pitch))
    printer.write("\x0f");
  // An exact length wins over form_lines, which is then ignored.
  if (setup.form_length > 0) {
    const FormFeeds forms(setup.form_length);
    if (forms.mode() != FormFeeds::Mode::lines ||
        forms.lines() != kDefaultFormLines)
      printer.write(forms.setup());
  } else if (setup.form_lines != kDefaultFormLines) {
    const char form[] = {'\x1b', 'C', static_cast<char>(setup.form_lines)};
    printer.write(std::string_view(form, sizeof form));
  }
}

void send_job_reset(PrinterStream& printer, const JobSetup& setup) {
  // kReset holds no DC2, and its ESC P alone would leave condensed on.
  if (condensed(setup.pitch))
    printer.write("\x12");
  printer.write(escp::kReset);
}

void send_form_feed(PrinterStream& printer) {
  printer.write(std::string_view(&escp::kFormFeed, 1));
}

}  // namespace zep
