#ifndef ZEP_LISTING_JOB_H_
#define ZEP_LISTING_JOB_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_options.h"
#include "platform/input_file.h"

namespace zep {

// How a document's bytes are read: as they are (null), or through a
// decoder such as utf8_to_pc437.
using InputDecoder = std::unique_ptr<InputFile> (*)(std::unique_ptr<InputFile>);
// A reader of another file's bytes made of them, given the file: a decoder
// bound to what it needs.
using MakeDecoder =
    std::function<std::unique_ptr<InputFile>(std::unique_ptr<InputFile>)>;

// Where a document's bytes come from. `name` is what messages about the
// source call it: the path as given, or what the stream or memory is.
struct DocumentSource {
  enum class Kind {
    path,    // a file, opened when its document's turn comes
    stream,  // already open, read once to its end
    memory,  // a block of bytes that outlives the job
  };
  Kind kind = Kind::path;
  std::string name;
  InputFile* stream = nullptr;
  std::string_view bytes;
  InputDecoder decoder = nullptr;
  // The decoder is for a document that is well-formed UTF-8 throughout;
  // any other is read as it is, whatever valid pairs it happens to hold.
  // Such a decoder hands ASCII on as it is, but for the character before
  // other bytes, which it may join with them. Deciding reads the document
  // again from its first byte that is not ASCII (a stream is kept for it).
  bool decode_only_utf8 = false;

  static DocumentSource file(std::string path) {
    return {Kind::path, std::move(path), nullptr, {}, nullptr, false};
  }
  static DocumentSource open_stream(InputFile& stream, std::string name) {
    return {Kind::stream, std::move(name), &stream, {}, nullptr, false};
  }
  static DocumentSource memory(std::string_view bytes, std::string name) {
    return {Kind::memory, std::move(name), nullptr, bytes, nullptr, false};
  }
};

// One document of a job: its source, and the title that the page header
// and the progress message show, a field of its own (a spooler job's
// name); when it is empty they show the source's name, as the command
// shows each file's.
struct Document {
  DocumentSource source;
  std::string title;
};

// What one printer stream gets: every document in order, `copies` times,
// each listed with `options` (its file_name is each document's title).
// A job of many files costs a document each, no more.
struct Job {
  std::vector<Document> documents;
  ListingOptions options;
  int copies = 1;
};

}  // namespace zep

#endif  // ZEP_LISTING_JOB_H_
