/*
 * Loads effect shaders by name from the resources and remembers each result, found or not, until
 * the cache is cleared. The 2D path turns a source into an entry holding the shader, its default
 * parameters and its directives, and new materials are filled from that entry. The 3D path keeps
 * only the source text, which the 3D view compiles itself.
 */
#include "platform/fx/shaders.h"

#include <sstream>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/gfx/glsl.h"

namespace platform::fx {
namespace {

struct Entry {
  gfx::ShaderPtr shader;
  std::map<std::string, gfx::UniformValue> defaults;
  gfx::BlendMode blend = gfx::BlendMode::Normal;
  bool screen = false, mipmaps = false;
};

std::unordered_map<std::string, std::optional<Entry>>& cache() {
  static std::unordered_map<std::string, std::optional<Entry>> c;
  return c;
}

// "shaders/onda.frag", "shaders/onda" and "onda" all give "onda", so the three spellings share one
// entry.
std::string base_name(std::string_view name) {
  if (name.starts_with("shaders/")) name.remove_prefix(8);
  if (name.ends_with(".frag")) name.remove_suffix(5);
  return std::string(name);
}

// The reference points into the map: it survives later inserts, since unordered_map keeps its
// elements in place, but not clear_shader_cache().
const std::optional<Entry>& load(std::string_view name) {
  std::string key = base_name(name);
  auto it = cache().find(key);
  if (it != cache().end()) return it->second;
  std::optional<Entry> e;
  if (auto frag = paths::read_resource("shaders/" + key + ".frag")) {
    e.emplace();
    std::string vert = paths::read_resource("shaders/" + key + ".vert").value_or("");
    e->shader = gfx::Shader::make(key, *frag, vert);
    e->defaults = declared_defaults(*frag);
    std::istringstream lines(*frag);
    for (std::string line; std::getline(lines, line);) {
      // The whole source is scanned, but a directive counts only when "//!" opens its line. If
      // several lines name a blend, the last such line wins.
      if (!line.starts_with("//!")) continue;
      if (line.find("blend add") != std::string::npos) e->blend = gfx::BlendMode::Add;
      if (line.find("blend multiply") != std::string::npos) e->blend = gfx::BlendMode::Multiply;
      if (line.find("blend premultiplied") != std::string::npos) e->blend = gfx::BlendMode::Premultiplied;
      if (line.find("blend replace") != std::string::npos) e->blend = gfx::BlendMode::Replace;
      if (line.find("screen") != std::string::npos) e->screen = true;
      if (line.find("mipmaps") != std::string::npos) e->mipmaps = true;
    }
  } else {
    log("[fx] ", "no se encontró el shader shaders/" + key + ".frag");
  }
  // A missing source is stored too, as nullopt, so it is looked up and logged once rather than at
  // every request.
  return cache()[key] = std::move(e);
}

}  // namespace

std::map<std::string, gfx::UniformValue> declared_defaults(std::string_view source) {
  return gfx::glsl::initialisers(source);
}

gfx::ShaderPtr shader(std::string_view name) {
  const auto& e = load(name);
  return e ? e->shader : nullptr;
}

gfx::MaterialPtr material(std::string_view name) {
  const auto& e = load(name);
  if (!e) return nullptr;
  auto m = gfx::Material::make(e->shader);
  for (const auto& [k, v] : e->defaults) m->set(k, v);
  m->blend = e->blend;
  m->reads_screen = e->screen;
  m->screen_mipmaps = e->mipmaps;
  return m;
}

// Every caller gets the same object, so a change made through it reaches all its users.
const gfx::MaterialPtr& shared_additive() {
  static const gfx::MaterialPtr m = [] {
    auto x = std::make_shared<gfx::Material>();
    x->blend = gfx::BlendMode::Add;
    return x;
  }();
  return m;
}

namespace {
std::unordered_map<std::string, std::optional<std::string>>& cache3d() {
  static std::unordered_map<std::string, std::optional<std::string>> c;
  return c;
}
}  // namespace

std::optional<std::string> shader3d_source(std::string_view name) {
  if (name.starts_with("shaders/")) name.remove_prefix(8);
  if (name.ends_with(".frag3d")) name.remove_suffix(7);
  std::string key(name);
  auto it = cache3d().find(key);
  if (it != cache3d().end()) return it->second;
  auto src = paths::read_resource("shaders/" + key + ".frag3d");
  if (!src) log("[fx] ", "no se encontró el shader shaders/" + key + ".frag3d");
  return cache3d()[key] = src;
}

void clear_shader_cache() {
  cache().clear();
  cache3d().clear();
}

}  // namespace platform::fx
