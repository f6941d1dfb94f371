// Log helpers of the rules: a line is built only when the match keeps a log.
#pragma once

#include "platform/core/text.h"

// A line whose text carries values: translated, then filled.
#define LMR_LOGF(tmpl, ...)                                     \
  do {                                                          \
    if (logging()) log_msg(trf_text(tmpl, {__VA_ARGS__})); \
  } while (0)
// A fixed line, logged in the match's language (see `Game::as_written`).
#define LMR_LOG(text)                          \
  do {                                         \
    if (logging()) log_msg(tr_text(text)); \
  } while (0)
