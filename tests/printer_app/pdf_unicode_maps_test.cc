#include "printer_app/pdf_unicode_maps.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zep {
namespace {

constexpr char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

// A PDF of one page whose objects 1 to 3 are its catalog, page tree and
// page, and 4 on `objects`, with a cross-reference table that is right.
std::string pdf_of(const std::vector<std::string>& objects) {
  std::vector<std::string> all = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
      "/Font << /FN00 4 0 R /FB01 4 0 R >> >> >>"};
  all.insert(all.end(), objects.begin(), objects.end());
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < all.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + all[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf +=
      "xref\n0 " + std::to_string(all.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(all.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// texttopdf's font for UTF-8 text, as it embeds it: a Type 0 font
// (object 4) over a CIDFontType2 with the whole font program, named
// twice on the page. `cid_to_gid` is the CID font's entry, if any, and
// `more` the objects after the font program (7).
std::string glyph_number_pdf(const std::string& program,
                             const std::string& cid_to_gid = "",
                             const std::vector<std::string>& more = {}) {
  std::vector<std::string> objects = {
      "<< /Type /Font /Subtype /Type0 /BaseFont /ZROES /Encoding "
      "/Identity-H /DescendantFonts [5 0 R] >>",
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ZROES "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement "
      "0 >> /FontDescriptor 6 0 R " +
          cid_to_gid + " >>",
      "<< /Type /FontDescriptor /FontName /ZROES /Flags 5 /FontBBox [0 0 "
      "600 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
      "/StemV 80 /FontFile2 7 0 R >>",
      stream("/Length1 " + std::to_string(program.size()), program)};
  objects.insert(objects.end(), more.begin(), more.end());
  return pdf_of(objects);
}

// The font's glyph for `c`, by FreeType.
unsigned glyph_of(char32_t c) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Init_FreeType(&library);
  FT_New_Face(library, kFont, 0, &face);
  const unsigned glyph = face ? FT_Get_Char_Index(face, c) : 0;
  if (face)
    FT_Done_Face(face);
  FT_Done_FreeType(library);
  return glyph;
}

std::string entry(unsigned code, const char* unicode) {
  char text[32];
  std::snprintf(text, sizeof text, "<%04X> <%s>\n", code, unicode);
  return text;
}

class PdfUnicodeMapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = file_bytes(kFont);
    if (font_.empty())
      GTEST_SKIP() << "needs " << kFont;
  }
  std::string font_;
};

TEST(ToUnicodeCmapTest, MapsEachCodeInBlocksOfAHundred) {
  std::u32string codes(250, U'A');
  codes[0] = 0;  // no code point
  codes[1] = U'\u00e9';
  codes[2] = U'\U0001F600';  // past the BMP: a surrogate pair
  const std::string cmap = to_unicode_cmap(codes);
  EXPECT_NE(cmap.find("<0000> <FFFF>\nendcodespacerange"), std::string::npos);
  EXPECT_NE(cmap.find(entry(0, "FFFD")), std::string::npos);
  EXPECT_NE(cmap.find(entry(1, "00E9")), std::string::npos);
  EXPECT_NE(cmap.find(entry(2, "D83DDE00")), std::string::npos);
  EXPECT_NE(cmap.find(entry(249, "0041")), std::string::npos);
  EXPECT_EQ(cmap.find(entry(250, "0041")), std::string::npos);
  std::size_t blocks = 0;
  for (std::size_t at = 0;
       (at = cmap.find("100 beginbfchar", at)) != std::string::npos; ++at)
    ++blocks;
  EXPECT_EQ(blocks, 2u);
  EXPECT_NE(cmap.find("\n50 beginbfchar"), std::string::npos);
}

// Each glyph is read as its code point in the font's cmap; a glyph with
// several (the space is U+0020 and U+00A0) as the lowest.
TEST_F(PdfUnicodeMapsTest, GlyphNumbersMapToTheFontsOwnCodePoints) {
  std::string mended;
  UnicodeMapReport report;
  ASSERT_TRUE(
      add_unicode_maps(glyph_number_pdf(font_), {}, &mended, &report).ok());
  // One font object under two names: one map.
  EXPECT_EQ(report.fonts, 1);
  EXPECT_GT(report.glyphs_mapped, 3000u);
  EXPECT_NE(mended.find("/ToUnicode"), std::string::npos);
  const struct {
    char32_t c;
    const char* unicode;
  } glyphs[] = {{U' ', "0020"},      {U'&', "0026"},      {U'\'', "0027"},
                {U'(', "0028"},      {U'=', "003D"},      {U'\u00e9', "00E9"},
                {U'\u2500', "2500"}, {U'\u253c', "253C"}, {U'\u00bd', "00BD"}};
  for (const auto& g : glyphs) {
    SCOPED_TRACE(g.unicode);
    const unsigned glyph = glyph_of(g.c);
    ASSERT_NE(glyph, 0u);
    EXPECT_NE(mended.find(entry(glyph, g.unicode)), std::string::npos);
  }
  // .notdef shows no letter.
  EXPECT_NE(mended.find(entry(0, "FFFD")), std::string::npos);
  // Mapped once: nothing is left to map.
  std::string again;
  const Status second = add_unicode_maps(mended, {}, &again, &report);
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.message().find("no font"), std::string::npos);
}

// A CIDToGIDMap stream says which glyph each code shows.
TEST_F(PdfUnicodeMapsTest, ACidToGidMapStreamIsFollowed) {
  const unsigned e = glyph_of(U'\u00e9'), a = glyph_of(U'A');
  std::string map = {0,
                     0,
                     static_cast<char>(e >> 8),
                     static_cast<char>(e),
                     static_cast<char>(a >> 8),
                     static_cast<char>(a)};
  std::string mended;
  UnicodeMapReport report;
  ASSERT_TRUE(add_unicode_maps(glyph_number_pdf(font_, "/CIDToGIDMap 8 0 R",
                                                {stream("", map)}),
                               {}, &mended, &report)
                  .ok());
  EXPECT_NE(mended.find(entry(1, "00E9")), std::string::npos);
  EXPECT_NE(mended.find(entry(2, "0041")), std::string::npos);
  EXPECT_EQ(mended.find(entry(3, "")), std::string::npos);
}

struct FailureCase {
  const char* name;
  std::string pdf;
  UnicodeMapLimits limits;
  const char* says;
};

TEST_F(PdfUnicodeMapsTest, WhatCannotBeMappedFailsSayingWhy) {
  UnicodeMapLimits small_font;
  small_font.most_font_bytes = 64 * 1024;
  UnicodeMapLimits few_glyphs;
  few_glyphs.most_glyphs = 256;
  UnicodeMapLimits no_fonts;
  no_fonts.most_fonts = 0;
  // FreeType makes a cmap of the glyphs' PostScript names where the font
  // has none: both tables go.
  std::string no_cmap = font_;
  no_cmap.replace(no_cmap.find("cmap"), 4, "xmap");
  no_cmap.replace(no_cmap.find("post"), 4, "xost");
  const std::string whole = glyph_number_pdf(font_);
  const FailureCase cases[] = {
      {"not_a_pdf", "Hello, printer.\n", {}, "Cannot map the fonts"},
      // Cut inside the font program: the stream and the file end there.
      {"cut_short", whole.substr(0, whole.size() / 2), {}, "Cannot map"},
      {"font_too_big", whole, small_font, "larger than 65536 bytes"},
      {"too_many_glyphs", whole, few_glyphs, "more than 256"},
      {"too_many_fonts", whole, no_fonts, "more than 0 fonts"},
      {"not_a_font", glyph_number_pdf("not a font at all"), {}, "not a font"},
      {"no_cmap", glyph_number_pdf(no_cmap), {}, "no Unicode cmap"},
      {"map_not_a_stream",
       glyph_number_pdf(font_, "/CIDToGIDMap 12"),
       {},
       "neither Identity nor a stream"},
      {"no_such_font",
       pdf_of({"<< /Type /Font /Subtype /Type1 /BaseFont "
               "/Courier >>"}),
       {},
       "no font"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string mended;
    UnicodeMapReport report;
    const Status done = add_unicode_maps(c.pdf, c.limits, &mended, &report);
    ASSERT_FALSE(done.ok());
    EXPECT_NE(done.message().find(c.says), std::string::npos) << done.message();
  }
}

// The program's file is written whole, or not at all.
TEST_F(PdfUnicodeMapsTest, TheCopyIsWrittenOnlyWhenMapped) {
  const std::filesystem::path dir = ::testing::TempDir();
  const std::string in = (dir / "unicode_in.pdf").string();
  const std::string out = (dir / "unicode_out.pdf").string();
  std::ofstream(in, std::ios::binary) << glyph_number_pdf(font_);
  UnicodeMapReport report;
  ASSERT_TRUE(add_unicode_maps_to_file(in, out, {}, &report).ok());
  EXPECT_NE(file_bytes(out).find("/ToUnicode"), std::string::npos);
  std::filesystem::remove(out);
  std::ofstream(in, std::ios::binary) << glyph_number_pdf("not a font");
  const Status failed = add_unicode_maps_to_file(in, out, {}, &report);
  EXPECT_FALSE(failed.ok());
  EXPECT_NE(failed.message().find(in), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
  std::filesystem::remove(in);
}

}  // namespace
}  // namespace zep
