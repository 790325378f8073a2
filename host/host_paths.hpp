#pragma once
// DOS drives and paths on the host: drive C is $PWK_DRIVE_C, drive D $PWK_DRIVE_D.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pwk::host {

// The host directory of each drive's root, read once from the settings.
class DriveMap {
 public:
  // A setting by name; nullopt when it is not set.
  using Settings = std::function<std::optional<std::string>(std::string_view name)>;

  // No drive has a root.
  DriveMap() = default;
  // PWK_DRIVE_A to PWK_DRIVE_Z as set; C and D, when not set, under $XDG_DATA_HOME (else
  // ~/.local/share) /platterwick/drive_c and drive_d. An empty setting counts as unset.
  static DriveMap From(const Settings& settings);

  // Gives the drive this root (empty: none).
  void SetRoot(char drive, std::string root);
  // The host directory of a drive's root; empty when the drive has none (not ready).
  std::string Root(char drive) const;
  // The drive whose root holds the working directory (the deepest), else C.
  char CurrentDrive() const;
  // "C:\PWK\CDDATA.DAT" -> <root of C>/PWK/CDDATA.DAT; "\PWK\X" on the current drive;
  // a relative name stays relative to the working directory. Empty when the drive has no
  // root.
  std::string HostPath(std::string_view dos_path) const;
  // A file of the data directory \PWK on the current drive.
  std::string DataFile(std::string_view name) const;

 private:
  std::array<std::string, 26> roots_;
};

}  // namespace pwk::host
