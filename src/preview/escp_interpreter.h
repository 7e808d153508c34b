#ifndef ZEP_PREVIEW_ESCP_INTERPRETER_H_
#define ZEP_PREVIEW_ESCP_INTERPRETER_H_

// What a printer does with a byte stream, as marks on paper, form by form:
// the parser turns the bytes into commands, the printer model the commands
// into placed glyphs and dots. Nothing here draws.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "preview/escp_parser.h"
#include "preview/form.h"
#include "preview/printer_model.h"

namespace zep::preview {

// The printer a stream is drawn on: one named, or the one the stream
// tells (Telling).
enum class PrinterChoice { fx850, lq, told };

class EscpInterpreter {
 public:
  explicit EscpInterpreter(PrinterChoice choice = PrinterChoice::fx850);
  EscpInterpreter(const EscpInterpreter&) = delete;
  EscpInterpreter& operator=(const EscpInterpreter&) = delete;

  // Bytes may come in any pieces: a command split between two calls is
  // taken whole.
  void feed(std::string_view bytes);

  // The forms the paper has been fed through and not yet taken, the one it
  // rests on included when anything was printed on it or it was fed
  // part-way. A form that the last form feed brought up fresh is not.
  std::vector<Form> forms() const { return machine_->printer.forms(); }
  // Whether a form held more glyphs than the model keeps
  // (PrinterModel::kMostGlyphsOnAForm).
  bool overfull() const { return machine_->printer.overfull(); }
  // The same, handed over at the end of the stream, with nothing copied.
  std::vector<Form> take_forms() { return machine_->printer.take_forms(); }

  // Hands over the forms that are finished (every one before the form the
  // paper rests on) and forgets them, so that a long stream is drawn form
  // by form in memory that does not grow with it. While the stream has not
  // yet told its printer, none are.
  std::vector<Form> take_finished_forms();

  // The printer the stream is drawn on, so far.
  Printer printer() const { return machine_->printer.printer(); }

  // A stream that has not told its printer in this many bytes is drawn on
  // the FX-850: the bytes are kept until then, to be drawn again on the
  // 24-pin printer if they tell it.
  static constexpr std::size_t kMostBytesToTell = 1 << 20;

 private:
  struct Machine {
    explicit Machine(Printer p) : printer(p), parser(printer) {}
    PrinterModel printer;
    EscpParser parser;
  };
  void tell(std::string_view bytes);

  std::unique_ptr<Machine> machine_;
  bool telling_;      // the stream has still to tell its printer
  std::string held_;  // its bytes so far, while it has
};

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_ESCP_INTERPRETER_H_
