#ifndef ZEP_PREVIEW_ESCP_INTERPRETER_H_
#define ZEP_PREVIEW_ESCP_INTERPRETER_H_

// What an FX-850 does with a byte stream, as marks on paper, form by form:
// the parser turns the bytes into commands, the printer model the commands
// into placed glyphs and dots. Nothing here draws.

#include <string_view>
#include <vector>

#include "preview/escp_parser.h"
#include "preview/form.h"
#include "preview/printer_model.h"

namespace zep::preview {

class EscpInterpreter {
 public:
  EscpInterpreter() : parser_(printer_) {}
  EscpInterpreter(const EscpInterpreter&) = delete;
  EscpInterpreter& operator=(const EscpInterpreter&) = delete;

  // Bytes may come in any pieces: a command split between two calls is
  // taken whole.
  void feed(std::string_view bytes) { parser_.feed(bytes); }

  // The forms the paper has been fed through and not yet taken, the one it
  // rests on included when anything was printed on it or it was fed
  // part-way. A form that the last form feed brought up fresh is not.
  std::vector<Form> forms() const { return printer_.forms(); }
  // Whether a form held more glyphs than the model keeps
  // (PrinterModel::kMostGlyphsOnAForm).
  bool overfull() const { return printer_.overfull(); }
  // The same, handed over at the end of the stream, with nothing copied.
  std::vector<Form> take_forms() { return printer_.take_forms(); }

  // Hands over the forms that are finished (every one before the form the
  // paper rests on) and forgets them, so that a long stream is drawn form
  // by form in memory that does not grow with it.
  std::vector<Form> take_finished_forms() {
    return printer_.take_finished_forms();
  }

 private:
  PrinterModel printer_;
  EscpParser parser_;
};

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_ESCP_INTERPRETER_H_
