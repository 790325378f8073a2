/*
 * Reads the owner profile from the configuration file and saves it there, one field to a line. The
 * reader and ConfigFileBytes must keep the same field order; the setup marker goes last, where
 * CheckSetup looks for it.
 */
#include "profile/owner_profile.hpp"

#include "host/host_files.hpp"
#include "host/host_paths.hpp"

namespace pwk {

OwnerProfile ReadOwnerProfile(const host::DriveMap& drives) {
  host::TextReader config(drives.HostPath(kConfigFile));
  OwnerProfile profile;
  // The apartment comes before the city here, although the menu asks for the city first.
  for (std::string* field : {&profile.name, &profile.street, &profile.apt, &profile.city_town,
                             &profile.state, &profile.zip_code})
    *field = config.ReadLine(kConfigLineLength);
  return profile;
}

std::string ConfigFileBytes(const OwnerProfile& profile) {
  std::string bytes;
  for (std::string_view line :
       {std::string_view(profile.name), std::string_view(profile.street),
        std::string_view(profile.apt), std::string_view(profile.city_town),
        std::string_view(profile.state), std::string_view(profile.zip_code), kSetupMarker})
    host::AppendLine(bytes, line);
  return bytes;
}

void SaveOwnerProfile(const host::DriveMap& drives, const OwnerProfile& profile) {
  const std::string path = drives.HostPath(kConfigFile);
  host::RequireFile(path);
  host::ReplaceFile(path, ConfigFileBytes(profile));
}

}  // namespace pwk
