// zep-preview: draws the pages an FX-850, or a 24-pin ESC/P 2 printer,
// would print from an ESC/P byte stream, to PDF or PNG.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "preview/drawing_thread.h"
#include "preview/escp_interpreter.h"
#include "preview/page_renderer.h"
#include "util/status.h"
#include "util/version.h"

namespace {

// Turns the command line into Options, chooses a PDF or PNG sink by the output name's ending, and
// pumps the input through one EscpInterpreter into that sink, form by form. Problems come back as
// zep::Status, and main turns the first one into a message on standard error and exit code 1. The
// checks on the input and output names come before the sink is made, since a sink may write where
// the input lies. Once drawing starts, main calls finish() only after a clean run and abandon()
// after a failed one.
constexpr char kUsage[] =
    "Usage: zep-preview [-o OUT] [--printer PRINTER] [FILE]\n"
    "Draws the pages an Epson FX-850 or a 24-pin ESC/P 2 printer (the LQ\n"
    "line) would print from the ESC/P stream in FILE (standard input when\n"
    "FILE is missing or -) into OUT: a PDF, one page per form, when OUT ends\n"
    "in .pdf; PNG files, OUT-1.png, OUT-2.png ..., when it ends in .png.\n"
    "\n"
    "  -o OUT      where the pages go; FILE's name made .pdf when left out\n"
    "  --printer PRINTER\n"
    "              fx850, lq, or auto (the default): the 24-pin printer when\n"
    "              the stream's first form has a command only it knows\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Example: ZEP_PRINTER='|zep-preview -o listing.pdf' zep report.txt -h -n\n";

struct Options {
  // Empty means left out: main then derives a name from the input, or refuses when the input is
  // standard input.
  std::string output;
  std::string input = "-";
  zep::preview::PrinterChoice printer = zep::preview::PrinterChoice::told;
  bool help = false, version = false;
};

// Returns 1 so that main can report and leave in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "zep-preview: %s\n", message.c_str());
  return 1;
}

bool ends_with(const std::string& text, std::string_view end) {
  // The text must be longer than the ending, so a bare ".pdf" has no name before it and is refused
  // as an output.
  return text.size() > end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// FILE's name with its extension, if any, made ".pdf": listing.prn gives
// listing.pdf, in the same directory.
std::string default_output(const std::string& input) {
  std::size_t slash = input.rfind('/');
  std::size_t dot = input.rfind('.');
  // A dot counts only inside the last path component and not as its first character: "a.b/listing"
  // gives "a.b/listing.pdf", and "dir/.prn" gives "dir/.prn.pdf".
  bool has_extension = dot != std::string::npos && dot > 0 &&
                       (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? input.substr(0, dot) : input) + ".pdf";
}

// Matches the name exactly, case included, and leaves *printer as it was when the name is unknown.
zep::Status printer_named(const std::string& name,
                          zep::preview::PrinterChoice* printer) {
  using zep::preview::PrinterChoice;
  if (name == "fx850")
    *printer = PrinterChoice::fx850;
  else if (name == "lq")
    *printer = PrinterChoice::lq;
  else if (name == "auto")
    *printer = PrinterChoice::told;
  else
    return zep::Status::error(std::string("unknown printer '")
                                  .append(name)
                                  .append("': give fx850, lq or auto"));
  return {};
}

// getopt's conventions: -o OUT or -oOUT, "--" ends the options, "-" is
// standard input.
zep::Status parse(int argc, char** argv, Options* options) {
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help") {
      // Parsing goes on after --help and --version, so a bad option later on the line is still an
      // error and no help is shown.
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (arg == "--printer" || arg.starts_with("--printer=")) {
      std::string name;
      // "--printer" is 9 characters, so anything longer has the "=" at index 9 and its value from
      // 10: "--printer=lq" gives "lq". An empty value after "=" is refused by printer_named.
      if (arg.size() > 9)
        name = arg.substr(10);
      else if (i + 1 < argc)
        name = argv[++i];
      else
        return zep::Status::error("option --printer needs fx850, lq or auto");
      if (zep::Status chosen = printer_named(name, &options->printer);
          !chosen.ok())
        return chosen;
    } else if (arg.starts_with("-o")) {
      // The argument after a lone -o is taken as it is, even when it starts with a dash; a later
      // -o replaces an earlier one.
      if (arg.size() > 2)
        options->output = arg.substr(2);
      else if (i + 1 < argc)
        options->output = argv[++i];
      else
        return zep::Status::error("option -o needs a file name");
    } else {
      return zep::Status::error("unknown option " + arg);
    }
  }
  if (operands.size() > 1)
    return zep::Status::error("one input file at most");
  if (!operands.empty())
    options->input = operands.front();
  return {};
}

// A PDF is what the printer driver starts from, not what it sends.
zep::Status refuse_pdf(const std::string& input, std::string_view start) {
  if (start.starts_with("%PDF"))
    return zep::Status::error(
        (input == "-" ? std::string("standard input") : input) +
        ": is a PDF, not an ESC/P stream; zep-preview draws what would be "
        "sent to the printer");
  return {};
}

// The first bytes of a file to read, to tell what it is.
std::string file_start(const std::string& input) {
  // Four bytes, the length of the "%PDF" mark that refuse_pdf looks for.
  std::string start(4, '\0');
  std::FILE* file = std::fopen(input.c_str(), "rb");
  // A file that can't be opened is not reported here: interpret opens it again and gives the error
  // with its errno.
  if (!file)
    return "";
  // Cut to what was read, so a file of two bytes gives two characters and no padding.
  start.resize(std::fread(start.data(), 1, start.size(), file));
  std::fclose(file);
  return start;
}

// Feeds the whole stream to the interpreter, drawing each form as soon as
// it is finished, so that memory does not grow with the stream.
zep::Status interpret(const std::string& input,
                      zep::preview::EscpInterpreter* interpreter,
                      zep::preview::PageSink* pages) {
  std::FILE* file = input == "-" ? stdin : std::fopen(input.c_str(), "rb");
  if (!file)
    return zep::Status::from_errno(input, errno);
  std::vector<char> buffer(1 << 16);
  std::size_t n;
  zep::Status status;
  bool first = true;
  while (status.ok() &&
         (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    // For standard input this is the only PDF check, as main looks ahead only into named files.
    // fread fills the buffer unless the stream ends or fails, so the mark is not split between
    // pieces.
    if (first && !(status = refuse_pdf(input, {buffer.data(), n})).ok())
      break;
    first = false;
    interpreter->feed(std::string_view(buffer.data(), n));
    if (interpreter->overfull()) {
      status = zep::Status::error(
          input + ": more than " +
          std::to_string(zep::preview::PrinterModel::kMostGlyphsOnAForm) +
          " different characters on one form, more than a page can hold");
      break;
    }
    // After a sink error the remaining forms are dropped, and the while condition then stops the
    // reading.
    for (zep::preview::Form& form : interpreter->take_finished_forms())
      if (status.ok())
        status = pages->add(std::move(form));
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart. This comes
  // before fclose, which could change errno.
  if (status.ok() && std::ferror(file))
    status = zep::Status::from_errno(input, errno);
  if (file != stdin)
    std::fclose(file);
  // What is left is the form the paper rests on, or every form when the stream never told its
  // printer.
  for (zep::preview::Form& form : interpreter->take_forms())
    if (status.ok())
      status = pages->add(std::move(form));
  return status;
}

zep::Status refuse_input_as_output(const std::string& input,
                                   const std::string& output) {
  std::error_code error;
  // Gives standard input a path to compare, so that "-o a.pdf < a.pdf" is caught too.
  const std::string read_from = input == "-" ? "/dev/stdin" : input;
  // Compares the files themselves, not their names, so a link to the input is caught. With the
  // error argument an output that does not exist yet gives false instead of throwing.
  if (std::filesystem::equivalent(read_from, output, error))
    return zep::Status::error(output + ": is also the input; give another -o");
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit makes a write fail with "File too large" instead of
  // killing us with the output half written.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  Options options;
  zep::Status parsed = parse(argc, argv, &options);
  if (!parsed.ok())
    return fail(parsed.message() + "\n" + "Try 'zep-preview --help'.");
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("zep-preview " ZEP_VERSION);
    return 0;
  }
  // Comes before the default name is made: for report.pdf that name would be report.pdf again, and
  // the user would be told about the output instead of the wrong kind of input.
  if (options.input != "-")
    if (zep::Status pdf = refuse_pdf(options.input, file_start(options.input));
        !pdf.ok())
      return fail(pdf.message());
  if (options.output.empty() && options.input != "-")
    options.output = default_output(options.input);
  bool pdf = ends_with(options.output, ".pdf");
  if (!pdf && !ends_with(options.output, ".png"))
    return fail(options.output.empty()
                    ? "no output file for standard input: give -o OUT.pdf or -o OUT.png"
                    : options.output + ": the output must end in .pdf or .png");

  zep::preview::EscpInterpreter interpreter(options.printer);
  // Drawing over the stream being read would destroy it.
  std::unique_ptr<zep::preview::PageSink> pages;
  if (pdf) {
    if (zep::Status same = refuse_input_as_output(options.input, options.output);
        !same.ok())
      return fail(same.message());
    pages = zep::preview::pdf_pages(options.output);
  } else {
    const std::string input = options.input;
    // The PNG names, OUT-1.png and on, are not known here as the single PDF name is, so the sink
    // gets the check to run on a name.
    pages = zep::preview::png_pages(options.output,
                                    [input](const std::string& name) {
                                      return refuse_input_as_output(input,
                                                                    name);
                                    });
  }
  pages = zep::preview::drawing_thread(std::move(pages));
  zep::Status drawn;
  // Running out of memory becomes a Status like other failures, so that abandon() below is still
  // reached.
  try {
    drawn = interpret(options.input, &interpreter, pages.get());
    if (drawn.ok())
      drawn = pages->finish();
  } catch (const std::bad_alloc&) {
    drawn = zep::preview::out_of_memory();
  }
  if (!drawn.ok())
    pages->abandon();
  if (!drawn.ok())
    return fail(drawn.message());
  // Checked after finish(), when the sink has all the forms; an empty stream ends with exit code
  // 1.
  if (pages->pages() == 0)
    return fail("nothing to draw: the stream prints nothing and feeds no "
                "paper");
  std::fprintf(stderr, "zep-preview: %zu page%s to %s\n", pages->pages(),
               pages->pages() == 1 ? "" : "s", pages->drawn_to().c_str());
  return 0;
}
