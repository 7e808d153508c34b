// Feeds arbitrary bytes to the preview's ESC/P interpreter, cut in two at a
// point the input chooses, and checks what it must always hold: the same
// forms whatever the cut, every glyph on its form and inside the line.

#include <cstdint>
#include <string_view>

#include "preview/escp_interpreter.h"
#include "property.h"

namespace {

using zep::fuzzing::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace zep::preview;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);

  // The printer the stream tells, as zep-preview draws it.
  EscpInterpreter whole(PrinterChoice::told), pieces(PrinterChoice::told);
  whole.feed(bytes);
  // Fed in two pieces, with the finished forms taken after each, as
  // zep-preview draws them: the same forms.
  pieces.feed(bytes.substr(0, cut));
  std::vector<Form> taken = pieces.take_finished_forms();
  pieces.feed(bytes.substr(cut));
  for (Form& form : pieces.take_finished_forms())
    taken.push_back(std::move(form));
  for (Form& form : pieces.forms())
    taken.push_back(std::move(form));
  std::vector<Form> forms = whole.forms();
  check(forms == taken, "a command split between feeds differs");

  for (const Form& form : forms) {
    check(form.length > 0 && form.length <= 22 * form.down,
          "form length out of range");
    for (const DotLayer& layer : form.dots) {
      // A head's lowest pin may reach past the form's end, nothing more.
      const int rows_on_form = form.length * (kPinUnits / form.down);
      check(!layer.empty() && !layer.row(layer.rows() - 1).empty(),
            "an empty layer");
      check(layer.rows() <= rows_on_form + 48 * layer.pin_pitch(),
            "dots off their form");
      check(layer.pin_pitch() == 15 || layer.pin_pitch() == 18 ||
                layer.pin_pitch() == 6 || layer.pin_pitch() == 3,
            "a pin spacing no head has");
    }
    for (const PlacedGlyph& g : form.glyphs) {
      check(g.y >= 0 && g.y < form.length, "glyph off its form");
      check(g.x >= 0 && g.x < 8 * form.across, "glyph outside the line");
      check(g.width > 0, "glyph without width");
    }
  }
  return 0;
}
