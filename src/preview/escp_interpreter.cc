#include "preview/escp_interpreter.h"

namespace zep::preview {

EscpInterpreter::EscpInterpreter(PrinterChoice choice)
    : machine_(std::make_unique<Machine>(
          choice == PrinterChoice::lq ? Printer::lq : Printer::fx850)),
      telling_(choice == PrinterChoice::told) {}

void EscpInterpreter::feed(std::string_view bytes) {
  if (telling_)
    tell(bytes);
  else
    machine_->parser.feed(bytes);
}

// The FX-850 takes the bytes until they tell: a command only a 24-pin
// printer has, and they are taken again from the start by that printer;
// a finished form, or too many bytes, without one, and the FX-850 keeps
// them. Byte by byte, so that what a stream tells does not hang on how it
// is cut into pieces.
void EscpInterpreter::tell(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, 1);
    bytes.remove_prefix(1);
    held_.append(piece);
    machine_->parser.feed(piece);
    const Telling told = machine_->printer.telling();
    if (told == Telling::twenty_four_pin) {
      machine_ = std::make_unique<Machine>(Printer::lq);
      telling_ = false;
      machine_->parser.feed(held_);
      held_ = {};
      machine_->parser.feed(bytes);
      return;
    }
    if (told == Telling::nine_pin || held_.size() >= kMostBytesToTell) {
      telling_ = false;
      held_ = {};
      machine_->parser.feed(bytes);
      return;
    }
  }
}

std::vector<Form> EscpInterpreter::take_finished_forms() {
  if (telling_)
    return {};
  return machine_->printer.take_finished_forms();
}

}  // namespace zep::preview
