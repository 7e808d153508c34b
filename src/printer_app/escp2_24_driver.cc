#include "printer_app/escp2_24_driver.h"

#include <cstring>
#include <iterator>

namespace zep {
namespace {

// Draft at 180 dpi, one pass a band; normal at 360 by 180, one pass whose
// pins fire every other column at most; high at 360 dpi both ways, two
// passes 1/360 in apart. PAPPL picks by print-quality from this order.
constexpr int kResolutions[][2] = {{180, 180}, {360, 180}, {360, 360}};

}  // namespace

void fill_escp2_24(pappl_pr_driver_data_t* data) {
  std::strncpy(data->make_and_model, "Epson 24-pin ESC/P2",
               sizeof data->make_and_model - 1);
  data->num_resolution = static_cast<int>(std::size(kResolutions));
  for (int i = 0; i < data->num_resolution; ++i) {
    data->x_resolution[i] = kResolutions[i][0];
    data->y_resolution[i] = kResolutions[i][1];
  }
  data->x_default = 360;
  data->y_default = 180;
}

bool escp2_24_model(std::string_view model) {
  for (std::string_view family : {"LQ-", "DLQ-", "SQ-"})
    if (model.starts_with(family))
      return true;
  return false;
}

// A command set is a comma-separated list; ESC/P 2 goes by these names.
// ESCPL2 and ESCPR, which ink-jets give, are other languages.
bool escp2_command_set(std::string_view commands) {
  while (!commands.empty()) {
    const std::size_t comma = commands.find(',');
    std::string_view name = commands.substr(0, comma);
    while (name.starts_with(' '))
      name.remove_prefix(1);
    while (name.ends_with(' '))
      name.remove_suffix(1);
    if (name == "ESCP2" || name == "ESC/P2" || name == "ESC/P 2" ||
        name == "ESCP 2")
      return true;
    if (comma == std::string_view::npos)
      break;
    commands.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace zep
