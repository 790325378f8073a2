// The export: every entry as CSV or JSON, each byte as its glyph; and the round trip of
// export and import --as-is, which gives the five files back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cp437/cp437_utf8.hpp"
#include "exchange/subcommands.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

const std::vector<std::string> kDataFiles = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT",
                                             "WISHFILE.DAT"};

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : kDataFiles) drive.Write(name, "");
    drive.Write("CONFIG.DAT", "");
  }
  int Export(const ExportRequest& request) {
    out.text.clear();
    err.text.clear();
    return RunExport(request, Context());
  }
  CommandContext Context() {
    return CommandContext{host::Settings{.drives = drive.Drives()}, std::nullopt, &out, &err};
  }

  testing::TempDrive drive;
  StringOutput out;
  StringOutput err;
};

TEST_F(ExportTest, CsvInFileOrderMediaInMenuOrder) {
  drive.Write("ALDATA.DAT", "QUEEN\r\nINNUENDO\r\n");
  drive.Write("CDDATA.DAT", "BJ\x94RK\r\nDEBUT\r\nCROSBY, STILLS\r\n12\" \x01\r\n");
  drive.Write("ETDATA.DAT", "BOSTON\r\n");
  drive.Write("WISHFILE.DAT", " YES\r\nFRAGILE\r\n");
  EXPECT_EQ(Export({}), 0);
  EXPECT_EQ(out.text,
            "media,artist,title\r\n"
            "cd,BJ\u00F6RK,DEBUT\r\n"
            "cd,\"CROSBY, STILLS\",\"12\"\" \u263A\"\r\n"
            "8track,BOSTON,\r\n"
            "album,QUEEN,INNUENDO\r\n"
            "wish,\" YES\",FRAGILE\r\n");
  EXPECT_EQ(err.text, "");
}

TEST_F(ExportTest, JsonAndTheMediaChosen) {
  drive.Write("ALDATA.DAT", "QUEEN\r\nINNUENDO\r\n");
  drive.Write("CDDATA.DAT", "\"Q\"\r\n\\ \xC9\r\n");
  drive.Write("CTDATA.DAT", "NOT\r\nCHOSEN\r\n");
  EXPECT_EQ(Export({{'A', 'D'}, Format::kJson, ""}), 0);
  EXPECT_EQ(out.text,
            "[\n"
            "{\"media\":\"cd\",\"artist\":\"\\\"Q\\\"\",\"title\":\"\\\\ \u2554\"},\n"
            "{\"media\":\"album\",\"artist\":\"QUEEN\",\"title\":\"INNUENDO\"}\n"
            "]\n");
  EXPECT_EQ(Export({{'W'}, Format::kJson, ""}), 0);
  EXPECT_EQ(out.text, "[]\n");
}

TEST_F(ExportTest, ToAFileReplacedWhole) {
  drive.Write("CDDATA.DAT", "ABBA\r\nGOLD\r\n");
  const std::string file = drive.Root() + "/out.csv";
  testing::WriteHostFile(file, "an older and longer export that must go");
  EXPECT_EQ(Export({{'D'}, Format::kCsv, file}), 0);
  EXPECT_EQ(testing::ReadHostFile(file), "media,artist,title\r\ncd,ABBA,GOLD\r\n");
  EXPECT_EQ(out.text, "");
}

TEST_F(ExportTest, AMissingFileIsOneLineAndNoOutput) {
  std::filesystem::remove(drive.Data("ETDATA.DAT"));
  EXPECT_EQ(Export({}), 3);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text, "platterwick export: cannot open for reading: " + drive.Data("ETDATA.DAT") +
                          ": No such file or directory (run-time error 2)\n");
}

TEST_F(ExportTest, TheDriveWithAPwkOrTheOneChosen) {
  testing::TempDrive d;
  d.Write("CDDATA.DAT", "ON D\r\nTITLE\r\n");
  host::DriveMap drives = drive.Drives();
  drives.SetRoot('D', d.Root());
  CommandContext context{host::Settings{.drives = drives}, std::nullopt, &out, &err};
  // C first, while it has \PWK.
  drive.Write("CDDATA.DAT", "ON C\r\nTITLE\r\n");
  ASSERT_EQ(RunExport({{'D'}, Format::kCsv, ""}, context), 0) << err.text;
  EXPECT_EQ(out.text, "media,artist,title\r\ncd,ON C,TITLE\r\n");
  out.text.clear();
  context.drive = 'D';
  ASSERT_EQ(RunExport({{'D'}, Format::kCsv, ""}, context), 0) << err.text;
  EXPECT_EQ(out.text, "media,artist,title\r\ncd,ON D,TITLE\r\n");
  std::filesystem::remove_all(drive.Root() + "/PWK");
  context.drive.reset();
  out.text.clear();
  ASSERT_EQ(RunExport({{'D'}, Format::kCsv, ""}, context), 0) << err.text;
  EXPECT_EQ(out.text, "media,artist,title\r\ncd,ON D,TITLE\r\n");
  std::filesystem::remove_all(d.Root() + "/PWK");
  EXPECT_EQ(RunExport({}, context), 3);
  EXPECT_EQ(err.text, "platterwick export: Platterwick is not installed: there is no " +
                          drive.Root() + "/PWK or " + d.Root() +
                          "/PWK (platterwick installs it: choose drive C or D)\n");
  context.drive = 'D';
  err.text.clear();
  EXPECT_EQ(RunExport({}, context), 3);
  EXPECT_EQ(err.text, "platterwick export: Platterwick is not installed on drive D: there is no " +
                          d.Root() + "/PWK (platterwick --drive D installs it)\n");
}

// Texts holding every byte a text can hold: 0 to 255 but 13 (a line end) and 26 (the end
// of the data), spread over the five files, each file a few entries.
std::vector<std::string> EveryByteFiles() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte)
    if (byte != 13 && byte != 26) bytes += static_cast<char>(byte);
  std::vector<std::string> files(kDataFiles.size());
  size_t at = 0;
  for (size_t entry = 0; at < bytes.size(); ++entry) {
    std::string& file = files[entry % files.size()];
    file += bytes.substr(at, 30) + "\r\n";
    at += 30;
    file += bytes.substr(std::min(at, bytes.size()), 45) + "\r\n";
    at += 45;
  }
  // Also: a text that begins with 10, empty texts, an entry twice, and byte 0 at either
  // end of a text and alone.
  files[0] += "\n\x01\r\n\r\n\r\n\r\nSAME\r\nTWICE\r\nSAME\r\nTWICE\r\n";
  files[1] += std::string("\0A\0\r\n\0\r\n", 8);
  return files;
}

TEST_F(ExportTest, ExportThenImportAsIsGivesTheFilesBackByteForByte) {
  const std::vector<std::string> files = EveryByteFiles();
  for (size_t i = 0; i < files.size(); ++i) drive.Write(kDataFiles[i], files[i]);
  const std::string csv = drive.Root() + "/export.csv";
  ASSERT_EQ(Export({{}, Format::kCsv, csv}), 0) << err.text;
  for (const std::string& name : kDataFiles) drive.Write(name, "");
  const int status = RunImport({csv, std::nullopt, true, false, {}}, Context());
  ASSERT_EQ(status, 0) << err.text;
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(drive.Read(kDataFiles[i]), files[i]);
}

// The lines of a data file; the last one's end is optional.
std::vector<std::string> FileLines(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < file.size();) {
    const size_t end = std::min(file.find("\r\n", at), file.size());
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The JSON export read back by a JSON reader: each entry's media, and its texts as their
// glyphs, in menu order (CD, cassette, 8-track, album, wish list).
void ExpectJsonHolds(const std::string& json, const std::vector<std::string>& files) {
  const std::vector<std::pair<size_t, std::string>> order = {
      {0, "cd"}, {1, "tape"}, {3, "8track"}, {2, "album"}, {4, "wish"}};
  // Ordered: the keys must come as written, media, artist, title.
  const nlohmann::ordered_json read = nlohmann::ordered_json::parse(json);
  ASSERT_TRUE(read.is_array());
  size_t at = 0;
  for (const auto& [file, media] : order) {
    std::vector<std::string> lines = FileLines(files[file]);
    if (lines.size() % 2 == 1) lines.emplace_back();
    for (size_t line = 0; line < lines.size(); line += 2, ++at) {
      ASSERT_LT(at, read.size());
      EXPECT_EQ(read[at].dump().substr(0, 10), "{\"media\":\"") << at;
      EXPECT_EQ(read[at].size(), 3u) << at;
      EXPECT_EQ(read[at]["media"], media) << at;
      EXPECT_EQ(read[at]["artist"], GlyphsAsUtf8(lines[line])) << at;
      EXPECT_EQ(read[at]["title"], GlyphsAsUtf8(lines[line + 1])) << at;
    }
  }
  EXPECT_EQ(at, read.size());
}

TEST_F(ExportTest, JsonOfEveryByteReadsBackAsItsGlyphs) {
  const std::vector<std::string> files = EveryByteFiles();
  for (size_t i = 0; i < files.size(); ++i) drive.Write(kDataFiles[i], files[i]);
  ASSERT_EQ(Export({{}, Format::kJson, ""}), 0) << err.text;
  ExpectJsonHolds(out.text, files);
}

// Entries whose texts grow most (a quote doubled, a three-byte glyph), over many of the
// pieces the output goes out in: nothing lost or doubled where one piece ends.
TEST_F(ExportTest, ManyPiecesOfOutputJoinWithoutASeam) {
  std::vector<std::string> files(kDataFiles.size());
  std::string csv = "media,artist,title\r\n";
  for (int entry = 0; entry < 12000; ++entry) {
    const std::string number = std::to_string(entry);
    const std::string quotes(30 - number.size(), '"');
    files[0] +=
        quotes + number + "\r\n" + std::string(45 - number.size(), '\xC9') + number + "\r\n";
    csv += "cd,\"" + quotes + quotes + number + "\",";
    for (size_t glyph = 0; glyph < 45 - number.size(); ++glyph) csv += "\u2554";
    csv += number + "\r\n";
    files[4] += " \\" + number + "\r\n,\r\n";
  }
  for (int entry = 0; entry < 12000; ++entry)
    csv += "wish,\" \\" + std::to_string(entry) + "\",\",\"\r\n";
  for (size_t i = 0; i < files.size(); ++i) drive.Write(kDataFiles[i], files[i]);
  ASSERT_EQ(Export({{}, Format::kCsv, ""}), 0) << err.text;
  ASSERT_GT(out.text.size(), size_t{2} << 20);  // three pieces at least
  EXPECT_TRUE(out.text == csv)
      << "the export differs from byte "
      << std::mismatch(csv.begin(), csv.end(), out.text.begin(), out.text.end()).first -
             csv.begin();
  ASSERT_EQ(Export({{}, Format::kJson, ""}), 0) << err.text;
  ExpectJsonHolds(out.text, files);
}

}  // namespace
}  // namespace pwk::exchange
