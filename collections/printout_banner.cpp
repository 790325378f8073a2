/*
 * Composes a printout's heading line by line, ending each with CR LF before it goes to the sink.
 */
#include "collections/printout_banner.hpp"

#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"

namespace pwk {

namespace {
// With its two borders the box is 26 wide, so 27 blanks centre it in 80 columns.
constexpr size_t kBoxIndent = 27;
constexpr size_t kBoxWidth = 24;
}  // namespace

std::string RightAligned(std::string_view text, size_t width) {
  // Compared before subtracting, since size_t would wrap: 5 characters in width 3 get no blanks.
  std::string field(text.size() < width ? width - text.size() : 0, ' ');
  field += text;
  return field;
}

void PrintBanner(const ByteSink& sink, const Date& date, std::string_view display_name) {
  auto line = [&](std::string text) {
    text += "\r\n";
    sink(text);
  };
  const std::string indent(kBoxIndent, ' ');
  const std::string rule(kBoxWidth, static_cast<char>(kBoxHorizontal));
  std::string title = "  PLATTERWICK";
  // Pads 13 characters to 24, keeping the right border under its corner.
  title.resize(kBoxWidth, ' ');
  line(indent + static_cast<char>(kBoxTopLeft) + rule + static_cast<char>(kBoxTopRight));
  line(indent + static_cast<char>(kBoxVertical) + title + static_cast<char>(kBoxVertical));
  line(indent + static_cast<char>(kBoxBottomLeft) + rule + static_cast<char>(kBoxBottomRight));
  line({});
  line({});
  line(DateLineForPrinter(date) + " " + std::string(display_name) + " Collection");
}

}  // namespace pwk
