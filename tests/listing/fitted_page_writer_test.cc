#include "listing/fitted_page_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fakes.h"
#include "listing/fitted_pages.h"
#include "listing/list_file.h"
#include "preview/escp_interpreter.h"

namespace zep {
namespace {

using testing::FakePlatform;

std::string x(int n) { return std::string(static_cast<std::size_t>(n), 'x'); }
std::string spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

ListingOptions fitted(Overflow overflow = Overflow::wrap,
                      Pitch pitch = Pitch::elite) {
  ListingOptions options;
  options.overflow = overflow;
  options.pitch = pitch;
  options.file_name = "T";
  return options;
}

std::string framing(const ListingOptions& options,
                    void (*send)(PrinterStream&, const JobSetup&)) {
  testing::MemoryDestination destination;
  PrinterStream printer(destination);
  send(printer, options.setup());
  static_cast<void>(printer.close());
  return destination.bytes;
}

// The text's pages alone, between the set-up and the reset.
std::string pages(const std::string& text, const ListingOptions& options) {
  FakePlatform platform;
  PrinterStream printer(platform.printer);
  StopRequest stop;
  ListingContext context{printer, platform, stop};
  EXPECT_EQ(list_document(DocumentSource::memory(text, "T"), options, context),
            ListResult::listed);
  EXPECT_TRUE(printer.close());
  const std::string& bytes = platform.printer.bytes;
  const std::size_t head = framing(options, send_job_setup).size();
  const std::size_t tail = framing(options, send_job_reset).size() + 1;
  if (bytes.size() < head + tail)
    return "(too short: " + bytes + ")";
  return bytes.substr(head, bytes.size() - head - tail);
}

struct FitCase {
  const char* name;
  std::string text;
  ListingOptions options;
  std::string expected;
};

TEST(FittedPageWriter, LaysLinesOutInRows) {
  ListingOptions numbered = fitted();
  numbered.line_numbers = true;
  ListingOptions numbered_truncated = fitted(Overflow::truncate);
  numbered_truncated.line_numbers = true;
  const FitCase cases[] = {
      {"wrap", x(200) + "\n", fitted(),
       x(90) + "\n" + x(90) + "\n" + x(20) + "\n"},
      {"exact_row_does_not_wrap", x(90) + "\n" + x(90), fitted(),
       x(90) + "\n" + x(90)},
      {"wrap_numbered_under_the_text", x(200) + "\nb\n", numbered,
       "    1:  " + x(82) + "\n" + spaces(8) + x(82) + "\n" + spaces(8) +
           x(36) + "\n    2:  b\n"},
      {"truncate", x(200) + "\r\nb\n", fitted(Overflow::truncate),
       x(90) + "\nb\n"},
      {"truncate_numbered", x(200) + "\nb", numbered_truncated,
       "    1:  " + x(82) + "\n    2:  b"},
      {"pica", x(80) + "\n", fitted(Overflow::wrap, Pitch::pica),
       x(75) + "\n" + x(5) + "\n"},
      {"condensed_pica", x(130) + "\n",
       fitted(Overflow::wrap, Pitch::condensed_pica),
       x(128) + "\n" + x(2) + "\n"},
      {"condensed_elite", x(151) + "\n",
       fitted(Overflow::wrap, Pitch::condensed_elite),
       x(150) + "\n" + x(1) + "\n"},
      {"tabs_to_every_eighth_column", "\tA\n  \tB\nabcdefgh\tC\n", fitted(),
       spaces(8) + "A\n" + spaces(8) + "B\nabcdefgh" + spaces(8) + "C\n"},
      {"tabs_after_the_number", "\tA\n", numbered,
       "    1:  " + spaces(8) + "A\n"},
      {"tab_past_the_row_wraps", x(88) + "\tA\n", fitted(),
       x(88) + spaces(2) + "\n" + spaces(6) + "A\n"},
      {"controls_take_no_column", "\x1b" "E" + x(89) + "\n", fitted(),
       "\x1b" "E" + x(89) + "\n"},
      {"ctrl_z_ends_the_text", "a\n\x1a" "b\n", fitted(), "a\n"},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(pages(c.text, c.options), c.expected) << c.name;
}

TEST(FittedPageWriter, FormFeedsAndFullPagesStartPagesOnlyBeforeALine) {
  ListingOptions short_pages = fitted();
  short_pages.page_length = 3;
  ListingOptions headed = short_pages;
  headed.page_length = 5;
  headed.page_headers = true;
  // The header's parts by column in the 90 of the elite line.
  const std::string h1 = "T" + spaces(35) + "3/7/1990   9:05" + spaces(33) +
                         "page 1\n\n";
  auto h = [](int page) {
    return "T" + spaces(83) + "page " + std::to_string(page) + "\n\n";
  };
  const FitCase cases[] = {
      {"a_full_last_page_adds_none", "a\nb\nc\n", short_pages, "a\nb\nc\n"},
      {"a_full_page_breaks_before_the_next_line", "a\nb\nc\nd\n",
       short_pages, "a\nb\nc\n\fd\n"},
      {"rows_count_for_the_page", x(200) + "\nd\n", short_pages,
       x(90) + "\n" + x(90) + "\n" + x(20) + "\n\fd\n"},
      {"a_form_feed_ends_the_page", "a\n\fb\n", short_pages, "a\n\fb\n"},
      {"an_unended_line_before_a_form_feed", "a\fb", short_pages, "a\fb"},
      {"form_feeds_on_an_empty_page_add_none", "\f\fa\n\f\f\fb\n\f",
       short_pages, "a\n\fb\n"},
      {"every_page_headed", "a\fb\n\fc\nd\ne\nf\n", headed,
       h1 + "a\f" + h(2) + "b\n\f" + h(3) + "c\nd\ne\n\f" + h(4) + "f\n"},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(pages(c.text, c.options), c.expected) << c.name;
}

// What the printer makes of a fitted listing: every glyph inside the
// margins, and as many printed rows as the listing has line feeds (the
// printer never had to wrap one).
// Lays `text` out given in blocks of `block` bytes, each copied to a
// buffer of exactly its size so that a read past a block shows under
// ASan, into a printer stream of `buffer` bytes; then the page it ends on,
// and on forms that the listing's feeds end, how far down it the paper is.
std::string fitted_pages_of(const ListingOptions& options,
                            std::string_view text, std::size_t block,
                            std::size_t buffer) {
  testing::MemoryDestination destination;
  testing::FixedClock clock({1990, 3, 7, 9, 5});
  PrinterStream printer(destination, buffer);
  FormFeeds feeds(options.form_length);
  FittedPageWriter writer(options, printer, clock,
                          FittedPageWriter::Layout::pages,
                          options.form_length > 0 ? &feeds : nullptr);
  for (std::size_t at = 0; at < text.size() && !writer.ended(); at += block) {
    const std::string_view part = text.substr(at, block);
    const std::vector<char> bytes(part.begin(), part.end());
    writer.write(bytes.data(), bytes.size());
  }
  writer.finish();
  EXPECT_TRUE(printer.close());
  // The page the writer ends on counts the pages for the scheduler's log.
  return destination.bytes + "\n[ends on page " +
         std::to_string(writer.page()) + "]" +
         (options.form_length > 0
              ? "[" + std::to_string(writer.fed_lines()) + " lines down]"
              : "");
}

// Text of the kinds a row meets: runs of every length around the row's
// end and 64 bytes, line ends of each kind, tabs, codes that take no
// column, form feeds, and now and then a Ctrl-Z.
std::string random_text(std::mt19937& rng, std::size_t size) {
  static const char* const kBetween[] = {
      "\r\n", "\r\n", "\r\n", "\n", "\r", "\t", "\t\t", "\f",
      "\x1b",  "\x7f",  "\r\r\n", "\f\r\n"};
  const std::size_t lengths[] = {0, 1 + rng() % 8, 56 + rng() % 16,
                                 70 + rng() % 100, 130 + rng() % 200};
  std::string text;
  while (text.size() < size) {
    const std::size_t length = lengths[rng() % 5] + rng() % 8;
    for (std::size_t i = 0; i < length; ++i)
      text += static_cast<char>('a' + rng() % 26);
    if (rng() % 40 == 0)
      text += '\0';
    text += kBetween[rng() % std::size(kBetween)];
  }
  if (rng() % 4 == 0)
    text.insert(rng() % text.size(), 1, '\x1a');
  return text;
}

// Large blocks take the fast path through the common rows; bytes one at a
// time never can. Both must lay the text out alike, whatever the options,
// at the end of a page, of a block and of the printer's buffer.
TEST(FittedPageWriter, RowsLaidOutFastAsOneByteAtATime) {
  std::mt19937 rng(2026);
  for (int round = 0; round < 120; ++round) {
    const std::string text = random_text(rng, 1000 + rng() % 3000);
    ListingOptions options = fitted(
        round % 5 == 4 ? Overflow::truncate
                       : round % 5 == 3 ? Overflow::pieces : Overflow::wrap,
        static_cast<Pitch>(round % 4));
    options.page_headers = round % 3 == 1;
    options.line_numbers = round % 7 == 6;
    options.page_length = round % 2 == 0 ? 5 + round % 9 : 64;
    const std::string expected = fitted_pages_of(options, text, 1, 4096);
    EXPECT_EQ(fitted_pages_of(options, text, text.size(), 4096), expected)
        << "round " << round;
    EXPECT_EQ(fitted_pages_of(options, text, 700, 4096), expected)
        << "round " << round;
    EXPECT_EQ(
        fitted_pages_of(options, text, text.size(), PrinterStream::kBufferSize),
        expected)
        << "round " << round;
  }
}

TEST(FittedPageWriter, NoRowPassesTheRightMargin) {
  std::string log;
  for (int i = 0; i < 40; ++i)
    log += "2026-12-24 12:00:" + std::to_string(i) + "\t" + x(150 + i * 7) +
           "\n";
  for (Pitch pitch : {Pitch::pica, Pitch::elite, Pitch::condensed_pica,
                      Pitch::condensed_elite}) {
    for (bool numbers : {false, true}) {
      ListingOptions options = fitted(Overflow::wrap, pitch);
      options.line_numbers = numbers;
      options.page_length = 1000;
      FakePlatform platform;
      PrinterStream printer(platform.printer);
      StopRequest stop;
      ListingContext context{printer, platform, stop};
      ASSERT_EQ(list_document(DocumentSource::memory(log, "log"), options,
                              context),
                ListResult::listed);
      ASSERT_TRUE(printer.close());
      preview::EscpInterpreter interpreter;
      interpreter.feed(platform.printer.bytes);
      std::set<std::pair<std::size_t, int>> rows;
      std::size_t form = 0;
      for (const preview::Form& f : interpreter.forms()) {
        for (const preview::PlacedGlyph& g : f.glyphs) {
          EXPECT_LE(g.x + g.width, preview::kLineWidth);
          rows.insert({form, g.y});
        }
        ++form;
      }
      const std::string& bytes = platform.printer.bytes;
      EXPECT_EQ(rows.size(),
                static_cast<std::size_t>(
                    std::count(bytes.begin(), bytes.end(), '\n')))
          << static_cast<int>(pitch) << " " << numbers;
    }
  }
}

// A piece's rows, laid out on its own with no page breaks.
std::string unpaged_rows_of(const ListingOptions& options,
                            std::string_view piece) {
  testing::MemoryDestination destination;
  testing::FixedClock clock({1990, 3, 7, 9, 5});
  PrinterStream printer(destination);
  FittedPageWriter writer(options, printer, clock,
                          FittedPageWriter::Layout::unpaged_rows);
  writer.write(piece.data(), piece.size());
  writer.finish();
  EXPECT_TRUE(printer.close());
  return destination.bytes;
}

// Rows paged in blocks of `block` bytes, as fitted_pages_of() gives the text.
std::string paged(const ListingOptions& options, std::string_view rows,
                  std::size_t block) {
  testing::MemoryDestination destination;
  testing::FixedClock clock({1990, 3, 7, 9, 5});
  PrinterStream printer(destination);
  FormFeeds feeds(options.form_length);
  FittedPages pages(options, printer, clock,
                    options.form_length > 0 ? &feeds : nullptr);
  for (std::size_t at = 0; at < rows.size() && !pages.ended(); at += block) {
    const std::string_view part = rows.substr(at, block);
    const std::vector<char> bytes(part.begin(), part.end());
    pages.write(bytes.data(), bytes.size());
  }
  pages.finish();
  EXPECT_TRUE(printer.close());
  return destination.bytes + "\n[ends on page " + std::to_string(pages.page()) +
         "]" +
         (options.form_length > 0
              ? "[" + std::to_string(pages.fed_lines()) + " lines down]"
              : "");
}

// Cut after line ends, each piece laid out in unpaged rows on its own, and
// the rows paged: the bytes and the last page the writer gives the whole
// text, at every page length, with headers or without, wrapped or cut,
// ended by form feeds or (on A4, with or without the lines that skip the
// perforation) by feeds to the next form's top.
// After a Ctrl-Z the later pieces' rows are there, as workers lay them out
// whatever came before.
TEST(FittedPages, PagesRowsLaidOutInPiecesAsTheWriterPagesTheText) {
  std::vector<std::string> texts = {"",
                                    "a\nb\nc\n",
                                    "a\nb\nc\nd\n",
                                    x(200) + "\nd\n",
                                    "a\n\fb\n",
                                    "a\fb",
                                    "\f\fa\n\f\f\fb\n\f",
                                    "\f",
                                    "a\f\x1a",
                                    "a\n\x1a"
                                    "b\n",
                                    x(90) + "\f" + x(3),
                                    "\t" + x(85) + "\t\tb\r\n\r\r\n"};
  std::mt19937 rng(1990);
  for (int round = 0; round < 100; ++round)
    texts.push_back(random_text(rng, 1000 + rng() % 3000));
  for (std::size_t round = 0; round < texts.size(); ++round) {
    const std::string& text = texts[round];
    ListingOptions options =
        fitted(round % 4 == 3 ? Overflow::truncate : Overflow::wrap,
               static_cast<Pitch>(round % 4));
    options.page_headers = round % 3 == 1;
    options.page_length = round % 2 == 0 ? 3 + static_cast<int>(round % 9) : 64;
    if (round % 5 >= 3) {
      options.form_length = 29700;
      options.top_lines = round % 5 == 4 ? 3 : 0;
    }
    std::string rows;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t cut = text.find('\n', at + rng() % 400);
      cut = cut == std::string::npos ? text.size() : cut + 1;
      rows +=
          unpaged_rows_of(options, std::string_view(text).substr(at, cut - at));
      at = cut;
    }
    const std::string expected = fitted_pages_of(options, text, 700, 4096);
    EXPECT_EQ(paged(options, rows, rows.size() + 1), expected)
        << "round " << round;
    EXPECT_EQ(paged(options, rows, 1 + rng() % 300), expected)
        << "round " << round;
  }
}

}  // namespace
}  // namespace zep
