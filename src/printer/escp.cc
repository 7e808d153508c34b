#include "printer/escp.h"

namespace zep {

void send_job_setup(PrinterStream& printer, bool nlq) {
  printer.write(nlq ? escp::kSetupNlq : escp::kSetupDraft);
}

void send_job_reset(PrinterStream& printer) { printer.write(escp::kReset); }

void send_form_feed(PrinterStream& printer) {
  printer.write(std::string_view(&escp::kFormFeed, 1));
}

}  // namespace zep
