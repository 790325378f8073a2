// PWK_PRINTER_CHARSET and PWK_MAX_ENTRIES: their values, their defaults, and the one-line
// message for a bad one.
#include "host/settings.hpp"

#include <gtest/gtest.h>

#include <map>

namespace pwk {
namespace {

// Feeds host::ReadSettings from a map in place of the process environment, so a case decides
// exactly which variables exist. A name missing from the map comes back as nullopt, like an unset
// variable, while an empty string comes back as one that is set but empty. Two tables drive it:
// accepted values with the settings they must give, and refused values with the whole message
// expected.
std::optional<host::Settings> Read(const std::map<std::string, std::string>& set,
                                   std::string& error) {
  return host::ReadSettings(
      [&](std::string_view name) -> std::optional<std::string> {
        auto found = set.find(std::string(name));
        if (found == set.end()) return std::nullopt;
        return found->second;
      },
      error);
}

TEST(Settings, ValuesAndDefaults) {
  // Unset and empty must both give the defaults, cp437 and 500. The numbers 1 and 1000000 are the
  // two ends of the accepted range, both still inside it.
  const struct {
    std::map<std::string, std::string> set;
    host::PrinterCharset charset;
    int max_entries;
  } cases[] = {
      {{}, host::PrinterCharset::kCp437, 500},
      {{{"PWK_PRINTER_CHARSET", ""}, {"PWK_MAX_ENTRIES", ""}}, host::PrinterCharset::kCp437, 500},
      {{{"PWK_PRINTER_CHARSET", "utf-8"}}, host::PrinterCharset::kUtf8, 500},
      {{{"PWK_PRINTER_CHARSET", "UTF8"}}, host::PrinterCharset::kUtf8, 500},
      {{{"PWK_PRINTER_CHARSET", "CP437"}}, host::PrinterCharset::kCp437, 500},
      {{{"PWK_MAX_ENTRIES", "1"}}, host::PrinterCharset::kCp437, 1},
      {{{"PWK_MAX_ENTRIES", "1000000"}}, host::PrinterCharset::kCp437, 1000000},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<host::Settings> settings = Read(c.set, error);
    // Stops the test here on a refusal, since the lines below look into the optional.
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->printer_charset, c.charset);
    EXPECT_EQ(settings->max_entries, c.max_entries);
  }
}

TEST(Settings, ABadValueIsOneLineNamingIt) {
  // 0 and 1000001 lie one step outside the range, and 12x must not pass as 12. 99999999999 is too
  // large for a 32-bit int, so it must be refused and not wrapped into some smaller number.
  const struct {
    std::map<std::string, std::string> set;
    std::string error;
  } cases[] = {
      {{{"PWK_PRINTER_CHARSET", "latin1"}},
       "PWK_PRINTER_CHARSET must be cp437 or utf-8, not \"latin1\""},
      {{{"PWK_MAX_ENTRIES", "0"}},
       "PWK_MAX_ENTRIES must be a whole number from 1 to 1000000, not \"0\""},
      {{{"PWK_MAX_ENTRIES", "1000001"}},
       "PWK_MAX_ENTRIES must be a whole number from 1 to 1000000, not \"1000001\""},
      {{{"PWK_MAX_ENTRIES", "12x"}},
       "PWK_MAX_ENTRIES must be a whole number from 1 to 1000000, not \"12x\""},
      {{{"PWK_MAX_ENTRIES", "-5"}},
       "PWK_MAX_ENTRIES must be a whole number from 1 to 1000000, not \"-5\""},
      {{{"PWK_MAX_ENTRIES", "99999999999"}},
       "PWK_MAX_ENTRIES must be a whole number from 1 to 1000000, not \"99999999999\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Read(c.set, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace pwk
