// Materials: a custom fragment shader with named parameters, drawn by the batched renderer.
//
// A Shader holds GLSL source only (compiled by the renderer on first use, so materials can be
// made, copied and tweened headless). The renderer prepends to every fragment source:
//
//   #version 330 core
//   in vec2 v_uv;          // texture coordinate of the drawn shape (0..1 over a textured rect)
//   in vec4 v_color;       // vertex colour times the draw's colour multiplier
//   in vec2 v_pos;         // position in the target's pixels (y down)
//   uniform sampler2D u_texture;   // the shape's texture (white when untextured)
//   uniform sampler2D u_screen;    // copy of the target behind the shape (when reads_screen)
//   uniform vec2 u_viewport;       // target size in pixels
//   uniform vec2 u_texture_size;   // u_texture's size in pixels
//   uniform float u_time;          // seconds since start (real time)
//   out vec4 frag_color;
//   vec2 screen_uv();              // this fragment's coordinate in u_screen
//
// and then the material's own uniform declarations are the source's business: every parameter set
// with `set` is uploaded to the uniform of the same name (unknown names are ignored). A vertex
// source may replace the default one; it receives a_pos, a_uv, a_color (colour divided by 4.0, the
// range that lets tints exceed 1: multiply it back) and u_proj and must write
// v_uv, v_color and v_pos.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/gfx/geometry.h"
#include "platform/gfx/texture.h"

namespace platform::gfx {

enum class BlendMode {
  Normal,         // source-over with straight alpha
  Add,            // additive (source times its alpha, added)
  Multiply,       // destination times source
  Premultiplied,  // source-over with premultiplied colour
  Replace,        // no blending
};

struct Shader {
  std::string name;      // for log lines
  std::string fragment;  // body after the prelude above
  std::string vertex;    // empty: the default vertex stage
  std::uint64_t id = 0;  // unique, set by make

  static std::shared_ptr<Shader> make(std::string name, std::string fragment, std::string vertex = {});
};
using ShaderPtr = std::shared_ptr<Shader>;

using UniformValue = std::variant<float, int, Vec2, glm::vec3, glm::vec4, Color, glm::mat4, TexturePtr>;

class Material {
 public:
  Material() = default;
  explicit Material(ShaderPtr s) : shader(std::move(s)) {}
  static std::shared_ptr<Material> make(ShaderPtr s) { return std::make_shared<Material>(std::move(s)); }

  ShaderPtr shader;  // null: the renderer's default textured shader
  BlendMode blend = BlendMode::Normal;
  // Copy the target behind each shape into u_screen before drawing it; with mipmaps, shaders may
  // sample it with textureLod for a blur.
  bool reads_screen = false;
  bool screen_mipmaps = false;
  // How far from its own pixel the shader reads the screen, in pixels (-1: anywhere, as a blur
  // through mipmaps does): a frame drawn in part redraws it where anything that near changed.
  int screen_reach = -1;

  void set(const std::string& name, UniformValue v) { params_[name] = std::move(v); }
  const UniformValue* get(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
  }
  float get_float(const std::string& name, float def = 0.f) const {
    auto* v = get(name);
    if (!v) return def;
    if (auto* f = std::get_if<float>(v)) return *f;
    if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
    return def;
  }
  const std::map<std::string, UniformValue>& params() const { return params_; }
  // Each instance gets its own copy: parameters are copied, the shader is shared.
  std::shared_ptr<Material> duplicate() const { return std::make_shared<Material>(*this); }

 private:
  std::map<std::string, UniformValue> params_;
};
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace platform::gfx
