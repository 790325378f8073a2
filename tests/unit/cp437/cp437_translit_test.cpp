// Unicode characters as code page 437 bytes: the table that typed keys and imports share.
#include "cp437/cp437_translit.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace pwk {
namespace {

struct Case {
  char32_t ch;
  std::string_view bytes;
};

const Case kCases[] = {
    // Code page 437's own characters: their byte.
    {U'A', "A"},
    {U'?', "?"},
    {U'\u00f3', "\xa2"},
    {U'\u00e6', "\x91"},
    {U'\u00bf', "\xa8"},
    {U'\u263a', "\x01"},
    {U'\u2593', "\xb2"},
    // What it lacks, as glibc transliterates it.
    {U'\u00f8', "o"},
    {U'\u0141', "L"},
    {U'\u017a', "z"},
    {U'\u00c1', "A"},
    {U'\u201c', "\""},
    {U'\u201d', "\""},
    {U'\u2018', "'"},
    {U'\u2014', "--"},
    {U'\u0153', "oe"},
    {U'\u0152', "OE"},
    {U'\u2122', "(TM)"},
    {U'\u2047', "??"},
    {U'\uff1f', "?"},
    // None: iconv's "?" for an unknown character, a lone combining mark, controls.
    {U'\u4e2d', ""},
    {U'\U0001f600', ""},
    {U'\ue000', ""},
    {U'\u0301', ""},
    {0, ""},
    {U'\n', ""},
    {0x85, ""},
    {0xD800, ""},
    {0x110000, ""},
};

// The result must not follow the locale: under C or POSIX iconv alone would answer "?"
// for ø.
TEST(Cp437Transliteration, TheSameTableInEveryLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "POSIX", "C.UTF-8", ""}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      ADD_FAILURE() << "no locale " << locale;
      continue;
    }
    for (const Case& c : kCases)
      EXPECT_EQ(Cp437Transliteration(c.ch), c.bytes)
          << "U+" << std::hex << static_cast<unsigned>(c.ch) << " in locale \"" << locale << '"';
  }
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace pwk
