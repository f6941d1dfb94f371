#include "platform/fx/lights2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/fx/shaders.h"
#include "platform/gfx/renderer.h"

namespace platform::fx {

std::vector<PointLight2D> lights_for(const LitPicture& pic, const gfx::Rect& dst,
                                     std::span<const PointLight2D> lights) {
  struct Scored {
    float score;
    const PointLight2D* l;
  };
  std::vector<Scored> s;
  for (const auto& l : lights) {
    if (!l.enabled || !(l.layer & pic.light_mask) || l.energy <= 0.f) continue;
    float dx = std::max({dst.left() - l.position.x, 0.f, l.position.x - dst.right()});
    float dy = std::max({dst.top() - l.position.y, 0.f, l.position.y - dst.bottom()});
    float d = std::sqrt(dx * dx + dy * dy);
    if (d >= l.radius) continue;
    s.push_back({l.energy * (1.f - d / l.radius), &l});
  }
  std::stable_sort(s.begin(), s.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::vector<PointLight2D> out;
  for (std::size_t i = 0; i < s.size() && i < 4; ++i) out.push_back(*s[i].l);
  return out;
}

void draw_lit(gfx::DrawList& list, LitPicture& pic, const gfx::Rect& dst, std::span<const PointLight2D> lights,
              gfx::Color ambient) {
  if (!pic.material) pic.material = material("luz2d");
  if (!pic.material) {
    list.texture_rect(pic.diffuse, dst);
    return;
  }
  const auto& xf = list.transform();
  gfx::Vec2 a = xf.apply(dst.pos), b = xf.apply(dst.pos + dst.size);
  gfx::Rect on_target{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
  // Lights are given in the list's local coordinates; the shader works in target pixels.
  std::vector<PointLight2D> moved(lights.begin(), lights.end());
  float scale = std::sqrt(std::abs(xf.determinant()));
  for (auto& l : moved) {
    l.position = xf.apply(l.position);
    l.radius *= scale;
    l.height *= scale;
  }
  auto use = lights_for(pic, on_target, moved);
  auto& m = *pic.material;
  m.set("usa_normales", pic.normal_map ? 1 : 0);
  if (pic.normal_map) m.set("normales", pic.normal_map);
  m.set("especular", pic.specular);
  m.set("brillo_esp", pic.shininess);
  m.set("ambiente_luz", glm::vec3(ambient.r, ambient.g, ambient.b));
  m.set("n_luces", static_cast<int>(use.size()));
  char name[48];
  for (std::size_t i = 0; i < use.size(); ++i) {
    const auto& l = use[i];
    std::snprintf(name, sizeof name, "luz_pos[%zu]", i);
    m.set(name, glm::vec3(l.position.x, l.position.y, l.height));
    std::snprintf(name, sizeof name, "luz_col[%zu]", i);
    m.set(name, gfx::Color(l.color.r * l.energy, l.color.g * l.energy, l.color.b * l.energy, 1.f));
    std::snprintf(name, sizeof name, "luz_radio[%zu]", i);
    m.set(name, l.radius);
  }
  list.push_material(pic.material);
  list.texture_rect(pic.diffuse, dst);
  list.pop_material();
}

// The glow's two small copies of the screen, side by side in one target, and the materials that
// make and add it.
struct PostPass::Glow {
  // The quarter copy at the left, already thresholded, the far copy (a sixteenth of the screen)
  // `kGap` texels right of it. The glow on the quarter's grid is worked out from them where it is
  // added, with no picture of its own to finish first.
  gfx::RenderTargetPtr copies;
  // A half-size copy of the framebuffer, where no picture below is kept apart to make the copies
  // from: its texels are the half texels the copies' shaders work out from the screen.
  gfx::RenderTargetPtr half;
  gfx::TexturePtr shown = gfx::Texture::external(0, 1, 1);  // `copies`, for the list recorded before it exists
  gfx::MaterialPtr quarter = fx::material("postfx_cuarto");
  gfx::MaterialPtr shrink = fx::material("postfx_lejano");
  // Both share one program, whose uniforms keep what the other set last: each sets `componer`.
  gfx::MaterialPtr add = summing(fx::material("postfx_suma"), false);
  gfx::MaterialPtr compose = summing(fx::material("postfx_suma"), true);  // over a picture kept apart
  static gfx::MaterialPtr summing(gfx::MaterialPtr m, bool composes) {
    if (m) {
      if (composes) m->blend = gfx::BlendMode::Replace;
      m->set("componer", composes ? 1 : 0);
    }
    return m;
  }
  gfx::DrawList list, result;
  static constexpr int kGap = 2;
  int hw = 1, hh = 1, fw = 1, fh = 1, qw = 1, qh = 1;  // the half, far and quarter sizes
  // What the small copies were last made from: a pass drawn into another target starts over.
  unsigned from_fbo = ~0u;
  int from_w = 0, from_h = 0;
  float from_umbral = -1.f;
  // The reach worked out last, for a screen of this size.
  int reach_w = -1, reach_h = -1, reach = -1;

  bool ready() const { return quarter && shrink && add; }

  static void fit(gfx::Renderer& r, gfx::RenderTargetPtr& t, int w, int h, bool& remade) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (t && t->width() == w && t->height() == h) return;
    remade = true;
    if (!t)
      t = r.create_target(w, h);
    else
      t->resize(w, h);
  }
  // The texels of a copy of size (dw, dh) that a change over `from` (texels of a picture of size
  // (sw, sh)) reaches through linear filtering, with `spread` texels to spare each side beyond the
  // one the filter reads (the far copy's taps reach four half texels, half of one of its own).
  static gfx::Region scaled(const gfx::Region& from, int sw, int sh, int dw, int dh, int spread = 1) {
    if (from.all) return from;
    gfx::Region out = gfx::Region::nothing();
    double kx = double(dw) / sw, ky = double(dh) / sh;
    for (const gfx::PixelRect& q : from.rects) {
      gfx::PixelRect r{int(std::floor(q.x0 * kx)) - 1 - spread, int(std::floor(q.y0 * ky)) - 1 - spread,
                       int(std::ceil(q.x1 * kx)) + 1 + spread, int(std::ceil(q.y1 * ky)) + 1 + spread};
      r = r.intersection({0, 0, dw, dh});
      if (!r.empty()) out.rects.push_back(r);
    }
    return out;
  }
  // One rectangle over all of a region: the far copy reads a wide block of the screen under each
  // texel, so drawing more of it than changed costs a few texels, while every rectangle costs the
  // software renderer a draw of its own.
  static gfx::Region covering(const gfx::Region& a) {
    if (a.all || a.rects.size() <= 1) return a;
    gfx::PixelRect box = a.rects.front();
    for (const gfx::PixelRect& q : a.rects)
      box = {std::min(box.x0, q.x0), std::min(box.y0, q.y0), std::max(box.x1, q.x1), std::max(box.y1, q.y1)};
    return gfx::Region{false, {box}};
  }
  static gfx::Region joined(const gfx::Region& a, const gfx::Region& b) {
    if (a.all || b.all) return gfx::Region::everything();
    gfx::Region both = a;
    both.rects.insert(both.rects.end(), b.rects.begin(), b.rects.end());
    return covering(both);
  }
  // Inside the frame: the screen so far, shrunk to a quarter (its bright parts already picked out
  // by the threshold) and to a sixteenth, both in one pass into `copies`, made again only where the
  // screen changed (`changed`, in its pixels). One pass: each pass into a small target makes a
  // software renderer finish the work queued before it. Both copies are made as from a half copy of
  // the screen: from the picture below where the renderer keeps it in a texture, its texels worked
  // out on the spot; else from a half copy of the framebuffer taken first, by the same shaders, each
  // tap then falling on a texel's centre, so both ways give the same pixels but for rounding. Only
  // where the screen changed, because elsewhere the screen may still hold the last frame's finished
  // picture; overlapping rectangles make the same texels twice, to the same values.
  void build(gfx::Renderer& r, float umbral, gfx::Region changed) {
    int w = r.target_width(), h = r.target_height();
    hw = std::max(1, w / 2), hh = std::max(1, h / 2), fw = std::max(1, w / 16), fh = std::max(1, h / 16);
    qw = std::max(1, w / 4), qh = std::max(1, h / 4);
    bool remade = false;
    fit(r, copies, qw + kGap + fw, std::max(qh, fh), remade);
    gfx::TexturePtr below = r.picture_below();
    if (!below) fit(r, half, hw, hh, remade);
    if (remade || from_fbo != r.current_framebuffer() || from_w != w || from_h != h || from_umbral != umbral)
      changed = gfx::Region::everything();
    from_fbo = r.current_framebuffer();
    from_w = w;
    from_h = h;
    from_umbral = umbral;
    if (changed.empty()) return;
    gfx::Region in_half = scaled(changed, w, h, hw, hh);
    gfx::Region in_quarter = scaled(in_half, hw, hh, qw, qh);
    gfx::Region in_far = covering(scaled(in_half, hw, hh, fw, fh));
    gfx::Region where = in_quarter;
    if (!where.all)
      for (gfx::PixelRect q : in_far.rects) where.rects.push_back({q.x0 + qw + kGap, q.y0, q.x1 + qw + kGap, q.y1});
    if (!below) {
      // The half texels the copies read there, from the framebuffer.
      r.copy_current_to(*half, joined(scaled(in_quarter, qw, qh, hw, hh), scaled(in_far, fw, fh, hw, hh)));
      below = half->texture();
    }
    // Two shapes, one shader each: a software renderer runs both sides of a branch its pixels
    // take apart, so one shader for both copies would cost every quarter texel the far copy's taps.
    for (const gfx::MaterialPtr& m : {quarter, shrink}) {
      m->set("mitad", gfx::Vec2(float(hw), float(hh)));
      m->set("volteo", r.picture_below() ? 1 : 0);
    }
    quarter->set("cuarto", gfx::Vec2(float(qw), float(qh)));
    quarter->set("umbral", umbral);
    shrink->set("lejano", gfx::Vec2(float(fw), float(fh)));
    shrink->set("lejano_x", float(qw + kGap));
    list.clear();
    list.push_material(quarter);
    list.texture_rect(below, {{0, 0}, {float(qw), float(qh)}});
    list.pop_material();
    list.push_material(shrink);
    list.texture_rect(below, {{float(qw + kGap), 0}, {float(fw), float(fh)}});
    list.pop_material();
    // The gap and what lies below the far copy stay black, for the compose's taps at the copies'
    // edges to weigh.
    r.render_to(*copies, list, remade ? std::optional(gfx::Color(0, 0, 0, 1)) : std::nullopt, where);
    shown->set_external(r.upload(*copies->texture()), copies->width(), copies->height());
  }
};

// How far the glow carries a change of the screen along a side of n pixels, in pixels: follows
// every texel of the copies back to the span of screen pixels it is made from. A linear tap reads
// the two texels around it (both counted, even where one weighs nothing); the half samples the
// screen at its texels' centres, the far copy the half at its taps around them, the bright picture
// the half and the far copy at its centres, and the screen samples the bright picture.
static int glow_reach_along(int n) {
  using Span = std::pair<int, int>;
  // The copy of m texels that samples src at each texel's centre moved by each of the offsets (in
  // texels of src).
  auto taps = [](const std::vector<Span>& src, int m, std::initializer_list<double> offsets) {
    int k = static_cast<int>(src.size());
    std::vector<Span> out(static_cast<std::size_t>(m), Span{INT_MAX, INT_MIN});
    for (int i = 0; i < m; ++i)
      for (double o : offsets) {
        int a = static_cast<int>(std::floor((i + 0.5) * k / m + o - 0.5));
        const Span& lo = src[static_cast<std::size_t>(std::clamp(a, 0, k - 1))];
        const Span& hi = src[static_cast<std::size_t>(std::clamp(a + 1, 0, k - 1))];
        Span& s = out[static_cast<std::size_t>(i)];
        s = {std::min({s.first, lo.first, hi.first}), std::max({s.second, lo.second, hi.second})};
      }
    return out;
  };
  n = std::max(1, n);
  std::vector<Span> screen(static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p) screen[static_cast<std::size_t>(p)] = {p, p};
  int q = std::max(1, n / 4);
  auto half = taps(screen, std::max(1, n / 2), {0.0});
  auto sixteenth = taps(half, std::max(1, n / 16), {-3.0, -1.0, 1.0, 3.0});
  auto bright = taps(half, q, {0.0}), far = taps(sixteenth, q, {0.0});
  for (std::size_t i = 0; i < bright.size(); ++i)
    bright[i] = {std::min(bright[i].first, far[i].first), std::max(bright[i].second, far[i].second)};
  auto shown = taps(bright, n, {0.0});
  int reach = 0;
  for (int p = 0; p < n; ++p) {
    const Span& s = shown[static_cast<std::size_t>(p)];
    reach = std::max({reach, p - s.first, s.second - p});
  }
  return reach;
}

// On a screen of w x h pixels, with two pixels to spare for the renderer's rounding: about 30 on
// the usual sizes.
static int glow_reach(int w, int h) {
  return std::max(glow_reach_along(w), glow_reach_along(h)) + 2;
}

PostPass::PostPass() : mat_(fx::material("postfx")) {}
PostPass::~PostPass() = default;

void PostPass::use_bloom(bool on) {
  if (on == bloom_) return;
  bloom_ = on;
  if (!mat_) return;
  auto next = fx::material(on ? "postfx" : "postfx_sin_bloom");
  if (!next) return;
  for (const auto& [k, v] : mat_->params()) next->set(k, v);  // the scene's values carry over
  mat_ = next;
}

void PostPass::draw(gfx::DrawList& list, gfx::Vec2 size) const {
  if (!enabled || !mat_) return;
  auto vec3 = [&](const char* name) {
    if (auto* v = mat_->get(name))
      if (auto* t = std::get_if<glm::vec3>(v)) return *t;
    return glm::vec3(1, 1, 1);
  };
  float sat = mat_->get_float("saturacion", 1.f), con = mat_->get_float("contraste", 1.f);
  float bloom = bloom_ ? mat_->get_float("bloom", 0.18f) : 0.f;
  glm::vec3 tint = vec3("tinte");
  if (std::abs(sat - 1.f) > 1e-4f || std::abs(con - 1.f) > 1e-4f) {
    list.push_material(mat_);
    list.rect({{0, 0}, size}, gfx::Color(1, 1, 1, 1));
    list.pop_material();
    return;
  }
  if (bloom > 0) {
    if (!glow_) const_cast<PostPass*>(this)->glow_ = std::make_unique<Glow>();
    Glow* g = glow_.get();
    if (g->ready()) {
      float umbral = mat_->get_float("umbral", 0.82f);
      std::uint32_t bu, bb;
      std::memcpy(&bu, &umbral, 4);
      std::memcpy(&bb, &bloom, 4);
      // The glow is added as the list would draw it here: its transform, colour and clip.
      gfx::Transform2D xf = list.transform();
      gfx::Color mod = list.modulate();
      std::optional<gfx::Rect> clip = list.clip();
      gfx::ScreenPass pass;
      // The layer covers the screen it is drawn on: its size in pixels is the screen's.
      float scale = std::sqrt(std::abs(xf.determinant()));
      int w = static_cast<int>(std::lround(size.x * scale)), h = static_cast<int>(std::lround(size.y * scale));
      if (w != g->reach_w || h != g->reach_h) {
        g->reach_w = w;
        g->reach_h = h;
        g->reach = glow_reach(w, h);
      }
      pass.reach = g->reach;
      // Drawn over the whole screen (the layer covers it), the sum can take the place of the
      // picture below.
      pass.composes = !clip && g->compose;
      std::uint64_t key = static_cast<std::uint64_t>(bu) << 32 | bb;
      for (float f : {xf.x.x, xf.x.y, xf.y.x, xf.y.y, xf.origin.x, xf.origin.y, mod.r, mod.g, mod.b, mod.a, size.x,
                      size.y, clip ? clip->pos.x : -1e9f, clip ? clip->pos.y : 0.f, clip ? clip->size.x : 0.f,
                      clip ? clip->size.y : 0.f}) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        key = (key ^ u) * 0x100000001b3ull;
      }
      pass.key = key ^ reinterpret_cast<std::uintptr_t>(g);
      pass.draw = [g, umbral, bloom, size, xf, mod, clip](gfx::Renderer& r, const gfx::Region& changed) {
        // Held back, the result is the last one made, added over what this frame drew.
        if (!r.passes_held()) g->build(r, umbral, changed);
        gfx::TexturePtr below = r.picture_below();
        const gfx::MaterialPtr& sum = below ? g->compose : g->add;
        sum->set("fuerza", bloom);
        sum->set("umbral", umbral);
        sum->set("lejano", gfx::Vec2(float(g->fw), float(g->fh)));
        sum->set("lejano_x", float(g->qw + Glow::kGap));
        sum->set("cuarto", gfx::Vec2(float(g->qw), float(g->qh)));
        if (below) sum->set("escena", below);
        auto& res = g->result;
        res.clear();
        if (clip) res.push_clip(*clip);
        res.push_transform(xf);
        res.push_modulate(mod);
        res.push_material(sum);
        res.texture_rect(g->shown, {{0, 0}, size}, gfx::Color(1, 1, 1, 1),
                         gfx::Rect{{0, 0}, {float(g->qw), float(g->qh)}});
        res.pop_material();
        res.pop_modulate();
        res.pop_transform();
        if (clip) res.pop_clip();
        r.draw_here(res);
      };
      list.screen_pass(std::move(pass));
    }
  }
  if (tint != glm::vec3(1, 1, 1)) {
    list.push_blend(gfx::BlendMode::Multiply);
    list.rect({{0, 0}, size}, gfx::Color(tint.x, tint.y, tint.z, 1.f));
    list.pop_blend();
  }
}

}  // namespace platform::fx
