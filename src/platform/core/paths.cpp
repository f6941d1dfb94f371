/*
 * Resolves the resource root and the user folder on first need, remembers both as strings, and
 * builds file paths under them. Resource reads ask the overlays first and fall back to the disk.
 * An empty remembered string means "not resolved yet", so a setter must run before the first
 * lookup to spare the search, and setting an empty string brings the search back. Saving goes
 * through a temporary file, so a reader sees the old contents or the new, not a mixture.
 */
#include "platform/core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;

namespace platform::paths {

namespace {
std::string g_res_root;
std::string g_user_dir;
std::vector<Overlay>& overlays() {
  static std::vector<Overlay> v;
  return v;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string find_resource_root() {
  if (auto e = env("LUMAREST_RECURSOS"); !e.empty()) return e;
  std::error_code ec;
  fs::path exe = executable_dir();
  // The program sits in build/ (or build/bench, build/tests) below the tree that holds data/.
  for (fs::path p = exe; !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "data" / "cartas.json", ec) || fs::exists(p / "data", ec)) return p.string();
    // The parent of "/" is "/" itself, so without this check the climb would not end.
    if (p == p.parent_path()) break;
  }
  return fs::current_path(ec).string();
}
}  // namespace

std::string executable_dir() {
  std::error_code ec;
  // On Linux this link names the running binary; where it cannot be read, the current folder
  // stands in.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return p.parent_path().string();
}

std::string resource_root() {
  if (g_res_root.empty()) g_res_root = find_resource_root();
  return g_res_root;
}

void set_resource_root(const std::string& dir) { g_res_root = dir; }

// rel must be relative: joining an absolute path would discard the root.
std::string res(std::string_view rel) { return (fs::path(resource_root()) / fs::path(rel)).string(); }

// Inserted at the front, so the overlay added last is asked first and hides the same path in
// earlier ones.
void add_overlay(Overlay o) { overlays().insert(overlays().begin(), std::move(o)); }
void clear_overlays() { overlays().clear(); }

std::optional<std::string> read_resource(std::string_view rel) {
  for (auto& o : overlays())
    if (auto d = o(rel)) return d;
  return read_file(res(rel));
}

bool resource_exists(std::string_view rel) {
  // An overlay can only answer with the bytes, so this check costs as much as reading the file
  // from it.
  for (auto& o : overlays())
    if (o(rel)) return true;
  return exists(res(rel));
}

std::string user_dir() {
  if (g_user_dir.empty()) {
    if (auto e = env("LUMAREST_DATOS"); !e.empty()) {
      g_user_dir = e;
    } else if (auto x = env("XDG_DATA_HOME"); !x.empty()) {
      g_user_dir = (fs::path(x) / "lumarest").string();
    } else if (auto h = env("HOME"); !h.empty()) {
      g_user_dir = (fs::path(h) / ".local" / "share" / "lumarest").string();
    } else {
      g_user_dir = (fs::temp_directory_path() / "lumarest").string();
    }
  }
  std::error_code ec;
  // Runs on each call, so a folder deleted meanwhile comes back. The error is dropped here and
  // surfaces when a file in it is opened.
  fs::create_directories(g_user_dir, ec);
  return g_user_dir;
}

void set_user_dir(const std::string& dir) { g_user_dir = dir; }

std::string user(std::string_view rel) { return (fs::path(user_dir()) / fs::path(rel)).string(); }

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  // An empty file sets the fail state on ss, not on f, so it gives an empty string rather than
  // nullopt.
  if (f.bad()) return std::nullopt;
  return ss.str();
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool write_atomic(const std::string& path, std::string_view data) {
  std::error_code ec;
  fs::path target(path);
  fs::path dir = target.parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  static unsigned counter = 0;
  // The process id keeps two programs apart and the counter keeps successive saves apart. Staying
  // in the target's folder keeps the rename within one filesystem, which it needs to be atomic.
  std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Keep the permissions of the file we replace (account files are owner-only).
  struct stat st {};
  // Done before the first byte is written, so private data does not sit in a file with wider
  // permissions. fchmod also ignores the umask, which open applies to 0644.
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  const char* p = data.data();
  std::size_t left = data.size();
  bool ok = true;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may take only part: if 4 of 10 bytes go through, p moves on by 4 and the loop tries
    // the other 6.
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  // Must come before the rename, or a crash could leave the final name on a file whose data had
  // not reached the disk.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename is an entry in the folder, so the folder is synced too. The new file is already in
  // place, so a failure here does not change the result.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#ifdef __EMSCRIPTEN__
  // The web build's user folder lives in IndexedDB: the page writes it back shortly after.
  EM_ASM({ if (Module.lmrGuardar) Module.lmrGuardar(); });
#endif
  return true;
}

}  // namespace platform::paths
