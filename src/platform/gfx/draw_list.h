// DrawList: a recorded frame (or part of one) of 2D drawing. Pure CPU: every shape is tessellated
// into triangles here (with a one-pixel feathered edge when antialiased), so the GL renderer only
// uploads vertices and issues one draw call per batch. Batches break only when the texture,
// material, blend mode or clip rect changes, or at a custom callback.
//
// State stacks apply to what is recorded after them: a transform (multiplied onto the current one),
// a clip rect (given in local coordinates, kept as the bounding box in target pixels, intersected
// with the enclosing clip), a colour multiplier, a material and a blend mode.
//
// Coordinates are target pixels with y down. Angles are radians, clockwise on screen.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/material.h"
#include "platform/gfx/region.h"
#include "platform/gfx/stylebox.h"
#include "platform/gfx/texture.h"

namespace platform::gfx {

class Renderer;

// The uv of plain-colour vertices: the default shader skips the texture for them.
inline constexpr Vec2 SOLID_UV{-1.f, -1.f};

// Colours travel as four 16-bit channels covering 0..COLOR_RANGE, so tints above 1 brighten.
inline constexpr float COLOR_RANGE = 4.f;

struct Vertex {
  Vec2 pos;
  Vec2 uv;
  std::uint16_t color[4];

  static Vertex make(Vec2 pos, Vec2 uv, const Color& c) {
    // Rounds to nearest (the value is never negative, so adding a half and truncating does).
    auto q = [](float v) {
      return static_cast<std::uint16_t>(std::clamp(v, 0.f, COLOR_RANGE) / COLOR_RANGE * 65535.f + 0.5f);
    };
    return Vertex{pos, uv, {q(c.r), q(c.g), q(c.b), q(c.a)}};
  }
  Color get_color() const {
    auto f = [](std::uint16_t v) { return v / 65535.f * COLOR_RANGE; };
    return {f(color[0]), f(color[1]), f(color[2]), f(color[3])};
  }
};

// A pass over the picture drawn so far (a glow made from it, say). `draw` brings what the pass keeps
// from the picture below up to date where that picture changed (`changed`, in target pixels: all of
// it when the whole frame is drawn) and draws the pass's result with Renderer::draw_here. The result
// at a pixel depends on the picture below within `reach` pixels of it (-1: anywhere) and on `key`
// (everything else it depends on: its parameters, its identity), and `draw` reads the picture below
// only within `reach` of what changed. So a frame that draws only what changed gives the pass what
// changed below it and redraws its result wherever that can differ.
//
// A pass that `composes` draws over every pixel of the target it is drawn on, in place of the
// picture below as well: where Renderer::picture_below gives that picture as a texture, the pass
// draws it with its result, and the renderer need not copy it to the target first.
struct ScreenPass {
  int reach = -1;
  bool composes = false;
  std::uint64_t key = 0;
  std::function<void(Renderer&, const Region& changed)> draw;
};

struct DrawCmd {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  TexturePtr texture;  // never null for triangle commands
  MaterialPtr material;
  BlendMode blend = BlendMode::Normal;
  std::optional<Rect> clip;  // target pixels
  // When set, the command draws nothing itself and the renderer calls this instead, with its own
  // state bound again afterwards (off-screen views, 3D, anything drawn with raw GL).
  std::function<void(Renderer&)> callback;
  // The callback only renders into other targets (views drawn in the frame) and neither draws on
  // nor reads the target the list is drawn into: a frame may run it before drawing anything.
  bool offscreen = false;
  // Set with the callback for a screen pass (the callback runs the pass over the whole target).
  std::shared_ptr<const ScreenPass> pass;
};

// What an element's triangles are, apart from the state they are drawn with: a hash of its vertices
// (from the lowest it uses to the highest) and of its triangles (numbered from that lowest vertex),
// and the box of those vertices in target pixels. The same triangles anywhere in a list give the
// same content.
struct ElementContent {
  std::uint64_t hash = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Of the `count` indices at idx into verts; scratch is working room.
ElementContent element_content(const Vertex* verts, const std::uint32_t* idx, std::size_t count,
                               std::vector<std::uint32_t>& scratch);

// An element whose content a list already knows (it was played back or captured whole).
struct KnownElement {
  std::uint32_t first_index = 0, index_count = 0;
  ElementContent content;
};

// What one stretch of a list recorded (a control's own drawing, say), kept to be played again: the
// same vertices in target pixels, triangles, batch breaks and element ends.
struct DrawPiece {
  struct Run {
    std::uint32_t index_count = 0;
    TexturePtr texture;
    MaterialPtr material;
    BlendMode blend = BlendMode::Normal;
    std::optional<Rect> clip;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // from the piece's first vertex
  std::vector<Run> runs;               // in order; the first may continue the batch before it
  std::vector<std::uint32_t> marks;    // element ends, from the piece's first index
  std::vector<KnownElement> elements;  // from the piece's first index
  bool solid_shape = false;
};

class DrawList {
 public:
  void clear();
  bool empty() const { return cmds_.empty(); }
  // Room for this many more vertices and indices (a frame like the last one grows no storage).
  void reserve(std::size_t vertices, std::size_t indices) {
    verts_.reserve(verts_.size() + vertices);
    idx_.reserve(idx_.size() + indices);
  }

  // State.
  void push_transform(const Transform2D& t);
  void pop_transform();
  const Transform2D& transform() const { return xf_.back(); }
  void push_clip(const Rect& local);
  void pop_clip();
  std::optional<Rect> clip() const { return clip_.back(); }
  void push_modulate(const Color& c);  // multiplied onto the current one
  void pop_modulate();
  // A tint over what is drawn until pop_tint, applied to its colours after the modulates pushed
  // inside it (themselves as if none were pushed before): what is drawn under it comes out the same
  // as drawing it under no tint and then tint_since with this one. Not nested.
  void push_tint(const Color& c);
  void pop_tint();
  // The modulate and tint together. Reading it marks the drawing as one that depends on it (see
  // modulate_read).
  Color modulate() const {
    mod_read_ = true;
    return tinted_ ? mod_.back() * tint_ : mod_.back();
  }
  // Whether anything drawn since clear_modulate_read asked for the modulate: a drawing that did
  // not is the same under any modulate but for its colours multiplied by it.
  bool modulate_read() const { return mod_read_; }
  void clear_modulate_read() { mod_read_ = false; }
  void push_material(MaterialPtr m);  // null: the default shader
  const MaterialPtr& material() const { return mat_.back(); }
  BlendMode blend() const { return blend_.back(); }
  void pop_material();
  void push_blend(BlendMode b);
  void pop_blend();

  // Shapes. Widths are in local units; `aa` adds a feathered pixel edge.
  void rect(const Rect& r, const Color& c, bool aa = false);
  void rect_outline(const Rect& r, const Color& c, float width = 1.f, bool aa = false);
  // A texture (or a region of it, in its pixels) stretched over dst.
  void texture_rect(const TexturePtr& tex, const Rect& dst, const Color& c = Color(),
                    std::optional<Rect> src_region = std::nullopt);
  // Tiled: the texture repeats every tile_size over dst (needs a repeating texture).
  void texture_tiled(const TexturePtr& tex, const Rect& dst, Vec2 tile_size, const Color& c = Color());
  void circle(Vec2 center, float radius, const Color& c, bool aa = true, int segments = 0);
  void arc(Vec2 center, float radius, float start, float end, int segments, const Color& c, float width = 1.f,
           bool aa = true);
  void line(Vec2 a, Vec2 b, const Color& c, float width = 1.f, bool aa = true);
  void polyline(std::span<const Vec2> pts, const Color& c, float width = 1.f, bool aa = true, bool closed = false,
                bool round_caps = false);
  // A polyline with a width and colour per point (tapering strokes).
  void polyline_profile(std::span<const Vec2> pts, std::span<const float> widths, std::span<const Color> colors,
                        bool aa = true, bool round_caps = true);
  // Filled polygon (simple, convex or concave). colors: one for all or one per point; uvs: none or
  // one per point (texture coordinates 0..1).
  void polygon(std::span<const Vec2> pts, std::span<const Color> colors, std::span<const Vec2> uvs = {},
               const TexturePtr& tex = nullptr, bool aa = false);
  void polygon(std::span<const Vec2> pts, const Color& c, bool aa = true) {
    polygon(pts, std::span(&c, 1), {}, nullptr, aa);
  }
  // Raw triangles in local coordinates (indices into verts).
  void triangles(std::span<const Vertex> verts, std::span<const std::uint32_t> indices,
                 const TexturePtr& tex = nullptr);
  void style_box(const StyleBox& sb, const Rect& r);
  // What was drawn since the last transform change is one element of its own (FrameDiff compares
  // it apart): many small moving pieces in one call then change only their own pixels.
  void end_element() { mark(); }
  // Runs fn when the renderer reaches this point of the list; fn may draw anything on the target
  // (a frame with such a callback is drawn whole).
  void callback(std::function<void(Renderer&)> fn);
  // Runs fn, which only renders into other targets, before the commands that follow it are drawn.
  void offscreen_callback(std::function<void(Renderer&)> fn);
  void screen_pass(ScreenPass pass);
  // Appends another list (its commands keep their own clips, transformed nowhere).
  void append(const DrawList& other);

  // A place in the list, to capture what was recorded after it.
  struct Position {
    std::size_t vertices = 0, indices = 0, commands = 0, marks = 0, known = 0;
  };
  Position position() const { return {verts_.size(), idx_.size(), cmds_.size(), marks_.size(), known_.size()}; }
  // Copies what was recorded since `from` into `piece`, with the content of its elements (which the
  // list then knows too); false (and nothing kept) when that holds a callback or a screen pass,
  // which cannot be played again safely.
  bool capture(const Position& from, DrawPiece& piece);
  // Records the piece again at this point: the result is what recording the same shapes under the
  // same state would give, batches joined with the command before as recording would join them.
  void replay(const DrawPiece& piece);
  // The same, with every colour multiplied by `tint` (as a piece recorded under no modulate, played
  // under this one); its elements' content is then worked out anew.
  void replay(const DrawPiece& piece, const Color& tint);
  // Multiplies the colours of what was recorded since `from` by tint (as push_tint would have),
  // forgetting the content known of its elements.
  void tint_since(const Position& from, const Color& tint);
  // Drops what was recorded since `from`, as if it never was (the state stacks stay).
  void truncate(const Position& from);

  // Recorded data.
  const std::vector<Vertex>& vertices() const { return verts_; }
  const std::vector<std::uint32_t>& indices() const { return idx_; }
  const std::vector<DrawCmd>& commands() const { return cmds_; }
  // Index positions where one drawing call's triangles end and the next one's begin (at every
  // change of transform), ascending: the pieces a frame is compared by.
  const std::vector<std::uint32_t>& element_marks() const { return marks_; }
  // Elements whose content is known without looking at their vertices, ascending: those of pieces
  // played back or captured (an element of the list that does not match one exactly is not).
  const std::vector<KnownElement>& known_elements() const { return known_; }

  // Low-level: reserve n vertices in the current batch for texture tex; returns the first index.
  // Positions given to emit_vertex are local (the transform is applied) and colours are modulated.
  std::uint32_t begin_shape(const TexturePtr& tex);
  void emit_vertex(Vec2 local, Vec2 uv, const Color& c);
  void emit_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

 private:
  void fill_convex_aa(std::span<const Vec2> pts, const Color& c, bool aa, float feather = 1.f,
                      const Color* outer = nullptr);
  // Returns the first vertex: outer point k at that + 2k, inner point k right after it.
  std::uint32_t ring(std::span<const Vec2> outer, std::span<const Vec2> inner, const Color& co, const Color& ci,
                     bool closed = true);
  // A ring along a row of vertices already emitted (point k at row + k * stride), which it shares
  // rather than emitting them again: the row is its inner side when `outside`, its outer side
  // otherwise. The same triangles as ring() with the row's points and colours.
  void ring_beside(std::uint32_t row, std::uint32_t stride, std::span<const Vec2> pts, const Color& c, bool outside);
  // A rounded box with one radius and one border width, unrotated and unscaled, drawn as its four
  // corners from a picture of one corner (arcs of `det` chords) on the solid page, its edges from
  // that picture's straight part and its inside as plain rects: some twenty triangles instead of
  // the rings' eighty. fill: none for a hollow box; rim: the colour the feather fades; centred: the
  // feather straddles the edge (a borderless fill's) rather than growing out of it; shadow: how far
  // a shadow of colour `shade` right under the box reaches beyond it, drawn in the same picture
  // (none: 0). False (nothing drawn) when the box is not such a box or its picture does not fit.
  bool box_from_corner(const Rect& r, float radius, float border, const Color* fill, const Color& edge, const Color& rim,
                       float feather, int det, bool centred, float shadow, const Color& shade);
  float pixel_scale() const;  // local units per target pixel
  void zigzag(std::uint32_t base, std::size_t n, std::uint32_t stride);
  // Whether a shape with this state goes on in the last command rather than a new one.
  bool continues_batch(const TexturePtr& tex, const MaterialPtr& mat, BlendMode blend,
                       const std::optional<Rect>& clip) const {
    return !cmds_.empty() && !cmds_.back().callback && cmds_.back().texture->id() == tex->id() &&
           cmds_.back().material == mat && cmds_.back().blend == blend && cmds_.back().clip == clip &&
           !(mat && mat->reads_screen);
  }

  std::vector<Vertex> verts_;
  std::vector<std::uint32_t> idx_;
  std::vector<DrawCmd> cmds_;
  std::vector<std::uint32_t> marks_;
  std::vector<KnownElement> known_;
  std::vector<std::uint32_t> scratch_;
  void mark() {
    auto n = static_cast<std::uint32_t>(idx_.size());
    if (n && (marks_.empty() || marks_.back() != n)) marks_.push_back(n);
  }
  std::vector<Transform2D> xf_{Transform2D{}};
  std::vector<std::optional<Rect>> clip_{std::nullopt};
  std::vector<Color> mod_{Color()};
  mutable bool mod_read_ = false;
  Color tint_, saved_tint_;
  bool tinted_ = false, saved_tinted_ = false;
  std::vector<MaterialPtr> mat_{nullptr};
  std::vector<BlendMode> blend_{BlendMode::Normal};
  bool solid_shape_ = false;
};

// Points of a rounded rectangle outline, clockwise from the top-left corner (radii clamped to fit).
std::vector<Vec2> rounded_rect_points(const Rect& r, float tl, float tr, float br, float bl, int detail);

}  // namespace platform::gfx
