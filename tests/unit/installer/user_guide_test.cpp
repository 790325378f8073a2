// README.EXE: the guide's pages and how they are turned.
#include "installer/user_guide.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/dos_keys.hpp"
#include "host/host_paths.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/screen_texts.hpp"

namespace pwk::install {
namespace {

using testing::HeadlessConsole;
using testing::OutOfKeys;

// Copies each page's lines into strings, so that a whole result can be compared with a nested list
// in one EXPECT_EQ.
std::vector<std::vector<std::string>> Pages(std::string_view text) {
  std::vector<std::vector<std::string>> pages;
  for (const Page& page : GuidePages(text)) pages.emplace_back(page.begin(), page.end());
  return pages;
}

std::string Numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(UserGuidePages, SplitAtFormFeedsAndFullPages) {
  using Lines = std::vector<std::string>;
  // The line end after the form feed belongs to the break: page two starts with "three", not with
  // a blank line.
  EXPECT_EQ(Pages("one\ntwo\n\f\nthree\n"), (std::vector<Lines>{{"one", "two"}, {"three"}}));
  // CR LF and LF inputs give the same lines, with no CR left in them. A blank line inside a page
  // is kept.
  EXPECT_EQ(Pages("one\r\n\r\ntwo\r\n"), (std::vector<Lines>{{"one", "", "two"}}));
  // Blank lines closing a page, and pages of nothing, are dropped.
  EXPECT_EQ(Pages("one\n\n\n\f\n\n\f\ntwo"), (std::vector<Lines>{{"one"}, {"two"}}));
  auto long_text = Pages(Numbered(kPageRows + 3));
  ASSERT_EQ(long_text.size(), 2u);
  EXPECT_EQ(long_text[0].size(), static_cast<size_t>(kPageRows));
  EXPECT_EQ(long_text[1], (Lines{"line 21", "line 22", "line 23"}));
}

TEST(UserGuidePages, EmbeddedGuideFitsTheScreen) {
  std::vector<Page> pages = GuidePages(kUserGuide);
  size_t breaks = 0;
  // A section longer than kPageRows would add a page and a blank section would lose one, so either
  // makes the page count differ from the form feeds plus one.
  for (char c : kUserGuide) breaks += c == '\f';
  // Each section is a page of its own: none runs over.
  EXPECT_EQ(pages.size(), breaks + 1);
  for (const Page& page : pages) {
    for (std::string_view line : page) {
      // The guide's text is drawn from column 2, so 78 characters end in column 79 of the 80.
      EXPECT_LE(line.size(), 78u) << line;
      // Tabs and bytes above 126 fail here whether char is signed or not: a high byte is either
      // negative or at least 128.
      for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
    }
  }
  for (const char* topic : {"INSTALL.EXE", "\\PWK", "PWK_DRIVE_C", "PWK_DRIVE_D", "PWK_PRINTER",
                            "COMSPEC", "CONFIG.DAT", "Esc"})
    EXPECT_NE(kUserGuide.find(topic), std::string_view::npos) << topic;
}

// The folders the guide sends the owner to are the ones the program uses.
TEST(UserGuideText, DefaultDriveFoldersAreThoseOfTheProgram) {
  struct Case {
    // Null leaves XDG_DATA_HOME unset, which tests the fallback below HOME.
    const char* xdg;
    char drive;
    std::string written;  // how the guide writes the folder
  };
  const Case cases[] = {
      {nullptr, 'C', "~/.local/share/platterwick/drive_c/PWK"},
      {nullptr, 'C', "$HOME/.local/share/platterwick/drive_c"},
      {"/xdg", 'C', "$XDG_DATA_HOME/platterwick/drive_c"},
  };
  // Builds a drive map from the given settings instead of the process environment, so the owner's
  // real variables cannot change the result. The lookup holds its own copy of the map and answers
  // nullopt for a name that is not in it.
  auto drives = [](std::map<std::string, std::string> settings) {
    return host::DriveMap::From([settings](std::string_view name) -> std::optional<std::string> {
      auto found = settings.find(std::string(name));
      if (found == settings.end()) return std::nullopt;
      return found->second;
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::map<std::string, std::string> settings = {{"HOME", "/home/owner"}};
    if (c.xdg) settings["XDG_DATA_HOME"] = c.xdg;
    // Expands the guide's notation as a shell would: "~/.local/share" becomes
    // "/home/owner/.local/share". At most one word applies, because the replaced text starts with
    // a slash and no word does.
    std::string expanded = c.written;
    for (auto [word, value] : {std::pair<std::string, std::string>{"~", "/home/owner"},
                               {"$HOME", "/home/owner"},
                               {"$XDG_DATA_HOME", "/xdg"}})
      if (expanded.starts_with(word)) expanded.replace(0, word.size(), value);
    EXPECT_NE(kUserGuide.find(c.written), std::string_view::npos);
    const std::string root = drives(settings).Root(c.drive);
    // A prefix is enough, since the guide may name a folder below the root, as the first case does
    // with PWK.
    EXPECT_TRUE(expanded.starts_with(root)) << root;
  }
  // Drive D lies beside the default drive C, whatever PWK_DRIVE_C says.
  EXPECT_EQ(
      drives({{"HOME", "/home/owner"}, {"XDG_DATA_HOME", "/xdg"}, {"PWK_DRIVE_C", "/elsewhere"}})
          .Root('D'),
      "/xdg/platterwick/drive_d");
}

TEST(UserGuideScreen, AnyKeyTurnsThePageAndEscEnds) {
  const std::string text = "first page\n\f\nsecond page\n\f\nthird page\n";
  {
    HeadlessConsole h;
    // The guide asks for a key when none is queued, and the exception ends it there. The screen
    // keeps the page that was waiting, which the next lines examine.
    EXPECT_THROW(ShowUserGuide(h.console, text), OutOfKeys);
    EXPECT_EQ(h.Text(2, 4, 10), "first page");
    EXPECT_EQ(h.At(2, 4).attr, (Attribute{kWhite, kBlue, false}));
    testing::ExpectShown(h, testing::kProgramTitle);
    EXPECT_EQ(h.Text(3, 25, 11), "Page 1 of 3");
    EXPECT_EQ(h.At(3, 25).attr, (Attribute{kWhite, kBlack, false}));
    EXPECT_EQ(h.Text(45, 25, 31), "Any key = next page   Esc = end");
  }
  {
    HeadlessConsole h;
    h.Press('x').Press(kEnter);
    EXPECT_THROW(ShowUserGuide(h.console, text), OutOfKeys);
    EXPECT_EQ(h.Text(2, 4, 10), "third page");
    EXPECT_EQ(h.Text(3, 25, 11), "Page 3 of 3");
    // The trailing blanks matter: this hint is shorter than the 31 characters of the earlier
    // pages' hint and must cover all of it.
    EXPECT_EQ(h.Text(45, 25, 31), "Any key = end                  ");
  }
  {
    HeadlessConsole h;
    // Three pages take three keys, two to turn and one to end, so the fourth must stay in the
    // queue.
    h.Press('x').Press('x').Press('x').Press('x');
    ShowUserGuide(h.console, text);
    EXPECT_EQ(h.keys.keys.size(), 1u);  // the last page ends on its key
    EXPECT_EQ(h.Row(4), std::string(80, ' '));
  }
  {
    HeadlessConsole h;
    // Esc ends the guide on its first page; the x behind it must stay unread.
    h.Press(kEsc).Press('x');
    ShowUserGuide(h.console, text);
    EXPECT_EQ(h.keys.keys.size(), 1u);
  }
}

}  // namespace
}  // namespace pwk::install
