#include "printer_app/pgm_image.h"

#include <cctype>
#include <charconv>

namespace zep {
namespace {

// A header longer than this is no renderer's.
constexpr std::size_t kMostHeader = 64;

}  // namespace

bool PgmImage::add(std::string_view bytes) {
  if (!error_.empty())
    return false;
  if (width_ == 0) {
    const std::size_t room = kMostHeader - header_.size();
    const std::size_t taken = std::min(room, bytes.size());
    header_.append(bytes.substr(0, taken));
    const std::size_t before = header_.size() - taken;
    if (!parse_header())
      return false;
    if (width_ == 0)
      return true;
    // What came after the header's end is the first of the pixels.
    bytes.remove_prefix(std::min(bytes.size(), header_.size() - before));
  }
  if (bytes.size() > size() - pixels_.size()) {
    error_ = "the renderer wrote more than the page's pixels";
    return false;
  }
  pixels_.insert(pixels_.end(), bytes.begin(), bytes.end());
  return true;
}

// "P5", then width, height and 255, each after white space, and one white
// space byte before the pixels. Until all of it is here, nothing is set.
bool PgmImage::parse_header() {
  int values[3] = {0, 0, 0};
  std::size_t at = 2;
  if (header_.size() < at)
    return true;
  if (header_.compare(0, 2, "P5") != 0) {
    error_ = "the renderer wrote no gray picture";
    return false;
  }
  for (int& value : values) {
    const std::size_t start = at;
    while (at < header_.size() &&
           std::isspace(static_cast<unsigned char>(header_[at])))
      ++at;
    if (at == start && at < header_.size()) {
      error_ = "the renderer wrote a damaged picture header";
      return false;
    }
    const char* begin = header_.data() + at;
    const char* end = header_.data() + header_.size();
    const auto [stop, failed] = std::from_chars(begin, end, value);
    if (stop == end && failed != std::errc::result_out_of_range) {
      // Cut off here: the rest is still to come, or never will be.
      if (header_.size() >= kMostHeader) {
        error_ = "the renderer wrote a damaged picture header";
        return false;
      }
      return true;
    }
    if (failed != std::errc() || value < 1) {
      error_ = "the renderer wrote a damaged picture header";
      return false;
    }
    at = static_cast<std::size_t>(stop - header_.data());
  }
  if (at >= header_.size()) {
    if (header_.size() >= kMostHeader)
      error_ = "the renderer wrote a damaged picture header";
    return error_.empty();
  }
  if (values[2] != 255 ||
      !std::isspace(static_cast<unsigned char>(header_[at]))) {
    error_ = "the renderer wrote a picture of other than 8-bit gray";
    return false;
  }
  if (static_cast<std::size_t>(values[0]) >
      most_pixels_ / static_cast<std::size_t>(values[1])) {
    error_ = "the renderer wrote a picture of " + std::to_string(values[0]) +
             " by " + std::to_string(values[1]) +
             " pixels, larger than the page";
    return false;
  }
  width_ = values[0];
  height_ = values[1];
  header_.resize(at + 1);
  pixels_.reserve(size());
  return true;
}

}  // namespace zep
