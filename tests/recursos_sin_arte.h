// A resource root like the source tree's but without the generated pictures and sounds: only
// the packaged data, shaders and fonts, linked from the tree. Tests of the drawn stand-ins (what
// a screen shows when a picture is missing) point the resource root at it while they live; the
// tree's own assets/ is filled by the generator on every build.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/paths.h"

class RaizSinArte {
 public:
  explicit RaizSinArte(const std::filesystem::path& dir) : dir_(dir), antes_(platform::paths::resource_root()) {
    namespace fs = std::filesystem;
    fs::path arbol = LMR_SOURCE_ROOT;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "assets");
    std::error_code ec;
    fs::create_directory_symlink(arbol / "data", dir_ / "data", ec);
    fs::create_directory_symlink(arbol / "shaders", dir_ / "shaders", ec);
    fs::create_directory_symlink(arbol / "assets" / "fonts", dir_ / "assets" / "fonts", ec);
    platform::paths::set_resource_root(dir_.string());
  }
  ~RaizSinArte() {
    platform::paths::set_resource_root(antes_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  RaizSinArte(const RaizSinArte&) = delete;
  RaizSinArte& operator=(const RaizSinArte&) = delete;

 private:
  std::filesystem::path dir_;
  std::string antes_;
};
