#ifndef ZEP_LISTING_FORM_LENGTH_H_
#define ZEP_LISTING_FORM_LENGTH_H_

#include <string>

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

}  // namespace zep

#endif  // ZEP_LISTING_FORM_LENGTH_H_
