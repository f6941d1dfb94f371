#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/log.h"
#include "platform/gfx/glsl.h"
#include "platform/gfx/hasher.h"
#include "platform/gfx/renderer.h"

namespace platform::gfx {

namespace {
bool g_gl = false;
// Writes into the pictures of render targets, by GL name: a count that only grows, so that a
// picture drawn again never looks like it did before.
std::unordered_map<unsigned, std::uint64_t> g_writes;
std::uint64_t g_write_clock = 0;
// See Renderer::finish_before_target.
bool g_finish_before_targets = false;
void finish_before_target_gl() {
  if (g_finish_before_targets) glFinish();
}
void note_texture_written(unsigned gl_id) {
  if (gl_id) g_writes[gl_id] = ++g_write_clock;
}

void release_gl_texture(unsigned id) {
  if (g_gl && id) glDeleteTextures(1, &id);
}

const char* VERTEX_SRC = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_pos;
void main() {
  v_uv = a_uv;
  v_color = a_color * 4.0;  // COLOR_RANGE
  v_pos = a_pos;
  gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

const char* FRAGMENT_PRELUDE = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_pos;
uniform sampler2D u_texture;
uniform sampler2D u_screen;
uniform vec2 u_viewport;
uniform vec2 u_texture_size;
uniform float u_time;
out vec4 frag_color;
vec2 screen_uv() { return gl_FragCoord.xy / u_viewport; }
)";

// Plain-colour triangles carry uv (-1, -1) on every vertex, so the branch is uniform per triangle.
const char* DEFAULT_FRAGMENT = R"(
void main() {
  if (v_uv.x < -0.5) frag_color = v_color;
  else frag_color = texture(u_texture, v_uv) * v_color;
}
)";

// The default shader for triangles whose vertices are all plain colour: software GL evaluates both
// sides of the default shader's branch, so these skip a texture fetch a pixel this way.
const char* SOLID_FRAGMENT = R"(
void main() { frag_color = v_color; }
)";

// Fills the parts a frame draws again from a texel of the palette of flat layers blended once:
// the vertices fetch it (uv: the texel, whole) and every pixel takes it as it is, as cheap to fill
// as a plain colour.
const char* PALETTE_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
uniform mat4 u_proj;
uniform sampler2D u_texture;
flat out vec4 v_texel;
void main() {
  v_texel = texelFetch(u_texture, ivec2(a_uv), 0);
  gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";
const char* PALETTE_FRAGMENT = R"(#version 330 core
flat in vec4 v_texel;
out vec4 frag_color;
void main() { frag_color = v_texel; }
)";

unsigned compile(GLenum type, const std::string& src, const std::string& name) {
  unsigned s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log("[graficos] ", "el shader " + name + " no compila: " + buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

void upload_uniform(int l, const UniformValue& v, int& unit) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>)
          glUniform1f(l, x);
        else if constexpr (std::is_same_v<T, int>)
          glUniform1i(l, x);
        else if constexpr (std::is_same_v<T, Vec2>)
          glUniform2f(l, x.x, x.y);
        else if constexpr (std::is_same_v<T, glm::vec3>)
          glUniform3f(l, x.x, x.y, x.z);
        else if constexpr (std::is_same_v<T, glm::vec4>)
          glUniform4f(l, x.x, x.y, x.z, x.w);
        else if constexpr (std::is_same_v<T, Color>)
          glUniform4f(l, x.r, x.g, x.b, x.a);
        else if constexpr (std::is_same_v<T, glm::mat4>)
          glUniformMatrix4fv(l, 1, GL_FALSE, &x[0][0]);
        else if constexpr (std::is_same_v<T, TexturePtr>) {
          glActiveTexture(GL_TEXTURE0 + unit);
          glBindTexture(GL_TEXTURE_2D, x ? x->gl_id() : 0);
          glUniform1i(l, unit);
          ++unit;
          glActiveTexture(GL_TEXTURE0);
        }
      },
      v);
}

// A uniform's value before anything sets it, of the kind of the UniformValue alternative `kind`: a
// sampler starts on unit 0.
UniformValue zero_uniform(std::size_t kind) {
  switch (kind) {
    case 0: return 0.f;
    case 2: return Vec2(0, 0);
    case 3: return glm::vec3(0.f);
    case 4: return glm::vec4(0.f);
    case 5: return Color(0, 0, 0, 0);
    case 6: return glm::mat4(0.f);
    default: return 0;  // int, and a picture's sampler
  }
}

// GLSL ES has no uniform initialisers: their values are set once on the linked program, where
// desktop GL sets them at link time.
void set_initialisers(unsigned program, std::string_view source) {
  auto values = glsl::initialisers(source);
  if (values.empty()) return;
  int prev = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &prev);
  glUseProgram(program);
  int unit = 0;
  for (const auto& [name, v] : values) {
    int l = glGetUniformLocation(program, name.c_str());
    if (l >= 0) upload_uniform(l, v, unit);
  }
  glUseProgram(static_cast<unsigned>(prev));
}
}  // namespace

unsigned compile_program(std::string_view vs, std::string_view fs, const std::string& name) {
  unsigned v = compile(GL_VERTEX_SHADER, glsl::for_build(vs, glsl::Stage::Vertex), name);
  unsigned f = compile(GL_FRAGMENT_SHADER, glsl::for_build(fs, glsl::Stage::Fragment), name);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  unsigned p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glBindAttribLocation(p, 0, "a_pos");
  glBindAttribLocation(p, 1, "a_uv");
  glBindAttribLocation(p, 2, "a_color");
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  int ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log("[graficos] ", "el shader " + name + " no enlaza: " + buf);
    glDeleteProgram(p);
    return 0;
  }
  if (glsl::es_build()) {
    set_initialisers(p, vs);
    set_initialisers(p, fs);
  }
  return p;
}

std::string material_fragment_source(std::string_view body) {
  return std::string(FRAGMENT_PRELUDE) + std::string(body);
}

std::string material_vertex_source(std::string_view vertex) {
  return vertex.empty() ? std::string(VERTEX_SRC) : std::string(vertex);
}

namespace {
void ortho(float* m, float w, float h, bool flip_y) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = 2.f / w;
  m[5] = flip_y ? 2.f / h : -2.f / h;
  m[10] = -1.f;
  m[12] = -1.f;
  m[13] = flip_y ? -1.f : 1.f;
  m[15] = 1.f;
}
}  // namespace

bool gl_available() {
  return g_gl;
}

ShaderProgram::~ShaderProgram() {
  if (id_ && g_gl) glDeleteProgram(id_);
}

int ShaderProgram::uniform(const std::string& name) {
  auto it = loc_.find(name);
  if (it != loc_.end()) return it->second;
  int l = glGetUniformLocation(id_, name.c_str());
  loc_.emplace(name, l);
  return l;
}

RenderTarget::~RenderTarget() {
  destroy();
}

void RenderTarget::destroy() {
  if (!g_gl) return;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (resolve_fbo_) glDeleteFramebuffers(1, &resolve_fbo_);
  if (color_tex_) glDeleteTextures(1, &color_tex_);
  if (msaa_rb_) glDeleteRenderbuffers(1, &msaa_rb_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = resolve_fbo_ = color_tex_ = msaa_rb_ = depth_ = 0;
}

bool RenderTarget::build() {
  destroy();
  glGenTextures(1, &color_tex_);
  glBindTexture(GL_TEXTURE_2D, color_tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w_, h_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  note_texture_written(color_tex_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (msaa_ > 1) {
    glGenRenderbuffers(1, &msaa_rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_rb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_, GL_RGBA8, w_, h_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_rb_);
  } else {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex_, 0);
  }
  if (depth_wanted_) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (msaa_ > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_, GL_DEPTH24_STENCIL8, w_, h_);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w_, h_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok && msaa_ > 1) {
    glGenFramebuffers(1, &resolve_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex_, 0);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!tex_)
    tex_ = Texture::external(color_tex_, w_, h_);
  else
    tex_->set_external(color_tex_, w_, h_);
  return ok;
}

bool RenderTarget::resize(int w, int h) {
  if (w == w_ && h == h_) return true;
  w_ = std::max(1, w);
  h_ = std::max(1, h);
  return build();
}

void RenderTarget::resolve() {
  if (resolve_fbo_) {
    finish_before_target_gl();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (mipmaps_) {
    glBindTexture(GL_TEXTURE_2D, color_tex_);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (!ready_ || !g_gl) return;
  programs_.clear();
  default_prog_.reset();
  solid_prog_.reset();
  palette_prog_.reset();
  if (screen_tex_) glDeleteTextures(1, &screen_tex_);
  if (screen_fbo_) glDeleteFramebuffers(1, &screen_fbo_);
  for (Buffers& b : bufs_) {
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    glDeleteVertexArrays(1, &b.vao);
  }
  // The context dies with the window that owns this renderer: textures must not touch it again.
  g_gl = false;
  forget_gpu_textures();
}

bool Renderer::init() {
  if (epoxy_gl_version() < 33) {
    log("[graficos] ", "OpenGL 3.3 no está disponible");
    return false;
  }
  g_gl = true;
  set_texture_release_hook(&release_gl_texture);
  if (const char* n = std::getenv("LMR_GL_PASSES"))
    list_frame_ = std::strcmp(n, "all") == 0 ? -1 : std::strtol(n, nullptr, 10);
  unsigned p = compile_program(VERTEX_SRC, material_fragment_source(DEFAULT_FRAGMENT), "default");
  if (!p) return false;
  default_prog_.reset(new ShaderProgram());
  default_prog_->id_ = p;
  if (unsigned ps = compile_program(VERTEX_SRC, material_fragment_source(SOLID_FRAGMENT), "solid")) {
    solid_prog_.reset(new ShaderProgram());
    solid_prog_->id_ = ps;
  }
  if (unsigned pp = compile_program(PALETTE_VERTEX, PALETTE_FRAGMENT, "palette")) {
    palette_prog_.reset(new ShaderProgram());
    palette_prog_->id_ = pp;
  }
  glBindVertexArray(0);
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  g_finish_before_targets = name && std::strstr(name, "llvmpipe");
  ready_ = true;
  return true;
}

void Renderer::finish_before_target() const {
  finish_before_target_gl();
}

Renderer::Buffers& Renderer::buffers() {
  std::size_t level = static_cast<std::size_t>(std::max(depth_, 1)) - 1;
  while (bufs_.size() <= level) {
    Buffers b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_SHORT, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    bufs_.push_back(b);
  }
  return bufs_[level];
}

RenderTargetPtr Renderer::create_target(int w, int h, int msaa, bool depth, bool mipmaps) {
  RenderTargetPtr t(new RenderTarget());
  t->w_ = std::max(1, w);
  t->h_ = std::max(1, h);
  t->msaa_ = msaa >= 4 ? 4 : (msaa >= 2 ? 2 : 1);
  t->depth_wanted_ = depth;
  t->mipmaps_ = mipmaps;
  if (!t->build()) log("[graficos] ", "destino de dibujo incompleto");
  return t;
}

unsigned Renderer::upload(Texture& tex) {
  if (tex.external_texture()) return tex.gl_id();
  bool params_changed = tex.gl_id() && (tex.uploaded_filter != tex.filter || tex.uploaded_repeat != tex.repeat);
  if (!tex.needs_upload() && !params_changed) return tex.gl_id();
  unsigned id = tex.gl_id();
  if (!id) glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  bound_tex_ = ~0u;
  bool mip = tex.filter == TextureFilter::LinearMipmap;
  if (tex.needs_upload()) {
    const Image* img = tex.image();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (auto rows = tex.grown_rows(); rows && !params_changed) {
      // Only room nothing showed was written: those rows, whole (no unpack row length needed).
      if (rows->second > rows->first)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows->first, img->width(), rows->second - rows->first, GL_RGBA,
                        GL_UNSIGNED_BYTE, img->data() + static_cast<std::size_t>(rows->first) * img->width() * 4);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width(), img->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, img->data());
    }
    ++stats_.texture_uploads;
  }
  // The software renderer makes the smaller levels by drawing into the texture: drawn while work is
  // still queued, the texture would stay marked as being drawn into, and every frame that samples
  // it would stop halfway to finish all that frame had drawn so far (see finish_before_target).
  if (mip) finish_before_target();
  if (mip) glGenerateMipmap(GL_TEXTURE_2D);
  GLint minf = tex.filter == TextureFilter::Nearest ? GL_NEAREST : (mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minf);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tex.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
  GLint wrap = tex.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  tex.uploaded_filter = tex.filter;
  tex.uploaded_repeat = tex.repeat;
  tex.mark_uploaded(id, true);
  return id;
}

ShaderProgram* Renderer::program_for(const Shader& sh) {
  if (auto it = programs_.find(sh.id); it != programs_.end()) return it->second.get();
  if (failed_.count(sh.id)) return nullptr;
  unsigned p = compile_program(material_vertex_source(sh.vertex), material_fragment_source(sh.fragment), sh.name);
  if (!p) {
    failed_[sh.id] = true;
    return nullptr;
  }
  auto prog = std::make_unique<ShaderProgram>();
  prog->id_ = p;
  for (const std::string& src : {material_vertex_source(sh.vertex), material_fragment_source(sh.fragment)})
    for (auto& [name, v] : glsl::initialisers(src))
      if (int l = prog->uniform(name); l >= 0) prog->initial_[l] = v;
  ShaderProgram* raw = prog.get();
  programs_.emplace(sh.id, std::move(prog));
  return raw;
}

void Renderer::apply_blend(BlendMode b) {
  if (b == BlendMode::Replace) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  switch (b) {
    case BlendMode::Add:
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case BlendMode::Multiply:
      glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      break;
    case BlendMode::Premultiplied:
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    default:
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

PixelRect Renderer::clip_pixels(const Rect& clip) {
  return {static_cast<int>(std::floor(clip.left())), static_cast<int>(std::floor(clip.top())),
          static_cast<int>(std::ceil(clip.right())), static_cast<int>(std::ceil(clip.bottom()))};
}

void Renderer::apply_scissor(const PixelRect& r) {
  int w = std::max(0, r.x1 - r.x0), h = std::max(0, r.y1 - r.y0);
  glScissor(r.x0, cur_flip_ ? r.y0 : cur_h_ - r.y0 - h, w, h);
}

void Renderer::apply_clip(const std::optional<Rect>& clip) {
  if (!clip) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  apply_scissor(clip_pixels(*clip));
}

void Renderer::copy_screen(bool mipmaps) {
  if (!screen_tex_ || screen_w_ != cur_w_ || screen_h_ != cur_h_ || screen_has_mips_ != mipmaps) {
    if (!screen_tex_) glGenTextures(1, &screen_tex_);
    if (!screen_fbo_) glGenFramebuffers(1, &screen_fbo_);
    glBindTexture(GL_TEXTURE_2D, screen_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cur_w_, cur_h_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, screen_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screen_tex_, 0);
    screen_w_ = cur_w_;
    screen_h_ = cur_h_;
    screen_has_mips_ = mipmaps;
  }
  finish_before_target();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, cur_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen_fbo_);
  // Drawing only a region, the shapes read the copy only there (the copy has the target's rows):
  // one copy of the box around its rectangles, as a software renderer takes each copy for a draw
  // of its own (what lies between them is the kept picture, as on the target).
  if (region_ && !region_->all) {
    PixelRect b{cur_w_, cur_h_, 0, 0};
    for (const PixelRect& r : region_->rects)
      b = {std::min(b.x0, r.x0), std::min(b.y0, r.y0), std::max(b.x1, r.x1), std::max(b.y1, r.y1)};
    int h = std::max(0, b.y1 - b.y0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(b.x0, cur_flip_ ? b.y0 : cur_h_ - b.y0 - h, std::max(0, b.x1 - b.x0), h);
    glBlitFramebuffer(0, 0, cur_w_, cur_h_, 0, 0, cur_w_, cur_h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, cur_w_, cur_h_, 0, 0, cur_w_, cur_h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, cur_fbo_);
  if (mipmaps) {
    glBindTexture(GL_TEXTURE_2D, screen_tex_);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  bound_tex_ = ~0u;
  ++stats_.screen_copies;
  count_pass("screen copy for a material", nullptr);
}

void Renderer::scissor_dst(const PixelRect& r) {
  // Targets keep the top row first in GL's rows too (they are drawn upside down).
  glScissor(r.x0, r.y0, std::max(0, r.x1 - r.x0), std::max(0, r.y1 - r.y0));
}

void Renderer::copy_current_to(RenderTarget& dst, const Region& where) {
  if (!ready_ || cur_w_ <= 0 || cur_h_ <= 0 || where.empty()) return;
  finish_before_target();
  glDisable(GL_SCISSOR_TEST);
  unsigned src = below_fbo_ ? below_fbo_ : cur_fbo_;
  glBindFramebuffer(GL_FRAMEBUFFER, src);
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  if (samples > 1) {
    // A scaled copy cannot read a multisampled buffer: resolve it at full size first.
    if (!resolve_tmp_) resolve_tmp_ = create_target(cur_w_, cur_h_);
    resolve_tmp_->resize(cur_w_, cur_h_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_tmp_->framebuffer());
    glBlitFramebuffer(0, 0, cur_w_, cur_h_, 0, 0, cur_w_, cur_h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    src = resolve_tmp_->framebuffer();
  }
  // Targets keep the top row first; the window's buffer keeps it last.
  bool flip = !cur_flip_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.framebuffer());
  auto copy = [&] {
    glBlitFramebuffer(0, 0, cur_w_, cur_h_, 0, flip ? dst.height() : 0, dst.width(), flip ? 0 : dst.height(),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
  };
  if (where.all) {
    copy();
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : where.rects) {
      scissor_dst(r);
      copy();
    }
    glDisable(GL_SCISSOR_TEST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, cur_fbo_);
  note_written(dst);
  ++stats_.screen_copies;
  count_pass("copy of the screen", &dst);
}

void Renderer::blit(RenderTarget& src, RenderTarget& dst, const Region& where) {
  if (!ready_ || where.empty()) return;
  finish_before_target();
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, src.resolve_framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.framebuffer());
  auto copy = [&] {
    glBlitFramebuffer(0, 0, src.width(), src.height(), 0, 0, dst.width(), dst.height(), GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
  };
  if (where.all) {
    copy();
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : where.rects) {
      scissor_dst(r);
      copy();
    }
    glDisable(GL_SCISSOR_TEST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, cur_fbo_);
  note_written(dst);
  count_pass("blit", &dst);
}

TexturePtr Renderer::picture_below() const {
  return below_shown_ && scene_ ? scene_->texture() : nullptr;
}

void Renderer::leave_scene(const Region* where, bool copy_scene) {
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_->framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The scene is drawn the window's way up: rectangles copy to the same place, unscaled.
  auto copy = [](int x0, int y0, int x1, int y1) {
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  };
  if (!copy_scene)
    ;  // the pass draws it
  else if (!where || where->all)
    copy(0, 0, cur_w_, cur_h_);
  else
    for (const PixelRect& r : where->rects) copy(r.x0, cur_h_ - r.y1, r.x1, cur_h_ - r.y0);
  count_pass(copy_scene ? "picture below the first screen pass, copied to the window"
                        : "picture below the first screen pass, read by it",
             scene_.get());
  cur_fbo_ = 0;
  below_fbo_ = scene_->framebuffer();
  below_shown_ = !copy_scene;
  restore_state();
}

void Renderer::restore_state() {
  glBindFramebuffer(GL_FRAMEBUFFER, cur_fbo_);
  glViewport(0, 0, cur_w_, cur_h_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  bound_prog_ = nullptr;
  bound_tex_ = ~0u;
  Buffers& b = buffers();
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::use_program(ShaderProgram* prog, unsigned tex_gl, Vec2 tex_size) {
  // A software renderer takes each change of program or uniform for new state to validate and
  // upload at the next draw: only what differs from what the program holds is sent.
  if (prog != bound_prog_) {
    glUseProgram(prog->id());
    bound_prog_ = prog;
  }
  auto& c = prog->common_;
  if (!c.located) {
    c.proj = prog->uniform("u_proj");
    c.viewport = prog->uniform("u_viewport");
    c.texture_size = prog->uniform("u_texture_size");
    c.time = prog->uniform("u_time");
    c.texture = prog->uniform("u_texture");
    c.located = true;
  }
  const float vp[2] = {static_cast<float>(cur_w_), static_cast<float>(cur_h_)};
  const float ts[2] = {tex_size.x, tex_size.y};
  const auto t = static_cast<float>(time);
  if (!c.known || std::memcmp(c.proj_value, proj_, sizeof proj_) != 0) {
    glUniformMatrix4fv(c.proj, 1, GL_FALSE, proj_);
    std::memcpy(c.proj_value, proj_, sizeof proj_);
  }
  if (!c.known || std::memcmp(c.viewport_value, vp, sizeof vp) != 0) {
    glUniform2f(c.viewport, vp[0], vp[1]);
    std::memcpy(c.viewport_value, vp, sizeof vp);
  }
  if (!c.known || std::memcmp(c.texture_size_value, ts, sizeof ts) != 0) {
    glUniform2f(c.texture_size, ts[0], ts[1]);
    std::memcpy(c.texture_size_value, ts, sizeof ts);
  }
  if (!c.known || std::memcmp(&c.time_value, &t, sizeof t) != 0) {
    glUniform1f(c.time, t);
    c.time_value = t;
  }
  if (!c.known) glUniform1i(c.texture, 0);
  c.known = true;
  if (tex_gl != bound_tex_) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex_gl);
    bound_tex_ = tex_gl;
  }
}

// Reorders the triangles in[first, end) into out[first, end) in few groups of plain-colour and of
// textured ones, appended to groups; whether any group is plain colour.
bool Renderer::group_solid(const DrawnVertices& v, const std::uint32_t* in, std::uint32_t first,
                           std::uint32_t end, std::uint32_t* out, std::vector<Group>& groups, Buffers& buf) {
  // Runs of triangles of one kind (all plain colour, or not), with their pixel bounds.
  auto& runs = buf.runs;
  auto& batches = buf.batches;
  auto& members = buf.members;
  runs.clear();
  for (std::uint32_t t = first; t < end; t += 3) {
    bool solid = v[in[t]].uv.x < -0.5f && v[in[t + 1]].uv.x < -0.5f && v[in[t + 2]].uv.x < -0.5f;
    if (runs.empty() || runs.back().solid != solid) runs.push_back({t, t, solid, 1e30f, 1e30f, -1e30f, -1e30f});
    Run& r = runs.back();
    r.end = t + 3;
    for (int k = 0; k < 3; ++k) {
      Vec2 p = v[in[t + k]].pos;
      r.x0 = std::min(r.x0, p.x);
      r.y0 = std::min(r.y0, p.y);
      r.x1 = std::max(r.x1, p.x);
      r.y1 = std::max(r.y1, p.y);
    }
  }
  // A run joins the last batch of its kind when it covers no pixel of what it would now be drawn
  // before (the batches after that one); otherwise it starts a batch of its own. Pixels that
  // nothing else covers come out the same in any order.
  auto near = [](float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    return ax0 < bx1 + 1.f && bx0 < ax1 + 1.f && ay0 < by1 + 1.f && by0 < ay1 + 1.f;
  };
  auto box_of = [&](std::uint32_t t, float b[4]) {
    Vec2 p = v[in[t]].pos, q = v[in[t + 1]].pos, w = v[in[t + 2]].pos;
    b[0] = std::min({p.x, q.x, w.x}), b[1] = std::min({p.y, q.y, w.y});
    b[2] = std::max({p.x, q.x, w.x}), b[3] = std::max({p.y, q.y, w.y});
  };
  // Whether two runs may cover a pixel in common: their bounds first, then (for small runs whose
  // bounds meet, as the pieces of a box round what is drawn inside it) their triangles' bounds.
  auto overlaps = [&](const Run& a, const Run& b) {
    if (!near(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0, b.x1, b.y1)) return false;
    if ((a.end - a.first) / 3 * ((b.end - b.first) / 3) > 256) return true;
    float ba[4], bb[4];
    for (std::uint32_t t = a.first; t < a.end; t += 3) {
      box_of(t, ba);
      if (!near(ba[0], ba[1], ba[2], ba[3], b.x0, b.y0, b.x1, b.y1)) continue;
      for (std::uint32_t u = b.first; u < b.end; u += 3) {
        box_of(u, bb);
        if (near(ba[0], ba[1], ba[2], ba[3], bb[0], bb[1], bb[2], bb[3])) return true;
      }
    }
    return false;
  };
  batches.clear();
  members.clear();  // the run after each run in its batch (SIZE_MAX: the last)
  for (std::size_t ri = 0; ri < runs.size(); ++ri) {
    Run& r = runs[ri];
    std::size_t target = batches.size();
    for (std::size_t bi = batches.size(); bi-- > 0;)
      if (batches[bi].solid == r.solid) {
        target = bi;
        break;
      }
    bool free = target < batches.size();
    std::size_t checked = 0;
    for (std::size_t bi = target + 1; free && bi < batches.size(); ++bi)
      for (std::size_t other = batches[bi].head; other != SIZE_MAX; other = members[other]) {
        if (++checked > 4096 || overlaps(r, runs[other])) {
          free = false;
          break;
        }
      }
    members.push_back(SIZE_MAX);
    if (free) {
      members[batches[target].tail] = ri;
      batches[target].tail = ri;
    } else {
      batches.push_back({r.solid, ri, ri});
    }
  }
  std::uint32_t o = first;
  bool any = false;
  for (const Batch& bt : batches) {
    Group g{o, 0, bt.solid};
    for (std::size_t ri = bt.head; ri != SIZE_MAX; ri = members[ri]) {
      std::copy(in + runs[ri].first, in + runs[ri].end, out + o);
      o += runs[ri].end - runs[ri].first;
    }
    g.count = o - g.first;
    groups.push_back(g);
    any = any || bt.solid;
  }
  return any;
}

const std::vector<std::uint32_t>& Renderer::sort_solid(const DrawList& list, Buffers& buf) {
  const auto& v = list.vertices();
  const auto& ix = list.indices();
  const auto& cmds = list.commands();
  auto& sorted = buf.sorted;
  buf.cut.clear();  // a whole list's draw cuts nothing
  buf.groups.resize(cmds.size());
  for (auto& g : buf.groups) g.clear();
  if (!solid_prog_) return ix;
  sorted.resize(ix.size());
  bool any = false;
  for (std::size_t ci = 0; ci < cmds.size(); ++ci) {
    const DrawCmd& cmd = cmds[ci];
    std::uint32_t end = cmd.first_index + cmd.index_count;
    if (cmd.callback || cmd.material || !cmd.index_count) {
      std::copy(ix.begin() + cmd.first_index, ix.begin() + end, sorted.begin() + cmd.first_index);
      continue;
    }
    any = group_solid({v, buf.cut}, ix.data(), cmd.first_index, end, sorted.data(), buf.groups[ci], buf) || any;
  }
  return any ? sorted : ix;
}

ShaderProgram* Renderer::bind_program(const DrawCmd& cmd, unsigned tex_gl, Vec2 tex_size) {
  ShaderProgram* prog = default_prog_.get();
  if (cmd.material && cmd.material->shader) {
    if (ShaderProgram* p = program_for(*cmd.material->shader)) prog = p;
  }
  // The parameters' pictures are sent first: sending one binds it where the shape's own picture goes.
  const bool params = cmd.material && prog != default_prog_.get();
  if (params)
    for (auto& [name, v] : cmd.material->params())
      if (auto* t = std::get_if<TexturePtr>(&v); t && *t) upload(**t);
  use_program(prog, tex_gl, tex_size);
  int unit = 2;
  if (params) {
    prog->common_.known = false;  // its parameters may name the common uniforms too
    if (cmd.material->reads_screen) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, screen_tex_);
      glUniform1i(prog->uniform("u_screen"), 1);
      glActiveTexture(GL_TEXTURE0);
    }
    auto& now = prog->set_now_;
    now.clear();
    for (auto& [name, v] : cmd.material->params()) {
      int l = prog->uniform(name);
      if (l < 0) continue;
      upload_uniform(l, v, unit);
      now.push_back({l, v.index()});
    }
    // What the last material set and this one leaves unset goes back to its starting value (the
    // common uniforms are sent again by use_program, from the next draw on).
    const auto& c = prog->common_;
    for (const ShaderProgram::Set& was : prog->set_by_last_) {
      if (std::any_of(now.begin(), now.end(), [&](const ShaderProgram::Set& n) { return n.location == was.location; }))
        continue;
      if (was.location == c.proj || was.location == c.viewport || was.location == c.texture_size ||
          was.location == c.time || was.location == c.texture)
        continue;
      int spare = unit;
      if (auto it = prog->initial_.find(was.location); it != prog->initial_.end())
        upload_uniform(was.location, it->second, spare);
      else
        upload_uniform(was.location, zero_uniform(was.kind), spare);
    }
    std::swap(prog->set_by_last_, now);
  }
  return prog;
}

void Renderer::upload_list(Buffers& buf, const DrawList& list, const std::vector<std::uint32_t>& ix) {
  upload_vertices(buf, list.vertices(), ix);
}

void Renderer::upload_used(Buffers& buf, const DrawnVertices& v, std::vector<std::uint32_t>& ix) {
  // Only the vertices the indices reach, packed in the order the draws first reach them, and the
  // indices pointed at their new places: a software renderer shades every vertex between the
  // lowest and the highest index of a draw, used or not.
  auto& slot = buf.slot;
  auto& packed = buf.packed;
  slot.assign(v.size(), UINT32_MAX);
  packed.clear();
  for (std::uint32_t& i : ix) {
    std::uint32_t& s = slot[i];
    if (s == UINT32_MAX) {
      s = static_cast<std::uint32_t>(packed.size());
      packed.push_back(v[i]);
    }
    i = s;
  }
  upload_vertices(buf, packed, ix);
}

void Renderer::ensure_capacity(Buffers& buf, std::size_t vertices, std::size_t indices) {
  // The storage is kept from list to list and made again only to grow: fresh storage every frame
  // costs a software renderer an allocation and a page fault per page each time.
  if (vertices > buf.vcap) {
    buf.vcap = vertices * 3 / 2 + 1024;
    glBufferData(GL_ARRAY_BUFFER, buf.vcap * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
  }
  if (indices > buf.icap) {
    buf.icap = indices * 3 / 2 + 4096;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, buf.icap * sizeof(std::uint32_t), nullptr, GL_STREAM_DRAW);
  }
}

void Renderer::upload_vertices(Buffers& buf, const std::vector<Vertex>& v, const std::vector<std::uint32_t>& ix) {
  ensure_capacity(buf, v.size(), ix.size());
  if (!v.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, v.size() * sizeof(Vertex), v.data());
  if (!ix.empty()) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ix.size() * sizeof(std::uint32_t), ix.data());
  stats_.vertices += static_cast<int>(v.size());
}

void Renderer::fill_rects(const Region& where, const Color& c, const std::vector<Fold>* folds) {
  // The colour a clear writes to an 8-bit target, exactly: the vertices' 16 bits carry it far
  // closer than half a step of 8.
  auto unorm8 = [](float x) { return std::round(std::clamp(x, 0.f, 1.f) * 255.f) / 255.f; };
  Color k(unorm8(c.r), unorm8(c.g), unorm8(c.b), unorm8(c.a));
  ++depth_;
  restore_state();
  Buffers& buf = buffers();
  auto& v = buf.fill_vertices;
  auto& ix = buf.fill_indices;
  v.clear();
  ix.clear();
  // What each piece of the region takes: its rectangle's texel, or outside its patches.
  auto& pieces = fill_pieces_;
  pieces.clear();
  for (std::size_t ri = 0; ri < where.rects.size(); ++ri) {
    const PixelRect& r = where.rects[ri];
    if (r.empty()) continue;
    const Fold* f = folds && ri < folds->size() && palette_ ? &(*folds)[ri] : nullptr;
    const int base = !f ? -1 : f->texel >= 0 ? f->texel : palette_prog_ ? clear_texel_ : -1;
    if (!f || f->patch0 == f->patch1) {
      pieces.push_back({r, base});
      continue;
    }
    // Band by band between the patches' top and bottom rows, left to right.
    auto& ys = fill_cuts_;
    ys.assign({r.y0, r.y1});
    for (std::size_t p = f->patch0; p < f->patch1; ++p) ys.insert(ys.end(), {patches_[p].at.y0, patches_[p].at.y1});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (std::size_t b = 0; b + 1 < ys.size(); ++b) {
      const int y0 = ys[b], y1 = ys[b + 1];
      const std::size_t band = pieces.size();
      for (std::size_t p = f->patch0; p < f->patch1; ++p) {
        const PixelRect& at = patches_[p].at;
        if (patches_[p].texel >= 0 && at.y0 <= y0 && at.y1 >= y1)
          pieces.push_back({{at.x0, y0, at.x1, y1}, patches_[p].texel});
      }
      std::sort(pieces.begin() + static_cast<std::ptrdiff_t>(band), pieces.end(),
                [](const auto& a, const auto& b) { return a.first.x0 < b.first.x0; });
      const std::size_t end = pieces.size();
      int x = r.x0;
      for (std::size_t k = band; k < end; ++k) {
        if (pieces[k].first.x0 > x) pieces.push_back({{x, y0, pieces[k].first.x0, y1}, base});
        x = pieces[k].first.x1;
      }
      if (x < r.x1) pieces.push_back({{x, y0, r.x1, y1}, base});
    }
  }
  // The plain rectangles first, then those that take a texel of the palette (its centre, read
  // back unchanged).
  std::uint32_t plain = 0;
  for (int textured = 0; textured < 2; ++textured) {
    for (const auto& [r, texel] : pieces) {
      if (r.empty() || (texel >= 0) != (textured == 1)) continue;
      auto base = static_cast<std::uint32_t>(v.size());
      float x0 = float(r.x0), y0 = float(r.y0), x1 = float(r.x1), y1 = float(r.y1);
      Vec2 uv = texel < 0         ? SOLID_UV
                : palette_prog_ ? Vec2(float(texel), 0.f)
                                : Vec2((float(texel) + 0.5f) / float(palette_->width()), 0.5f);
      for (Vec2 p : {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)})
        v.push_back(Vertex::make(p, uv, texel < 0 ? k : Color()));
      for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) ix.push_back(base + i);
    }
    if (!textured) plain = static_cast<std::uint32_t>(ix.size());
  }
  if (!ix.empty()) {
    upload_vertices(buf, v, ix);
    apply_blend(BlendMode::Replace);
    glDisable(GL_SCISSOR_TEST);
    if (plain) {
      use_program(solid_prog_ ? solid_prog_.get() : default_prog_.get(), 0, {1, 1});
      draw_elements(0, plain);
    }
    if (plain < ix.size()) {
      use_program(palette_prog_ ? palette_prog_.get() : default_prog_.get(), palette_->texture()->gl_id(),
                  {float(palette_->width()), 1.f});
      draw_elements(plain, static_cast<std::uint32_t>(ix.size()) - plain);
    }
  }
  --depth_;
}

namespace {
// The area of triangle abc inside r, worked out in double: a rectangle's worth of triangles must
// add up to its area to within far less than a pixel.
// With box, the box of that part is grown to hold it (x0, y0, x1, y1).
double area_inside(Vec2 a, Vec2 b, Vec2 c, const PixelRect& r, double* box = nullptr) {
  const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
  const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
  if (x0 >= float(r.x0) && x1 <= float(r.x1) && y0 >= float(r.y0) && y1 <= float(r.y1)) {  // all of it
    const double area =
        std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) * 0.5;
    if (box && area > 1e-9) {
      box[0] = std::min(box[0], double(x0)), box[1] = std::min(box[1], double(y0));
      box[2] = std::max(box[2], double(x1)), box[3] = std::max(box[3], double(y1));
    }
    return area;
  }
  struct P {
    double x, y;
  };
  P buf1[9] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}}, buf2[9];
  P* in = buf1;
  P* out = buf2;
  int n = 3;
  const double lim[4] = {double(r.x0), double(r.x1), double(r.y0), double(r.y1)};
  // Clipped by each side in turn: x >= x0, x <= x1, y >= y0, y <= y1.
  for (int side = 0; side < 4 && n > 0; ++side) {
    auto d = [&](const P& p) {
      double v = side < 2 ? p.x : p.y;
      return side % 2 == 0 ? v - lim[side] : lim[side] - v;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const P &p = in[i], &q = in[(i + 1) % n];
      double dp = d(p), dq = d(q);
      if (dp >= 0) out[m++] = p;
      if ((dp >= 0) != (dq >= 0)) {
        double t = dp / (dp - dq);
        out[m++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
      }
    }
    std::swap(in, out);
    n = m;
  }
  double twice = 0;
  for (int i = 0; i < n; ++i) {
    const P &p = in[i], &q = in[(i + 1) % n];
    twice += p.x * q.y - q.x * p.y;
  }
  const double area = std::fabs(twice) * 0.5;
  if (box && area > 1e-9)
    for (int i = 0; i < n; ++i) {
      box[0] = std::min(box[0], in[i].x), box[1] = std::min(box[1], in[i].y);
      box[2] = std::max(box[2], in[i].x), box[3] = std::max(box[3], in[i].y);
    }
  return area;
}
// Whether a triangle is of plain colour (the default shader skips the texture), and of this one.
bool solid_of(const Vertex& a, const Vertex& b, const Vertex& c) {
  return a.uv.x < -0.5f && b.uv.x < -0.5f && c.uv.x < -0.5f;
}
bool same_colour(const Vertex& a, const Vertex& b, const Vertex& c, const std::uint16_t* colour) {
  return std::memcmp(a.color, colour, sizeof a.color) == 0 && std::memcmp(b.color, colour, sizeof a.color) == 0 &&
         std::memcmp(c.color, colour, sizeof a.color) == 0;
}

// The whole pixels whose centres lie inside [b0, b1] along one axis of a rectangle [r0, r1) that
// the box was clipped to: false when a centre lies so near a side of the box inside the rectangle
// that GL's rounding of the vertices could put it on either side.
bool centres_within(double b0, double b1, int r0, int r1, int& c0, int& c1) {
  constexpr double MARGIN = 1.0 / 32;
  if (b0 <= r0) {
    c0 = r0;
  } else {
    c0 = static_cast<int>(std::ceil(b0 - 0.5));
    if (c0 + 0.5 - b0 < MARGIN || b0 - (c0 - 0.5) < MARGIN) return false;
  }
  if (b1 >= r1) {
    c1 = r1;
  } else {
    c1 = static_cast<int>(std::floor(b1 - 0.5)) + 1;
    if (b1 - (c1 - 0.5) < MARGIN || c1 + 0.5 - b1 < MARGIN) return false;
  }
  return c1 > c0;
}
}  // namespace

Renderer::FlatRun Renderer::flat_run(const DrawList& list, const ListElement& el, const PixelRect& r, const PixelRect& clip) {
  const auto& v = list.vertices();
  const auto& ix = list.indices();
  const std::uint32_t end = el.first_index + el.index_count;
  auto reaches = [](const Vertex& a, const Vertex& b, const Vertex& c, const PixelRect& q) {
    return std::max({a.pos.x, b.pos.x, c.pos.x}) > float(q.x0) && std::min({a.pos.x, b.pos.x, c.pos.x}) < float(q.x1) &&
           std::max({a.pos.y, b.pos.y, c.pos.y}) > float(q.y0) && std::min({a.pos.y, b.pos.y, c.pos.y}) < float(q.y1);
  };
  FlatRun out;
  // Whether the run [t0, t1) covers a rectangle of whole pixels, on which none of the element's
  // triangles before it lands.
  auto take = [&](std::uint32_t t0, std::uint32_t t1, const std::uint16_t* colour, double area, const double* b) {
    if (!(area > 0) || !(std::fabs(area - (b[2] - b[0]) * (b[3] - b[1])) < 1e-3)) return false;
    PixelRect at;
    if (!centres_within(b[0], b[2], r.x0, r.x1, at.x0, at.x1) || !centres_within(b[1], b[3], r.y0, r.y1, at.y0, at.y1))
      return false;
    if (at.intersection(clip) != at) return false;
    for (std::uint32_t t = el.first_index; t < t0; t += 3)
      if (reaches(v[ix[t]], v[ix[t + 1]], v[ix[t + 2]], at)) return false;
    out = {at, t0 - el.first_index, t1 - el.first_index, {colour[0], colour[1], colour[2], colour[3]}};
    return true;
  };
  std::uint32_t run0 = 0;
  const std::uint16_t* colour = nullptr;  // of the run open (null: none)
  double area = 0, box[4] = {};
  for (std::uint32_t t = el.first_index; t < end; t += 3) {
    const Vertex &a = v[ix[t]], &b = v[ix[t + 1]], &c = v[ix[t + 2]];
    if (!reaches(a, b, c, r)) continue;
    const bool solid = solid_of(a, b, c);
    if (!(colour && solid && same_colour(a, b, c, colour))) {
      if (colour && take(run0, t, colour, area, box)) return out;
      colour = solid && same_colour(a, b, c, a.color) ? a.color : nullptr;
      run0 = t, area = 0;
      box[0] = box[1] = 1e30, box[2] = box[3] = -1e30;
    }
    if (colour) area += area_inside(a.pos, b.pos, c.pos, r, box);
  }
  if (colour) take(run0, end, colour, area, box);
  return out;
}

void Renderer::fold_flat_layers(const DrawList& list, const FrameDiff& diff, const Region& where, std::size_t split,
                                const Color& clear) {
  folds_.assign(where.rects.size(), Fold{});
  clear_texel_ = -1;
  patches_.clear();
  if (patch_runs_.size() > 4096) patch_runs_.clear();
  folded_ = &where;
  if (!solid_prog_ || where.all) return;
  const auto& els = diff.elements();
  const auto& cmds = list.commands();
  const auto& v = list.vertices();
  const auto& ix = list.indices();
  // Elements past a callback that draws on the target are never folded.
  std::size_t last = std::min(split, cmds.size());
  for (std::size_t ci = 0; ci < last; ++ci)
    if (cmds[ci].callback && !cmds[ci].offscreen) last = ci;
  constexpr std::size_t MAX_LAYERS = 6, MAX_PATCHES = 32;
  constexpr long long MIN_PATCH = 64;  // pixels: a smaller one saves less than its quad costs
  // The alpha of a vertex colour that GL takes for 1 (a colour drawn over it leaves nothing of the
  // picture below).
  constexpr std::uint16_t OPAQUE = 16384;
  using Layer = std::array<std::uint16_t, 4>;
  struct Pending {
    std::size_t rect;
    std::size_t patch;  // SIZE_MAX: the rectangle's own layers
    std::uint64_t key;
    std::vector<Layer> layers;
  };
  std::vector<Pending> pending;
  std::vector<Layer> layers;
  auto key_of = [&](const std::vector<Layer>& ls) {
    Hasher h;
    const float cc[4] = {clear.r, clear.g, clear.b, clear.a};
    h.bytes(cc, sizeof cc);
    for (const auto& l : ls) h.bytes(l.data(), sizeof l);
    return h.h;
  };
  for (std::size_t ri = 0; ri < where.rects.size(); ++ri) {
    const PixelRect& r = where.rects[ri];
    if (r.empty()) continue;
    const double need = double(r.area());
    layers.clear();
    std::size_t e = 0;
    // Whether an element is drawn plainly over all of the rectangle (no shader, normal blend, a clip
    // that holds it); then its triangles that reach into it: of one plain colour, covering all of
    // it (that colour), or only touching its edge.
    auto plain_over = [&](const ListElement& el) {
      const DrawCmd& cmd = cmds[el.command];
      if (cmd.callback || cmd.material || cmd.blend != BlendMode::Normal) return false;
      if (!cmd.clip) return true;
      PixelRect c = clip_pixels(*cmd.clip);
      return c.x0 <= r.x0 && c.y0 <= r.y0 && c.x1 >= r.x1 && c.y1 >= r.y1;
    };
    auto flat_over = [&](const ListElement& el, bool& edge) -> const std::uint16_t* {
      const std::uint16_t* colour = nullptr;
      double covered = 0;
      edge = false;
      for (std::uint32_t t = el.first_index; t < el.first_index + el.index_count; t += 3) {
        const Vertex &a = v[ix[t]], &b = v[ix[t + 1]], &c = v[ix[t + 2]];
        if (std::max({a.pos.x, b.pos.x, c.pos.x}) <= float(r.x0) || std::min({a.pos.x, b.pos.x, c.pos.x}) >= float(r.x1) ||
            std::max({a.pos.y, b.pos.y, c.pos.y}) <= float(r.y0) || std::min({a.pos.y, b.pos.y, c.pos.y}) >= float(r.y1))
          continue;
        double inside = area_inside(a.pos, b.pos, c.pos, r);
        if (!(inside > 1e-6)) continue;
        if (!colour) colour = a.color;
        if (!solid_of(a, b, c) || !same_colour(a, b, c, colour)) return nullptr;
        covered += inside;
      }
      edge = !colour;
      return std::fabs(covered - need) < 1e-3 ? colour : nullptr;
    };
    for (;;) {
      for (; e < els.size() && layers.size() < MAX_LAYERS; ++e) {
        const ListElement& el = els[e];
        if (el.command >= last) break;
        if (!el.bounds.intersects(r)) continue;
        if (!plain_over(el)) break;
        bool edge = false;
        const std::uint16_t* colour = flat_over(el, edge);
        if (edge) continue;
        if (!colour) break;
        layers.push_back({colour[0], colour[1], colour[2], colour[3]});
      }
      // Further on, an opaque flat layer over all of the rectangle hides whatever was drawn there
      // before it: the rectangle's layers start again from it.
      std::size_t k = e;
      const std::uint16_t* opaque = nullptr;
      for (; k < els.size() && !opaque; ++k) {
        const ListElement& el = els[k];
        if (el.command >= last) break;
        if (el.bounds.intersection(r) != r || !plain_over(el)) continue;
        bool edge = false;
        const std::uint16_t* colour = flat_over(el, edge);
        if (colour && colour[3] >= OPAQUE) opaque = colour;
      }
      if (!opaque) break;
      layers.assign(1, {opaque[0], opaque[1], opaque[2], opaque[3]});
      e = k;
    }
    folds_[ri].elements = layers.empty() ? 0 : e;
    if (!layers.empty()) pending.push_back({ri, SIZE_MAX, key_of(layers), layers});
    // Past those, flat fills that land on a rectangle of whole pixels inside this one, where nothing
    // drawn after the layers above lands before them: a run of a plain element's triangles of one
    // plain colour that reach into the rectangle (others before and after it in the element are
    // drawn as ever).
    const std::size_t layers_end = layers.empty() ? 0 : e;
    folds_[ri].patch0 = folds_[ri].patch1 = patches_.size();
    auto& met = met_;  // the elements from layers_end on that reach into the rectangle
    met.clear();
    for (std::size_t k = layers_end; k < e; ++k)
      if (els[k].bounds.intersects(r)) met.push_back(k);
    for (std::size_t k = e; k < els.size() && patches_.size() - folds_[ri].patch0 < MAX_PATCHES; ++k) {
      const ListElement& el = els[k];
      if (el.command >= last) break;
      if (!el.bounds.intersects(r)) continue;
      met.push_back(k);
      const DrawCmd& cmd = cmds[el.command];
      if (cmd.callback || cmd.material || cmd.blend != BlendMode::Normal) continue;
      // One inside the rectangle (most often what changed, which the rectangle is drawn for) is
      // drawn as ever: those worth it are the large ones the rectangle cuts (a panel under a row).
      if (el.bounds.intersection(r) == el.bounds || el.bounds.intersection(r).area() < MIN_PATCH) continue;
      // What the element's own triangles allow, worked out once for its content and the rectangle
      // (the same panel under the same row is most frames' case).
      Hasher hk;
      hk.word(el.hash);
      hk.bytes(&r, sizeof r);
      auto [found, fresh] = patch_runs_.try_emplace(hk.h);
      if (fresh) found->second = flat_run(list, el, r, cmd.clip ? clip_pixels(*cmd.clip) : PixelRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
      const FlatRun run = found->second;
      if (run.at.area() < MIN_PATCH) continue;
      bool under = false;  // something drawn after the rectangle's layers lands there first
      for (std::size_t j = 0; j + 1 < met.size() && !under; ++j) under = els[met[j]].bounds.intersects(run.at);
      if (under) continue;
      patches_.push_back({run.at, k, el.first_index + run.t0, el.first_index + run.t1, -1});
      std::vector<Layer> stack = layers;
      stack.push_back(run.colour);
      pending.push_back({ri, patches_.size() - 1, key_of(stack), std::move(stack)});
    }
    folds_[ri].patch1 = patches_.size();
  }
  if (pending.empty()) return;
  constexpr int TEXELS = 256;
  if (!palette_) {
    palette_ = create_target(TEXELS, 1);
    palette_->label = "flat layers blended once";
  }
  // Each new stack of layers blended once into a texel of its own.
  DrawList dl;
  Region texels = Region::nothing();
  std::vector<Vertex> quad(4);
  const std::uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
  // A palette that could fill up this frame starts again, before any of its texels is handed out.
  const std::uint64_t bare = key_of({});
  {
    std::vector<std::uint64_t> fresh;
    if (!palette_keys_.count(bare)) fresh.push_back(bare);
    for (const Pending& p : pending)
      if (!palette_keys_.count(p.key)) fresh.push_back(p.key);
    std::sort(fresh.begin(), fresh.end());
    const auto distinct = static_cast<std::size_t>(std::unique(fresh.begin(), fresh.end()) - fresh.begin());
    if (palette_keys_.size() + distinct > std::size_t(TEXELS)) palette_keys_.clear();
  }
  // The bare clear first (no layers: the texel is cleared and nothing drawn on it).
  if (auto it = palette_keys_.find(bare); it != palette_keys_.end()) {
    clear_texel_ = it->second;
  } else if (palette_keys_.size() < std::size_t(TEXELS)) {
    clear_texel_ = static_cast<int>(palette_keys_.size());
    palette_keys_.emplace(bare, clear_texel_);
    texels.rects.push_back({clear_texel_, 0, clear_texel_ + 1, 1});
  }
  // A rectangle's layers come before its patches, which lie over them.
  for (Pending& p : pending) {
    auto it = palette_keys_.find(p.key);
    if (it == palette_keys_.end()) {
      if (palette_keys_.size() >= std::size_t(TEXELS)) {  // more stacks than texels: drawn as ever
        Fold& f = folds_[p.rect];
        if (p.patch == SIZE_MAX) {
          f.elements = 0;
          for (std::size_t q = f.patch0; q < f.patch1; ++q) patches_[q].t1 = patches_[q].t0;
        } else {
          patches_[p.patch].t1 = patches_[p.patch].t0;
        }
        continue;
      }
      int x = static_cast<int>(palette_keys_.size());
      it = palette_keys_.emplace(p.key, x).first;
      texels.rects.push_back({x, 0, x + 1, 1});
      for (const auto& l : p.layers) {
        const Vec2 corners[4] = {{float(x), 0.f}, {float(x + 1), 0.f}, {float(x + 1), 1.f}, {float(x), 1.f}};
        for (int k = 0; k < 4; ++k) {
          quad[k].pos = corners[k];
          quad[k].uv = SOLID_UV;
          std::memcpy(quad[k].color, l.data(), sizeof quad[k].color);
        }
        dl.triangles(quad, tris);
      }
    }
    if (p.patch == SIZE_MAX)
      folds_[p.rect].texel = it->second;
    else if (patches_[p.patch].t1 > patches_[p.patch].t0)
      patches_[p.patch].texel = it->second;
  }
  if (!texels.rects.empty()) render_to(*palette_, dl, clear, texels);
}

void Renderer::draw_elements(std::uint32_t first, std::uint32_t count) {
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
  ++stats_.draw_calls;
  stats_.triangles += static_cast<int>(count / 3);
}

void Renderer::run_callback(const DrawCmd& cmd, std::size_t pass_index, const FrameDiff* diff) {
  apply_clip(cmd.clip);
  if (cmd.pass && passes_held_)
    cmd.pass->draw(*this, Region::nothing());
  else if (cmd.pass && region_ && !region_->all)
    cmd.pass->draw(*this, diff ? diff->changed_below_pass(pass_index) : Region::everything());
  else
    cmd.callback(*this);
  restore_state();
}

namespace {

// The part of triangle (a, b, c) inside the pixel rectangle r, as a fan of triangles appended to
// out (indices numbered from base + out_vertices.size()), with every attribute interpolated along
// the edges it cuts: in two dimensions attributes are affine across a triangle, so each pixel of
// the part takes the same values (to rounding) as from the whole triangle under a scissor.
void clip_triangle(const Vertex& a, const Vertex& b, const Vertex& c, const PixelRect& r, std::uint32_t base,
                   std::vector<Vertex>& out_vertices, std::vector<std::uint32_t>& out) {
  struct P {
    float x, y, u, v, col[4];
  };
  auto from = [](const Vertex& q) {
    return P{q.pos.x, q.pos.y, q.uv.x, q.uv.y, {float(q.color[0]), float(q.color[1]), float(q.color[2]), float(q.color[3])}};
  };
  P buf_a[9], buf_b[9];
  P* in = buf_a;
  P* next = buf_b;
  int n = 3;
  in[0] = from(a), in[1] = from(b), in[2] = from(c);
  // Against each edge in turn: keep what lies on the inner side, with the crossing points exactly
  // on the edge.
  for (int edge = 0; edge < 4 && n >= 3; ++edge) {
    const bool vertical = edge < 2;
    const float at = edge == 0 ? float(r.x0) : edge == 1 ? float(r.x1) : edge == 2 ? float(r.y0) : float(r.y1);
    const bool keep_above = edge == 0 || edge == 2;
    auto inside = [&](const P& q) {
      float k = vertical ? q.x : q.y;
      return keep_above ? k >= at : k <= at;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const P& p0 = in[i];
      const P& p1 = in[(i + 1) % n];
      const bool i0 = inside(p0), i1 = inside(p1);
      if (i0) next[m++] = p0;
      if (i0 != i1) {
        const float k0 = vertical ? p0.x : p0.y, k1 = vertical ? p1.x : p1.y;
        const float t = (at - k0) / (k1 - k0);
        P q;
        q.x = p0.x + (p1.x - p0.x) * t;
        q.y = p0.y + (p1.y - p0.y) * t;
        (vertical ? q.x : q.y) = at;
        q.u = p0.u + (p1.u - p0.u) * t;
        q.v = p0.v + (p1.v - p0.v) * t;
        for (int k = 0; k < 4; ++k) q.col[k] = p0.col[k] + (p1.col[k] - p0.col[k]) * t;
        next[m++] = q;
      }
    }
    std::swap(in, next);
    n = m;
  }
  if (n < 3) return;
  const auto first = base + static_cast<std::uint32_t>(out_vertices.size());
  for (int i = 0; i < n; ++i) {
    const P& q = in[i];
    Vertex w;
    w.pos = {q.x, q.y};
    w.uv = {q.u, q.v};
    for (int k = 0; k < 4; ++k) w.color[k] = static_cast<std::uint16_t>(std::clamp(q.col[k], 0.f, 65535.f) + 0.5f);
    out_vertices.push_back(w);
  }
  for (int i = 1; i + 1 < n; ++i) {
    out.push_back(first);
    out.push_back(first + static_cast<std::uint32_t>(i));
    out.push_back(first + static_cast<std::uint32_t>(i + 1));
  }
}

}  // namespace

void Renderer::draw_list(const DrawList& list, unsigned fbo, int w, int h, bool flip_y, const Region* region,
                         const FrameDiff* diff, bool offscreen_done) {
  cur_fbo_ = fbo;
  cur_w_ = w;
  cur_h_ = h;
  cur_flip_ = flip_y;
  ortho(proj_, static_cast<float>(w), static_cast<float>(h), flip_y);
  ++depth_;
  const Region* outer_region = region_;
  region_ = region && !region->all ? region : nullptr;
  // Drawing a frame through the scene target: the commands before the split draw there, over the
  // part of the scene drawn again.
  const std::size_t split = depth_ == 1 ? split_cmd_ : SIZE_MAX;
  const Region whole_scene{false, {PixelRect{0, 0, w, h}}};
  const Region* scene_part = split == SIZE_MAX || !split_below_ ? nullptr
                             : split_below_->all                ? &whole_scene
                                                                : split_below_;
  const Region* frame_part = region_;
  if (region_ && scene_part) region_ = scene_part;
  restore_state();
  Buffers& buf = buffers();
  const auto& cmds = list.commands();
  std::size_t passes = 0;
  if (!region_) {
    const auto& ix = sort_solid(list, buf);
    upload_list(buf, list, ix);
    for (const DrawCmd& cmd : cmds) {
      if (cmd.callback) {
        bool at_split = static_cast<std::size_t>(&cmd - cmds.data()) == split;
        if (at_split) leave_scene(nullptr, !cmd.pass->composes);
        if (!(cmd.offscreen && offscreen_done)) run_callback(cmd, passes, diff);
        if (at_split) below_fbo_ = 0, below_shown_ = false;
        passes += cmd.pass ? 1 : 0;
        continue;
      }
      if (!cmd.index_count) continue;
      if (cmd.material && cmd.material->reads_screen) copy_screen(cmd.material->screen_mipmaps);
      unsigned tex = upload(*cmd.texture);
      apply_blend(cmd.blend);
      apply_clip(cmd.clip);
      std::size_t ci = static_cast<std::size_t>(&cmd - cmds.data());
      const auto& level_groups = buffers().groups;  // fetched again: a callback may have added levels
      const std::vector<Group>* groups = ci < level_groups.size() ? &level_groups[ci] : nullptr;
      if (!groups || groups->empty()) {
        bind_program(cmd, tex, cmd.texture->size());
        draw_elements(cmd.first_index, cmd.index_count);
        continue;
      }
      ShaderProgram* bound = nullptr;
      for (const Group& g : *groups) {
        ShaderProgram* want = g.solid ? solid_prog_.get() : default_prog_.get();
        if (want != bound) {
          use_program(want, tex, cmd.texture->size());
          bound = want;
        }
        draw_elements(g.first, g.count);
      }
    }
  } else {
    // Only the region: each command once per rectangle it reaches, under that rectangle, with only
    // its elements that reach into it (all of them when the list is not the one compared).
    const auto& ix = list.indices();
    const auto& v = list.vertices();
    auto& compact = buf.raw;
    auto& pieces = buf.pieces;
    compact.clear();
    pieces.clear();
    buf.piece_groups.clear();
    buf.cmd_pieces.assign(cmds.size(), {0, 0});
    auto& cut = buf.cut;
    cut.clear();
    const auto cut_base = static_cast<std::uint32_t>(v.size());
    const std::vector<ListElement>* els = diff ? &diff->elements() : nullptr;
    std::size_t e = 0;
    for (std::size_t ci = 0; ci < cmds.size(); ++ci) {
      const DrawCmd& cmd = cmds[ci];
      std::size_t start = pieces.size();
      std::size_t e2 = e;
      if (els)
        while (e2 < els->size() && (*els)[e2].command == ci) ++e2;
      if (!cmd.callback && cmd.index_count) {
        PixelRect area{0, 0, w, h};
        if (cmd.clip) area = area.intersection(clip_pixels(*cmd.clip));
        const Region* part = ci < split && scene_part ? scene_part : frame_part;
        const bool folded = els && depth_ == 1 && part == folded_ && folds_.size() == part->rects.size();
        // A command that reaches into several rectangles is drawn in one call, not one per
        // rectangle: its triangles that cross a rectangle's edge are cut there on the processor
        // instead of by the scissor (a software renderer spends more on a call than on a few
        // triangles more). Not when its own vertex stage moves them.
        bool one_call = false;
        if (els && e2 > e && part->rects.size() > 1 &&
            !(cmd.material && cmd.material->shader && !cmd.material->shader->vertex.empty())) {
          PixelRect box = (*els)[e].bounds;
          for (std::size_t k = e + 1; k < e2; ++k) {
            const PixelRect& b = (*els)[k].bounds;
            box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
          }
          box = box.intersection(area);
          int reached = 0;
          for (const PixelRect& r : part->rects)
            if (r.intersects(box) && ++reached > 1) break;
          one_call = reached > 1;
        }
        const auto call_first = static_cast<std::uint32_t>(compact.size());
        for (std::size_t ri = 0; ri < part->rects.size(); ++ri) {
          const PixelRect& r = part->rects[ri];
          PixelRect sc = r.intersection(area);
          if (sc.empty()) continue;
          auto first = static_cast<std::uint32_t>(compact.size());
          if (els) {
            // The flat layers folded into this rectangle's clear are there already.
            const std::size_t skip = folded ? folds_[ri].elements : 0;
            // And the fills of its patches, by element.
            const Patch* patch = folded ? patches_.data() + folds_[ri].patch0 : nullptr;
            const Patch* patch_end = folded ? patches_.data() + folds_[ri].patch1 : nullptr;
            // Software GL sets up every triangle it is given, inside the scissor or not: an element
            // only partly inside gives only its triangles that reach in.
            float fx0 = float(sc.x0) - 1.f, fy0 = float(sc.y0) - 1.f, fx1 = float(sc.x1) + 1.f, fy1 = float(sc.y1) + 1.f;
            for (std::size_t k = std::max(e, skip); k < e2; ++k) {
              const ListElement& el = (*els)[k];
              if (!el.bounds.intersects(sc)) continue;
              const std::uint32_t* t0 = ix.data() + el.first_index;
              const std::uint32_t* t1 = t0 + el.index_count;
              while (patch != patch_end && patch->element < k) ++patch;
              const std::uint32_t* cut0 = t1;
              const std::uint32_t* cut1 = t1;
              if (patch != patch_end && patch->element == k) cut0 = ix.data() + patch->t0, cut1 = ix.data() + patch->t1;
              if (cut0 == cut1 && el.bounds.x0 >= sc.x0 && el.bounds.y0 >= sc.y0 && el.bounds.x1 <= sc.x1 &&
                  el.bounds.y1 <= sc.y1) {
                compact.insert(compact.end(), t0, t1);
                continue;
              }
              for (const std::uint32_t* t = t0; t < t1; t += 3) {
                if (t >= cut0 && t < cut1) continue;
                const Vec2 &a = v[t[0]].pos, &b = v[t[1]].pos, &c = v[t[2]].pos;
                const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
                const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
                if (x1 < fx0 || x0 > fx1 || y1 < fy0 || y0 > fy1) continue;
                if (one_call && (x0 < float(sc.x0) || y0 < float(sc.y0) || x1 > float(sc.x1) || y1 > float(sc.y1)))
                  clip_triangle(v[t[0]], v[t[1]], v[t[2]], sc, cut_base, cut, compact);
                else
                  compact.insert(compact.end(), t, t + 3);
              }
            }
          } else {
            compact.insert(compact.end(), ix.begin() + cmd.first_index, ix.begin() + cmd.first_index + cmd.index_count);
          }
          auto count = static_cast<std::uint32_t>(compact.size()) - first;
          if (count && !one_call) pieces.push_back({first, count, sc, 0, 0});
        }
        // Whole elements inside a rectangle may still reach past the command's clip: the scissor
        // keeps that.
        auto count = static_cast<std::uint32_t>(compact.size()) - call_first;
        if (count && one_call) pieces.push_back({call_first, count, area, 0, 0});
      }
      buf.cmd_pieces[ci] = {start, pieces.size()};
      e = e2;
    }
    // Plain-colour triangles of each piece grouped as a whole frame groups them.
    const DrawnVertices verts{v, cut};
    auto& sorted = buf.sorted;
    sorted.resize(compact.size());
    std::copy(compact.begin(), compact.end(), sorted.begin());
    if (solid_prog_)
      for (std::size_t ci = 0; ci < cmds.size(); ++ci) {
        if (cmds[ci].material) continue;
        for (std::size_t p = buf.cmd_pieces[ci].first; p < buf.cmd_pieces[ci].second; ++p) {
          Piece& pc = pieces[p];
          pc.group0 = buf.piece_groups.size();
          if (!group_solid(verts, compact.data(), pc.first, pc.first + pc.count, sorted.data(), buf.piece_groups, buf))
            buf.piece_groups.resize(pc.group0);
          pc.group1 = buf.piece_groups.size();
        }
      }
    upload_used(buf, verts, sorted);
    for (std::size_t ci = 0; ci < cmds.size(); ++ci) {
      const DrawCmd& cmd = cmds[ci];
      if (cmd.callback) {
        if (ci == split) {
          leave_scene(frame_part, !cmd.pass->composes);
          region_ = frame_part;
        }
        if (!(cmd.offscreen && offscreen_done)) run_callback(cmd, passes, diff);
        if (ci == split) below_fbo_ = 0, below_shown_ = false;
        passes += cmd.pass ? 1 : 0;
        continue;
      }
      auto [p0, p1] = buffers().cmd_pieces[ci];  // fetched again: a callback may have added levels
      if (p0 == p1) continue;
      if (cmd.material && cmd.material->reads_screen) copy_screen(cmd.material->screen_mipmaps);
      unsigned tex = upload(*cmd.texture);
      apply_blend(cmd.blend);
      ShaderProgram* bound = bind_program(cmd, tex, cmd.texture->size());
      glEnable(GL_SCISSOR_TEST);
      for (std::size_t p = p0; p < p1; ++p) {
        const Buffers& b = buffers();
        const Piece& pc = b.pieces[p];
        apply_scissor(pc.scissor);
        if (pc.group0 == pc.group1) {
          if (bound != default_prog_.get() && !cmd.material) {
            use_program(default_prog_.get(), tex, cmd.texture->size());
            bound = default_prog_.get();
          }
          draw_elements(pc.first, pc.count);
          continue;
        }
        for (std::size_t gi = pc.group0; gi < pc.group1; ++gi) {
          const Group& g = b.piece_groups[gi];
          ShaderProgram* want = g.solid ? solid_prog_.get() : default_prog_.get();
          if (want != bound) {
            use_program(want, tex, cmd.texture->size());
            bound = want;
          }
          draw_elements(g.first, g.count);
        }
      }
    }
  }
  glDisable(GL_SCISSOR_TEST);
  region_ = outer_region;
  --depth_;
  glBindVertexArray(0);
}

void Renderer::render(const DrawList& list, int w, int h, std::optional<Color> clear) {
  if (!ready_) return;
  scene_kept_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  if (clear) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear->r, clear->g, clear->b, clear->a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  draw_list(list, 0, w, h, false);
}

std::uint64_t Renderer::content_stamp(const Texture& t) const {
  if (t.changes_told) return 0;
  if (!t.external_texture()) return t.revision();
  auto it = g_writes.find(t.gl_id());
  return (static_cast<std::uint64_t>(t.gl_id()) << 40) ^ (it == g_writes.end() ? 0 : it->second);
}

void Renderer::note_written(RenderTarget& t) {
  note_texture_written(t.color_tex_);
}

const Region& Renderer::render_changes(const DrawList& list, int w, int h, std::optional<Color> clear,
                                       FrameDiff& diff) {
  static const Region nothing = Region::nothing();
  if (!ready_) return nothing;
  // Views drawn in the frame first: what they draw is part of what the frame compares.
  cur_fbo_ = 0;
  cur_w_ = w;
  cur_h_ = h;
  cur_flip_ = false;
  ortho(proj_, static_cast<float>(w), static_cast<float>(h), false);
  for (const DrawCmd& cmd : list.commands())
    if (cmd.callback && cmd.offscreen) {
      ++depth_;
      restore_state();
      cmd.callback(*this);
      --depth_;
      cur_fbo_ = 0, cur_w_ = w, cur_h_ = h, cur_flip_ = false;
      ortho(proj_, static_cast<float>(w), static_cast<float>(h), false);
    }
  // With a screen pass, the picture below the first one is drawn into the scene target, which
  // must hold the last frame's: the frame is drawn whole when it does not.
  std::size_t split = SIZE_MAX;
  for (std::size_t ci = 0; ci < list.commands().size() && split == SIZE_MAX; ++ci)
    if (list.commands()[ci].pass) split = ci;
  if (split != SIZE_MAX) {
    if (!scene_) {
      scene_ = create_target(w, h);
      scene_->label = "kept picture below the first screen pass";
      scene_kept_ = false;
    } else if (scene_->width() != w || scene_->height() != h) {
      scene_->resize(w, h);
      scene_kept_ = false;
    }
    if (!scene_kept_) diff.forget();
  }
  // Whether this frame brings the pass up to date, or draws straight onto the window and adds the
  // pass's last result. Only in a run of frames that each draw something: a change after a still
  // frame (a step of a slower clock, a press) shows its glow at once. A screen reader below the pass
  // reads the window there: that would hold the last result, so such a list always brings it up to
  // date. The pass is brought up to date once in each span of pass_interval counted from time 0,
  // on the first frame of the span that draws: what steps on a clock of the same rate (from the same
  // time) changes on that frame too, and is drawn with it, not on a frame of its own.
  bool hold = false;
  auto span = [&](double t) { return std::floor(t * (1.0 / pass_interval) + 1e-4); };
  if (split != SIZE_MAX && scene_kept_ && drew_last_ && pass_interval > 0 && time >= passes_made_at_ &&
      span(time) == span(passes_made_at_)) {
    hold = true;
    for (std::size_t ci = 0; ci < split && hold; ++ci) {
      const DrawCmd& cmd = list.commands()[ci];
      if ((cmd.material && cmd.material->reads_screen) || (cmd.callback && !cmd.offscreen)) hold = false;
    }
  }
  if (split == SIZE_MAX) pending_below_ = Region::nothing();
  if (hold)
    diff.hold_passes();
  else if (split != SIZE_MAX && !pending_below_.empty())
    diff.also_changed_below_first_pass(pending_below_);
  FrameDiff::Inputs in;
  in.time = time;
  in.stamp = [this](const Texture& t) { return content_stamp(t); };
  const Region& region = diff.compare(list, w, h, in);
  drew_last_ = !region.empty();
  if (region.empty()) return region;
  if (split != SIZE_MAX && region.all) hold = false;
  auto clear_over = [&](unsigned fbo, const Region& where) {
    if (clear && !where.empty() && !where.all) fold_flat_layers(list, diff, where, split, *clear);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    if (!clear || where.empty()) return;
    glClearColor(clear->r, clear->g, clear->b, clear->a);
    if (where.all) {
      glDisable(GL_SCISSOR_TEST);
      glClear(GL_COLOR_BUFFER_BIT);
    } else {
      // A software renderer takes a scissored clear for a draw of its own, with all of its state
      // changed and changed back: a few dozen of them cost more than drawing the frame's part.
      cur_fbo_ = fbo;
      cur_w_ = w;
      cur_h_ = h;
      cur_flip_ = false;
      fill_rects(where, *clear, folded_ == &where ? &folds_ : nullptr);
    }
  };
  if (split == SIZE_MAX) {
    scene_kept_ = false;
    clear_over(0, region);
    draw_list(list, 0, w, h, false, &region, &diff, true);
    folded_ = nullptr;
    return region;
  }
  Region below = diff.redraw_below_first_pass();
  if (hold) {
    // Kept for the frame that brings the pass up to date; one box over many rectangles.
    if (!below.all && !pending_below_.all) {
      pending_below_.rects.insert(pending_below_.rects.end(), below.rects.begin(), below.rects.end());
      if (pending_below_.rects.size() > 64) {
        PixelRect box = pending_below_.rects.front();
        for (const PixelRect& r : pending_below_.rects)
          box = {std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1), std::max(box.y1, r.y1)};
        pending_below_.rects.assign(1, box);
      }
    } else {
      pending_below_ = Region::everything();
    }
    clear_over(0, region);
    passes_held_ = true;
    draw_list(list, 0, w, h, false, &region, &diff, true);
    passes_held_ = false;
    folded_ = nullptr;
    return region;
  }
  pending_below_ = Region::nothing();
  passes_made_at_ = time;
  // The window takes the scene wherever it is drawn again (leave_scene): only the scene target
  // is cleared.
  clear_over(scene_->framebuffer(), below);
  split_cmd_ = split;
  split_below_ = &below;
  draw_list(list, scene_->framebuffer(), w, h, false, &region, &diff, true);
  folded_ = nullptr;
  split_cmd_ = SIZE_MAX;
  split_below_ = nullptr;
  scene_kept_ = true;
  return region;
}

void Renderer::draw_here(const DrawList& list) {
  if (!ready_) return;
  unsigned fbo = cur_fbo_;
  int w = cur_w_, h = cur_h_;
  bool flip = cur_flip_;
  const Region* region = region_;
  draw_list(list, fbo, w, h, flip, region, nullptr, false);
  cur_fbo_ = fbo;
  cur_w_ = w;
  cur_h_ = h;
  cur_flip_ = flip;
  ortho(proj_, static_cast<float>(w), static_cast<float>(h), flip);
  restore_state();
}

void Renderer::render_to(RenderTarget& t, const DrawList& list, std::optional<Color> clear) {
  render_to(t, list, clear, Region::everything());
}

const Region& Renderer::render_to_changes(RenderTarget& t, const DrawList& list, std::optional<Color> clear,
                                         FrameDiff& diff) {
  FrameDiff::Inputs in;
  in.time = time;
  in.stamp = [this](const Texture& tex) { return content_stamp(tex); };
  const Region& region = diff.compare(list, t.width(), t.height(), in);
  render_to(t, list, clear, region, &diff);
  return region;
}

void Renderer::render_to(RenderTarget& t, const DrawList& list, std::optional<Color> clear, const Region& where,
                         const FrameDiff* diff) {
  if (!ready_ || where.empty()) return;
  unsigned prev_fbo = cur_fbo_;
  int pw = cur_w_, ph = cur_h_;
  bool pflip = cur_flip_;
  finish_before_target();
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer());
  glViewport(0, 0, t.width(), t.height());
  if (clear) {
    glClearColor(clear->r, clear->g, clear->b, clear->a);
    GLbitfield bits = GL_COLOR_BUFFER_BIT | (t.depth_buffer() ? GL_DEPTH_BUFFER_BIT : 0);
    if (where.all) {
      glDisable(GL_SCISSOR_TEST);
      glClear(bits);
    } else {
      glEnable(GL_SCISSOR_TEST);
      for (const PixelRect& r : where.rects) {
        scissor_dst(r);
        glClear(bits);
      }
    }
  }
  glDisable(GL_SCISSOR_TEST);
  draw_list(list, t.framebuffer(), t.width(), t.height(), true, &where, diff);
  t.resolve();
  note_written(t);
  count_pass("drawn into a target", &t);
  // Back to whatever was being drawn (a render inside a callback).
  cur_fbo_ = prev_fbo;
  cur_w_ = pw;
  cur_h_ = ph;
  cur_flip_ = pflip;
  if (pw > 0) ortho(proj_, static_cast<float>(pw), static_cast<float>(ph), pflip);
  glBindFramebuffer(GL_FRAMEBUFFER, cur_fbo_);
}

void Renderer::reset_stats() {
  if (list_frame_ == frame_ || (list_frame_ < 0 && stats_.passes > 0)) {
    std::fprintf(stderr, "[graficos] frame %ld: %d passes\n%s", frame_, stats_.passes, pass_list_.c_str());
    pass_list_.clear();
  }
  stats_ = {};
  ++frame_;
}

void Renderer::count_pass(const char* what, const RenderTarget* into) {
  ++stats_.passes;
  if (list_frame_ != frame_ && list_frame_ >= 0) return;
  char line[160];
  if (into)
    std::snprintf(line, sizeof line, "  %s: %d x %d%s%s\n", what, into->width(), into->height(),
                  into->label.empty() ? "" : ", ", into->label.c_str());
  else
    std::snprintf(line, sizeof line, "  %s: %d x %d\n", what, cur_w_, cur_h_);
  pass_list_ += line;
}

Image Renderer::read_pixels(int x, int y, int w, int h, int fb_height) {
  if (!ready_ || w <= 0 || h <= 0) return {};
  Image img(w, h);
  if (img.empty()) return {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(w) * h * 4);
  glReadPixels(x, fb_height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  for (int row = 0; row < h; ++row)
    std::memcpy(img.data() + static_cast<std::size_t>(row) * w * 4,
                buf.data() + static_cast<std::size_t>(h - 1 - row) * w * 4, static_cast<std::size_t>(w) * 4);
  return img;
}

Image Renderer::read_target(RenderTarget& t) {
  if (!ready_) return {};
  Image img(t.width(), t.height());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.resolve_framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, img.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, cur_fbo_);
  return img;
}

}  // namespace platform::gfx
