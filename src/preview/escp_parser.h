#ifndef ZEP_PREVIEW_ESCP_PARSER_H_
#define ZEP_PREVIEW_ESCP_PARSER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "preview/printer_model.h"

namespace zep::preview {

// Bytes to commands: gathers each ESC command to the length its row in the
// command table gives, hands it to the printer, then passes the data the
// command announces to the printer byte by byte (a run-length coded
// raster's as it decodes). On the 24-pin printer FS 3 n, the line spacing
// in 1/360 inch that NEC's 24-pin printers and Epson's Kanji ones take,
// is a command too. Every other byte goes to the printer as text.
class EscpParser {
 public:
  explicit EscpParser(PrinterModel& printer) : printer_(printer) {}

  // Bytes may come in any pieces: a command split between two calls is
  // taken whole.
  void feed(std::string_view bytes);

 private:
  enum class Mode { text, command, fs_command, data, run_length };

  void byte(unsigned char c);
  void command();  // the complete command in command_
  void run_length_byte(unsigned char c);

  PrinterModel& printer_;
  Mode mode_ = Mode::text;
  std::string command_;        // an ESC command being gathered
  std::size_t data_left_ = 0;  // data bytes still to come
  // A run-length coded raster: bytes it still makes, and the run being
  // read.
  std::size_t run_length_left_ = 0;
  std::size_t run_literal_ = 0;
  bool run_repeat_ = false;
  std::size_t run_repeat_count_ = 0;
};

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_ESCP_PARSER_H_
