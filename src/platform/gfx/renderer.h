// The OpenGL 3.3 core backend: draws DrawLists to the window or to render targets, compiles
// material shaders, uploads textures and reads pixels back. Needs a current GL context (the
// Window makes one); nothing else of the platform does, so headless runs never create this.
//
// The renderer's state (program, vertex array, blend, scissor) is its own between commands; a
// callback command may change any GL state and the renderer binds its state again after it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/damage.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/image.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"

namespace platform::gfx {

// An off-screen colour buffer whose picture is a texture. msaa > 1 renders into a multisampled
// buffer resolved into the texture at the end of each render.
class RenderTarget {
 public:
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();

  int width() const { return w_; }
  int height() const { return h_; }
  int msaa() const { return msaa_; }
  const TexturePtr& texture() const { return tex_; }
  unsigned framebuffer() const { return fbo_; }  // what GL draws into (the multisampled one when msaa)
  unsigned resolve_framebuffer() const { return resolve_fbo_ ? resolve_fbo_ : fbo_; }
  unsigned depth_buffer() const { return depth_; }
  // What the picture is for, named in the renderer's list of a frame's passes.
  std::string label;
  // Changes the size (contents are lost). False when GL refuses.
  bool resize(int w, int h);
  void resolve();

 private:
  friend class Renderer;
  RenderTarget() = default;
  bool build();
  void destroy();
  int w_ = 0, h_ = 0, msaa_ = 1;
  bool depth_wanted_ = false;
  bool mipmaps_ = false;
  unsigned fbo_ = 0, resolve_fbo_ = 0, color_tex_ = 0, msaa_rb_ = 0, depth_ = 0;
  TexturePtr tex_;
};
using RenderTargetPtr = std::shared_ptr<RenderTarget>;

// A compiled program with its uniform locations looked up by name (cached).
class ShaderProgram {
 public:
  ~ShaderProgram();
  unsigned id() const { return id_; }
  int uniform(const std::string& name);  // -1 when the program has no such uniform

 private:
  friend class Renderer;
  unsigned id_ = 0;
  std::unordered_map<std::string, int> loc_;
  // The uniforms every list draw sets, where they are and what they were last set to, so a draw
  // with the same values sends none of them again (known: whether the values are).
  struct Common {
    bool located = false, known = false;
    int proj = -1, viewport = -1, texture_size = -1, time = -1, texture = -1;
    float proj_value[16] = {};
    float viewport_value[2] = {}, texture_size_value[2] = {};
    float time_value = 0;
  } common_;
  // A program keeps its uniforms' values from draw to draw: a material that leaves one unset must
  // find the value it starts with (its initialiser in the source, or zero), not the last material's.
  // The uniforms the last material set (where, and the kind of value), and the starting values.
  struct Set {
    int location;
    std::size_t kind;  // the UniformValue alternative
  };
  std::vector<Set> set_by_last_, set_now_;
  std::unordered_map<int, UniformValue> initial_;
};

struct RenderStats {
  int draw_calls = 0;
  int vertices = 0;
  int triangles = 0;  // handed to GL to draw
  int screen_copies = 0;
  int texture_uploads = 0;
  // Pictures finished that a later draw of the frame reads (drawn into a target and sampled, a
  // framebuffer copy, a copy of the screen for a material, a 3D view): each one makes a software
  // renderer wait for all of its raster threads before the draw that reads it.
  int passes = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Call once the context is current. False (logged) when GL 3.3 core is unavailable.
  bool init();
  bool ready() const { return ready_; }

  // Draws a list into the window's framebuffer of size w x h (or into target), clearing first when
  // clear is set.
  void render(const DrawList& list, int w, int h, std::optional<Color> clear = std::nullopt);
  void render_to(RenderTarget& target, const DrawList& list, std::optional<Color> clear = Color(0, 0, 0, 0));
  // Only over part of the target (its pixels, top row first): the rest keeps its picture.
  void render_to(RenderTarget& target, const DrawList& list, std::optional<Color> clear, const Region& where,
                 const FrameDiff* diff = nullptr);
  // A target that keeps its picture from list to list, drawn again only where this list can differ
  // from the last one diff compared (see damage.h; all of it the first time, after diff.forget and
  // when the size changes). Returns the part drawn. Offscreen callbacks in the list do not run.
  const Region& render_to_changes(RenderTarget& target, const DrawList& list, std::optional<Color> clear,
                                  FrameDiff& diff);
  // Draws into the window's framebuffer, which still holds the last frame diff compared, only what
  // can differ from it (see damage.h); clears that part first when clear is set. Returns the part
  // drawn (nothing when nothing changed). Offscreen callbacks run first, all of them.
  // A list with a screen pass (the glow) is drawn up to its first pass into a target of the
  // window's size that keeps that picture between frames: only what changed there is drawn again,
  // and the window takes the picture from it where the pass's result can differ, which reaches
  // further than the change.
  const Region& render_changes(const DrawList& list, int w, int h, std::optional<Color> clear, FrameDiff& diff);
  // Draws a list into what is being drawn now, only over the part of it being drawn again (valid
  // inside callbacks: a screen pass draws its result with it).
  void draw_here(const DrawList& list);

  // msaa 1, 2 or 4; depth adds a depth buffer (3D views); mipmaps regenerates the texture's mipmaps
  // after each render.
  RenderTargetPtr create_target(int w, int h, int msaa = 1, bool depth = false, bool mipmaps = false);

  // Pixels of the window's framebuffer (or of a target), top row first. Empty on failure.
  Image read_pixels(int x, int y, int w, int h, int fb_height);
  Image read_target(RenderTarget& target);

  // Compiles (once per shader) and returns the program; null when it fails to compile (logged once).
  ShaderProgram* program_for(const Shader& shader);
  // Makes sure the texture is on the GPU; returns its GL name.
  unsigned upload(Texture& tex);
  // Binds the renderer's state again (after raw GL in a callback).
  void restore_state();

  // Copies what is being drawn now into a target (not multisampled), scaled with linear filtering
  // and upright like any target's picture; a multisampled picture is resolved first. For effects
  // that work on a small copy of the screen (bloom). Valid inside callbacks.
  // `where` limits the copy to part of dst (its pixels, top row first).
  void copy_current_to(RenderTarget& dst, const Region& where = Region::everything());
  // Copies one target's picture into another (not multisampled), scaled with linear filtering.
  void blit(RenderTarget& src, RenderTarget& dst, const Region& where = Region::everything());
  // A target's picture was drawn by raw GL (3D views): what shows it changed.
  void note_written(RenderTarget& t);
  // What changed a texture's pixels last (see FrameDiff::Inputs).
  std::uint64_t content_stamp(const Texture& t) const;

  // Inside a screen pass that composes (see ScreenPass), drawn over a picture kept apart: that
  // picture, the window's way up (rows from the bottom). Null otherwise: the picture below is on
  // the target itself.
  TexturePtr picture_below() const;

  // What is being drawn now (valid inside callbacks).
  unsigned current_framebuffer() const { return cur_fbo_; }
  int target_width() const { return cur_w_; }
  int target_height() const { return cur_h_; }

  const RenderStats& stats() const { return stats_; }
  // Starts the next frame's stats. With LMR_GL_PASSES=<n> in the environment, the passes of the
  // n-th frame (counted by these calls) are listed on the error output when it ends; with
  // LMR_GL_PASSES=all, those of every frame that has any.
  void reset_stats();
  // A pass of the frame (see RenderStats::passes) made by raw GL: what it is and its target.
  void count_pass(const char* what, const RenderTarget* into);

  double time = 0.0;  // fed to u_time
  // Before raw GL binds a target to draw into, within a frame. llvmpipe queues the work drawn so
  // far when the framebuffer changes, and a target drawn while that work is still queued stays
  // marked as being written: every later draw that reads its picture, in any frame, makes the
  // renderer finish what it has queued at that point (a wait for all of its threads). Finishing
  // the queued work first costs nothing extra (the switch waits for it anyway) and leaves the
  // picture free to read. Nothing on other renderers.
  void finish_before_target() const;
  // render_changes brings a list's first screen pass (the glow) up to date at most once in each span
  // of this many seconds of `time`, counted from 0 (0: every frame). A frame between draws what
  // changed straight onto the window and the pass's last result over it there; the picture kept
  // below the pass takes what changed since, and the pass makes its result again, on the next frame
  // that brings it up to date (a frame drawn whole always does). Each picture a software renderer
  // finishes costs it a wait for all of its threads: a frame between finishes only the window.
  double pass_interval = 0.0;
  // Inside a screen pass: its result is held back this frame, to be drawn as it was (see
  // pass_interval).
  bool passes_held() const { return passes_held_; }
  // Whether what render_changes last drew shows every screen pass up to date.
  bool passes_current() const { return pending_below_.empty(); }

 private:
  // region: null or all for the whole target; diff: the comparison that made the region (its
  // elements and what changed below its screen passes), null to draw whole commands in the region.
  void draw_list(const DrawList& list, unsigned fbo, int w, int h, bool flip_y, const Region* region = nullptr,
                 const FrameDiff* diff = nullptr, bool offscreen_done = false);
  struct Buffers;
  void upload_list(Buffers& buf, const DrawList& list, const std::vector<std::uint32_t>& ix);
  void upload_vertices(Buffers& buf, const std::vector<Vertex>& v, const std::vector<std::uint32_t>& ix);
  // Uploads, of the list's vertices, only those ix uses (a region's draw uses a part), and ix
  // renumbered to match.
  // The vertices a draw reads: the list's, then those a region's cuts added (numbered on from them).
  struct DrawnVertices {
    const std::vector<Vertex>& list;
    const std::vector<Vertex>& cut;
    std::size_t size() const { return list.size() + cut.size(); }
    const Vertex& operator[](std::size_t i) const { return i < list.size() ? list[i] : cut[i - list.size()]; }
  };
  void upload_used(Buffers& buf, const DrawnVertices& v, std::vector<std::uint32_t>& ix);
  void ensure_capacity(Buffers& buf, std::size_t vertices, std::size_t indices);
  struct Fold {
    std::size_t elements = 0;  // the diff's elements before this one are not drawn in the rectangle
    int texel = -1;            // of palette_ (-1: the plain clear)
    std::size_t patch0 = 0, patch1 = 0;  // its patches in patches_, by element
  };
  // Part of a rectangle where a flat fill drawn later than the rectangle's own layers (the middle of
  // a panel that a row of the region crosses) lands on exactly these whole pixels and on no other of
  // the rectangle: they are filled with its colour over the rectangle's, and the fill's triangles
  // [t0, t1) of the list's indices are not drawn in the rectangle.
  struct Patch {
    PixelRect at;
    std::size_t element = 0;
    std::uint32_t t0 = 0, t1 = 0;
    int texel = -1;
  };
  // Fills the region's rectangles of the current target (top row first) with c as a clear would,
  // in one draw; with folds (one per rectangle), those with a texel of palette_ take its colour,
  // and their patches that of their own texel.
  void fill_rects(const Region& where, const Color& c, const std::vector<Fold>* folds = nullptr);
  // Of a part drawn again over a clear: per rectangle, the flat layers the list draws first over all
  // of it (a panel's middle, a veil) folded into the colour it is cleared to, and the patches of
  // flat fills over those. GL blends them once in a texel of palette_ (kept for the next frames),
  // the rectangle is filled from it and the region draw skips them there: the same pixels, with
  // layers fewer to blend.
  void fold_flat_layers(const DrawList& list, const FrameDiff& diff, const Region& where, std::size_t split,
                        const Color& clear);
  void draw_elements(std::uint32_t first, std::uint32_t count);
  void run_callback(const DrawCmd& cmd, std::size_t pass_index, const FrameDiff* diff);
  void apply_blend(BlendMode b);
  void apply_clip(const std::optional<Rect>& clip);
  static PixelRect clip_pixels(const Rect& clip);
  void apply_scissor(const PixelRect& r);  // in the current target's pixels, top row first
  static void scissor_dst(const PixelRect& r);  // in a target's pixels, top row first
  void copy_screen(bool mipmaps);
  // The picture below the first screen pass is finished in scene_: the window takes it over
  // `where` (null: all of it) and what follows is drawn on the window.
  void leave_scene(const Region* where, bool copy);
  ShaderProgram* bind_program(const DrawCmd& cmd, unsigned tex_gl, Vec2 tex_size);
  void use_program(ShaderProgram* prog, unsigned tex_gl, Vec2 tex_size);

  bool ready_ = false;
  // One set of buffers per nesting level: a list drawn from a callback (render_to inside a frame)
  // must not overwrite the vertices of the list that is still being drawn.
  struct Group {
    std::uint32_t first = 0, count = 0;
    bool solid = false;
  };
  struct Piece {
    std::uint32_t first = 0, count = 0;
    PixelRect scissor;
    std::size_t group0 = 0, group1 = 0;  // its groups in Buffers::piece_groups (none: draw it whole)
  };
  struct Run {
    std::uint32_t first, end;
    bool solid;
    float x0, y0, x1, y1;
  };
  struct Batch {
    bool solid;
    std::size_t head, tail;  // first and last run, chained through Buffers::members
  };
  struct Buffers {
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::size_t vcap = 0, icap = 0;
    std::vector<std::vector<Group>> groups;  // per command of the list drawn at this level
    std::vector<std::uint32_t> sorted;
    // Drawing a region: what each command draws under which rectangle.
    std::vector<Piece> pieces;
    std::vector<std::pair<std::size_t, std::size_t>> cmd_pieces;
    std::vector<std::uint32_t> raw;  // the pieces' indices before grouping
    std::vector<Group> piece_groups;
    // A region's draw: the vertices its triangles cut at a rectangle's edges add after the list's
    // own (numbered on from them).
    std::vector<Vertex> cut;
    // A region's draw: where each vertex it uses goes in the packed copy it uploads.
    std::vector<std::uint32_t> slot;
    std::vector<Vertex> packed;
    // Scratch of group_solid.
    std::vector<Run> runs;
    std::vector<Batch> batches;
    std::vector<std::size_t> members;
    // Scratch of fill_rects.
    std::vector<Vertex> fill_vertices;
    std::vector<std::uint32_t> fill_indices;
  };
  std::vector<Fold> folds_;
  std::vector<Patch> patches_;
  std::vector<std::size_t> met_;  // scratch of fold_flat_layers
  // Of an element's triangles reaching into a rectangle: the first run of one plain colour that
  // covers a rectangle of whole pixels (`at`, inside the clip) with nothing of the element before it
  // there; triangles [t0, t1) from the element's first index. `at` empty: none.
  struct FlatRun {
    PixelRect at;
    std::uint32_t t0 = 0, t1 = 0;
    std::array<std::uint16_t, 4> colour{};
  };
  FlatRun flat_run(const DrawList& list, const ListElement& el, const PixelRect& r, const PixelRect& clip);
  std::unordered_map<std::uint64_t, FlatRun> patch_runs_;  // by element content and rectangle
  std::vector<std::pair<PixelRect, int>> fill_pieces_;  // scratch of fill_rects
  std::vector<int> fill_cuts_;
  const Region* folded_ = nullptr;  // the region folds_ is for (its rectangles, in order)
  RenderTargetPtr palette_;
  std::unordered_map<std::uint64_t, int> palette_keys_;
  // The palette's texel of the bare clear, when the palette fills part of this frame's region: the
  // plain rectangles take it too, and the region is filled with one program.
  int clear_texel_ = -1;
  bool group_solid(const DrawnVertices& v, const std::uint32_t* in, std::uint32_t first, std::uint32_t end,
                   std::uint32_t* out, std::vector<Group>& groups, Buffers& buf);
  std::vector<Buffers> bufs_;
  int depth_ = 0;
  const Region* region_ = nullptr;  // the part of the current target being drawn; null: all of it
  Buffers& buffers();
  // Reorders each default-shader command's triangles into few groups of plain-colour and of
  // textured ones where that changes no pixel; returns the indices to draw with.
  const std::vector<std::uint32_t>& sort_solid(const DrawList& list, Buffers& buf);
  std::unique_ptr<ShaderProgram> default_prog_, solid_prog_, palette_prog_;
  std::unordered_map<std::uint64_t, std::unique_ptr<ShaderProgram>> programs_;
  std::unordered_map<std::uint64_t, bool> failed_;
  unsigned screen_tex_ = 0, screen_fbo_ = 0;
  RenderTargetPtr resolve_tmp_;  // copy_current_to of a multisampled picture
  int screen_w_ = 0, screen_h_ = 0;
  bool screen_has_mips_ = false;
  // The picture below the first screen pass of the frames render_changes draws, kept between
  // frames while `scene_kept_`; while a frame is drawn, its first pass's command and the part of
  // that picture drawn again.
  RenderTargetPtr scene_;
  bool scene_kept_ = false;
  // Frames that held the passes back: what changed below the first pass since it was last brought
  // up to date (not yet drawn into scene_), and the `time` it was.
  Region pending_below_ = Region::nothing();
  double passes_made_at_ = 0.0;
  bool passes_held_ = false;
  bool drew_last_ = false;  // the last render_changes drew something
  std::size_t split_cmd_ = SIZE_MAX;
  const Region* split_below_ = nullptr;
  unsigned below_fbo_ = 0;    // where copy_current_to reads the picture drawn so far (0: the current target)
  bool below_shown_ = false;  // picture_below gives it
  unsigned cur_fbo_ = 0;
  int cur_w_ = 0, cur_h_ = 0;
  bool cur_flip_ = false;
  float proj_[16] = {};
  // The program in use and the texture on unit 0 as use_program left them (null / ~0: not known;
  // whatever else binds either forgets them).
  ShaderProgram* bound_prog_ = nullptr;
  unsigned bound_tex_ = ~0u;
  RenderStats stats_;
  // The frame whose passes are listed (0: none, -1: all) and this frame's number, and what is listed.
  long list_frame_ = 0, frame_ = 1;
  std::string pass_list_;
};

// Compiles and links a program from desktop GLSL 3.30 sources, in this build's dialect (see
// glsl.h); attributes 0, 1, 2 are a_pos, a_uv, a_color unless the source places them. Needs a
// current context; 0 on failure, logged with the program's name.
unsigned compile_program(std::string_view vertex, std::string_view fragment, const std::string& name);

// The whole desktop sources of a material's stages (no GL needed): the renderer's prelude with
// the fragment body, and the vertex source or the default one when it is empty.
std::string material_fragment_source(std::string_view body);
std::string material_vertex_source(std::string_view vertex);

// Whether a GL context made by the platform is current (textures free GPU memory only then).
bool gl_available();

}  // namespace platform::gfx
