#include "printer_app/drivers.h"

#include <cstring>
#include <string_view>

#include "printer_app/escp2_24_driver.h"
#include "printer_app/raster_job.h"
#include "printer_app/text_job.h"
#include "printer_app/vendor_options.h"

namespace zep {
namespace {

pappl_pr_driver_t drivers[] = {
    {"fx850", "Epson FX-850 (ZEP)", "MFG:EPSON;MDL:FX-850;CMD:ESCP;", nullptr},
    {"escp9", "Epson 9-pin ESC/P (ZEP)", "MFG:EPSON;CMD:ESCP;", nullptr},
    {kEscp2_24, "Epson 24-pin ESC/P2 (ZEP)", "MFG:EPSON;CMD:ESCP2;", nullptr},
};

// What a tractor printer takes, 9-pin or 24-pin: the cut sheets of a friction
// feed (Letter, which is US fan-fold's size too, A4, Legal), European fan-fold,
// half forms and the usual invoice and statement lengths, all 8.5 in wide,
// tractor labels by their pitch (3 1/2 x 15/16 in labels are 1 in apart,
// 4 x 1 7/16 in ones 1 1/2 in), and any form 1 to 22 in long up to the
// 10 in the tractors open to. The head's 8-inch line lies centred on a
// form. The 11 x 14 7/8 in wide fan-fold is not here: the drivers print
// the 8-inch line of an 80-column carriage.
constexpr const char* kMedia[] = {
    "na_letter_8.5x11in",     "iso_a4_210x297mm",
    "na_legal_8.5x14in",      "na_fanfold-eur_8.5x12in",
    "oe_half-form_8.5x5.5in", "oe_invoice_8.5x3in",
    "oe_invoice_8.5x3.5in",   "oe_invoice_8.5x4in",
    "oe_invoice_8.5x6in",     "oe_invoice_8.5x7in",
    "oe_statement_8.5x8.5in", "oe_label_3.5x1in",
    "oe_label_4x1.5in",       "custom_min_1x1in",
    "custom_max_10x22in"};
// The head prints a form from perforation to perforation, tractor-fed:
// no margin above or below; across, the 8-inch line leaves a quarter inch
// each side of the 8.5 inches between the tractor strips.
constexpr int kSideMargin = 635;  // 1/4 in, in 1/100 mm
constexpr int kTopBottomMargin = 0;

// PAPPL picks the resolution by print-quality from the list's order:
// the first for draft, the middle one for normal, the last for high. It
// lists them for PWG raster (Windows renders at them) and makes
// urf-supported's RS120-240 of the last two's columns, from which CUPS
// and macOS render normal at 120x120 and high at 240x240: the head's
// columns, their rows only taken down to its.
constexpr int kNinePinResolutions[][2] = {{60, 72}, {120, 72}, {240, 216}};

void fill_nine_pin(pappl_pr_driver_data_t* data, bool fx850) {
  std::strncpy(data->make_and_model,
               fx850 ? "Epson FX-850" : "Epson 9-pin ESC/P",
               sizeof data->make_and_model - 1);
  data->num_resolution = static_cast<int>(std::size(kNinePinResolutions));
  for (int i = 0; i < data->num_resolution; ++i) {
    data->x_resolution[i] = kNinePinResolutions[i][0];
    data->y_resolution[i] = kNinePinResolutions[i][1];
  }
  data->x_default = 120;
  data->y_default = 72;
}

void identify(pappl_printer_t* printer, pappl_identify_actions_t,
              const char*) {
  // The printer sounds its bell on BEL.
  if (pappl_device_t* device = papplPrinterOpenDevice(printer)) {
    papplDevicePuts(device, "\a");
    papplDeviceFlush(device);
    papplPrinterCloseDevice(printer);
  }
}

bool print_raw(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
  return copy_job_file(job, device);
}

void fill_media(pappl_pr_driver_data_t* data) {
  data->num_media = static_cast<int>(std::size(kMedia));
  for (int i = 0; i < data->num_media; ++i)
    data->media[i] = kMedia[i];
  data->num_source = 1;
  data->source[0] = "main";
  pappl_media_col_t& media = data->media_default;
  std::memset(&media, 0, sizeof media);
  std::strncpy(media.size_name, kMedia[0], sizeof media.size_name - 1);
  std::strncpy(media.source, "main", sizeof media.source - 1);
  std::strncpy(media.type, "continuous", sizeof media.type - 1);
  media.size_width = 21590;
  media.size_length = 27940;
  media.left_margin = media.right_margin = kSideMargin;
  media.top_margin = media.bottom_margin = kTopBottomMargin;
  data->media_ready[0] = media;
  data->num_type = 1;
  data->type[0] = "continuous";
  data->left_right = kSideMargin;
  data->bottom_top = kTopBottomMargin;
}

// What IPP Everywhere asks of a printer that PAPPL does not say itself:
// the printer renders as it is told, takes no preferred-attributes
// request, and prints back sides as it prints fronts.
void add_everywhere_attributes(ipp_t* attrs) {
  ippAddBoolean(attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD,
               "print-rendering-intent-default", nullptr, "auto");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD,
               "print-rendering-intent-supported", nullptr, "auto");
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD,
               "pwg-raster-document-sheet-back", nullptr, "normal");
}

}  // namespace

pappl_pr_driver_t* printer_drivers(int* count) {
  *count = static_cast<int>(std::size(drivers));
  return drivers;
}

// The value of `key` (or its long name) in an IEEE-1284 device id.
std::string_view id_field(std::string_view id, std::string_view key,
                          std::string_view long_key) {
  for (std::string_view name : {key, long_key}) {
    for (std::size_t at = 0; (at = id.find(name, at)) != std::string_view::npos;
         at += name.size()) {
      if ((at == 0 || id[at - 1] == ';') && id.size() > at + name.size() &&
          id[at + name.size()] == ':') {
        std::string_view rest = id.substr(at + name.size() + 1);
        return rest.substr(0, rest.find(';'));
      }
    }
  }
  return {};
}

// Epson's 9-pin families; the LQ, DLQ and SQ lines are 24-pin, whose feeds
// and densities differ (escp2-24), and ESC/P-R is an ink-jet raster
// language.
bool nine_pin_model(std::string_view model) {
  for (std::string_view family : {"FX-", "LX-", "MX-", "RX-", "DFX-"})
    if (model.starts_with(family))
      return true;
  return false;
}

// A 9-pin model keeps its driver whatever command sets it lists; a 24-pin
// one is told by its model's family or by ESC/P 2 among its commands.
const char* autoadd_driver(const char*, const char*, const char* device_id,
                           void*) {
  if (!device_id)
    return nullptr;
  std::string_view id(device_id);
  if (id_field(id, "MFG", "MANUFACTURER") != "EPSON")
    return nullptr;
  const std::string_view model = id_field(id, "MDL", "MODEL");
  if (model == "FX-850")
    return "fx850";
  if (nine_pin_model(model))
    return "escp9";
  if (escp2_24_model(model) ||
      escp2_command_set(id_field(id, "CMD", "COMMAND SET")))
    return kEscp2_24;
  return nullptr;
}

PrintHead print_head(pappl_printer_t* printer) {
  const char* driver = papplPrinterGetDriverName(printer);
  return driver && std::strcmp(driver, kEscp2_24) == 0
             ? PrintHead::twenty_four_pin
             : PrintHead::nine_pin;
}

bool fill_driver(pappl_system_t*, const char* driver_name, const char*,
                 const char*, pappl_pr_driver_data_t* data, ipp_t** attrs,
                 void*) {
  const bool fx850 = std::strcmp(driver_name, "fx850") == 0;
  const bool lq = std::strcmp(driver_name, kEscp2_24) == 0;
  if (!fx850 && !lq && std::strcmp(driver_name, "escp9") != 0)
    return false;
  if (lq)
    fill_escp2_24(data);
  else
    fill_nine_pin(data, fx850);
  data->format = kEscpFormat;
  data->printfile_cb = print_raw;
  set_raster_callbacks(data);
  data->identify_cb = identify;
  data->identify_supported = PAPPL_IDENTIFY_ACTIONS_SOUND;
  data->identify_default = PAPPL_IDENTIFY_ACTIONS_SOUND;
  data->ppm = 2;
  data->kind = PAPPL_KIND_DOCUMENT;
  data->has_supplies = true;
  data->orient_default = IPP_ORIENT_PORTRAIT;
  data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  data->content_default = PAPPL_CONTENT_AUTO;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->scaling_default = PAPPL_SCALING_AUTO;
  // The client's own 8-bit rows reach the raster callbacks, at its own
  // (square) resolution; they are resampled to the head's there.
  data->raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_NONE;
  data->sides_supported = PAPPL_SIDES_ONE_SIDED;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  fill_media(data);
  add_vendor_options(data, attrs);
  add_everywhere_attributes(*attrs);
  return true;
}

void printer_created(pappl_printer_t* printer, void*) {
  pappl_supply_t ribbon{};
  ribbon.color = PAPPL_SUPPLY_COLOR_BLACK;
  std::strncpy(ribbon.description, "Black Ribbon",
               sizeof ribbon.description - 1);
  ribbon.is_consumed = true;
  ribbon.level = -1;
  ribbon.type = PAPPL_SUPPLY_TYPE_INK_RIBBON;
  papplPrinterSetSupplies(printer, 1, &ribbon);
}

}  // namespace zep
