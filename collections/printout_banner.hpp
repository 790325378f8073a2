#pragma once
// What both printouts of a collection begin with: the boxed name and the date line.

#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace pwk {

class PrinterStream;

// The text preceded by as many blanks as make width characters; a longer text whole.
std::string RightAligned(std::string_view text, size_t width);

// The box around "PLATTERWICK", two empty lines and the date line with the media name
// ("... Compact Disc Collection"), on the printer.
void PrintBanner(PrinterStream& printer, const Date& date, std::string_view display_name);

}  // namespace pwk
