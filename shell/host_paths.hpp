#pragma once
// DOS drives and paths on the host: drive C is $PWK_DRIVE_C, drive D $PWK_DRIVE_D.

#include <string>
#include <string_view>

namespace pwk::host {

// The host directory of a drive's root; empty when the drive has none (not ready).
std::string DriveRoot(char drive);
// The drive whose root holds the working directory (the deepest), else C.
char CurrentDrive();
// "C:\PWK\CDDATA.DAT" -> <root of C>/PWK/CDDATA.DAT; "\PWK\X" on the current drive;
// a relative name stays relative to the working directory. Empty when the drive has no root.
std::string HostPath(std::string_view dos_path);
// A file of the data directory \PWK on the current drive.
std::string DataFile(std::string_view name);

}  // namespace pwk::host
