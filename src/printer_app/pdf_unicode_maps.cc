/*
 * Gives each Type 0 font that lacks one a ToUnicode map, built from the Unicode cmap inside its
 * embedded font program. Both public entry points go through mend, which opens the document with
 * QPDF, runs add_maps and writes the result. For each font, cid_to_gid leads from code to glyph
 * and glyph_unicode from glyph to code point; map_font joins the two and to_unicode_cmap writes
 * them out as CMap text. A code point of 0 means "none" all along this path. One font's failure is
 * passed over if another can be mapped.
 */
#include "printer_app/pdf_unicode_maps.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

namespace zep {
namespace {

// A stream's decoded bytes, refused past `most`: a small stream may
// inflate to gigabytes.
class BoundedBytes : public Pipeline {
 public:
  explicit BoundedBytes(std::size_t most)
      : Pipeline("bounded bytes", nullptr), most_(most) {}
  void write(unsigned char const* data, size_t len) override {
    // Compared by subtraction because bytes never grows past most_, so the difference cannot wrap
    // as a sum could. With a bound of 10 and 8 held, a piece of 3 is refused whole.
    if (len > most_ - bytes.size()) {
      too_long = true;
      throw std::length_error("more than the bound");
    }
    bytes.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}
  std::string bytes;
  bool too_long = false;

 private:
  std::size_t most_;
};

// Leaves *out alone on failure. `what` names the stream in the message.
Status stream_bytes(QPDFObjectHandle stream, std::size_t most, const char* what,
                    std::string* out) {
  BoundedBytes bytes(most);
  bool whole = false;
  try {
    whole = stream.pipeStreamData(&bytes, nullptr, 0, qpdf_dl_all, true);
  } catch (const std::length_error&) {
  }
  // Tested before `whole`, which is false here too: a stream over the bound would otherwise be
  // reported as one that cannot be decoded.
  if (bytes.too_long)
    return Status::error(std::string("its ") + what + " is larger than " +
                         std::to_string(most) + " bytes");
  if (!whole)
    return Status::error(std::string("its ") + what + " cannot be decoded");
  *out = std::move(bytes.bytes);
  return Status();
}

bool private_use(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

// Of two code points a glyph shows, the one it is read as: the lowest
// that is not for private use.
bool better(char32_t candidate, char32_t current) {
  // 0 stands for no code point yet, so the first candidate is taken.
  if (current == 0)
    return true;
  // When just one of the two is for private use, the other wins: U+0041 replaces U+F041, and
  // U+F041 does not replace U+0041.
  if (private_use(candidate) != private_use(current))
    return private_use(current);
  // Both are of the same kind here. A glyph shared by U+0020 and U+00A0 reads as U+0020, whichever
  // comes first.
  return candidate < current;
}

// Owns both handles, so glyph_unicode can return early anywhere. The face goes first, since
// FT_Done_FreeType also destroys the faces still open in its library.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face)
      FT_Done_Face(face);
    if (library)
      FT_Done_FreeType(library);
  }
};

// Each glyph's code point by the font program's Unicode cmap.
Status glyph_unicode(const std::string& program, const UnicodeMapLimits& limits,
                     std::u32string* unicode) {
  FreeTypeFace ft;
  if (FT_Init_FreeType(&ft.library) != 0)
    return Status::error("FreeType cannot start");
  // FreeType reads from this memory without copying it, so `program` must outlive the face; the
  // caller holds it until glyph_unicode returns.
  if (FT_New_Memory_Face(
          ft.library, reinterpret_cast<const FT_Byte*>(program.data()),
          static_cast<FT_Long>(program.size()), 0, &ft.face) != 0)
    return Status::error("its font program is not a font FreeType reads");
  // Checked before the table below is sized by this number.
  if (ft.face->num_glyphs <= 0 ||
      static_cast<std::size_t>(ft.face->num_glyphs) > limits.most_glyphs)
    return Status::error("its font has " + std::to_string(ft.face->num_glyphs) +
                         " glyphs, more than " +
                         std::to_string(limits.most_glyphs));
  if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) != 0)
    return Status::error("its font has no Unicode cmap");
  unicode->assign(static_cast<std::size_t>(ft.face->num_glyphs), 0);
  FT_UInt glyph = 0;
  // Goes through characters, not glyphs: a glyph reached from several characters comes up once for
  // each, and one that none reaches keeps 0. FreeType ends the walk by giving glyph 0.
  for (FT_ULong c = FT_Get_First_Char(ft.face, &glyph);
       glyph != 0 && c <= 0x10FFFF; c = FT_Get_Next_Char(ft.face, c, &glyph)) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    // Controls and lone surrogates are not letters to read. The glyph test keeps a cmap entry that
    // points past the font's glyphs from writing outside the table.
    if (control || surrogate || glyph >= unicode->size())
      continue;
    char32_t& current = (*unicode)[glyph];
    if (better(static_cast<char32_t>(c), current))
      current = static_cast<char32_t>(c);
  }
  return Status();
}

// The CID font's code -> glyph map: none for Identity, else the
// CIDToGIDMap stream's two-byte glyph numbers.
Status cid_to_gid(QPDFObjectHandle cid_font, std::vector<unsigned>* map,
                  bool* identity) {
  // A missing key reads as null, and the PDF format's default is Identity.
  QPDFObjectHandle entry = cid_font.getKey("/CIDToGIDMap");
  *identity = entry.isNull() || entry.isNameAndEquals("/Identity");
  if (*identity)
    return Status();
  if (!entry.isStream())
    return Status::error("its CIDToGIDMap is neither Identity nor a stream");
  std::string bytes;
  // Room for two bytes for each of the 65536 codes that two bytes can hold.
  if (Status read = stream_bytes(entry, 2 * 65536, "CIDToGIDMap", &bytes);
      !read.ok())
    return read;
  // High byte first: 01 2C is glyph 300. An odd last byte is left out.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    map->push_back(static_cast<unsigned char>(bytes[i]) << 8 |
                   static_cast<unsigned char>(bytes[i + 1]));
  return Status();
}

// The Type 0 fonts that show glyph numbers with no map to Unicode, and
// their CID fonts.
struct Unmapped {
  // QPDF handles refer to the document's own objects, so a key set through this copy changes the
  // document.
  QPDFObjectHandle font;
  QPDFObjectHandle cid_font;
  QPDFObjectHandle program;
};
// Called on every object of the document, so each step checks an object's type before looking
// inside it. *found is set only when all the tests pass.
bool unmapped_font(QPDFObjectHandle font, Unmapped* found) {
  if (!font.isDictionary() ||
      !font.getKey("/Subtype").isNameAndEquals("/Type0") ||
      !font.getKey("/Encoding").isNameAndEquals("/Identity-H") ||
      font.hasKey("/ToUnicode"))
    return false;
  QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
  if (!descendants.isArray() || descendants.getArrayNItems() != 1)
    return false;
  QPDFObjectHandle cid_font = descendants.getArrayItem(0);
  if (!cid_font.isDictionary() ||
      !cid_font.getKey("/Subtype").isNameAndEquals("/CIDFontType2"))
    return false;
  QPDFObjectHandle descriptor = cid_font.getKey("/FontDescriptor");
  if (!descriptor.isDictionary())
    return false;
  QPDFObjectHandle program = descriptor.getKey("/FontFile2");
  if (!program.isStream())
    return false;
  *found = {font, cid_font, program};
  return true;
}

// The map of one font, its font program's glyphs read once for all the
// fonts that share it.
Status map_font(const Unmapped& font, const UnicodeMapLimits& limits,
                std::map<QPDFObjGen, std::u32string>* programs,
                std::u32string* codes) {
  std::vector<unsigned> gids;
  bool identity = true;
  if (Status map = cid_to_gid(font.cid_font, &gids, &identity); !map.ok())
    return map;
  // The program's object number is the key, so fonts that point to the same stream share one
  // decoded table.
  const QPDFObjGen id = font.program.getObjGen();
  auto known = programs->find(id);
  if (known == programs->end()) {
    std::string program;
    if (Status read = stream_bytes(font.program, limits.most_font_bytes,
                                   "font program", &program);
        !read.ok())
      return read;
    std::u32string glyphs;
    if (Status read = glyph_unicode(program, limits, &glyphs); !read.ok())
      return read;
    // Stored only on success; a program that fails is tried again for the next font that uses it.
    known = programs->emplace(id, std::move(glyphs)).first;
  }
  const std::u32string& glyphs = known->second;
  // Under Identity a code is its glyph number, so the glyph table serves as the code table. It is
  // copied, as the next font may need it.
  if (identity) {
    *codes = glyphs;
    return Status();
  }
  // A code whose glyph lies past the font's table keeps 0. If gids is {0, 5} and glyph 5 shows
  // U+0041, code 1 becomes U+0041.
  codes->assign(gids.size(), 0);
  for (std::size_t cid = 0; cid < gids.size(); ++cid)
    if (gids[cid] < glyphs.size())
      (*codes)[cid] = glyphs[gids[cid]];
  return Status();
}

// Writes four digits, so a larger value must be split by the caller: 0x41 gives 0041.
void append_hex(std::string* out, unsigned value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", value & 0xFFFF);
  out->append(hex);
}

// The map added to every font that can have one; how many could.
Status add_maps(QPDF& pdf, const UnicodeMapLimits& limits,
                UnicodeMapReport* report) {
  // The fonts are gathered before the document is touched, since each map adds an object to it.
  std::vector<Unmapped> fonts;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    Unmapped font;
    if (!unmapped_font(object, &font))
      continue;
    // Fails before any font program is decoded: with a bound of 64, the 65th such font ends the
    // work.
    if (fonts.size() == limits.most_fonts)
      return Status::error("it has more than " +
                           std::to_string(limits.most_fonts) +
                           " fonts to map to Unicode");
    fonts.push_back(font);
  }
  if (fonts.empty())
    return Status::error("it has no font that shows glyph numbers unmapped");
  std::map<QPDFObjGen, std::u32string> programs;
  Status last;
  for (Unmapped& font : fonts) {
    std::u32string codes;
    if (Status mapped = map_font(font, limits, &programs, &codes);
        !mapped.ok()) {
      // Kept to be returned if no font can be mapped.
      last = mapped;
      continue;
    }
    // Counts codes, font by font: a glyph that two codes show is counted twice.
    for (char32_t c : codes)
      ++(c ? report->glyphs_mapped : report->glyphs_unmapped);
    font.font.replaceKey("/ToUnicode", pdf.newStream(to_unicode_cmap(codes)));
    ++report->fonts;
  }
  // There was at least one font, so if none was mapped `last` holds a failure.
  if (report->fonts == 0)
    return last;
  return Status();
}

// The steps common to memory and files; `open` and `write` hold what differs. Both run inside the
// try, because QPDF reports damaged input and failed writes by throwing.
template <typename Open, typename Write>
Status mend(const char* what, Open open, Write write,
            const UnicodeMapLimits& limits, UnicodeMapReport* report) {
  *report = {};
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    open(pdf);
    if (Status added = add_maps(pdf, limits, report); !added.ok())
      return added.prefixed(std::string("Cannot map the fonts of ") + what +
                            " to Unicode");
    QPDFWriter writer(pdf);
    // The streams as they are: the fonts are most of the file, and
    // Poppler reads them in any filter.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    write(writer);
  } catch (const std::exception& e) {
    return Status::error(std::string("Cannot map the fonts of ") + what +
                         " to Unicode: " + e.what());
  }
  return Status();
}

}  // namespace

std::string to_unicode_cmap(const std::u32string& unicode) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
      "def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // Codes are two bytes, so entries past 65536 could not be addressed.
  const std::size_t codes = std::min<std::size_t>(unicode.size(), 65536);
  // The format allows 100 entries a block.
  for (std::size_t start = 0; start < codes; start += 100) {
    // 250 codes make blocks of 100, 100 and 50; each block states its own count.
    const std::size_t end = std::min(codes, start + 100);
    out.append(std::to_string(end - start)).append(" beginbfchar\n");
    for (std::size_t code = start; code < end; ++code) {
      const char32_t c = unicode[code] ? unicode[code] : U'\uFFFD';
      out.push_back('<');
      append_hex(&out, static_cast<unsigned>(code));
      out.append("> <");
      // Past U+FFFF the target is a UTF-16 surrogate pair: U+1F600 leaves 0xF600, which gives D83D
      // and DE00.
      if (c > 0xFFFF) {
        append_hex(&out, 0xD800 + ((c - 0x10000) >> 10));
        append_hex(&out, 0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        append_hex(&out, c);
      }
      out.append(">\n");
    }
    out.append("endbfchar\n");
  }
  out.append(
      "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
  return out;
}

Status add_unicode_maps(std::string_view pdf, const UnicodeMapLimits& limits,
                        std::string* out, UnicodeMapReport* report) {
  return mend(
      "the PDF",
      [pdf](QPDF& doc) {
        // QPDF reads the caller's bytes in place, so they must stay valid until the copy is
        // written, which mend does before it returns.
        doc.processMemoryFile("the PDF", pdf.data(), pdf.size());
      },
      [out](QPDFWriter& writer) {
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
        out->assign(reinterpret_cast<const char*>(bytes->getBuffer()),
                    bytes->getSize());
      },
      limits, report);
}

Status add_unicode_maps_to_file(const std::string& in, const std::string& out,
                                const UnicodeMapLimits& limits,
                                UnicodeMapReport* report) {
  Status done = mend(
      in.c_str(), [&in](QPDF& doc) { doc.processFile(in.c_str()); },
      [&out](QPDFWriter& writer) {
        writer.setOutputFilename(out.c_str());
        writer.write();
      },
      limits, report);
  // A write that fails midway can leave part of a file behind.
  if (!done.ok())
    std::remove(out.c_str());
  return done;
}

}  // namespace zep
