#include "match/fondo_franjas.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "platform/core/loop.h"
#include "platform/gfx/hasher.h"
#include "platform/ui/tree.h"

namespace match {

using namespace platform;

namespace {
// The step of the clock now (the nudge keeps a frame that ends exactly on a step from landing short
// of it by a rounding of the clock).
long long cubo_de_ahora() {
  return static_cast<long long>(std::floor(Loop::get().real_time() * 20 + 1e-4));
}
}  // namespace

PasoDelFondo::PasoDelFondo() : cubo_(cubo_de_ahora()) {}

bool PasoDelFondo::ahora(float v, float meta) {
  long long cubo = cubo_de_ahora();
  if (v != meta && cubo == cubo_) return false;
  cubo_ = cubo;
  return true;
}

FondoEnFranjas::FondoEnFranjas() : ui::Control("FondoEnFranjas") {
  mouse_filter = ui::MouseFilter::Ignore;
  offscreen_children = true;
}

void FondoEnFranjas::_medir() {
  int w = std::max(1, int(std::lround(size().x))), h = std::max(1, int(std::lround(size().y)));
  int n = std::clamp(franjas, 1, h);
  if (w == w_ && h == h_ && int(relojes_.size()) == n) return;
  w_ = w, h_ = h;
  alto_ = (h + n - 1) / n;
  relojes_.assign(std::size_t(n), Loop::get().real_time());
  siguiente_ = 0;
  debe_ = 0;
}

std::uint64_t FondoEnFranjas::_firma() const {
  gfx::Hasher h;
  auto color = [&h](const gfx::Color& c) { h.bytes(&c, sizeof c); };
  for (const auto& ch : children()) {
    const ui::Control* c = ch->as_control();
    if (!c) continue;
    h.word(c->visible());
    const gfx::Rect r = c->rect();
    h.bytes(&r, sizeof r);
    color(c->modulate);
    color(c->self_modulate);
    h.word(reinterpret_cast<std::uintptr_t>(c->draw_material.get()));
    if (!c->draw_material) continue;
    for (const auto& [nombre, valor] : c->draw_material->params()) {
      if (nombre == "reloj" || (por_piezas && por_piezas(nombre))) continue;
      h.bytes(nombre.data(), nombre.size());
      h.word(valor.index());
      std::visit(
          [&h](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, gfx::TexturePtr>)
              h.word(x ? x->id() ^ (x->revision() << 20) : 0);
            else
              h.bytes(&x, sizeof x);
          },
          valor);
    }
  }
  return h.h;
}

void FondoEnFranjas::draw(gfx::DrawList& dl) {
  _medir();
  const int n = int(relojes_.size());
  // The clock's share: n bands every `periodo`, in turn from the top. After a pause (no frame drawn
  // for a while) the clock goes on from here, not with every band it missed at once.
  double ahora = Loop::get().real_time();
  if (visto_ >= 0 && ahora - visto_ < periodo) debe_ += std::max(0.0, ahora - visto_) * n / std::max(periodo, 1e-3);
  visto_ = ahora;
  // Between two steps the bands owed wait for the next one (a frame of exactly one band counts as one).
  bool toca = !a_pasos || paso_.ahora(0, 1);
  int turno = toca ? std::min(n, int(debe_ + 1e-6)) : 0;
  debe_ = std::clamp(debe_ - turno, 0.0, toca ? 1.0 : double(n));
  ultimas_.clear();
  for (int k = 0; k < turno; ++k) {
    relojes_[std::size_t(siguiente_)] = ahora;
    ultimas_.push_back(siguiente_);
    siguiente_ = (siguiente_ + 1) % n;
  }
  // The layers drawn through a shader get a copy of their material per band.
  std::vector<std::pair<ui::Control*, gfx::MaterialPtr>> capas;
  for (auto& ch : children())
    if (auto* c = ch->as_control(); c && c->draw_material && c->draw_material->shader) capas.push_back({c, c->draw_material});
  std::map<std::pair<const ui::Control*, int>, gfx::MaterialPtr> copias;
  ui::SceneTree* t = tree();
  constexpr int PIEZAS = 64;  // most pieces of one band
  // Kept in a picture of this node's pixels: only when they are the window's.
  const gfx::Transform2D& xf = dl.transform();
  const gfx::Vec2 o = xf.apply({0, 0}), ex = xf.apply({1, 0}) - o, ey = xf.apply({0, 1}) - o;
  const bool entero = ex == gfx::Vec2(1, 0) && ey == gfx::Vec2(0, 1) && o.x == std::round(o.x) && o.y == std::round(o.y);
  std::shared_ptr<gfx::DrawList> lista;
  gfx::DrawList* en = &dl;
  // After a change of all the bands, a few frames straight on the window (a tint sweeping, the
  // table shaking change all of it on every step).
  constexpr int QUIETOS = 12;
  if (guardar && entero && !guardado_) {
    guardado_ = std::make_shared<Guardado>();
    guardado_->firma = _firma();
    guardado_->quietos = QUIETOS;
  } else if (guardado_) {
    const std::uint64_t firma = _firma();
    guardado_->quietos = firma != guardado_->firma ? 0 : std::min(guardado_->quietos + 1, QUIETOS);
    guardado_->firma = firma;
  }
  if (guardar && entero && guardado_->quietos >= QUIETOS) {
    if (!guardado_->textura || guardado_->textura->width() != w_ || guardado_->textura->height() != h_) {
      guardado_->textura = gfx::Texture::external(0, w_, h_);
      guardado_->textura->changes_told = true;
      guardado_->destino.reset();
    }
    lista = std::make_shared<gfx::DrawList>();
    en = lista.get();
  } else if (!(guardar && entero)) {
    guardado_.reset();
  }
  // (Drawn straight, the picture keeps what it had: its comparison is with the list it last drew.)
  struct Pieza {
    gfx::Rect zona;
    int clave;
  };
  std::vector<Pieza> piezas;
  for (int i = 0; i < n; ++i) {
    float y0 = float(std::min(h_, i * alto_)), y1 = float(std::min(h_, (i + 1) * alto_));
    if (y1 <= y0) continue;
    gfx::Rect banda{{0, y0}, {float(w_), y1 - y0}};
    // The band's pieces, cut on whole pixels so that they tile it exactly.
    cortes_.clear();
    if (cortar) cortar(banda, cortes_);
    for (float& x : cortes_) x = std::round(x);
    cortes_.erase(std::remove_if(cortes_.begin(), cortes_.end(), [this](float x) { return x <= 0 || x >= float(w_); }),
                  cortes_.end());
    std::sort(cortes_.begin(), cortes_.end());
    cortes_.erase(std::unique(cortes_.begin(), cortes_.end()), cortes_.end());
    if (cortes_.size() >= PIEZAS) cortes_.resize(PIEZAS - 1);
    cortes_.push_back(float(w_));
    float x0 = 0;
    for (std::size_t k = 0; k < cortes_.size(); ++k) {
      gfx::Rect zona{{x0, y0}, {cortes_[k] - x0, y1 - y0}};
      x0 = cortes_[k];
      for (auto& [c, original] : capas) {
        auto clave = std::make_pair(static_cast<const ui::Control*>(c), i * PIEZAS + int(k));
        gfx::MaterialPtr copia;
        if (auto it = copias_.find(clave); it != copias_.end()) copia = it->second;
        if (!copia) copia = std::make_shared<gfx::Material>();
        *copia = *original;
        copia->set("reloj", float(relojes_[std::size_t(i)]));
        if (ajustar) ajustar(*copia, *c, zona);
        c->draw_material = copia;
        copias[clave] = std::move(copia);
      }
      en->push_clip(zona);
      if (t) t->draw_subtree(*this, *en);
      en->pop_clip();
      piezas.push_back({zona, i * PIEZAS + int(k)});
    }
  }
  if (lista) {
    // The picture is brought up to date before the frame is compared (views drawn in the frame
    // run first): the pieces it changed take a new version then, and only they draw again.
    std::map<int, gfx::MaterialPtr> mats;
    for (const Pieza& p : piezas) {
      auto it = guardado_->piezas.find(p.clave);
      gfx::MaterialPtr m = it != guardado_->piezas.end() ? it->second : nullptr;
      if (!m) {
        m = std::make_shared<gfx::Material>();
        // The picture holds colour already weighed by its coverage.
        m->blend = gfx::BlendMode::Premultiplied;
        m->set("version", guardado_->version);
      }
      mats[p.clave] = m;
    }
    guardado_->piezas = mats;
    dl.offscreen_callback([g = guardado_, lista, piezas, w = w_, h = h_](gfx::Renderer& r) {
      if (!g->destino || g->destino->width() != w || g->destino->height() != h) {
        g->destino = r.create_target(w, h);
        g->diff.forget();
      }
      if (!g->destino) return;
      g->textura->set_external(g->destino->texture()->gl_id(), w, h);
      const gfx::Region& hecho = r.render_to_changes(*g->destino, *lista, gfx::Color(0, 0, 0, 0), g->diff);
      if (hecho.empty()) return;
      g->version = (g->version + 1) & 0x3fffffff;
      for (const Pieza& p : piezas) {
        const gfx::PixelRect z{int(p.zona.left()), int(p.zona.top()), int(p.zona.right()), int(p.zona.bottom())};
        // The region drawn again may reach past what changed (its rectangles join neighbours):
        // a piece changed where one of the changed boxes reaches into it.
        bool cambia = hecho.all;
        for (std::size_t k = 0; k < g->diff.changed_boxes().size() && !cambia; ++k)
          cambia = g->diff.changed_boxes()[k].intersects(z);
        if (cambia) g->piezas[p.clave]->set("version", g->version);
      }
    });
    // Each piece under its own clip, so that what a frame draws again of it is that piece exactly.
    for (const Pieza& p : piezas) {
      dl.push_clip(p.zona);
      dl.push_material(mats[p.clave]);
      dl.texture_rect(guardado_->textura, p.zona, gfx::Color(1, 1, 1, 1), p.zona);
      dl.pop_material();
      dl.pop_clip();
      dl.end_element();
    }
  }
  for (auto& [c, original] : capas) c->draw_material = original;
  // The layers' own materials follow the clock too, for whoever draws them outside the bands.
  for (auto& [c, original] : capas) original->set("reloj", float(ahora));
  copias_ = std::move(copias);
}

}  // namespace match
