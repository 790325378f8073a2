#pragma once
// README.EXE: the owner's guide, shown in the terminal a page at a time.

#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace pwk::install {

// The guide's text, embedded from installer/user_guide.txt at build time. A line that
// holds a single form feed (12) starts a new page.
extern const std::string_view kUserGuide;

inline constexpr int kFirstTextRow = 4;
inline constexpr int kPageRows = 20;  // rows 4-23

using Page = std::vector<std::string_view>;
// The pages of a text: split at form feeds, and after kPageRows lines.
std::vector<Page> GuidePages(std::string_view text);

// Draws page `index` of `count`.
void DrawGuidePage(Console& con, const Page& page, int index, int count);
// Shows the pages one after another; any key turns the page, Esc ends.
void ShowUserGuide(Console& con, std::string_view text = kUserGuide);

}  // namespace pwk::install
