#include "listing/driver_job.h"

#include <memory>

#include "listing/document_input.h"
#include "platform/os.h"

namespace zep {
namespace {

// UTF-8 and Latin-1 are made code page 437, the printer's table; Auto
// decides from the whole document.
void set_decoder(InputEncoding encoding, DocumentSource* source) {
  switch (encoding) {
    case InputEncoding::detect:
      source->decode_only_utf8 = true;
      [[fallthrough]];
    case InputEncoding::utf8:
      source->decoder = os::utf8_to_pc437;
      break;
    case InputEncoding::latin1:
      source->decoder = os::latin1_to_pc437;
      break;
    case InputEncoding::pc437:
      break;
  }
}

// A job's title as the header prints it: a spooler gives it in UTF-8, the
// printer takes code page 437, as the text.
std::string pc437(const std::string& title, Platform& platform) {
  DocumentSource source = DocumentSource::memory(title, "title");
  source.decoder = os::utf8_to_pc437;
  std::unique_ptr<InputFile> decoded;
  std::string out;
  if (!open_document(source, platform, &decoded).ok())
    return title;
  char block[512];
  std::size_t count = 0;
  do {
    if (!decoded->read(block, sizeof block, &count).ok())
      return title;
    out.append(block, count);
  } while (count > 0);
  return out;
}

// A title is a client's text: a control code in it would reach the
// printer as a command (ESC C 1 in a job name set a one-line form), so it
// prints as '?'.
std::string printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = '?';
  return text;
}

}  // namespace

JobOptions::JobOptions() {
  listing.overflow = Overflow::wrap;
  listing.page_length = listing.form_lines - 2;
}

Job make_driver_job(const JobOptions& options, DocumentSource source,
                    const std::string& title, Platform& platform) {
  set_decoder(options.encoding, &source);
  const std::string shown = title.empty() ? "(untitled)" : title;
  Job job{{{source, shown}}, options.listing, options.copies};
  job.options.graphics_table = true;
  job.options.reset_first = true;
  job.options.printed_name = printable(pc437(shown, platform));
  return job;
}

}  // namespace zep
