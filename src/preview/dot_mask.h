#ifndef ZEP_PREVIEW_DOT_MASK_H_
#define ZEP_PREVIEW_DOT_MASK_H_

// A form's bit-image dots drawn as the pins strike them: each layer as one
// image mask over the page, not a path a dot, so that a page dense with
// graphics is one small image in a PDF and costs a PNG little time.

#include <cairo.h>

#include "preview/form.h"

namespace zep::preview {

// Draws the form's dots in the source colour of `cr`, whose units are
// inches from the paper's top left corner; the line starts `line_offset`
// inches in. `pixels_per_inch` 0: a 1-bit mask at the dots' own grid,
// for a PDF, whose viewer scales it; else the dots' coverage averaged onto
// pixels of that size, for a picture drawn at fewer pixels than the grid
// has. Fails only when a mask cannot be made.
cairo_status_t draw_dots(cairo_t* cr, const Form& form, double line_offset,
                         double pixels_per_inch);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_DOT_MASK_H_
