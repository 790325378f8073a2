#pragma once
// What both printouts of a collection begin with: the boxed name and the date line.

#include <functional>
#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace pwk {

// Where a printout's bytes go, a piece at a time: the printer, or a command's output.
using ByteSink = std::function<void(std::string_view bytes)>;

// The text preceded by as many blanks as make width characters; a longer text whole.
std::string RightAligned(std::string_view text, size_t width);

// The box around "PLATTERWICK", two empty lines and the date line with the media name
// ("... Compact Disc Collection"), into the sink a line at a time.
void PrintBanner(const ByteSink& sink, const Date& date, std::string_view display_name);

}  // namespace pwk
