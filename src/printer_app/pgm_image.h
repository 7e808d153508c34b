#ifndef ZEP_PRINTER_APP_PGM_IMAGE_H_
#define ZEP_PRINTER_APP_PGM_IMAGE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

// One 8-bit gray picture in the binary PGM form a renderer writes
// ("P5 W H 255", then the rows), taken as it comes in pieces. Its pixels
// are held whole, up to `most_pixels`: a page is printed only once all of
// it is here.
class PgmImage {
 public:
  explicit PgmImage(std::size_t most_pixels) : most_pixels_(most_pixels) {}

  // False, with error() saying why, on a header that is not such a PGM,
  // a picture larger than the bound, or bytes past its end.
  bool add(std::string_view bytes);
  bool whole() const { return width_ > 0 && pixels_.size() == size(); }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const unsigned char* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }

 private:
  std::size_t size() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }
  bool parse_header();

  std::size_t most_pixels_;
  std::string header_;
  std::vector<unsigned char> pixels_;
  int width_ = 0;
  int height_ = 0;
  std::string error_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_PGM_IMAGE_H_
