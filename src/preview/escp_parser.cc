#include "preview/escp_parser.h"

#include <algorithm>

#include "preview/escp_commands.h"

namespace zep::preview {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kFs = 0x1C;

}  // namespace

void EscpParser::feed(std::string_view bytes) {
  for (char c : bytes)
    byte(static_cast<unsigned char>(c));
}

void EscpParser::byte(unsigned char c) {
  switch (mode_) {
    case Mode::data:  // graphics or character data, whatever it is
      --data_left_;
      printer_.data_byte(c);
      if (data_left_ == 0)
        mode_ = Mode::text;
      return;
    case Mode::run_length:
      run_length_byte(c);
      return;
    case Mode::command: {
      command_.push_back(static_cast<char>(c));
      const CommandRow* row = printer_.escape_row(command_[1]);
      std::size_t length = row == nullptr ? 2 : row->length(command_);
      if (length != 0 && command_.size() >= length)
        command();
      return;
    }
    case Mode::fs_command:
      command_.push_back(static_cast<char>(c));
      if (command_.size() == 3) {
        printer_.fs_line_spacing(c);
        command_.clear();
        mode_ = Mode::text;
        return;
      }
      if (c == '3')
        return;
      // FS before anything but 3 does nothing: the byte is taken as text.
      command_.clear();
      mode_ = Mode::text;
      break;
    case Mode::text:
      break;
  }
  if (c == kEsc || (c == kFs && printer_.printer() == Printer::lq)) {
    command_.push_back(static_cast<char>(c));
    mode_ = c == kEsc ? Mode::command : Mode::fs_command;
    return;
  }
  printer_.character(c);
}

void EscpParser::command() {
  const Arguments arguments{command_};
  command_.clear();
  mode_ = Mode::text;
  printer_.hear(arguments);  // known to this printer or not
  const CommandRow* row = printer_.escape_row(arguments[1]);
  if (row == nullptr)
    return;
  printer_.run(*row, arguments);
  Data data = row->data ? row->data(printer_, arguments) : Data{};
  if (data.bytes == 0)
    return;
  if (data.run_length) {
    run_length_left_ = data.bytes;
    run_literal_ = 0;
    run_repeat_ = false;
    mode_ = Mode::run_length;
  } else {
    data_left_ = data.bytes;
    mode_ = Mode::data;
  }
}

// One byte of a run-length coded raster: a count below 128 is that many
// plus one literal bytes; 128 and up, the next byte 257 - count times. The
// bytes it makes go to the printer as data.
void EscpParser::run_length_byte(unsigned char c) {
  std::size_t produced;
  if (run_literal_ > 0) {
    --run_literal_;
    produced = 1;
  } else if (run_repeat_) {
    run_repeat_ = false;
    produced = run_repeat_count_;
  } else {
    if (c < 128) {
      run_literal_ = c + 1u;
    } else {
      run_repeat_ = true;
      run_repeat_count_ = 257u - c;
    }
    return;
  }
  produced = std::min(produced, run_length_left_);
  for (std::size_t k = 0; k < produced; ++k)
    printer_.data_byte(c);
  run_length_left_ -= produced;
  if (run_length_left_ == 0 && run_literal_ == 0)
    mode_ = Mode::text;
}

}  // namespace zep::preview
