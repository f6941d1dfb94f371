/*
 * Prepares what two champions say to each other and draws their portraits and speech bubble. The
 * data functions merge two JSON texts into one object, from which elegir_conversacion picks lines
 * and recorte_de picks the part of the art to show, both reading through en so that absent or
 * malformed parts act as null. Retrato draws itself from public fields that its owner sets, with
 * its own clock driving the bobbing and glow. Globo reserves the bottom strip of its height for
 * the tail and lays its label out inside the remaining box.
 */
#include "match_fx/retrato.h"

#include <algorithm>
#include <cmath>

#include "platform/core/paths.h"
#include "platform/gfx/stylebox.h"
#include "ui_kit/paleta.h"

namespace match_fx {

using platform::gfx::DrawList;

namespace {
constexpr float TAU = 6.2831853f;

// Missing text, text that doesn't parse and JSON that isn't an object all become null, so callers
// need a single is_object test.
Json objeto_de(const std::optional<std::string>& texto) {
  if (!texto) return nullptr;
  auto j = platform::json::parse(*texto);
  return j && j->is_object() ? *j : Json(nullptr);
}
// Returns a shared static null when the key is absent or j isn't an object, which lets lookups be
// nested without checks. Otherwise the reference points into j, so j must outlive it.
const Json& en(const Json& j, const char* k) {
  static const Json nada;
  if (!j.is_object()) return nada;
  auto it = j.find(k);
  return it == j.end() ? nada : *it;
}
bool lista_llena(const Json& j) {
  return j.is_array() && !j.empty();
}
}  // namespace

// ---- Data

Json unir_dialogos(const std::optional<std::string>& primero, const std::optional<std::string>& segundo) {
  Json d = objeto_de(primero);
  if (!d.is_object()) d = Json::object();
  Json s = objeto_de(segundo);
  // Without a usable second text the first is returned as it stands, its mirror and generic
  // entries included.
  if (!s.is_object()) return d;
  if (!d.contains("dialogos") || !d["dialogos"].is_object()) d["dialogos"] = Json::object();
  // Pairs are merged key by key and the second text wins: if both hold "a|b" and only the first
  // holds "a|c", the result has the second's "a|b" and the first's "a|c".
  if (const Json& dl = en(s, "dialogos"); dl.is_object())
    for (auto it = dl.begin(); it != dl.end(); ++it) d["dialogos"][it.key()] = *it;
  if (const Json& nom = en(s, "nombres"); nom.is_object()) {
    if (!d.contains("nombres") || !d["nombres"].is_object()) d["nombres"] = Json::object();
    for (auto it = nom.begin(); it != nom.end(); ++it) d["nombres"][it.key()] = *it;
  }
  // These two are replaced whole, not merged: whatever the first text held is dropped, and an
  // empty object takes its place if the second has none. Other keys, such as the crops, come from
  // the first text alone.
  for (const char* k : {"espejo", "generico"}) {
    const Json& v = en(s, k);
    d[k] = v.is_object() ? v : Json::object();
  }
  return d;
}

Json cargar_dialogos() {
  return unir_dialogos(platform::paths::read_resource("data/dialogos.json"),
                       platform::paths::read_resource("data/dialogos_adalides.json"));
}

// Sorting makes the key independent of sides: ("sol", "luna") and ("luna", "sol") both give
// "luna|sol".
std::string clave_par(const std::string& a, const std::string& b) {
  return a < b ? a + "|" + b : b + "|" + a;
}

namespace {
// One stored conversation as lines for the two sides.
std::vector<LineaDialogo> lineas_de(const Json& conv, const std::string& der, bool iguales) {
  std::vector<LineaDialogo> v;
  if (!conv.is_array()) return v;
  for (const Json& l : conv) {
    if (!l.is_array() || l.size() < 2 || !l[0].is_string() || !l[1].is_string()) continue;
    std::string quien = l[0].get<std::string>();
    // In a mirror match the id names both speakers, so only "b" marks the right side. Any speaker
    // that isn't recognised as the right one falls to the left.
    bool derecha = quien == "b" || (!iguales && quien == der);
    v.push_back({derecha, l[1].get<std::string>()});
  }
  return v;
}
// The list must not be empty; callers test lista_llena first. The result refers into the list.
const Json& al_azar(const Json& lista, platform::Rng& rng) {
  return lista[std::size_t(rng.below(lista.size()))];
}
}  // namespace

Conversacion elegir_conversacion(const Json& datos, const std::string& izq, const std::string& der, platform::Rng& rng) {
  Conversacion c;
  bool iguales = izq == der;
  const Json& dialogos = en(datos, "dialogos");
  Json lista;
  if (iguales) {
    const Json& propia = en(en(datos, "espejo"), izq.c_str());
    // A champion's own mirror conversation is a single one, so it is wrapped in a one-element list
    // to pass through the same random pick as the shared mirror list.
    lista = lista_llena(propia) ? Json::array({propia}) : en(dialogos, "_espejo");
  } else {
    lista = en(dialogos, clave_par(izq, der).c_str());
  }
  if (lista_llena(lista)) {
    // hay is set even if every line of the chosen conversation turns out malformed and gets
    // skipped.
    c.hay = true;
    c.lineas = lineas_de(al_azar(lista, rng), der, iguales);
    return c;
  }
  const Json& gi = en(en(datos, "generico"), izq.c_str());
  const Json& gd = en(en(datos, "generico"), der.c_str());
  // Both champions need generic lines; with one side missing, nothing is said at all. The left
  // line is drawn and spoken first.
  if (!lista_llena(gi) || !lista_llena(gd)) return c;
  const Json& a = al_azar(gi, rng);
  const Json& b = al_azar(gd, rng);
  if (!a.is_string() || !b.is_string()) return c;
  c.hay = true;
  c.lineas = {{false, a.get<std::string>()}, {true, b.get<std::string>()}};
  return c;
}

Rect recorte_de(const Json& datos, const std::string& id, float ancho, float alto, bool hay_arte) {
  const Json& r = en(en(datos, "recorte"), id.c_str());
  if (r.is_array() && r.size() == 4 && std::all_of(r.begin(), r.end(), [](const Json& x) { return x.is_number(); })) {
    // Stored crops assume a 600 px wide art, so on a 300 px one [60, 40, 480, 420] becomes [30,
    // 20, 240, 210]. Without art the numbers are used unscaled.
    float k = hay_arte ? ancho / 600.f : 1.f;
    return {{r[0].get<float>() * k, r[1].get<float>() * k}, {r[2].get<float>() * k, r[3].get<float>() * k}};
  }
  if (!hay_arte) return {{60, 40}, {480, 420}};
  (void)alto;
  // The crop's height is 0.7 of the art's width, not of its height.
  return {{0.1f * ancho, 0.05f * alto}, {0.8f * ancho, 0.7f * ancho}};
}

// ---- Portrait

Retrato::Retrato() : ui::Control("Retrato") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
  // A random starting phase keeps two portraits from bobbing in step.
  fase = float(platform::global_rng().randf() * TAU);
}

void Retrato::process(double dt) {
  t += dt;
}

void Retrato::draw(DrawList& dl) {
  float r = radio();
  // radio takes 30 px off half the width, so a portrait 60 px wide or less draws nothing.
  if (r <= 0) return;
  float bob = 7 * std::sin(1.7f * float(t) + fase);
  Vec2 reposo = centro(), c = reposo + Vec2(0, bob) + empuje;
  // The ground shadow, lighter while the portrait is high.
  float k = 1 - (bob + 7) / 28;
  // The shadow stays on the ground while the portrait bobs, and follows only 40 percent of the
  // sideways push.
  Vec2 sombra(reposo.x + 0.4f * empuje.x, reposo.y + r + 40);
  // Six translucent ellipses, shrinking from 0.95 to 0.575 of r before the k factor, overlap into
  // a shadow that is darkest in the middle.
  for (int i = 0; i < 6; ++i) {
    float rx = r * (0.95f - 0.45f * float(i) / 6) * (0.85f + 0.15f * k), ry = 0.22f * rx;
    std::vector<Vec2> e;
    for (int j = 0; j < 28; ++j) {
      float a = TAU * float(j) / 28;
      e.push_back(sombra + Vec2(std::cos(a) * rx, std::sin(a) * ry));
    }
    dl.polygon(e, Color(0, 0, 0, 0.09f + 0.02f * k), false);
  }
  // Glow, then the dark-gold disc behind the art.
  float pulso = 0.8f + 0.2f * std::sin(2 * float(t));
  for (int i = 0; i < 5; ++i) {
    Color g = color;
    g.a = (0.04f + 0.05f * activo + 0.06f * fulgor) * float(5 - i) / 5 * pulso;
    dl.circle(c, r + 6 + 7 * float(i), g, false);
  }
  dl.circle(c, r + 6, P::ORO_OSCURO);
  // The art: the ellipse inscribed in the crop fills the circle; greyed while silent.
  if (tex) {
    // The art is a 64-sided polygon whose points map to the crop's inscribed ellipse. For a 480 by
    // 420 crop at (60, 40), the rightmost point samples pixel (540, 250). Dividing by the
    // texture's size gives the 0 to 1 coordinates, and the max avoids a division by zero.
    Vec2 ts = tex->size();
    Vec2 cc = recorte.center(), mitad = recorte.size * 0.5f;
    std::vector<Vec2> pts, uvs;
    for (int i = 0; i < 64; ++i) {
      float a = TAU * float(i) / 64;
      Vec2 d(std::cos(a), std::sin(a));
      pts.push_back(c + d * r);
      Vec2 p = cc + d * mitad;
      uvs.push_back({p.x / std::max(1.f, ts.x), p.y / std::max(1.f, ts.y)});
    }
    Color gris(0.55f, 0.55f, 0.6f, 1);
    Color col = Color(1, 1, 1, 1).lerp(gris, 1 - std::clamp(activo, 0.f, 1.f));
    dl.polygon(pts, std::span(&col, 1), uvs, tex, false);
    if (tinte.a > 0) dl.circle(c, r, tinte);
  }
  // Rings and gems.
  dl.arc(c, r + 1, 0, TAU, 64, P::ORO_MEDIO.lerp(P::ORO, std::clamp(activo + fulgor, 0.f, 1.f)), 6);
  Color oro = P::ORO;
  oro.a = 0.55f + 0.4f * fulgor;
  dl.arc(c, r + 8, 0, TAU, 64, oro, 2);
  dl.arc(c, r - 5, 0, TAU, 64, Color(0, 0, 0, 0.35f), 3);
  // The gems sit on the diagonals, at 45, 135, 225 and 315 degrees.
  for (int i = 0; i < 4; ++i) {
    float a = TAU / 8 + TAU / 4 * float(i);
    P::gema(dl, c + Vec2(std::cos(a), std::sin(a)) * (r + 5), 7, color, 0.4f + 0.5f * activo);
  }
}

// ---- Bubble

Globo::Globo() : ui::Control("Globo") {
  mouse_filter = ui::MouseFilter::Ignore;
  label = &add<ui::Label>();
  label->font = P::texto();
  label->font_size = 24;
  label->color = Color::hex("#1d1405");
  label->h_align = ui::HAlign::Center;
  label->v_align = ui::VAlign::Center;
  label->autowrap = true;
}

void Globo::layout_children() {
  Vec2 s = size();
  // The box ends 18 px above the bottom, so the label keeps 16 px above it and 12 px below: a 300
  // by 120 bubble has a 248 by 74 label. The max stops tiny bubbles from giving negative sizes.
  label->set_rect_raw({26, 16}, {std::max(0.f, s.x - 52), std::max(0.f, s.y - 46)});
}

void Globo::draw(DrawList& dl) {
  Vec2 s = size();
  platform::gfx::StyleBox caja;
  caja.bg = Color::hex("#f6efdc");
  caja.set_radius(22).set_border(3);
  caja.border_color = P::ORO_MEDIO;
  caja.shadow_color = Color(0, 0, 0, 0.45f);
  caja.shadow_size = 14;
  caja.shadow_offset = {4, 8};
  float alto = s.y - 18;
  dl.style_box(caja, {{0, 0}, {s.x, alto}});
  // punta_x is a fraction of the width, and the tip leans 6 px toward the middle. At 400 px wide
  // and 0.25, the base runs from 82 to 118 and the tip is at 106. The base overlaps the box by 2
  // px to hide the border there.
  float px = punta_x * s.x;
  float hacia_medio = px < s.x * 0.5f ? 6.f : -6.f;
  Vec2 a(px - 18, alto - 2), b(px + 18, alto - 2), punta(px + hacia_medio, s.y);
  Vec2 tri[3] = {a, b, punta};
  dl.polygon(tri, caja.bg);
  dl.line(a + Vec2(0, 1.5f), punta, P::ORO_MEDIO, 3);
  dl.line(b + Vec2(0, 1.5f), punta, P::ORO_MEDIO, 3);
}

}  // namespace match_fx
