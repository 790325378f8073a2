#pragma once
// The catalogue as one web page (HTML5, UTF-8) that holds everything it needs: its styles,
// its script and the entries, with no request to any network. It searches as one types,
// sorts, fits a phone and prints a listing. Texts are code page 437 bytes, shown as their
// screen glyphs.

#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "exchange/catalogue_files.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

struct HtmlCollection {
  char letter = 'D';
  const EntryStore* store = nullptr;
  int count = 0;  // slots 1..count of the store
};

// The owner's name and address, code page 437 bytes.
struct HtmlOwner {
  std::string name;
  std::string street;
  std::string apt;
  std::string city_town;
  std::string state;
  std::string zip_code;
};

// The owner of the data directory's CONFIG.DAT, read as the printout reads it; a file that
// cannot be read is a FileFailure.
HtmlOwner ReadHtmlOwner(const DataDirectory& directory);

struct HtmlCatalogue {
  HtmlOwner owner;
  Date made;
  std::vector<HtmlCollection> collections;  // in the order the page lists them
};

// Appends the whole page. Each collection's entries are in its alphabetical printout's
// order.
void AppendHtmlCatalogue(std::string& out, const HtmlCatalogue& catalogue);

// UTF-8 text as HTML text or attribute value: & < > " ' as character references.
void AppendHtmlEscaped(std::string& out, std::string_view utf8);
// Code page 437 text as a JSON string of its glyphs that is safe inside a script element:
// every < is written as \u003c, so no end tag or comment can open.
void AppendScriptJsonString(std::string& out, std::string_view cp437);

}  // namespace pwk::exchange
