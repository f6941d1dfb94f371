/*
 * Packs named byte strings into one file and serves single entries back from it. Reading is split
 * in two: open() loads and checks the index alone, and Package::read() later fetches one entry's
 * bytes by its span. mount() puts an opened package behind the path layer as an overlay, while
 * write() passes the bytes built by encode() to an atomic write. Packing and opening share
 * valid_name() and both refuse repeated names.
 */
#include "platform/pck/pck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "platform/core/paths.h"

namespace platform::pck {
namespace {

namespace fs = std::filesystem;

constexpr char MAGIC[8] = {'L', 'M', 'R', 'P', 'C', 'K', 0x01, 0x00};
constexpr std::size_t MAX_NAME = 1024;
constexpr std::uint32_t MAX_ENTRIES = 1u << 20;

template <typename T>
void put(std::string& out, T v) {
  // Low byte first whatever the host's byte order: the u16 0x0102 goes out as 02 01.
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

template <typename T>
bool get(std::istream& in, T& v) {
  unsigned char b[sizeof(T)];
  if (!in.read(reinterpret_cast<char*>(b), sizeof(T))) return false;
  v = 0;
  // The cast precedes the shift because a bare byte promotes to int, too narrow for the upper
  // bytes of a u64.
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(b[i]) << (8 * i);
  return true;
}

// Index names never hold a "." component, so "./a" would miss without this.
std::string_view strip_dot_slash(std::string_view rel) {
  while (rel.starts_with("./")) rel.remove_prefix(2);
  return rel;
}

}  // namespace

bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > MAX_NAME || name.front() == '/') return false;
  for (char c : name)
    if (c == '\0' || c == '\\' || c == ':') return false;
  std::size_t start = 0;
  // The <= gives a trailing slash one more round: for "a/" start reaches 2, the size, and the
  // empty part found there is refused.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> Package::read(std::string_view name) const {
  auto it = entries.find(strip_dot_slash(name));
  if (it == entries.end()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(it->second.size, '\0');
  in.seekg(static_cast<std::streamoff>(it->second.offset));
  if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return std::nullopt;
  return data;
}

std::optional<Package> open(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::uint64_t file_size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  char magic[sizeof(MAGIC)];
  if (!in.read(magic, sizeof(magic)) || !std::equal(magic, magic + sizeof(magic), MAGIC)) return std::nullopt;
  std::uint32_t count = 0;
  if (!get(in, count) || count > MAX_ENTRIES) return std::nullopt;
  Package p;
  p.path = path;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t len = 0;
    if (!get(in, len) || len > MAX_NAME) return std::nullopt;
    std::string name(len, '\0');
    Span s;
    if (!in.read(name.data(), len) || !get(in, s.offset) || !get(in, s.size)) return std::nullopt;
    // Comparing size with what remains after offset avoids a sum that could wrap. In a 100-byte
    // file, offset 90 with size 20 fails, since 20 > 10.
    if (!valid_name(name) || s.offset > file_size || s.size > file_size - s.offset) return std::nullopt;
    if (!p.entries.emplace(std::move(name), s).second) return std::nullopt;
  }
  return p;
}

bool mount(const std::string& path) {
  auto p = open(path);
  if (!p) return false;
  // Copies of the overlay function share this one index, which lives as long as any of them.
  auto shared = std::make_shared<const Package>(std::move(*p));
  paths::add_overlay([shared](std::string_view rel) { return shared->read(rel); });
  return true;
}

std::optional<std::string> encode(const Files& files) {
  std::set<std::string_view> seen;
  // Data starts right after the index: a single entry "a.txt" takes 12 + 2 + 5 + 16, so its offset
  // is 35.
  std::uint64_t index_size = sizeof(MAGIC) + 4;
  for (const auto& [name, data] : files) {
    if (!valid_name(name) || !seen.insert(name).second) return std::nullopt;
    index_size += 2 + name.size() + 16;
  }
  if (files.size() > MAX_ENTRIES) return std::nullopt;
  std::string out(MAGIC, sizeof(MAGIC));
  put(out, static_cast<std::uint32_t>(files.size()));
  std::uint64_t offset = index_size;
  for (const auto& [name, data] : files) {
    put(out, static_cast<std::uint16_t>(name.size()));
    out += name;
    put(out, offset);
    put(out, static_cast<std::uint64_t>(data.size()));
    offset += data.size();
  }
  // Must follow the order of the index loop, which accumulated the offsets.
  for (const auto& f : files) out += f.second;
  return out;
}

bool write(const std::string& path, const Files& files) {
  auto bytes = encode(files);
  return bytes && paths::write_atomic(path, *bytes);
}

std::optional<Files> collect_folder(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  Files files;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto data = paths::read_file(it->path().string());
    if (!data) return std::nullopt;
    // The generic form uses '/' on every platform; valid_name() refuses backslashes.
    files.emplace_back(fs::relative(it->path(), dir, ec).generic_string(), std::move(*data));
  }
  if (ec) return std::nullopt;
  // Directory order is unspecified; sorting keeps the package layout repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace platform::pck
