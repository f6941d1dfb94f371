// Shared by the fuzz targets: how a target states a property of the code under test. A property
// that fails ends the run as a crash would, so that the fuzzer keeps the input.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define LMR_FUZZ_CHECK(cond)                                                           \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

// A path of this run's own in scratch space (/dev/shm where there is one), with the process id in
// its name; whatever lies there is removed when the run ends.
struct LmrScratch {
  std::filesystem::path path;
  explicit LmrScratch(const std::string& name) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
    path = base / ("lmr_fuzz_" + std::to_string(::getpid()) + "_" + name);
  }
  ~LmrScratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
