#pragma once
// The owner's name and address in \PWK\CONFIG.DAT, and the setup-done line.

#include <string_view>

namespace pwk {

inline constexpr std::string_view kConfigFile = "\\PWK\\CONFIG.DAT";
// Line 7 of CONFIG.DAT once the owner has saved a profile: the single character 235.
inline constexpr std::string_view SetupMarker = "\xEB";
inline constexpr int kConfigLines = 7;

// Reads CONFIG.DAT at start-up; runs the Initialization Menu when setup was never done.
void CheckSetup();

}  // namespace pwk
