// Off-screen 3D views: a small forward renderer for showcase scenes (a card viewer, a deck box, a
// slab). Meshes (box, quad, plane, or made in code with per-vertex colours), unlit and lit
// materials, one directional light with a shadow map, point lights, an environment (background,
// ambient light, tone mapping with exposure, glow of over-bright colours), a perspective camera
// with project/unproject, and multisampling. The picture is a texture for 2D drawing (top row
// first, like every render target) or is read back as an Image.
//
// Everything but `render` is plain data and maths and works headless.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/signal.h"
#include "platform/gfx/image.h"
#include "platform/gfx/material.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/texture.h"

namespace platform::fx {

struct Vertex3 {
  glm::vec3 pos{0};
  glm::vec3 normal{0, 0, 1};
  glm::vec2 uv{0};
  glm::vec4 color{1};
};

struct Mesh {
  std::vector<Vertex3> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from the front

  // A box centred on the origin (24 vertices, each face with its own normals and 0..1 UVs).
  static std::shared_ptr<Mesh> box(glm::vec3 size);
  // A quad in the XY plane facing +Z, centred on the origin.
  static std::shared_ptr<Mesh> quad(glm::vec2 size);
  // A plane in the XZ plane facing +Y, divided into subdivisions x subdivisions cells.
  static std::shared_ptr<Mesh> plane(glm::vec2 size, int subdivisions = 1);
  // Marks the geometry changed (uploaded again on the next render).
  void changed() { ++revision; }

  std::uint64_t revision = 0;
  // GPU side, owned by the mesh.
  ~Mesh();
  unsigned vao = 0, vbo = 0, ibo = 0;
  std::uint64_t uploaded = ~0ull;
};
using MeshPtr = std::shared_ptr<Mesh>;

struct Material3D {
  bool lit = true;
  glm::vec4 albedo{1};
  gfx::TexturePtr albedo_texture;
  bool vertex_colors = false;  // multiplies the albedo by the vertex colours
  float roughness = 1.f;
  float metallic = 0.f;
  glm::vec3 emission{0};
  float emission_energy = 1.f;
  float alpha_scissor = -1.f;  // >= 0: fragments with alpha below it are cut
  bool two_sided = false;
  bool transparent = false;  // blended, drawn after the opaque ones, back to front

  // A surface shader of its own, "shaders/<name>.frag3d" (empty: the standard surface above). Its
  // source is a fragment body after the 3D prelude: inputs v_world, v_normal, v_uv, v_color; the
  // standard uniforms (u_albedo, u_tex, u_time, u_cam...); helpers surface_normal(), shade(base, n)
  // for the scene's lights and tonemap(c); it writes frag_color. Every parameter is uploaded to
  // the uniform of the same name (textures included).
  std::string shader;
  std::map<std::string, gfx::UniformValue> params;
  void set(const std::string& name, gfx::UniformValue v) { params[name] = std::move(v); }
  const gfx::UniformValue* get(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? nullptr : &it->second;
  }
  // A material of the named surface shader with its declared defaults; null when it is missing.
  static std::shared_ptr<Material3D> from_shader(std::string_view name);
};
using Material3DPtr = std::shared_ptr<Material3D>;

// The whole desktop fragment source of a surface shader body: the 3D prelude, then the body.
std::string surface_fragment_source(std::string_view body);

struct Instance {
  MeshPtr mesh;
  Material3DPtr material;
  glm::mat4 transform{1};
  bool visible = true;
  bool casts_shadow = true;
};

struct DirectionalLight {
  bool enabled = true;
  glm::vec3 direction{-0.4f, -1.f, -0.6f};  // where the light travels
  glm::vec3 color{1};
  float energy = 1.f;
  bool shadows = false;
  float shadow_extent = 6.f;  // half size of the shadowed square around the camera's target
};

struct PointLight {
  glm::vec3 position{0};
  glm::vec3 color{1};
  float energy = 1.f;
  float range = 5.f;
};

enum class Tonemap { Linear, Reinhard, Filmic, Aces };

struct Environment {
  glm::vec4 background{0, 0, 0, 0};  // transparent by default, for compositing
  glm::vec3 ambient{0.25f};
  float ambient_energy = 1.f;
  Tonemap tonemap = Tonemap::Linear;
  float exposure = 1.f;
  bool glow = false;
  float glow_threshold = 1.f;  // of the finished picture (0..1): brighter parts spread light around
  float glow_intensity = 0.8f;
};

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, -1};
};

struct Camera {
  glm::vec3 position{0, 0, 5};
  glm::vec3 target{0};
  glm::vec3 up{0, 1, 0};
  float fov = 70.f;         // degrees
  bool keep_height = true;  // fov is vertical (else horizontal)
  float near = 0.05f, far = 100.f;
  // An off-axis frustum instead of the fov when frustum_size > 0: the height of the near plane's
  // window and the shift of its centre off the view axis, both at the near plane (a shifted lens,
  // so that a plane can be shown face-on at a set scale while the perspective converges elsewhere).
  float frustum_size = 0.f;
  glm::vec2 frustum_offset{0};

  glm::mat4 view() const;
  glm::mat4 projection(float aspect) const;
};

enum class UpdateMode { Disabled, Once, Always };

class View3D {
 public:
  // msaa 1, 2 or 4.
  View3D(int width, int height, int msaa = 1);
  ~View3D();
  View3D(const View3D&) = delete;
  View3D& operator=(const View3D&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  int msaa() const { return msaa_; }
  void resize(int width, int height);
  // Draws only a part (pixels, y down) of a picture of size `whole`, exactly as those pixels of the
  // whole picture would be: the view's own size becomes the part's. project, unproject and ray keep
  // answering in the whole picture's pixels. A scene that covers a small part of a large widget
  // draws only where it can be.
  void set_part(glm::vec2 whole, gfx::Rect part);
  void clear_part();
  gfx::Rect part() const;  // the whole picture when no part is set
  glm::vec2 whole() const { return whole_; }

  std::vector<Instance> instances;
  DirectionalLight sun;
  std::vector<PointLight> point_lights;
  Environment environment;
  Camera camera;
  UpdateMode update_mode = UpdateMode::Always;

  // Viewport pixels (y down) of a world point; nullopt behind the camera.
  std::optional<glm::vec2> project(glm::vec3 world) const;
  // The world point at a viewport pixel and a depth (distance along the view axis).
  glm::vec3 unproject(glm::vec2 pixel, float depth) const;
  Ray ray(glm::vec2 pixel) const;

  // Whether the next frame draws, by update mode (Once draws one frame, then turns Disabled).
  bool wants_render() const { return update_mode != UpdateMode::Disabled; }
  // Draws the scene when the update mode asks for it (with a current GL context).
  void render(gfx::Renderer& r);
  // Draws now whatever the mode.
  void render_now(gfx::Renderer& r);
  // The picture (null before the first render).
  gfx::TexturePtr texture() const;
  gfx::Image read_back(gfx::Renderer& r);
  // Emitted after each completed render: `co_await view.drawn.next()` waits for a full frame.
  Signal<> drawn;
  std::uint64_t frames_drawn() const { return frames_; }

  struct Gpu;

 private:
  glm::mat4 part_projection() const;
  int w_, h_, msaa_;
  glm::vec2 whole_;
  bool part_ = false;
  gfx::Rect part_rect_;
  std::uint64_t frames_ = 0;
  gfx::RenderTargetPtr target_;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace platform::fx
