#ifndef ZEP_PREVIEW_ESCP_COMMANDS_H_
#define ZEP_PREVIEW_ESCP_COMMANDS_H_

// The ESC/P command table: every control code and ESC command the preview
// knows, one row each (and a table of the 24-pin printer's own rows), with
// how its bytes end, what data follows it, and what it does to the
// printer. The parser reads the first two, the printer model runs the
// third.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zep::preview {

class PrinterModel;

// An ESC command's bytes, ESC and its letter first; past the end, 0.
class Arguments {
 public:
  explicit Arguments(std::string bytes) : bytes_(std::move(bytes)) {}
  unsigned char operator[](std::size_t k) const {
    return k < bytes_.size() ? static_cast<unsigned char>(bytes_[k]) : 0;
  }
  std::size_t size() const { return bytes_.size(); }
  // nL + 256 nH after the letter.
  std::size_t count() const { return (*this)[2] + 256u * (*this)[3]; }

 private:
  std::string bytes_;
};

// What follows a command and is not read as commands: so many bytes of
// graphics or character data, or a run-length coded raster that decodes
// to so many.
struct Data {
  std::size_t bytes = 0;
  bool run_length = false;
};

struct CommandRow {
  enum class Kind { control, escape };
  Kind kind;
  unsigned char code;  // the control code, or the letter after ESC
  // How many bytes the command takes in all, ESC and its letter included,
  // given the bytes gathered so far (ESC and the letter at least); 0 when
  // more must come to tell. Null for a control code: one byte.
  std::size_t (*length)(std::string_view gathered);
  // The data that follows the command; null: none.
  Data (*data)(const PrinterModel& printer, const Arguments& arguments);
  // What the printer does; null: nothing that shows on paper, and the
  // command is passed over whole.
  void (*action)(PrinterModel& printer, const Arguments& arguments);
};

// Every row, control codes first.
std::span<const CommandRow> command_rows();
// The row of control code `c` (0-31), or null: it does nothing.
const CommandRow* find_control(unsigned char c);
// The row of ESC `letter`, or null: unknown, ESC and its letter alone.
const CommandRow* find_escape(unsigned char letter);
// The 24-pin printer's row of ESC `letter` where it has one of its own.
const CommandRow* find_lq_escape(unsigned char letter);

}  // namespace zep::preview

#endif  // ZEP_PREVIEW_ESCP_COMMANDS_H_
