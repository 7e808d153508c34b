#include "listing/list_job.h"

#include <memory>
#include <string>
#include <vector>

#include "listing/document_input.h"
#include "listing/list_file.h"
#include "printer/escp.h"
#include "util/utf8.h"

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
      console.notice("Interrupted: sending the rest of the buffer and the "
                     "reset; interrupt again to stop at once\n");
    };
    if (!printer.finish_after_interrupt(escp::kReset, waiting))
      report(printer.error(), console);
  } else {
    printer.cancel(signal);
  }
  return Status::interrupted(signal);
}

// Reads `file` to its end, handing each block to `take`; the status of the
// reading, or the first failure of `take`.
template <typename Take>
Status read_through(InputFile& file, ListingContext& context, Take take) {
  char* block = context.block();
  Status status;
  for (std::size_t count = 1; status.ok() && count > 0;) {
    status = file.read(block, context.read_size, &count);
    if (status.ok() && count > 0)
      status = take(std::string_view(block, count));
  }
  return status;
}

// A stream is read once: to be read again, for more copies or after its
// encoding was decided, its bytes are kept in a scratch file first.
Status keep_stream(InputFile& stream, ListingContext& context,
                   std::unique_ptr<ScratchFile>* kept, utf8::Validator* check) {
  if (Status made = context.platform.make_scratch_file(kept); !made.ok())
    return made;
  return read_through(stream, context, [&](std::string_view bytes) {
    check->feed(bytes);
    return (*kept)->write(bytes.data(), bytes.size());
  });
}

class JobLister {
 public:
  JobLister(const Job& job, ListingContext& context)
      : job_(job), context_(context), kept_(job.documents.size()) {
    sources_.reserve(job.documents.size());
    for (const Document& document : job.documents)
      sources_.push_back(document.source);
  }

  Status list() {
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if (Status prepared = prepare(i); !prepared.ok())
        return prepared.is_interrupted() ? stop_job(context_) : prepared;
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
  // Keeps a stream that is to be read more than once, and decides whether
  // a stream decoded only when it is UTF-8 is (a path or a block of memory
  // is decided as it is read).
  Status prepare(std::size_t i) {
    DocumentSource& source = sources_[i];
    const bool stream = source.kind == DocumentSource::Kind::stream;
    utf8::Validator check;
    if (stream && (job_.copies > 1 || source.decode_only_utf8)) {
      Status kept = keep_stream(*source.stream, context_, &kept_[i], &check);
      if (!kept.ok()) {
        const std::string why =
            job_.copies > 1 ? "for " + std::to_string(job_.copies) + " copies"
                            : "to tell its encoding";
        kept = kept.prefixed("Cannot keep " + source.name + " " + why);
        report(kept, context_.platform.console());
        return kept;
      }
      if (source.decode_only_utf8 && !check.finish())
        source.decoder = nullptr;
      source.decode_only_utf8 = false;
    }
    return context_.stop.pending()
               ? Status::interrupted(context_.stop.signal())
               : Status();
  }

  ListResult list_copy(std::size_t i) {
    const Document& document = job_.documents[i];
    ListingOptions options = job_.options;
    options.file_name =
        document.title.empty() ? document.source.name : document.title;
    if (!kept_[i])
      return list_document(sources_[i], options, context_);
    std::unique_ptr<InputFile> reader;
    if (Status opened = kept_[i]->read_back(&reader); !opened.ok()) {
      report(opened, context_.platform.console());
      return ListResult::not_opened;
    }
    DocumentSource source = sources_[i];
    source.stream = reader.get();
    return list_document(source, options, context_);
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
  std::vector<DocumentSource> sources_;  // as decided for the listing
  std::vector<std::unique_ptr<ScratchFile>> kept_;
  std::size_t unlisted_ = 0;
};

}  // namespace

Status list_job(const Job& job, ListingContext& context) {
  return JobLister(job, context).list();
}

}  // namespace zep
