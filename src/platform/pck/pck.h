// Resource packages: one file holding many resources under their resource paths
// ("data/cartas.json", "assets/sfx/golpe.ogg"). A mounted package answers before the packaged
// resources and before every package mounted earlier, so its files replace those of the same path.
//
// File layout (little-endian):
//   "LMRPCK" 0x01 0x00          magic and format version
//   u32 count                   number of entries
//   count x { u16 name_len, name bytes (UTF-8, '/'-separated), u64 offset, u64 size }
//   entry bytes, at the offsets the index gives (counted from the start of the file)
//
// Entry names come from outside (downloads, command line): a name that is absolute, has an empty,
// "." or ".." component, a backslash, a colon or a NUL byte makes the whole package invalid, as do
// duplicate names and data outside the file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::pck {

// True when name may stand as an entry name (a relative path that stays inside the resources).
bool valid_name(std::string_view name);

struct Span {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The index of a package file, checked against the file's size.
struct Package {
  std::string path;
  std::map<std::string, Span, std::less<>> entries;
  // The bytes of one entry, read from the file; nullopt when absent or unreadable.
  std::optional<std::string> read(std::string_view name) const;
};

// Reads and checks a package's index. nullopt for a missing, truncated or invalid file.
std::optional<Package> open(const std::string& path);

// Mounts the package at path over the packaged resources (see paths::add_overlay). False, and
// nothing mounted, when the package cannot be opened.
bool mount(const std::string& path);

using Files = std::vector<std::pair<std::string, std::string>>;  // name, bytes
// Encodes files as a package. nullopt when a name is invalid or repeated.
std::optional<std::string> encode(const Files& files);
// Encodes and writes atomically. False on invalid names or a failed write.
bool write(const std::string& path, const Files& files);
// Every regular file under dir, named by its path relative to dir, in sorted order.
// nullopt when dir is not a folder or a file cannot be read.
std::optional<Files> collect_folder(const std::string& dir);

}  // namespace platform::pck
