// What a client's document is taken for: a format the printer does not
// take is refused when the job is sent, not accepted and then aborted or
// sent to the printer as printer codes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

// A JPEG that starts with its quantization table, as many encoders write
// one: the JFIF segment after the start marker taken out.
std::string jpeg_without_jfif(const fs::path& jfif) {
  std::string bytes = read_file(jfif.string());
  if (bytes.size() < 6 || static_cast<unsigned char>(bytes[3]) != 0xe0)
    return bytes;
  const std::size_t length = (static_cast<unsigned char>(bytes[4]) << 8) |
                             static_cast<unsigned char>(bytes[5]);
  return bytes.erase(2, 2 + length);
}

TEST_F(PrinterAppTest, DocumentsOfNoFormatItTakesAreRefused) {
  write_jpeg(app_->path("jfif.jpg"));
  const struct {
    const char* name;
    std::string bytes;
    const char* format;
    const char* status;
  } cases[] = {
      {"postscript", "%!PS-Adobe-3.0\nshowpage\n", "application/octet-stream",
       "client-error-document-format-not-supported"},
      {"binary", std::string("PK\x03\x04\x1b\x00\x00\x08\x00\x00\xfe\x01", 12),
       "application/octet-stream",
       "client-error-document-format-not-supported"},
      {"jpeg-untyped", jpeg_without_jfif(app_->path("jfif.jpg")),
       "application/octet-stream", "successful-ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = app_->path(c.name);
    write_file(file.string(), c.bytes);
    int status = 0;
    const std::string said =
        app_->ipptool("{\n  NAME \"Print-Job\"\n" + operation("Print-Job") +
                          "  ATTR name job-name \"" + c.name +
                          "\"\n  ATTR mimeMediaType document-format " +
                          c.format + "\n  FILE \"" + file.string() +
                          "\"\n  STATUS " + c.status + "\n}\n",
                      "", &status);
    EXPECT_EQ(status, 0) << said;
  }
  // The picture printed as one, a bit image after the reset.
  const std::string printed = take_output(app_->out());
  EXPECT_TRUE(printed.starts_with("\x1b@")) << printed.substr(0, 64);
  EXPECT_NE(printed.find("\x1b*"), std::string::npos);
  ASSERT_TRUE(app_->alive()) << app_->log();
}

}  // namespace
}  // namespace zep::testing
