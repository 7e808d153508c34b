#ifndef ZEP_LISTING_FORM_LENGTH_H_
#define ZEP_LISTING_FORM_LENGTH_H_

#include <string>

#include "listing/listing_options.h"

namespace zep {

// A page needs room for the perforation's two lines, a header's two and
// a line of text; ESC C takes up to 22 inches (past its 127 lines, in
// inches, or a job's feeds end the form).
inline constexpr int kFewestFormLines = 5;
inline constexpr int kMostFormLines = 132;
inline constexpr double kMostFormInches = 22;

// The form's length in lines of 1/6 inch for a form this long, or 0 when
// the printer cannot take it.
int form_lines_of_inches(double inches);

// The same for a PageSize or media value (a name such as Letter or
// iso_a4_210x297mm, or a size such as Custom.8.5x12in), or 0 when it names
// no form the printer can take.
int form_lines_of(const std::string& media);
// The same form's exact length in 1/100 mm, or 0 when it names none the
// printer can take.
int form_length_of(const std::string& media);

// A page of a driver route's listing on its form: all its lines but the
// two above the perforation, or, skipping over the perforation, three
// blank lines on either side of it (an inch in all, as the printer's own
// switch skips) where the form keeps a page of text between them.
inline constexpr int kPerforationSkipLines = 3;
inline constexpr int kFewestSkippedFormLines = 12;
void fit_page_to_form(ListingOptions* listing);

}  // namespace zep

#endif  // ZEP_LISTING_FORM_LENGTH_H_
