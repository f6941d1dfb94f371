/*
 * Thins particle counts by quality and hands nodes a shared post-processing layer. `calidad` gates
 * both: below 2, `n` cuts counts and `poner` gives out no layer at all. A layer's values live in
 * the material of its pass, while the two `_fijado` flags record that a setter ran. `poner` reads
 * those flags when it borrows an ancestor's layer, to know what to put back once the borrowing
 * node leaves the tree.
 */
#include "ui_kit/postfx.h"

#include <algorithm>
#include <glm/vec3.hpp>

#include "platform/core/options.h"
#include "player_data/ajustes.h"

namespace postfx {

namespace ui = platform::ui;
using platform::gfx::Color;

int calidad() {
  if (!Ajustes::efectos_completos) return 0;
  using platform::features::has;
  if (has("mobile") || has("android") || has("web")) return 1;
  return 2;
}

int n(int cantidad) {
  int q = calidad();
  if (q >= 2) return cantidad;
  // The product is cut to a whole number, then raised to 4: asking for 10 gives 5 at quality 1 and
  // 4 at quality 0, while asking for 3 still gives 3.
  double f = q == 1 ? 0.55 : 0.35;
  // Never more than asked: a small count stays what it was.
  return std::min(cantidad, std::max(4, static_cast<int>(cantidad * f)));
}

PostFX::PostFX() : CanvasLayer(CAPA, "PostFX") {
  rect = &add<platform::fx::PostFxNode>();
  rect->name = "rect";
  rect->set_anchors_preset(ui::Preset::FullRect);
  rect->mouse_filter = ui::MouseFilter::Ignore;
}

float PostFX::bloom() const { return mat() ? mat()->get_float("bloom", BLOOM_BASE) : BLOOM_BASE; }
float PostFX::umbral() const { return mat() ? mat()->get_float("umbral", UMBRAL_BASE) : UMBRAL_BASE; }
void PostFX::poner_bloom(float v) {
  bloom_fijado = true;
  if (mat()) mat()->set("bloom", v);
}
void PostFX::poner_umbral(float v) {
  umbral_fijado = true;
  if (mat()) mat()->set("umbral", v);
}

void PostFX::usar_bloom(bool si) { rect->pass.use_bloom(si); }

void PostFX::tinte(Color col, double dur) {
  // Two tint tweens alive together would both write the same parameter, so the old one goes first.
  if (tinte_tw_) tinte_tw_->kill();
  tinte_tw_ = create_tween();
  // The material may change under the tween (bloom turned off): reach it through the layer.
  auto leer = [this] {
    if (auto* v = mat() ? mat()->get("tinte") : nullptr)
      if (auto* t = std::get_if<glm::vec3>(v)) return *t;
    return glm::vec3(1, 1, 1);
  };
  auto poner = [this](const glm::vec3& v) {
    if (mat()) mat()->set("tinte", v);
  };
  tinte_tw_->tween_value<glm::vec3>(leer, poner, glm::vec3(col.r, col.g, col.b), dur);
}

void PostFX::pulso(float extra, double dur) {
  auto tw = create_tween();
  // With the default extra of 0.5, bloom starts at 0.18 + 0.3 = 0.48. Each step goes through
  // `poner_bloom`, so a pulse also marks bloom as set.
  tw->tween_method<float>([this](const float& v) { poner_bloom(v); }, BLOOM_BASE + 0.6f * extra, BLOOM_BASE, dur);
}

PostFX* poner(ui::Node& nodo, float bloom, float umbral) {
  if (calidad() < 2) return nullptr;
  if (auto* propia = dynamic_cast<PostFX*>(nodo.find("PostFX"))) return propia;
  for (ui::Node* a = nodo.parent(); a; a = a->parent()) {
    auto* capa = dynamic_cast<PostFX*>(a->find("PostFX"));
    if (!capa) continue;
    if (bloom >= 0 || umbral >= 0) {
      // Read before the setters below run, since they overwrite both the value and the flag.
      float antes_b = capa->bloom_fijado ? capa->bloom() : BLOOM_BASE;
      float antes_u = capa->umbral_fijado ? capa->umbral() : UMBRAL_BASE;
      if (bloom >= 0) capa->poner_bloom(bloom);
      if (umbral >= 0) capa->poner_umbral(umbral);
      // The handle exists only after `connect` returns, so the lambda shares a pointer to it and
      // can disconnect itself after one restore. The layer is held weakly because it may be gone
      // before the node leaves.
      auto conexion = std::make_shared<platform::Connection>();
      ui::Weak<PostFX> w(capa);
      *conexion = nodo.tree_exiting.connect([w, antes_b, antes_u, conexion] {
        if (PostFX* c = w.get()) {
          c->poner_bloom(antes_b);
          c->poner_umbral(antes_u);
        }
        conexion->disconnect();
      });
    }
    return capa;
  }
  auto& capa = nodo.add<PostFX>();
  if (bloom >= 0) capa.poner_bloom(bloom);
  if (umbral >= 0) capa.poner_umbral(umbral);
  return &capa;
}

}  // namespace postfx
