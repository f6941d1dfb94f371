/*
 * Draws a list of mesh instances into an off-screen texture with OpenGL, and converts between the
 * picture's pixels and world space. A render goes through the sun's shadow map, the opaque
 * instances, the transparent ones from far to near, the resolve and, if asked for, a glow added on
 * top. GL objects are made on first use: programs, shadow map and glow textures belong to one
 * view, while a mesh carries its own buffers and is uploaded again when its revision changes.
 * Projection, picking rays and partial pictures share one whole size, so they agree.
 */
#include "platform/fx/view3d.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "platform/core/log.h"
#include "platform/fx/shaders.h"

namespace platform::fx {
namespace {

constexpr int SHADOW_SIZE = 2048;
// Must match the array sizes and the loop bound of 8 in the fragment source. Lights past the
// eighth in the list are left out.
constexpr int MAX_POINT_LIGHTS = 8;

// Attribute locations 0 to 3 are the ones upload() sets up. v_light is the vertex as the sun sees
// it, which the fragment stage compares with the shadow map.
const char* VERT = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_mat;
uniform mat4 u_light_vp;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_light;
void main() {
  vec4 w = u_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = u_normal_mat * a_normal;
  v_uv = a_uv;
  v_color = a_color;
  v_light = u_light_vp * w;
  gl_Position = u_view_proj * w;
}
)";

// Has no main(): FRAG_MAIN or a custom body is appended to it. Points outside the shadow map count
// as lit. The depth bias grows as the light grazes the surface, from 0.0006 facing the sun to
// 0.0025 edge-on, so that a surface does not shadow itself; nine neighbouring comparisons are
// averaged to soften the edge. Point light fades with the square of the remaining range: halfway
// out it keeps 0.5 * 0.5 = 0.25.
const char* FRAG_COMMON = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_light;
uniform vec4 u_albedo;
uniform sampler2D u_tex;
uniform int u_vertex_colors;
uniform int u_lit;
uniform float u_roughness;
uniform float u_metallic;
uniform vec3 u_emission;
uniform float u_scissor;
uniform vec3 u_cam;
uniform vec3 u_ambient;
uniform int u_sun;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform int u_shadows;
uniform sampler2DShadow u_shadow_map;
uniform int u_points;
uniform vec3 u_point_pos[8];
uniform vec3 u_point_color[8];
uniform float u_point_range[8];
uniform int u_tonemap;
uniform float u_time;
uniform float u_exposure;
out vec4 frag_color;

float shadow_factor(vec3 n, vec3 l) {
  if (u_shadows == 0) return 1.0;
  vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = max(0.0025 * (1.0 - dot(n, l)), 0.0006);
  vec2 texel = 1.0 / vec2(textureSize(u_shadow_map, 0));
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(u_shadow_map, vec3(p.xy + vec2(x, y) * texel, p.z - bias));
  return s / 9.0;
}

vec3 light_term(vec3 n, vec3 v, vec3 l, vec3 color, vec3 base) {
  float nl = max(dot(n, l), 0.0);
  vec3 h = normalize(l + v);
  float shin = mix(256.0, 4.0, clamp(u_roughness, 0.0, 1.0));
  vec3 f0 = mix(vec3(0.04), base, u_metallic);
  float spec = pow(max(dot(n, h), 0.0), shin) * (shin + 8.0) / 25.13 * (1.0 - u_roughness * 0.8);
  vec3 diffuse = base * (1.0 - u_metallic);
  return (diffuse + f0 * spec) * color * nl;
}

vec3 tonemap(vec3 c) {
  c *= u_exposure;
  if (u_tonemap == 1) return c / (1.0 + c);
  if (u_tonemap == 2) {
    vec3 x = max(vec3(0.0), c - 0.004);
    return pow((x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06), vec3(2.2));
  }
  if (u_tonemap == 3) return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  return c;
}

vec3 surface_normal() {
  vec3 n = normalize(v_normal);
  return gl_FrontFacing ? n : -n;
}

// Ambient light, the sun (with its shadow) and the point lights on a surface of colour base.
vec3 shade(vec3 base, vec3 n) {
  vec3 v = normalize(u_cam - v_world);
  vec3 c = base * u_ambient;
  if (u_sun == 1) {
    vec3 l = normalize(-u_sun_dir);
    c += light_term(n, v, l, u_sun_color, base) * shadow_factor(n, l);
  }
  for (int i = 0; i < 8; ++i) {
    if (i >= u_points) break;
    vec3 d = u_point_pos[i] - v_world;
    float dist = length(d);
    float att = clamp(1.0 - dist / max(u_point_range[i], 0.001), 0.0, 1.0);
    c += light_term(n, v, d / max(dist, 1e-4), u_point_color[i], base) * att * att;
  }
  return c;
}
)";

// The standard material; custom 3D shaders replace this part.
const char* FRAG_MAIN = R"(

void main() {
  vec4 base = u_albedo * texture(u_tex, v_uv);
  if (u_vertex_colors == 1) base *= v_color;
  if (u_scissor >= 0.0 && base.a < u_scissor) discard;
  vec3 c = u_lit == 1 ? shade(base.rgb, surface_normal()) : base.rgb;
  frag_color = vec4(tonemap(c + u_emission), base.a);
}
)";

const char* SHADOW_VERT = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";
const char* SHADOW_FRAG = R"(#version 330 core
void main() {}
)";

// Glow: the bright parts of the finished picture, blurred at half size, added back on top.
const char* QUAD_VERT = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* BRIGHT_FRAG = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_src;
uniform float u_threshold;
out vec4 frag_color;
void main() {
  vec4 c = texture(u_src, v_uv);
  float l = max(c.r, max(c.g, c.b));
  frag_color = vec4(c.rgb * smoothstep(u_threshold - 0.15, u_threshold, l) * c.a, 1.0);
}
)";
// One direction of a two-step blur; u_step picks the axis. The weights sum to 0.227 + 2 * 0.386 =
// 0.999, so blurring hardly changes the overall brightness.
const char* BLUR_FRAG = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_step;
out vec4 frag_color;
void main() {
  const float w[5] = float[](0.227, 0.194, 0.122, 0.054, 0.016);
  vec3 c = texture(u_src, v_uv).rgb * w[0];
  for (int i = 1; i < 5; ++i) {
    c += texture(u_src, v_uv + u_step * float(i) * 1.5).rgb * w[i];
    c += texture(u_src, v_uv - u_step * float(i) * 1.5).rgb * w[i];
  }
  frag_color = vec4(c, 1.0);
}
)";
const char* ADD_FRAG = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_src;
uniform float u_intensity;
out vec4 frag_color;
void main() {
  vec3 c = texture(u_src, v_uv).rgb * u_intensity;
  frag_color = vec4(c, max(c.r, max(c.g, c.b)));
}
)";

unsigned compile(const char* vs, const std::string& fs, const std::string& what) {
  return gfx::compile_program(vs, fs, "3D " + what);
}

// c is the centre; u and v are half edges. u x v has to point along n, so that both triangles run
// counter-clockwise seen from outside; otherwise culling would remove the wrong side. The top of
// the texture (v = 0) lies on the +v edge.
void add_face(Mesh& m, glm::vec3 c, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({c - u - v, n, {0, 1}, glm::vec4(1)});
  m.vertices.push_back({c + u - v, n, {1, 1}, glm::vec4(1)});
  m.vertices.push_back({c + u + v, n, {1, 0}, glm::vec4(1)});
  m.vertices.push_back({c - u + v, n, {0, 0}, glm::vec4(1)});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

}  // namespace

// The #line directive makes compile errors count from the body's own first line. The body has to
// supply main() and write frag_color, without a #version of its own.
std::string surface_fragment_source(std::string_view body) {
  return std::string(FRAG_COMMON) + "#line 1\n" + std::string(body);
}

// ---- meshes -------------------------------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::box(glm::vec3 size) {
  // Each face has its own four vertices, 24 in all, because a corner shared by three faces could
  // not hold three normals.
  auto m = std::make_shared<Mesh>();
  glm::vec3 h = size * 0.5f;
  add_face(*m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
  add_face(*m, {0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
  add_face(*m, {h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {1, 0, 0});
  add_face(*m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0});
  add_face(*m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, 1, 0});
  add_face(*m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0});
  return m;
}

std::shared_ptr<Mesh> Mesh::quad(glm::vec2 size) {
  auto m = std::make_shared<Mesh>();
  add_face(*m, {0, 0, 0}, {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0}, {0, 0, 1});
  return m;
}

std::shared_ptr<Mesh> Mesh::plane(glm::vec2 size, int subdivisions) {
  auto m = std::make_shared<Mesh>();
  int n = std::max(1, subdivisions);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float u = float(i) / n, v = float(j) / n;
      m->vertices.push_back({{(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v}, glm::vec4(1)});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // a and b are neighbours on one row, c and d their counterparts on the next row towards +z.
      // For n = 2, j = 1, i = 0 they are 3, 4, 6 and 7. The order a, c, d turns counter-clockwise
      // seen from +y, matching the normal.
      std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + (n + 1), d = c + 1;
      for (std::uint32_t k : {a, c, d, a, d, b}) m->indices.push_back(k);
    }
  return m;
}

// Skips the GL calls when GL is not available, as when a mesh outlives the context. A mesh that
// was never drawn has no names to free.
Mesh::~Mesh() {
  if (!gfx::gl_available()) return;
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (ibo) glDeleteBuffers(1, &ibo);
}

std::shared_ptr<Material3D> Material3D::from_shader(std::string_view name) {
  auto src = shader3d_source(name);
  if (!src) return nullptr;
  auto m = std::make_shared<Material3D>();
  m->shader = std::string(name.starts_with("shaders/") ? name.substr(8) : name);
  m->params = declared_defaults(*src);
  return m;
}

// ---- camera -------------------------------------------------------------------------------------

glm::mat4 Camera::view() const {
  return glm::lookAt(position, target, up);
}

glm::mat4 Camera::projection(float aspect) const {
  // frustum_size is the height of the window on the near plane, and the offset slides that window
  // for an off-centre view. fov plays no part in this branch.
  if (frustum_size > 0.f) {
    float h = frustum_size * 0.5f, w = h * aspect;
    return glm::frustum(-w + frustum_offset.x, w + frustum_offset.x, -h + frustum_offset.y, h + frustum_offset.y,
                        near, far);
  }
  float f = glm::radians(std::clamp(fov, 1.f, 179.f));
  // Here fov is the horizontal angle and is turned into the vertical one that glm takes: 90
  // degrees at aspect 2 gives 2 * atan(1 / 2), about 53 degrees.
  if (!keep_height) f = 2.f * std::atan(std::tan(f * 0.5f) / std::max(aspect, 1e-4f));
  return glm::perspective(f, aspect, near, far);
}

View3D::View3D(int width, int height, int msaa)
    : w_(std::max(1, width)), h_(std::max(1, height)), msaa_(msaa), whole_(float(w_), float(h_)) {}

void View3D::resize(int width, int height) {
  w_ = std::max(1, width);
  h_ = std::max(1, height);
  if (target_ && (target_->width() != w_ || target_->height() != h_)) target_->resize(w_, h_);
  if (!part_) whole_ = {float(w_), float(h_)};
}

void View3D::set_part(glm::vec2 whole, gfx::Rect part) {
  // Set before resize(), which would otherwise overwrite whole_ with the part's size.
  part_ = true;
  whole_ = glm::max(whole, glm::vec2(1));
  part_rect_ = part;
  resize(int(std::lround(part.size.x)), int(std::lround(part.size.y)));
}

void View3D::clear_part() {
  part_ = false;
  resize(int(std::lround(whole_.x)), int(std::lround(whole_.y)));
}

gfx::Rect View3D::part() const {
  return part_ ? part_rect_ : gfx::Rect{{0, 0}, whole_};
}

glm::mat4 View3D::part_projection() const {
  glm::mat4 p = camera.projection(whole_.x / whole_.y);
  if (!part_) return p;
  // The part's edges in the whole picture's clip space, stretched to the view's own.
  float x0 = part_rect_.left() / whole_.x * 2 - 1, x1 = part_rect_.right() / whole_.x * 2 - 1;
  float y0 = 1 - part_rect_.bottom() / whole_.y * 2, y1 = 1 - part_rect_.top() / whole_.y * 2;
  glm::mat4 cut(1);
  cut[0][0] = 2 / (x1 - x0);
  cut[1][1] = 2 / (y1 - y0);
  // The offset sits in the fourth column, so it is multiplied by w and still holds after the
  // perspective divide. For the right half of the picture x0 = 0 and x1 = 1: scale 2 and offset
  // -1, which take 0 to -1 and 1 to 1.
  cut[3][0] = -(x0 + x1) / (x1 - x0);
  cut[3][1] = -(y0 + y1) / (y1 - y0);
  return cut * p;
}

// Pixels refer to the whole picture, even when only a part is drawn. A point level with the camera
// or behind it gives nullopt; one in front but out of frame still gives its pixel, beyond the
// edges.
std::optional<glm::vec2> View3D::project(glm::vec3 world) const {
  glm::vec4 clip = camera.projection(whole_.x / whole_.y) * camera.view() * glm::vec4(world, 1);
  if (clip.w <= 0.f) return std::nullopt;
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return glm::vec2((ndc.x * 0.5f + 0.5f) * whole_.x, (0.5f - ndc.y * 0.5f) * whole_.y);
}

Ray View3D::ray(glm::vec2 pixel) const {
  glm::mat4 inv = glm::inverse(camera.projection(whole_.x / whole_.y) * camera.view());
  float x = pixel.x / whole_.x * 2.f - 1.f, y = 1.f - pixel.y / whole_.y * 2.f;
  // Takes the pixel back to world space on the near and far planes; the direction runs from one to
  // the other. In both kinds of projection that line passes through the camera, so its position
  // serves as the origin.
  glm::vec4 a = inv * glm::vec4(x, y, -1, 1), b = inv * glm::vec4(x, y, 1, 1);
  glm::vec3 p0 = glm::vec3(a) / a.w, p1 = glm::vec3(b) / b.w;
  return {camera.position, glm::normalize(p1 - p0)};
}

glm::vec3 View3D::unproject(glm::vec2 pixel, float depth) const {
  Ray r = ray(pixel);
  glm::vec3 forward = glm::normalize(camera.target - camera.position);
  float along = glm::dot(r.direction, forward);
  // depth is measured along the view axis, not along the ray, so the ray is stretched to reach it:
  // 60 degrees off the axis, a depth of 10 lies 10 / 0.5 = 20 units away.
  return r.origin + r.direction * (depth / std::max(along, 1e-6f));
}

// ---- GPU ----------------------------------------------------------------------------------------

namespace {

struct Program {
  unsigned id = 0;
  std::uint64_t frame = ~0ull;  // the frame whose scene uniforms it holds
  std::unordered_map<std::string, int> loc;
  int u(const std::string& n) {
    auto it = loc.find(n);
    if (it != loc.end()) return it->second;
    // A name the program does not have is cached as -1 too. GL ignores writes to location -1, so
    // callers need not check.
    return loc[n] = glGetUniformLocation(id, n.c_str());
  }
};

// The program must already be in use. unit is the next free texture unit and advances only when a
// texture is bound; a null texture leaves the uniform as it was.
void set_uniform(gfx::Renderer& r, int loc, const gfx::UniformValue& v, int& unit) {
  if (loc < 0) return;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>)
          glUniform1f(loc, x);
        else if constexpr (std::is_same_v<T, int>)
          glUniform1i(loc, x);
        else if constexpr (std::is_same_v<T, gfx::Vec2>)
          glUniform2f(loc, x.x, x.y);
        else if constexpr (std::is_same_v<T, glm::vec3>)
          glUniform3f(loc, x.x, x.y, x.z);
        else if constexpr (std::is_same_v<T, glm::vec4>)
          glUniform4f(loc, x.x, x.y, x.z, x.w);
        else if constexpr (std::is_same_v<T, gfx::Color>)
          glUniform4f(loc, x.r, x.g, x.b, x.a);
        else if constexpr (std::is_same_v<T, glm::mat4>)
          glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(x));
        else if constexpr (std::is_same_v<T, gfx::TexturePtr>) {
          if (!x) return;
          glActiveTexture(GL_TEXTURE0 + unit);
          glBindTexture(GL_TEXTURE_2D, r.upload(*x));
          glUniform1i(loc, unit++);
        }
      },
      v);
}

}  // namespace

// One per view, made by its first render. prog and standard.id are the same program, so it is
// deleted once, through prog.
struct View3D::Gpu {
  unsigned prog = 0, shadow_prog = 0;
  Program standard;
  std::unordered_map<std::string, Program> customs;  // by shader name; id 0 when it failed
  // The program of a custom surface shader, compiled on first use; null when it cannot be.
  Program* custom(const std::string& name) {
    auto it = customs.find(name);
    if (it == customs.end()) {
      Program p;
      if (auto body = shader3d_source(name)) {
        p.id = compile(VERT, surface_fragment_source(*body), name);
      }
      // A failure is stored with id 0, so a missing or broken shader is not read and compiled
      // again at every draw. render_now() then falls back to the standard program.
      it = customs.emplace(name, std::move(p)).first;
    }
    return it->second.id ? &it->second : nullptr;
  }
  unsigned shadow_fbo = 0, shadow_tex = 0;
  unsigned white = 0;
  unsigned bright_prog = 0, blur_prog = 0, add_prog = 0, quad_vao = 0;
  unsigned glow_fbo[2] = {}, glow_tex[2] = {};
  int glow_w = 0, glow_h = 0;
  ~Gpu() {
    if (!gfx::gl_available()) return;
    if (prog) glDeleteProgram(prog);
    for (auto& [name, p] : customs)
      if (p.id) glDeleteProgram(p.id);
    if (shadow_prog) glDeleteProgram(shadow_prog);
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (white) glDeleteTextures(1, &white);
    for (unsigned p : {bright_prog, blur_prog, add_prog})
      if (p) glDeleteProgram(p);
    if (quad_vao) glDeleteVertexArrays(1, &quad_vao);
    glDeleteFramebuffers(2, glow_fbo);
    glDeleteTextures(2, glow_tex);
  }
  bool glow_ready(int w, int h) {
    if (!bright_prog) {
      bright_prog = compile(QUAD_VERT, BRIGHT_FRAG, "brillo");
      blur_prog = compile(QUAD_VERT, BLUR_FRAG, "desenfoque");
      add_prog = compile(QUAD_VERT, ADD_FRAG, "suma");
      glGenVertexArrays(1, &quad_vao);
    }
    if (!bright_prog || !blur_prog || !add_prog) return false;
    // glow_w starts at 0 while w is at least 1, so the first call goes on to allocate; after that
    // only a change of size does.
    if (glow_w == w && glow_h == h) return true;
    if (!glow_fbo[0]) {
      glGenFramebuffers(2, glow_fbo);
      glGenTextures(2, glow_tex);
    }
    for (int i = 0; i < 2; ++i) {
      glBindTexture(GL_TEXTURE_2D, glow_tex[i]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      // The default minifying filter expects mipmaps, which these textures lack. Clamping below
      // stops the blur from pulling in light from the opposite edge.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindFramebuffer(GL_FRAMEBUFFER, glow_fbo[i]);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glow_tex[i], 0);
    }
    glow_w = w;
    glow_h = h;
    return true;
  }
  // Bright pass of the resolved picture, two blurs at half size, added back onto it.
  void glow(gfx::Renderer& r, gfx::RenderTarget& t, unsigned src_tex, float threshold, float intensity) {
    int w = std::max(1, t.width() / 2), h = std::max(1, t.height() / 2);
    if (!glow_ready(w, h)) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The triangle comes from gl_VertexID alone, but a core profile still needs a vertex array
    // bound to draw.
    glBindVertexArray(quad_vao);
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, w, h);
    r.finish_before_target();
    glBindFramebuffer(GL_FRAMEBUFFER, glow_fbo[0]);
    glUseProgram(bright_prog);
    glUniform1i(glGetUniformLocation(bright_prog, "u_src"), 0);
    glUniform1f(glGetUniformLocation(bright_prog, "u_threshold"), threshold);
    glBindTexture(GL_TEXTURE_2D, src_tex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    r.count_pass("3D view's glow, bright part", &t);
    glUseProgram(blur_prog);
    glUniform1i(glGetUniformLocation(blur_prog, "u_src"), 0);
    // The passes go from texture 0 to 1 sideways and from 1 to 0 vertically, twice over. Their
    // number has to stay even for the result to end in glow_tex[0], which the last step reads.
    for (int pass = 0; pass < 4; ++pass) {
      int from = pass % 2;
      r.finish_before_target();
      glBindFramebuffer(GL_FRAMEBUFFER, glow_fbo[1 - from]);
      glUniform2f(glGetUniformLocation(blur_prog, "u_step"), from == 0 ? 1.f / w : 0.f, from == 0 ? 0.f : 1.f / h);
      glBindTexture(GL_TEXTURE_2D, glow_tex[from]);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      r.count_pass("3D view's glow, blur", &t);
    }
    r.finish_before_target();
    // Draws onto the resolved picture, not the multisampled one, so the resolve has to come before
    // the glow.
    glBindFramebuffer(GL_FRAMEBUFFER, t.resolve_framebuffer());
    glViewport(0, 0, t.width(), t.height());
    glEnable(GL_BLEND);
    // Colour is simply added. Alpha is combined as coverage, so glow spilling over a transparent
    // background becomes visible there without pushing alpha past 1.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(add_prog);
    glUniform1i(glGetUniformLocation(add_prog, "u_src"), 0);
    glUniform1f(glGetUniformLocation(add_prog, "u_intensity"), intensity);
    glBindTexture(GL_TEXTURE_2D, glow_tex[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_BLEND);
    r.count_pass("3D view's glow, added back", &t);
  }
  bool init() {
    prog = standard.id = compile(VERT, std::string(FRAG_COMMON) + FRAG_MAIN, "principal");
    shadow_prog = compile(SHADOW_VERT, SHADOW_FRAG, "sombras");
    if (!prog || !shadow_prog) return false;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    // Bound when a material has no albedo texture, so the shader can multiply by u_tex in every
    // case. At 1x1 a single level is already a full mipmap chain, so the default filter works.
    const unsigned char px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glGenTextures(1, &shadow_tex);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_SIZE, SHADOW_SIZE, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs comparison mode: a lookup then returns 1 where the given depth is at
    // or before the stored one (lit) and 0 where it is behind (shadowed), instead of the depth
    // itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
  }
};

View3D::~View3D() = default;

namespace {

void upload(Mesh& m) {
  // Edits to vertices or indices reach the GPU only after revision has changed too.
  if (m.uploaded == m.revision && m.vao) return;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex3)), m.vertices.data(), GL_STATIC_DRAW);
  // The index buffer binding is recorded in the vertex array, so that must be bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3), (void*)offsetof(Vertex3, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3), (void*)offsetof(Vertex3, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex3), (void*)offsetof(Vertex3, uv));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex3), (void*)offsetof(Vertex3, color));
  m.uploaded = m.revision;
}

}  // namespace

void View3D::render(gfx::Renderer& r) {
  if (!wants_render()) return;
  render_now(r);
  if (update_mode == UpdateMode::Once) update_mode = UpdateMode::Disabled;
}

// Ignores update_mode, which render() applies. It changes GL state freely and hands it back at the
// end, so an early return added after the drawing starts would leave the renderer with the wrong
// state.
void View3D::render_now(gfx::Renderer& r) {
  if (!r.ready()) return;
  if (!gpu_) {
    gpu_ = std::make_unique<Gpu>();
    if (!gpu_->init()) log("[fx] ", "la vista 3D no tiene sombreadores: no dibuja");
  }
  if (!gpu_->prog) return;
  if (!target_ || target_->width() != w_ || target_->height() != h_)
    target_ = r.create_target(w_, h_, std::clamp(msaa_, 1, 4), true);
  if (!target_) return;

  // Render targets keep the top row first: draw upside down, so the winding turns too.
  glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, -1, 1));
  glm::mat4 vp = flip * part_projection() * camera.view();

  glm::mat4 light_vp(1);
  bool shadows = sun.enabled && sun.shadows;
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  if (shadows) {
    glm::vec3 dir = glm::normalize(sun.direction);
    // lookAt needs an up vector that is not parallel to the direction, which +y would be with the
    // sun straight overhead.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    float e = sun.shadow_extent;
    // With an extent of 20 the light stands 40 units back from the camera's target and sees up to
    // 80 units, so the box is 40 wide and centred on what the camera looks at.
    glm::mat4 lv = glm::lookAt(camera.target - dir * (e * 2.f), camera.target, up);
    light_vp = glm::ortho(-e, e, -e, e, 0.01f, e * 4.f) * lv;
    r.finish_before_target();
    glBindFramebuffer(GL_FRAMEBUFFER, gpu_->shadow_fbo);
    glViewport(0, 0, SHADOW_SIZE, SHADOW_SIZE);
    r.count_pass("3D view's shadow map", nullptr);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glUseProgram(gpu_->shadow_prog);
    GLint mvp = glGetUniformLocation(gpu_->shadow_prog, "u_mvp");
    for (auto& in : instances) {
      if (!in.visible || !in.mesh || !in.casts_shadow || (in.material && in.material->transparent)) continue;
      upload(*in.mesh);
      glm::mat4 m = light_vp * in.transform;
      glUniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(m));
      glBindVertexArray(in.mesh->vao);
      glDrawElements(GL_TRIANGLES, GLsizei(in.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
    }
  }

  r.finish_before_target();
  glBindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer());
  glViewport(0, 0, w_, h_);
  const auto& bg = environment.background;
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The flip mirrors every triangle, so front faces arrive clockwise. Counter-clockwise is set
  // again once the instances are drawn.
  glFrontFace(GL_CW);
  Gpu& g = *gpu_;
  int np = std::min<int>(MAX_POINT_LIGHTS, int(point_lights.size()));
  // The scene's uniforms, set once per frame in each program that draws.
  auto bind = [&](Program& P) {
    glUseProgram(P.id);
    // frames_ changes only at the end of a render, so a program gets these uniforms at its first
    // instance and skips them for the rest.
    if (P.frame == frames_) return;
    P.frame = frames_;
    glUniformMatrix4fv(P.u("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniformMatrix4fv(P.u("u_light_vp"), 1, GL_FALSE, glm::value_ptr(light_vp));
    glUniform3fv(P.u("u_cam"), 1, glm::value_ptr(camera.position));
    glm::vec3 amb = environment.ambient * environment.ambient_energy;
    glUniform3fv(P.u("u_ambient"), 1, glm::value_ptr(amb));
    glUniform1i(P.u("u_sun"), sun.enabled ? 1 : 0);
    glm::vec3 sd = glm::normalize(sun.direction), sc = sun.color * sun.energy;
    glUniform3fv(P.u("u_sun_dir"), 1, glm::value_ptr(sd));
    glUniform3fv(P.u("u_sun_color"), 1, glm::value_ptr(sc));
    glUniform1i(P.u("u_shadows"), shadows ? 1 : 0);
    glUniform1i(P.u("u_points"), np);
    for (int i = 0; i < np; ++i) {
      char name[32];
      glm::vec3 c = point_lights[i].color * point_lights[i].energy;
      std::snprintf(name, sizeof name, "u_point_pos[%d]", i);
      glUniform3fv(P.u(name), 1, glm::value_ptr(point_lights[i].position));
      std::snprintf(name, sizeof name, "u_point_color[%d]", i);
      glUniform3fv(P.u(name), 1, glm::value_ptr(c));
      std::snprintf(name, sizeof name, "u_point_range[%d]", i);
      glUniform1f(P.u(name), point_lights[i].range);
    }
    glUniform1i(P.u("u_tonemap"), int(environment.tonemap));
    glUniform1f(P.u("u_exposure"), environment.exposure);
    glUniform1f(P.u("u_time"), float(r.time));
    glUniform1i(P.u("u_tex"), 0);
    glUniform1i(P.u("u_shadow_map"), 1);
  };
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.shadow_tex);

  static const Material3D plain;
  std::vector<const Instance*> opaque, blended;
  for (auto& in : instances) {
    if (!in.visible || !in.mesh || in.mesh->indices.empty()) continue;
    (in.material && in.material->transparent ? blended : opaque).push_back(&in);
  }
  auto view = camera.view();
  std::sort(blended.begin(), blended.end(), [&](const Instance* a, const Instance* b) {
    // The camera looks down -z, so a smaller value is farther: an instance at -10 is drawn before
    // one at -3. Only the instances' origins are compared, not their triangles.
    return (view * a->transform[3]).z < (view * b->transform[3]).z;
  });
  auto draw = [&](const Instance& in) {
    const Material3D& m = in.material ? *in.material : plain;
    upload(*in.mesh);
    Program* own = m.shader.empty() ? nullptr : g.custom(m.shader);
    Program& P = own ? *own : g.standard;
    bind(P);
    glUniformMatrix4fv(P.u("u_model"), 1, GL_FALSE, glm::value_ptr(in.transform));
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
    // normal (1, 1, 0) becomes (0.5, 1, 0), which the fragment stage normalises.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(in.transform)));
    glUniformMatrix3fv(P.u("u_normal_mat"), 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4fv(P.u("u_albedo"), 1, glm::value_ptr(m.albedo));
    glUniform1i(P.u("u_vertex_colors"), m.vertex_colors ? 1 : 0);
    glUniform1i(P.u("u_lit"), m.lit ? 1 : 0);
    glUniform1f(P.u("u_roughness"), m.roughness);
    glUniform1f(P.u("u_metallic"), m.metallic);
    glm::vec3 em = m.emission * m.emission_energy;
    glUniform3fv(P.u("u_emission"), 1, glm::value_ptr(em));
    glUniform1f(P.u("u_scissor"), m.alpha_scissor);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.albedo_texture ? r.upload(*m.albedo_texture) : g.white);
    if (own) {
      // Units 0 and 1 hold the albedo texture and the shadow map. The parameters are set at every
      // draw, since materials may share a program and differ in values.
      int unit = 2;
      for (const auto& [name, value] : m.params) set_uniform(r, P.u(name), value, unit);
      glActiveTexture(GL_TEXTURE0);
    }
    if (m.two_sided) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    }
    glBindVertexArray(in.mesh->vao);
    glDrawElements(GL_TRIANGLES, GLsizei(in.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
  };
  glDepthMask(GL_TRUE);
  for (auto* in : opaque) draw(*in);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces are still hidden by opaque ones, but do not hide each other through the
  // depth buffer.
  glDepthMask(GL_FALSE);
  for (auto* in : blended) draw(*in);
  // glClear leaves the depth buffer untouched while the mask is off, so it has to be on again for
  // the next clear.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  target_->resolve();
  r.count_pass("3D view", target_.get());
  if (environment.glow && target_->texture())
    g.glow(r, *target_, r.upload(*target_->texture()), environment.glow_threshold, environment.glow_intensity);
  r.note_written(*target_);
  r.restore_state();
  glBindFramebuffer(GL_FRAMEBUFFER, r.current_framebuffer());
  ++frames_;
  // Emitted last, so that handlers find the picture finished and the renderer's state restored.
  drawn.emit();
}

gfx::TexturePtr View3D::texture() const {
  return target_ ? target_->texture() : nullptr;
}

gfx::Image View3D::read_back(gfx::Renderer& r) {
  return target_ ? r.read_target(*target_) : gfx::Image{};
}

}  // namespace platform::fx
