// Resource packages on any bytes: a package opens only when its index is sound, and then every
// entry it lists reads back whole from inside the file.
#include "platform/pck/pck.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz.h"
#include "platform/core/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const LmrScratch scratch("package.pck");
  const std::string path = scratch.path.string();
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
