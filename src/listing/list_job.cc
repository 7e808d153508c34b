#include "listing/list_job.h"

#include <memory>
#include <string>
#include <vector>

#include "listing/document_input.h"
#include "listing/list_file.h"
#include "printer/escp.h"

namespace zep {
namespace {

void report(const Status& failure, Console& console) {
  if (!failure.ok() && !failure.is_interrupted())
    console.error(failure.message() + "\n");
}

// The one place that decides what the printer gets when a job is stopped.
// A second interrupt, or a device that takes nothing for a while, abandons
// the delivery of the rest and the reset.
Status stop_job(ListingContext& context) {
  PrinterStream& printer = context.printer;
  Console& console = context.platform.console();
  int signal = context.stop.signal();
  if (printer.is_open() && printer.finishes_on_interrupt()) {
    auto waiting = [&console] {
      console.error("Interrupted: sending the rest of the buffer and the "
                    "reset; interrupt again to stop at once\n");
    };
    if (!printer.finish_after_interrupt(escp::kReset, waiting))
      report(printer.error(), console);
  } else {
    printer.cancel(signal);
  }
  return Status::interrupted(signal);
}

// A stream is read once: for more than one copy its bytes are kept in a
// scratch file first, and each copy reads them back from there.
Status keep_stream(InputFile& stream, ListingContext& context,
                   std::unique_ptr<ScratchFile>* kept) {
  Status status = context.platform.make_scratch_file(kept);
  if (!context.read_block)
    context.read_block = std::make_unique<AlignedBuffer>(context.read_size);
  char* block = context.read_block->get();
  for (std::size_t count = 1; status.ok() && count > 0;) {
    status = stream.read(block, context.read_size, &count);
    if (status.ok())
      status = (*kept)->write(block, count);
  }
  return status;
}

class JobLister {
 public:
  JobLister(const Job& job, ListingContext& context)
      : job_(job), context_(context), kept_(job.documents.size()) {}

  Status list() {
    if (job_.copies > 1)
      if (Status kept = keep_streams(); !kept.ok())
        return kept.is_interrupted() ? stop_job(context_) : kept;
    for (int copy = 0; copy < job_.copies && unlisted_ == 0; ++copy)
      for (std::size_t i = 0; i < job_.documents.size(); ++i) {
        ListResult result = list_copy(i);
        if (result == ListResult::interrupted)
          return stop_job(context_);
        if (result == ListResult::printer_failed)
          return close();
        if (result != ListResult::listed)
          ++unlisted_;
      }
    return close();
  }

 private:
  Status keep_streams() {
    for (std::size_t i = 0; i < job_.documents.size(); ++i) {
      const DocumentSource& source = job_.documents[i].source;
      if (source.kind != DocumentSource::Kind::stream)
        continue;
      Status kept = keep_stream(*source.stream, context_, &kept_[i]);
      if (!kept.ok()) {
        kept = kept.prefixed("Cannot keep " + source.name + " for " +
                             std::to_string(job_.copies) + " copies");
        report(kept, context_.platform.console());
        return kept;
      }
    }
    return {};
  }

  ListResult list_copy(std::size_t i) {
    const Document& document = job_.documents[i];
    if (!kept_[i])
      return list_document(document.source, document.options, context_);
    std::unique_ptr<InputFile> reader;
    if (Status opened = kept_[i]->read_back(&reader); !opened.ok()) {
      report(opened, context_.platform.console());
      return ListResult::not_opened;
    }
    DocumentSource source = document.source;
    source.stream = reader.get();
    return list_document(source, document.options, context_);
  }

  Status close() {
    PrinterStream& printer = context_.printer;
    bool closed = printer.close();
    // A stop while a command or the spooler was taking the end of the job.
    if (context_.stop.pending())
      return stop_job(context_);
    Console& console = context_.platform.console();
    if (!closed) {
      report(printer.error(), console);
      return printer.error();
    }
    if (std::string note = printer.completion_note(); !note.empty())
      console.message(note);
    if (unlisted_ > 0)
      return Status::error(std::to_string(unlisted_) + " of " +
                           std::to_string(job_.documents.size()) +
                           " documents could not be listed");
    return {};
  }

  const Job& job_;
  ListingContext& context_;
  std::vector<std::unique_ptr<ScratchFile>> kept_;
  std::size_t unlisted_ = 0;
};

}  // namespace

Status list_job(const Job& job, ListingContext& context) {
  return JobLister(job, context).list();
}

}  // namespace zep
