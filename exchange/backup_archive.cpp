/*
 * Packs named byte strings into a tar.gz and unpacks one again, wholly in memory. The two
 * directions report failure differently: PackTarGz throws through Check, while UnpackTarGz returns
 * a problem line and no members. Unpacking tests each header against the caller's rules before it
 * allocates or reads that member, and looks for missing names only once the archive has ended.
 * Sha256Hex stands apart from both and works on plain bytes.
 */
#include "exchange/backup_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace pwk::exchange {

namespace {

struct WriteArchiveFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct ReadArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// libarchive hands back the pointer given to archive_write_open2, here the output string.
// Returning the full size tells it that the whole block was taken.
la_ssize_t AppendToString(archive*, void* out, const void* bytes, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return static_cast<la_ssize_t>(size);
}

// libarchive's codes fall as they get worse, with ARCHIVE_WARN below ARCHIVE_OK, so a warning
// passes and only a real failure throws.
void Check(archive* a, int status) {
  if (status < ARCHIVE_WARN)
    throw std::runtime_error(std::string("cannot make the archive: ") + archive_error_string(a));
}

bool IsAbsolute(std::string_view name) {
  return !name.empty() && name.front() == '/';
}

// Compares whole path pieces: "PWK/../X" gives "PWK" and then "..", which is refused, while "a..b"
// is one piece and passes. With no slash left, the end of the name closes the last piece and the
// loop stops after it.
bool LeavesTheFolder(std::string_view name) {
  for (size_t at = 0; at <= name.size();) {
    const size_t slash = std::min(name.find('/', at), name.size());
    if (name.substr(at, slash - at) == "..") return true;
    at = slash + 1;
  }
  return false;
}

}  // namespace

std::string PackTarGz(const std::vector<ArchiveMember>& members, std::time_t when) {
  std::string out;
  // Declared after the string it writes to, so it is destroyed first; freeing an unfinished
  // archive can still call AppendToString.
  std::unique_ptr<archive, WriteArchiveFree> a(archive_write_new());
  Check(a.get(), archive_write_set_format_pax_restricted(a.get()));
  Check(a.get(), archive_write_add_filter_gzip(a.get()));
  // The same files at the same time give the same bytes.
  Check(a.get(), archive_write_set_filter_option(a.get(), "gzip", "timestamp", nullptr));
  // A last block of 1 byte means no padding after the end of the compressed data.
  Check(a.get(), archive_write_set_bytes_in_last_block(a.get(), 1));
  Check(a.get(), archive_write_open2(a.get(), &out, nullptr, AppendToString, nullptr, nullptr));
  for (const ArchiveMember& member : members) {
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // A tar header carries the size and goes out before the data, so the size must be set by now.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size()));
    archive_entry_set_mtime(entry.get(), when, 0);
    Check(a.get(), archive_write_header(a.get(), entry.get()));
    if (!member.bytes.empty() &&
        archive_write_data(a.get(), member.bytes.data(), member.bytes.size()) < 0)
      Check(a.get(), ARCHIVE_FATAL);
  }
  // Closing writes the end of the tar and of the gzip stream into the string; returned any
  // earlier, it would be cut short.
  Check(a.get(), archive_write_close(a.get()));
  return out;
}

Unpacked UnpackTarGz(std::string_view bytes, const ArchiveRules& rules) {
  Unpacked result;
  auto refuse = [&](std::string problem) {
    result.members.clear();
    result.problem = std::move(problem);
    return result;
  };
  // The two bytes that open a gzip file are tested first, so another kind of file gets a plain
  // answer instead of a libarchive message.
  if (bytes.size() < 2 || bytes[0] != '\x1f' || bytes[1] != '\x8b')
    return refuse("not a gzip file: a backup is a .tar.gz");
  std::unique_ptr<archive, ReadArchiveFree> a(archive_read_new());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return refuse(std::string("not a tar.gz archive: ") + archive_error_string(a.get()));
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN)
      return refuse(std::string("the archive is damaged: ") + archive_error_string(a.get()));
    const char* path = archive_entry_pathname(entry);
    const std::string name = path != nullptr ? path : "";
    // The list of names below decides what is accepted; these two tests come before it to give a
    // more exact reason.
    if (IsAbsolute(name)) return refuse(name + ": an absolute path, outside \\PWK");
    if (LeavesTheFolder(name)) return refuse(name + ": a path outside \\PWK");
    if (std::find(rules.names.begin(), rules.names.end(), name) == rules.names.end())
      return refuse(name + ": not a file of a backup");
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) return refuse(name + ": a symbolic link, not a file");
    // A hard link is known by its link target, not by its file type, so the test for a regular
    // file cannot stand in for this one.
    if (archive_entry_hardlink(entry) != nullptr) return refuse(name + ": a hard link, not a file");
    if (type != AE_IFREG) return refuse(name + ": not a regular file");
    for (const ArchiveMember& seen : result.members)
      if (seen.name == name) return refuse(name + ": twice in the archive");
    if (!archive_entry_size_is_set(entry)) return refuse(name + ": no size in its header");
    const la_int64_t size = archive_entry_size(entry);
    // The negative case must come first, since the cast would turn it into a huge number. Past
    // this test the allocation below is bounded by most_bytes.
    if (size < 0 || static_cast<uint64_t>(size) > rules.most_bytes)
      return refuse(name + ": " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(rules.most_bytes) + " a data file may hold");
    ArchiveMember member{name, std::string(static_cast<size_t>(size), '\0')};
    size_t got = 0;
    // One call may deliver less than was asked for, so reading goes on until the header's size is
    // reached; a 0 before that means the data ran out.
    while (got < member.bytes.size()) {
      const la_ssize_t n =
          archive_read_data(a.get(), member.bytes.data() + got, member.bytes.size() - got);
      if (n < 0)
        return refuse(std::string("the archive is damaged: ") + archive_error_string(a.get()));
      if (n == 0) return refuse(name + ": the archive ends inside it");
      got += static_cast<size_t>(n);
    }
    result.members.push_back(std::move(member));
  }
  // Unknown and repeated names were refused above, so once each name is found the members match
  // the list exactly.
  for (const std::string& name : rules.names) {
    const bool found = std::any_of(result.members.begin(), result.members.end(),
                                   [&](const ArchiveMember& m) { return m.name == name; });
    if (!found) return refuse(name + ": missing from the archive");
  }
  return result;
}

std::string Sha256Hex(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // The high half of the byte comes first: 0xA7 becomes "a7".
  for (uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace pwk::exchange
