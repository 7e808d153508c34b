#ifndef ZEP_PREVIEW_CODE_PAGES_H_
#define ZEP_PREVIEW_CODE_PAGES_H_

// The code pages a 24-pin printer's character tables can be assigned,
// beside 437 (character_tables.h): what their bytes 128-255 print.

namespace zep::preview {

// Bytes 128-255 of code page `number` (850, 852, 857, 858, 860, 861, 863,
// 865 or 866) as Unicode, 128 of them; null for another number.
const char32_t* code_page(int number);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_CODE_PAGES_H_
