#pragma once
// The owner's name and address in \PWK\CONFIG.DAT, and the setup-done line.

#include <string>
#include <string_view>

#include "host/host_paths.hpp"

namespace pwk {

class Console;

inline constexpr std::string_view kConfigFile = "\\PWK\\CONFIG.DAT";
// Line 7 of CONFIG.DAT once the owner has saved a profile: the single character 235.
inline constexpr std::string_view kSetupMarker = "\xEB";
inline constexpr int kConfigLines = 7;
// Every line of CONFIG.DAT is read as a text of up to this many characters.
inline constexpr size_t kConfigLineLength = 255;

// The six fields, in the order of their lines in CONFIG.DAT (which is not the order in
// which the Initialization Menu asks for them).
struct OwnerProfile {
  std::string name;
  std::string street;
  std::string apt;
  std::string city_town;
  std::string state;
  std::string zip_code;
};

// Lines 1 to 6 of CONFIG.DAT; a short or empty file gives empty fields.
OwnerProfile ReadOwnerProfile(const host::DriveMap& drives);
// The seven lines as written: the six fields and the marker, each ended by 13 10.
std::string ConfigFileBytes(const OwnerProfile& profile);
// Rewrites CONFIG.DAT whole. The file must exist (a missing one stops with 2); the new
// lines replace it in one step, so a failed save leaves the old profile whole.
void SaveOwnerProfile(const host::DriveMap& drives, const OwnerProfile& profile);

// Reads CONFIG.DAT at start-up; runs the Initialization Menu when setup was never done.
void CheckSetup(Console& con, const host::DriveMap& drives);

}  // namespace pwk
