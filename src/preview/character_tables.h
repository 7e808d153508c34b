#ifndef ZEP_PREVIEW_CHARACTER_TABLES_H_
#define ZEP_PREVIEW_CHARACTER_TABLES_H_

// What the FX-850's character tables print, as Unicode.

namespace zep::preview {

// The character of the Epson Extended Graphics table (PC437) for byte `c`.
char32_t graphics_table(unsigned char c);

// What code page 437 draws for control code `c` (0-31), which ESC I 1
// prints.
char32_t control_glyph(unsigned char c);

// ESC R's national sets: 0 to 12, and 64 (Legal) as row 13.
inline constexpr int kNationalSets = 14;
// Row 13 stands for ESC R 64; a set the printer lacks gives -1.
int national_set_row(unsigned char set);
// The character an ASCII byte prints as in national set `row`.
char32_t national(int row, unsigned char c);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_CHARACTER_TABLES_H_
