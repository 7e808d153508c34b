#ifndef ZEP_TESTS_PRINTER_APP_FX850_FORMS_H_
#define ZEP_TESTS_PRINTER_APP_FX850_FORMS_H_

#include "printer_app/picture_fit.h"

namespace zep::testing {

// What the FX-850's driver declares: Letter, A4, Legal and German
// fan-fold, margins of 1/4 in, three resolutions.
inline PrinterForms fx850_forms() {
  PrinterForms forms;
  forms.least_width = 21000;
  forms.most_width = 21590;
  forms.least_length = 27940;
  forms.most_length = 35560;
  forms.side_margin = forms.end_margin = 635;
  forms.resolutions = {{60, 72}, {120, 72}, {240, 216}};
  return forms;
}

}  // namespace zep::testing

#endif  // ZEP_TESTS_PRINTER_APP_FX850_FORMS_H_
