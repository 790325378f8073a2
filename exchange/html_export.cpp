/*
 * Builds the whole catalogue as one web page in a string, with its style, script and entries
 * inside it. AppendHtmlCatalogue calls the helpers in the order of the document, and some open
 * elements that a later one closes, so their order is fixed. The sections go out with empty
 * tables; the entries follow as JSON for the page's script to show. Catalogue texts are code page
 * 437 and become UTF-8 on the way, escaped in one way for markup and in another for the JSON.
 * ReadHtmlOwner supplies the owner's lines from CONFIG.DAT.
 */
#include "exchange/html_export.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "base/program_stop.hpp"
#include "collections/printout_order.hpp"
#include "cp437/cp437_utf8.hpp"
#include "exchange/html_page_text.hpp"
#include "exchange/media_names.hpp"
#include "profile/owner_profile.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Keeps the last two digits, with a zero in front where needed: 7 gives 07, as the datetime
// attribute wants for months and days.
std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// The digest as the base64 a Content-Security-Policy source names.
std::string Base64OfHex(std::string_view hex) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Setting bit 0x20 makes a capital letter small, so A and a both give 10. The digits must be
  // hexadecimal, as nothing here checks them.
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut into four groups of six. Bytes missing at the end count as
    // zero bits and show as = signs: the single byte 4d gives TQ==.
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

// Glyphs come first, escaping second: bytes such as & are still single bytes in UTF-8, and the
// bytes of longer glyphs never look like them.
void AppendGlyphsEscaped(std::string& out, std::string_view cp437) {
  AppendHtmlEscaped(out, GlyphsAsUtf8(cp437));
}

// The words given, blanks at their ends dropped, one blank between those that hold any.
std::string Joined(std::initializer_list<std::string_view> parts) {
  // A NUL at either end is dropped like a blank, so a field holding nothing else adds neither text
  // nor a separating blank.
  std::string line;
  for (std::string_view part : parts) {
    while (!part.empty() && (part.front() == ' ' || part.front() == '\0')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\0')) part.remove_suffix(1);
    if (part.empty()) continue;
    if (!line.empty()) line += ' ';
    line += part;
  }
  return line;
}

// The one source of a collection's section id, the link to it and its CSS page name; these match
// only because all come from here.
std::string PageName(char letter) {
  return "m-" + std::string(MediaName(letter));
}

void AppendHead(std::string& out, const HtmlCatalogue& catalogue, std::string_view heading) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n";
  // Nothing but the page's own script runs, and nothing is fetched from anywhere.
  out +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "script-src 'sha256-";
  // The browser runs an inline script only if its digest equals this one, so the style may change
  // freely but a changed script needs a new digest.
  out += Base64OfHex(kHtmlPageScriptSha256);
  out +=
      "'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; form-action "
      "'none'\">\n<link rel=\"icon\" href=\"data:,\">\n<title>";
  AppendHtmlEscaped(out, heading);
  out += "</title>\n<style>\n";
  out += kHtmlPageStyle;
  // Every printed page of a collection carries its name at the top.
  for (const HtmlCollection& collection : catalogue.collections) {
    const std::string page = PageName(collection.letter);
    // Puts the section on a named page, whose margin box then carries the collection's name.
    out += "#" + page + "{page:" + page + "}\n@page " + page + "{@top-left{content:\"";
    out += MediaPlural(collection.letter);  // fixed names: no quote or backslash
    out += "\"}}\n";
  }
  out += "</style>\n</head>\n";
}

void AppendSearchBar(std::string& out) {
  out +=
      "<body>\n<header class=\"bar\" id=\"bar\">\n"
      "<div class=\"find\"><label for=\"q\">Search artist or title</label>"
      "<input id=\"q\" type=\"search\" autocomplete=\"off\" autocapitalize=\"off\" "
      "spellcheck=\"false\" enterkeyhint=\"search\" placeholder=\"Artist or title\"></div>\n"
      "<div class=\"order\"><label for=\"sort\">Sort by</label><select id=\"sort\">"
      "<option value=\"\">Collection order</option><option value=\"artist\">Artist</option>"
      "<option value=\"title\">Title</option></select></div>\n"
      "<p id=\"count\" role=\"status\" aria-live=\"polite\"></p>\n</header>\n";
}

void AppendChart(std::string& out, const HtmlCatalogue& catalogue) {
  // The graph's bars: the four collections, in its order.
  std::vector<const HtmlCollection*> bars;
  // The outer loop sets the order of the bars; a collection whose letter is not in
  // kCollectionLetters gets none. The pointers reach into catalogue.collections and are used only
  // during this call.
  for (char letter : kCollectionLetters)
    for (const HtmlCollection& collection : catalogue.collections)
      if (collection.letter == letter) bars.push_back(&collection);
  if (bars.empty()) return;
  int most = 1;
  for (const HtmlCollection* bar : bars) most = std::max(most, bar->count);
  // In a row of 40 the name's baseline is at 15 and the bar runs from 21 to 35. The longest bar,
  // 250 of the 320 wide, leaves 64 for its count after a gap of 6.
  constexpr int kRow = 40;
  constexpr int kLongest = 250;
  const std::string height = std::to_string(bars.size() * kRow);
  out += "<figure class=\"chart\"><svg viewBox=\"0 0 320 " + height +
         "\" role=\"img\" aria-labelledby=\"chart-title\"><title id=\"chart-title\">"
         "Entries in each collection</title>\n";
  int y = 0;
  for (const HtmlCollection* bar : bars) {
    // Multiplied before dividing, as whole numbers would otherwise round to 0. With a most of 500,
    // 120 entries give 60; a single entry gives 0 and is raised to 2, so that only an empty
    // collection shows no bar.
    const int width = bar->count == 0 ? 0 : std::max(2, bar->count * kLongest / most);
    const std::string count = std::to_string(bar->count);
    out += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\">";
    out += MediaPlural(bar->letter);
    out += "</text><rect x=\"0\" y=\"" + std::to_string(y + 21) + "\" width=\"" +
           std::to_string(width) + "\" height=\"14\" rx=\"2\"></rect><text class=\"n\" x=\"" +
           std::to_string(width + 6) + "\" y=\"" + std::to_string(y + 33) + "\">" + count +
           "</text>\n";
    y += kRow;
  }
  out += "</svg></figure>\n";
}

void AppendIntro(std::string& out, const HtmlCatalogue& catalogue, std::string_view heading) {
  const Date& made = catalogue.made;
  out += "<main>\n<div class=\"intro\">\n<h1>";
  AppendHtmlEscaped(out, heading);
  out += "</h1>\n<p class=\"made\">Made on <time datetime=\"" + std::to_string(made.year) + "-" +
         TwoDigits(made.month) + "-" + TwoDigits(made.day) + "\">";
  out += kDayNames[static_cast<size_t>(made.weekday) % 7];
  out += ", ";
  // Months count from 1 and the names from 0. The remainder keeps the index inside the array even
  // for a month out of range.
  out += kMonthNames[static_cast<size_t>(made.month - 1) % 12];
  out += " " + std::to_string(made.day) + ", " + std::to_string(made.year) + "</time></p>\n";
  out += "<nav aria-label=\"Collections\"><ul class=\"counts\">\n";
  for (const HtmlCollection& collection : catalogue.collections) {
    out += "<li><a href=\"#" + PageName(collection.letter) + "\">";
    out += MediaPlural(collection.letter);
    out += "</a> <span class=\"n\">" + std::to_string(collection.count) + "</span></li>\n";
  }
  out += "</ul></nav>\n";
  AppendChart(out, catalogue);
  out += "</div>\n";
}

void AppendSections(std::string& out, const HtmlCatalogue& catalogue) {
  for (const HtmlCollection& collection : catalogue.collections) {
    const std::string page = PageName(collection.letter);
    // The id is the target of the link in the intro, and the heading's own id names the section
    // for screen readers.
    out += "<section class=\"collection\" id=\"" + page + "\" aria-labelledby=\"h-" + page +
           "\">\n<h2 id=\"h-" + page + "\"><span class=\"name\">";
    out += MediaPlural(collection.letter);
    out += "</span> <span class=\"tally\">" + std::to_string(collection.count) +
           "</span></h2>\n<table>\n<caption>";
    out += MediaPlural(collection.letter);
    out +=
        ": artist and title</caption>\n<thead><tr><th scope=\"col\">Artist</th>"
        "<th scope=\"col\">Title</th></tr></thead>\n<tbody></tbody>\n</table>\n"
        "<p class=\"empty\" hidden>No entries.</p>\n"
        "<button class=\"more\" type=\"button\" hidden></button>\n</section>\n";
  }
}

void AppendOwner(std::string& out, const HtmlOwner& owner) {
  out += "<footer class=\"owner\" id=\"owner\"><p>This catalogue belongs to</p><address>";
  bool first = true;
  for (const std::string& line : {Joined({owner.name}), Joined({owner.street, owner.apt}),
                                  Joined({owner.city_town, owner.state, owner.zip_code})}) {
    // A line with no text is skipped before the break is written, so an owner without a street
    // leaves no gap in the address.
    if (line.empty()) continue;
    if (!first) out += "<br>";
    AppendGlyphsEscaped(out, line);
    first = false;
  }
  out += "</address></footer>\n</main>\n";
}

// The entries as data the script reads: per collection its short name and its artists and
// titles in turn, in the printout's order.
void AppendData(std::string& out, const HtmlCatalogue& catalogue) {
  out += "<script type=\"application/json\" id=\"pwk-data\">{\"m\":[";
  bool first_collection = true;
  for (const HtmlCollection& collection : catalogue.collections) {
    if (!first_collection) out += ',';
    first_collection = false;
    // The short name goes in unescaped, so it must hold no quote, backslash or <.
    out += "\n{\"k\":\"";
    out += MediaName(collection.letter);
    out += "\",\"e\":[";
    // A collection without a store or entries still gets its object, with an empty list, so the
    // data has one object for each section.
    if (collection.store != nullptr && collection.count > 0) {
      bool first = true;
      for (int slot : PrintoutOrder(*collection.store, collection.count)) {
        // The list is flat, two strings an entry: artists stand at even places and titles at odd
        // ones, which a reader has to keep paired.
        out += first ? "\n" : ",\n";
        first = false;
        AppendScriptJsonString(out, collection.store->Artist(slot));
        out += ',';
        AppendScriptJsonString(out, collection.store->Title(slot));
      }
    }
    out += "]}";
  }
  out += "\n]}</script>\n";
}

}  // namespace

HtmlOwner ReadHtmlOwner(const DataDirectory& directory) {
  const std::string path = DataFile(directory, "CONFIG.DAT");
  // Named here, as the profile's reading would stop with a bare run-time error.
  if (::access(path.c_str(), R_OK) != 0)
    throw FileFailure(HostErrorDetail("cannot open for reading", path, errno));
  // The profile is read through a drive map, so the data folder is made the root of C for this one
  // reading.
  host::DriveMap drives;
  drives.SetRoot('C', directory.root);
  OwnerProfile profile = ReadOwnerProfile(drives);
  return {std::move(profile.name),      std::move(profile.street), std::move(profile.apt),
          std::move(profile.city_town), std::move(profile.state),  std::move(profile.zip_code)};
}

// Each character is looked at once, so the & of an entity just written is not escaped again. With
// both quotes replaced, the result also fits inside an attribute value.
void AppendHtmlEscaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

void AppendScriptJsonString(std::string& out, std::string_view cp437) {
  // Every byte's glyph is a printable character, so only these three need a form of
  // their own; each is its own glyph.
  out += '"';
  // Where the bytes not yet written begin. For AC"DC the quote at 2 sends out AC, then its escape,
  // and run becomes 3; the tail DC goes out after the loop.
  size_t run = 0;
  for (size_t at = 0; at < cp437.size(); ++at) {
    const char c = cp437[at];
    if (c != '"' && c != '\\' && c != '<') continue;
    AppendGlyphsAsUtf8(out, cp437.substr(run, at - run));
    // A bare < would let a title holding </script> end the data element early; a JSON parser turns
    // the escape back into <.
    out += c == '<' ? "\\u003c" : c == '"' ? "\\\"" : "\\\\";
    run = at + 1;
  }
  AppendGlyphsAsUtf8(out, cp437.substr(run));
  out += '"';
}

void AppendHtmlCatalogue(std::string& out, const HtmlCatalogue& catalogue) {
  // Most glyphs are one byte of UTF-8: the texts, a little more, and each entry's own.
  size_t text = kHtmlPageStyle.size() + kHtmlPageScript.size() + 8192;
  for (const HtmlCollection& collection : catalogue.collections)
    for (int slot = 1; collection.store != nullptr && slot <= collection.count; ++slot)
      text += collection.store->Artist(slot).size() + collection.store->Title(slot).size() + 6;
  // The added quarter is for glyphs of two or three bytes. It is only an estimate: a longer page
  // makes the string grow.
  out.reserve(out.size() + text + text / 4);
  std::string heading = "Music catalogue";
  const std::string name = Joined({catalogue.owner.name});
  // Left unescaped here, since AppendHead and AppendIntro each escape the heading; doing it twice
  // would show &amp; to the reader.
  if (!name.empty()) heading += " of " + GlyphsAsUtf8(name);
  AppendHead(out, catalogue, heading);
  AppendSearchBar(out);
  AppendIntro(out, catalogue, heading);
  AppendSections(out, catalogue);
  AppendOwner(out, catalogue.owner);
  out += "<noscript><p>The entries are shown by the page's script: allow scripts.</p></noscript>\n";
  // The data stands before the script, so its element is already in the page when the script runs.
  AppendData(out, catalogue);
  // No newline or blank may come between the tags and the script: the digest in the policy covers
  // every byte between them.
  out += "<script>";
  out += kHtmlPageScript;
  out += "</script>\n</body>\n</html>\n";
}

}  // namespace pwk::exchange
