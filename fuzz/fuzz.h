// Shared by the fuzz targets: how a target states a property of the code under test. A property
// that fails ends the run as a crash would, so that the fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define LMR_FUZZ_CHECK(cond)                                                           \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)
