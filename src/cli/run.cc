/*
 * Carries out a parsed command line. Help, version and usage only write to the console and return
 * 0, while a listing is made into one job for list_job(), whose status becomes the exit status.
 */
#include "cli/run.h"

#include "cli/banner.h"
#include "listing/list_job.h"
#include "platform/out_of_memory.h"

namespace zep {
namespace {

// Every named file a document of one job, shown by its name as named.
Job command_job(const CommandLine& line) {
  Job job;
  job.options = line.options;
  job.documents.reserve(line.files.size());
  for (const std::string& file : line.files)
    job.documents.push_back({DocumentSource::file(file), ""});
  return job;
}

}  // namespace

int run(const CommandLine& line, ListingContext& context) {
  Console& console = context.platform.console();
  switch (line.action) {
    case CommandLine::Action::help:
      show_help(console);
      return 0;
    case CommandLine::Action::version:
      show_version(console);
      return 0;
    case CommandLine::Action::usage:
      show_banner(console);
      show_usage(console);
      return 0;
    case CommandLine::Action::list:
      break;
  }
  Job job;
  // Built before the banner, so a run that can't hold its job shows only the out-of-memory
  // message.
  if (runs_out_of_memory([&] { job = command_job(line); })) {
    show_out_of_memory(console);
    return kOutOfMemory;
  }
  show_banner(console);
  Status listed = list_job(job, context);
  // Tested before ok(), so that a stop keeps its own status: SIGINT, signal 2, gives 130.
  if (listed.is_interrupted())
    return 128 + listed.signal();
  return listed.ok() ? 0 : 1;
}

}  // namespace zep
