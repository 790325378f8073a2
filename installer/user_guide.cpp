/*
 * Splits the guide into pages and shows them one by one, waiting for a key after each. The pages
 * hold views into the text, not copies, so the text must outlive them. All pages are built before
 * the first is drawn, because each footer gives the total.
 */
#include "installer/user_guide.hpp"

#include <string>

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"

namespace pwk::install {

namespace {
constexpr char kPageBreak = '\f';
}  // namespace

std::vector<Page> GuidePages(std::string_view text) {
  std::vector<Page> pages(1);
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line end takes the rest of the text and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == std::string_view(&kPageBreak, 1)) {
      pages.emplace_back();
      continue;
    }
    // Checked only when a further line arrives: 20 lines fill one page and the 21st opens the
    // next, while a form feed after the 20th opens just one.
    if (static_cast<int>(pages.back().size()) == kPageRows) pages.emplace_back();
    pages.back().push_back(line);
  }
  // Blank lines at the end of a page show nothing; a page of nothing is no page.
  for (Page& page : pages)
    while (!page.empty() && page.back().empty()) page.pop_back();
  std::erase_if(pages, [](const Page& page) { return page.empty(); });
  return pages;
}

void DrawGuidePage(Console& con, const Page& page, int index, int count) {
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
  TextAt(con, 30, 2, kWhite, kBlue, "PLATTERWICK");
  con.SetForeground(kWhite);
  int row = kFirstTextRow;
  for (std::string_view line : page) {
    con.MoveTo(2, row++);
    // Starting in column 2, the longest line ends one column short of the right edge.
    con.PutText(line.substr(0, kScreenColumns - 2));
  }
  PaintBlock(con, 1, 25, 80, 25, kBlack);
  TextAt(con, 3, 25, kWhite, kBlack,
         "Page " + std::to_string(index + 1) + " of " + std::to_string(count));
  TextAt(con, 45, 25, kYellow, kBlack,
         index + 1 < count ? "Any key = next page   Esc = end" : "Any key = end");
  con.MoveTo(1, 25);
}

void ShowUserGuide(Console& con, std::string_view text) {
  std::vector<Page> pages = GuidePages(text);
  const int count = static_cast<int>(pages.size());
  for (int index = 0; index < count; ++index) {
    DrawGuidePage(con, pages[index], index, count);
    if (con.GetKey() == kEsc) break;
  }
  con.SetForeground(kLightGrey);
  con.SetBackground(kBlack);
  con.ClearViewport();
}

}  // namespace pwk::install
