/*
 * Builds shared Shader objects from source text without compiling it, numbering each one.
 */
#include "platform/gfx/material.h"

#include <atomic>

namespace platform::gfx {

std::shared_ptr<Shader> Shader::make(std::string name, std::string fragment, std::string vertex) {
  static std::atomic<std::uint64_t> next{1};
  auto s = std::make_shared<Shader>();
  s->name = std::move(name);
  s->fragment = std::move(fragment);
  s->vertex = std::move(vertex);
  // The atomic increment keeps ids distinct across threads; starting at 1 leaves 0 for a Shader
  // constructed directly.
  s->id = next++;
  return s;
}

}  // namespace platform::gfx
