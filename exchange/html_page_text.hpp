#pragma once
// The web page's style sheet and script, built in from exchange/html_page.css and
// exchange/html_page.js.

#include <string_view>

namespace pwk::exchange {

extern const std::string_view kHtmlPageStyle;
extern const std::string_view kHtmlPageScript;
// The SHA-256 of the script, in hexadecimal: the page allows that script and no other.
extern const std::string_view kHtmlPageScriptSha256;

}  // namespace pwk::exchange
