// Resource packages on any bytes: a package opens only when its index is sound, and then every
// entry it lists reads back whole from inside the file.
#include "platform/pck/pck.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz.h"
#include "platform/core/paths.h"

namespace {
// The file each input is written to, removed when the run ends.
struct Scratch {
  std::string path;
  Scratch() {
    std::filesystem::path dir =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    path = (dir / ("lmr_fuzz_" + std::to_string(::getpid()) + ".pck")).string();
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const std::string& path = scratch.path;
  if (!platform::paths::write_atomic(path, std::string(reinterpret_cast<const char*>(data), size))) return 0;
  auto p = platform::pck::open(path);
  if (!p) return 0;
  for (const auto& [name, span] : p->entries) {
    LMR_FUZZ_CHECK(platform::pck::valid_name(name));
    LMR_FUZZ_CHECK(span.offset <= size && span.size <= size - span.offset);
    auto bytes = p->read(name);
    LMR_FUZZ_CHECK(bytes && bytes->size() == span.size);
  }
  return 0;
}
