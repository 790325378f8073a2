// The web page export: texts escaped once, each byte as its glyph in the page's data, the
// owner, the date of the clock given, the collections chosen in their printout's order,
// and a missing owner file refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cp437/cp437_utf8.hpp"
#include "exchange/html_export.hpp"
#include "exchange/subcommands.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

// DataOf matches this tag byte for byte, so a page that wrote its attributes in another order
// would seem to have no data block.
constexpr std::string_view kDataOpen = "<script type=\"application/json\" id=\"pwk-data\">";

// The page's data block as JSON.
nlohmann::json DataOf(const std::string& page) {
  // A page without the block gives JSON null. Looking up "m" in that const value throws, so the
  // test that asked fails there.
  const size_t start = page.find(kDataOpen);
  if (start == std::string::npos) return nullptr;
  const size_t from = start + kDataOpen.size();
  // The end is sought from the start of the data, so a script closed earlier in the page does not
  // count. The first closing tag after it ends the block, which works because the data strings
  // hold no '<' of their own.
  return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

// An ampersand that already begins a reference is escaped again, so the browser shows the text as
// it was typed. Letters past ASCII go through unchanged.
TEST(HtmlText, MarkupCharactersBecomeReferences) {
  struct Case {
    std::string_view text, html;
  } cases[] = {
      {"ABBA", "ABBA"},
      {"<script>", "&lt;script&gt;"},
      {"&amp;", "&amp;amp;"},
      {"\"Q\" 'R'", "&quot;Q&quot; &#39;R&#39;"},
      {"</table>", "&lt;/table&gt;"},
      {"BJ\u00D6RK", "BJ\u00D6RK"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendHtmlEscaped(out, c.text);
    EXPECT_EQ(out, c.html) << c.text;
  }
}

TEST(HtmlText, DataStringsAreEachByteAsItsGlyphAndOpenNoTag) {
  struct Case {
    std::string_view cp437, json;
  } cases[] = {
      {"ABBA", "\"ABBA\""},
      {"12\" \\ </script><!--", "\"12\\\" \\\\ \\u003c/script>\\u003c!--\""},
      {"BJ\x94RK \x01", "\"BJ\u00F6RK \u263A\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendScriptJsonString(out, c.cp437);
    EXPECT_EQ(out, c.json) << c.cp437;
  }
  // Byte 0 is kept because it is added as a char, not as a C string. The letters on both sides
  // would show a byte that was lost or that took its neighbour with it.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text = std::string("A") + static_cast<char>(byte) + "Z";
    std::string out;
    AppendScriptJsonString(out, text);
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), GlyphsAsUtf8(text)) << byte;
    EXPECT_EQ(out.find('<'), std::string::npos) << byte;
    // As plain char, which may be signed, the UTF-8 bytes from 0x80 up could count as negative and
    // fail the comparison.
    for (unsigned char c : out) EXPECT_GE(c, 0x20) << byte;  // no control character
  }
}

// Each test gets its own fixture object, so files written or removed by one test are not seen by
// the next.
class HtmlExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"})
      drive.Write(name, "");
    drive.Write("CONFIG.DAT",
                "JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xEB\r\n");
  }
  // The request is a copy, so the format can be forced here. Both texts are emptied first, because
  // some tests export twice and compare the output of one run alone.
  int Export(ExportRequest request) {
    out.text.clear();
    err.text.clear();
    request.format = Format::kHtml;
    CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out, &err,
                           &clock};
    return RunExport(request, context);
  }

  testing::TempDrive drive;
  FixedClock clock{DateOf(2027, 3, 15)};
  StringOutput out;
  StringOutput err;
};

// The catalogue file is deliberately unsorted. The page lists ABBA, ZZ TOP, then ÉLAN, whose first
// byte \x90 lies past 'Z'.
TEST_F(HtmlExportTest, OwnerDateCountsAndEntriesInThePrintoutsOrder) {
  drive.Write("CDDATA.DAT", "ZZ TOP\r\nELIMINATOR\r\n\x90LAN\r\nBLUE\r\nABBA\r\nGOLD\r\n");
  drive.Write("WISHFILE.DAT", "BJ\x94RK\r\nPOST\r\n");
  ASSERT_EQ(Export({}), 0) << err.text;
  EXPECT_EQ(err.text, "");
  const std::string& page = out.text;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>Music catalogue of JANE OWNER</title>"), std::string::npos);
  EXPECT_NE(page.find("<time datetime=\"2027-03-15\">Monday, March 15, 2027</time>"),
            std::string::npos);
  EXPECT_NE(page.find("<address>JANE OWNER<br>12 ELM STREET 4B<br>SPRINGFIELD IL 62701</address>"),
            std::string::npos);
  // The '<' after each number ends it, so a count of 30 would not pass for 3.
  for (std::string_view count :
       {"Compact Discs</a> <span class=\"n\">3<", "Cassette Tapes</a> <span class=\"n\">0<",
        "Wish List</a> <span class=\"n\">1<"})
    EXPECT_NE(page.find(count), std::string::npos) << count;
  // Nothing to fetch: no address of anything outside the page.
  for (std::string_view outside : {"http:", "https:", "src=", "@import", "url("})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  const nlohmann::json data = DataOf(page);
  ASSERT_EQ(data["m"].size(), 5u);
  EXPECT_EQ(data["m"][0]["k"], "cd");
  // Artist and title alternate in one flat array: three entries make six strings.
  EXPECT_EQ(data["m"][0]["e"],
            nlohmann::json({"ABBA", "GOLD", "ZZ TOP", "ELIMINATOR", "\u00C9LAN", "BLUE"}));
  EXPECT_EQ(data["m"][4]["k"], "wish");
  EXPECT_EQ(data["m"][4]["e"], nlohmann::json({"BJ\u00F6RK", "POST"}));
}

TEST_F(HtmlExportTest, TheChosenMediaAndAFileTheSameAsTheOutput) {
  drive.Write("ALDATA.DAT", "QUEEN\r\nINNUENDO\r\n");
  drive.Write("CDDATA.DAT", "NOT\r\nCHOSEN\r\n");
  // An empty file name sends the page to the standard output.
  ASSERT_EQ(Export({{'W', 'A'}, Format::kHtml, ""}), 0) << err.text;
  const std::string shown = out.text;
  const nlohmann::json data = DataOf(shown);
  ASSERT_EQ(data["m"].size(), 2u);
  EXPECT_EQ(data["m"][0]["k"], "album");  // the menu's order, whatever the order asked
  EXPECT_EQ(data["m"][1]["k"], "wish");
  EXPECT_EQ(shown.find("CHOSEN"), std::string::npos);
  EXPECT_EQ(shown.find("id=\"m-cd\""), std::string::npos);
  EXPECT_NE(shown.find("@page m-album{@top-left{content:\"Albums\"}}"), std::string::npos);
  const std::string file = drive.Root() + "/catalogue.html";
  testing::WriteHostFile(file, "an older and longer page that must go");
  // The media are asked for in the other order and the page must still be the same byte for byte,
  // which the fixed clock makes possible.
  ASSERT_EQ(Export({{'A', 'W'}, Format::kHtml, file}), 0) << err.text;
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(testing::ReadHostFile(file), shown);
}

// Both lines try to leave their element, in the title and in the address. The four empty lines
// after them add no line break to the address.
TEST_F(HtmlExportTest, AnOwnerOfMarkupIsText) {
  drive.Write("CONFIG.DAT", "<b>O'NEIL</b> & \"CO\"\r\n</address>\r\n\r\n\r\n\r\n\r\n\xEB\r\n");
  ASSERT_EQ(Export({}), 0) << err.text;
  EXPECT_NE(out.text.find("<title>Music catalogue of &lt;b&gt;O&#39;NEIL&lt;/b&gt; &amp; "
                          "&quot;CO&quot;</title>"),
            std::string::npos);
  EXPECT_NE(out.text.find("<address>&lt;b&gt;O&#39;NEIL&lt;/b&gt; &amp; &quot;CO&quot;<br>"
                          "&lt;/address&gt;</address>"),
            std::string::npos);
  // An empty profile: no name in the heading, no empty lines in the address.
  drive.Write("CONFIG.DAT", "");
  ASSERT_EQ(Export({}), 0) << err.text;
  EXPECT_NE(out.text.find("<h1>Music catalogue</h1>"), std::string::npos);
  EXPECT_NE(out.text.find("<address></address>"), std::string::npos);
}

// SetUp wrote the owner file, so it is removed here. An empty one still exports, as the test above
// shows; a missing one ends the run before the output file is touched, and the old page survives.
TEST_F(HtmlExportTest, NoOwnerFileIsOneLineAndNothingWritten) {
  std::filesystem::remove(drive.Data("CONFIG.DAT"));
  const std::string file = drive.Root() + "/catalogue.html";
  testing::WriteHostFile(file, "the page before");
  EXPECT_EQ(Export({{}, Format::kHtml, file}), kExitFiles);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text, "platterwick export: cannot open for reading: " + drive.Data("CONFIG.DAT") +
                          ": No such file or directory\n");
  EXPECT_EQ(testing::ReadHostFile(file), "the page before");
}

}  // namespace
}  // namespace pwk::exchange
