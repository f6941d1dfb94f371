#include "match/fondo_franjas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/loop.h"
#include "platform/ui/tree.h"

namespace match {

using namespace platform;
using platform::gfx::PixelRect;

FondoEnFranjas::FondoEnFranjas() : ui::Control("FondoEnFranjas") {
  mouse_filter = ui::MouseFilter::Ignore;
  offscreen_children = true;
}

void FondoEnFranjas::_dibujar_franja(gfx::Renderer& r, Franja& f, const gfx::Region& donde) {
  if (!f.rt || f.rt->width() != w_ || f.rt->height() != f.h) {
    f.rt = r.create_target(w_, f.h);
    if (!donde.all) return _dibujar_franja(r, f, gfx::Region::everything());
  }
  if (!f.rt) return;
  lista_.clear();
  lista_.push_transform(gfx::Transform2D::translation({0, float(-f.y)}));
  if (tree()) tree()->draw_subtree(*this, lista_);
  lista_.pop_transform();
  r.render_to(*f.rt, lista_, gfx::Color(0, 0, 0, 0), donde);
  if (auto t = f.rt->texture()) f.tex->set_external(r.upload(*t), w_, f.h);
}

void FondoEnFranjas::_render(gfx::Renderer& r) {
  std::uint64_t cuadro = Loop::get().frame();
  if (cuadro == cuadro_) return;
  cuadro_ = cuadro;
  ultimas_.clear();
  int n = int(franjas_.size());
  if (n == 0) return;
  // What changed about the backdrop apart from the clock: the bands it touches are drawn now.
  lista_.clear();
  if (tree()) tree()->draw_subtree(*this, lista_);
  gfx::FrameDiff::Inputs in;
  in.time = 0;
  in.stamp = [&r](const gfx::Texture& t) { return r.content_stamp(t); };
  const gfx::Region& cambio = diff_.compare(lista_, w_, h_, in);
  // Per band: drawn whole (1), over part of it (2, the box of what changed there) or not at all.
  std::vector<char> toca(std::size_t(n), 0);
  std::vector<PixelRect> parte(static_cast<std::size_t>(n));
  auto anadir = [&](int i, PixelRect q) {
    const Franja& f = franjas_[std::size_t(i)];
    q = q.intersection(PixelRect{0, f.y, w_, f.y + f.h});
    if (q.empty() || toca[std::size_t(i)] == 1) return;
    PixelRect& p = parte[std::size_t(i)];
    p = toca[std::size_t(i)] ? PixelRect{std::min(p.x0, q.x0), std::min(p.y0, q.y0), std::max(p.x1, q.x1), std::max(p.y1, q.y1)} : q;
    toca[std::size_t(i)] = 2;
  };
  for (int i = 0; i < n; ++i) {
    const Franja& f = franjas_[std::size_t(i)];
    if (cambio.all || !f.rt) {
      toca[std::size_t(i)] = 1;
      continue;
    }
    for (const PixelRect& q : cambio.rects) anadir(i, q);
    for (const gfx::Rect& m : marcas_)
      anadir(i, PixelRect{int(std::floor(m.left())), int(std::floor(m.top())), int(std::ceil(m.right())),
                          int(std::ceil(m.bottom()))});
  }
  marcas_.clear();
  // The clock's share: n bands every `periodo`, in turn from the top.
  double ahora = Loop::get().real_time();
  if (visto_ >= 0) debe_ += std::max(0.0, ahora - visto_) * n / std::max(periodo, 1e-3);
  visto_ = ahora;
  int turno = std::min(n, int(debe_ + 1e-6));  // a frame of exactly one band counts as one
  debe_ = std::clamp(debe_ - turno, 0.0, 1.0);
  for (int k = 0; k < turno; ++k) {
    toca[std::size_t(siguiente_)] = 1;
    siguiente_ = (siguiente_ + 1) % n;
  }
  for (int i = 0; i < n; ++i)
    if (toca[std::size_t(i)]) {
      if (ultimas_.empty() && al_pintar) al_pintar(true);
      Franja& f = franjas_[std::size_t(i)];
      gfx::Region donde = gfx::Region::everything();
      if (toca[std::size_t(i)] == 2) {
        const PixelRect& p = parte[std::size_t(i)];
        donde = {false, {PixelRect{p.x0, p.y0 - f.y, p.x1, p.y1 - f.y}}};
      }
      _dibujar_franja(r, f, donde);
      ultimas_.push_back(i);
    }
  if (!ultimas_.empty() && al_pintar) al_pintar(false);
}

void FondoEnFranjas::marcar(const gfx::Rect& r) {
  if (r.size.x <= 0 || r.size.y <= 0) return;
  if (marcas_.size() < 16) {
    marcas_.push_back(r);
    return;
  }
  // Marked often with no frame drawn (a window hidden, a run without one): one rectangle for all.
  gfx::Rect& u = marcas_.back();
  float x0 = std::min(u.left(), r.left()), y0 = std::min(u.top(), r.top());
  u = {{x0, y0}, {std::max(u.right(), r.right()) - x0, std::max(u.bottom(), r.bottom()) - y0}};
}

void FondoEnFranjas::_medir() {
  int w = std::max(1, int(std::lround(size().x))), h = std::max(1, int(std::lround(size().y)));
  int n = std::clamp(franjas, 1, h);
  if (w == w_ && h == h_ && int(franjas_.size()) == n) return;
  w_ = w, h_ = h;
  franjas_.resize(std::size_t(n));
  alto_ = (h + n - 1) / n;
  for (int i = 0; i < n; ++i) {
    Franja& f = franjas_[std::size_t(i)];
    f.y = std::min(h, i * alto_);
    f.h = std::max(1, std::min(h, (i + 1) * alto_) - f.y);
  }
  diff_.forget();
  siguiente_ = 0;
  debe_ = 0;
}

void FondoEnFranjas::directo(double segundos) {
  directo_hasta_ = std::max(directo_hasta_, Loop::get().real_time() + segundos);
}

void FondoEnFranjas::draw(gfx::DrawList& dl) {
  _medir();
  if (Loop::get().real_time() < directo_hasta_) {
    // Straight on the window, with what the layers show while drawn.
    if (al_pintar) al_pintar(true);
    directo_ = true;
    ultimas_.clear();
    if (tree()) tree()->draw_subtree(*this, dl);
    return;
  }
  if (directo_) {
    // Every band is drawn again in the next render.
    directo_ = false;
    if (al_pintar) al_pintar(false);
    diff_.forget();
  }
  dl.offscreen_callback([this](gfx::Renderer& r) { _render(r); });
  // The bands hold colours already blended over nothing: they go on the screen premultiplied.
  dl.push_blend(gfx::BlendMode::Premultiplied);
  for (const Franja& f : franjas_) dl.texture_rect(f.tex, {{0, float(f.y)}, {float(w_), float(f.h)}});
  dl.pop_blend();
}

}  // namespace match
