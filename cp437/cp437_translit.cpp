#include "cp437/cp437_translit.hpp"

#include <iconv.h>
#include <locale.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <unordered_map>

#include "cp437/cp437.hpp"

namespace pwk {

namespace {

// iconv's transliteration follows LC_CTYPE: the C and POSIX locales know only a few
// hundred rules (ø would become "?"), so the conversion always runs under C.UTF-8.
locale_t TransliterationLocale() {
  static const locale_t kLocale = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (locale_t found = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) return found;
    return static_cast<locale_t>(0);
  }();
  return kLocale;
}

std::string Utf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// Where iconv knows no rule it writes the locale's "?"; these few are question marks
// themselves (small, full-width, vertical), so their "?" is a real transliteration.
bool IsQuestionMark(char32_t ch) {
  return ch == U'\uFE16' || ch == U'\uFE56' || ch == U'\uFF1F';
}

std::string IconvTransliterate(iconv_t convert, char32_t ch) {
  std::string in = Utf8(ch);
  char out[32];
  char* in_next = in.data();
  size_t in_left = in.size();
  char* out_next = out;
  size_t out_left = sizeof out;
  locale_t previous = static_cast<locale_t>(0);
  if (locale_t use = TransliterationLocale()) previous = uselocale(use);
  iconv(convert, nullptr, nullptr, nullptr, nullptr);
  size_t converted = iconv(convert, &in_next, &in_left, &out_next, &out_left);
  if (previous != static_cast<locale_t>(0)) uselocale(previous);
  if (converted == static_cast<size_t>(-1) || in_left != 0) return {};
  std::string bytes(out, out_next);
  if (bytes == "?" && !IsQuestionMark(ch)) return {};
  for (unsigned char byte : bytes)
    if (byte < 32 || byte == 127) return {};
  return bytes;
}

// Each character asked once of iconv: an import asks for the same few a million times,
// and the answer never changes (the locale used is fixed).
std::string Transliterate(char32_t ch) {
  static std::mutex mutex;
  static iconv_t convert = iconv_open("CP437//TRANSLIT", "UTF-8");
  static std::unordered_map<char32_t, std::string> known;
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  std::lock_guard lock(mutex);
  const auto found = known.find(ch);
  if (found != known.end()) return found->second;
  std::string bytes = IconvTransliterate(convert, ch);
  known.emplace(ch, bytes);
  return bytes;
}

bool IsTransliterable(char32_t ch) {
  return !(ch < 32 || (ch >= 127 && ch < 160) || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000));
}

}  // namespace

std::string Cp437Transliteration(char32_t ch) {
  if (!IsTransliterable(ch)) return {};
  if (auto byte = Cp437FromUnicode(ch)) return std::string(1, static_cast<char>(*byte));
  return Transliterate(ch);
}

std::string Cp437IconvTransliteration(char32_t ch) {
  if (!IsTransliterable(ch)) return {};
  return Transliterate(ch);
}

}  // namespace pwk
