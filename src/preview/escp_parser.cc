/*
 * Walks the stream one byte at a time as a state machine. Text bytes go straight to the printer,
 * except ESC, which starts gathering a command. A complete command runs and may switch to raw data
 * or a run-length coded raster, and both fall back to text once used up.
 */
#include "preview/escp_parser.h"

#include <algorithm>

#include "preview/escp_commands.h"

namespace zep::preview {
namespace {

constexpr unsigned char kEsc = 0x1B;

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
      const CommandRow* row = find_escape(command_[1]);
      // A length of 0 means the bytes so far do not settle it, so gathering goes on. An unknown
      // command counts as two bytes, which command() then drops.
      std::size_t length = row == nullptr ? 2 : row->length(command_);
      if (length != 0 && command_.size() >= length)
        command();
      return;
    }
    case Mode::text:
      break;
  }
  if (c == kEsc) {
    command_.push_back(static_cast<char>(c));
    mode_ = Mode::command;
    return;
  }
  printer_.character(c);
}

void EscpParser::command() {
  const Arguments arguments{command_};
  command_.clear();
  mode_ = Mode::text;
  const CommandRow* row = find_escape(arguments[1]);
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
// plus one literal bytes; 128 and up, the next byte 257 - count times.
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
  // The last run may make more than is left: 5 repeats with 3 left take only 3, so the unsigned
  // count stops at 0 instead of wrapping. Surplus literal bytes are still read here, or they would
  // print as text.
  run_length_left_ -= std::min(produced, run_length_left_);
  if (run_length_left_ == 0 && run_literal_ == 0)
    mode_ = Mode::text;
}

}  // namespace zep::preview
