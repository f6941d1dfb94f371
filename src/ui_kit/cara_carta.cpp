/*
 * Draws card faces and backs from shapes and text, for use at any size. `dibujar` works down the
 * card with a running `y`: each row is placed at it and moves it on, and `efectos` gets the height
 * that remains. Nearly all measures are fractions of the width, with floors that keep small cards
 * legible. `CaraTexto` wraps these drawings in a control, and `arte` looks up a real picture
 * instead.
 */
#include "ui_kit/cara_carta.h"

#include <algorithm>
#include <cmath>

#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/ui/text_layout.h"
#include "player_data/calif.h"
#include "player_data/cartas.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/trazos.h"

namespace CaraCarta {

using platform::Json;
using platform::gfx::Color;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;
using trazos::Alinear;

namespace {

const Color TEXTO_CLARO = Color::hex("#f3ead2");
const Color TEXTO_TENUE = Color::hex("#b9b2a0");
const Color SIN_IDEAL = Color::hex("#e8e4d8");

// Effect texts wrapped in the width, at the largest size (down to a floor) whose lines fit the height.
void efectos(DrawList& dl, const Json& lista, const Rect& caja, int tam_max) {
  auto f = P::texto(), fb = P::titulo_chico();
  if (!lista.is_array() || lista.empty() || caja.empty()) return;
  // Each pass lays out the whole list at one size and draws nothing until it fits. At 7, the last
  // size, it draws even if the text is too tall, so callers must pass a `tam_max` of at least 7.
  for (int tam = tam_max; tam >= 7; --tam) {
    float y = 0, salto = f->line_height(tam);
    int tam_tipo = std::max(6, int(tam * 0.8f));
    // The indent is measured from the word "AUTO", so the effect kinds share one left column and
    // the texts line up beside it.
    float sangria = fb->width("AUTO", tam_tipo) + 0.5f * tam;
    std::vector<std::pair<float, std::vector<platform::ui::TextLine>>> bloques;
    for (const Json& e : lista) {
      std::string t = platform::tr(platform::json::get_str(e, "texto"));
      std::string h = platform::json::get_str(e, "habilidad");
      if (!h.empty()) t = platform::tr(h) + ". " + t;
      auto lineas = platform::ui::layout_text(*f, t, tam, caja.size.x - sangria);
      bloques.push_back({y, std::move(lineas)});
      // Each effect adds its lines plus 0.45 of a line as a gap, the last one too: effects of two
      // lines and one line, with a line height of 12, need 46.8.
      y += salto * float(bloques.back().second.size()) + salto * 0.45f;
    }
    if (y > caja.size.y && tam > 7) continue;
    std::size_t i = 0;
    for (const auto& [y0, lineas] : bloques) {
      // Blocks were pushed one per effect in list order, so `i` finds the effect each block came
      // from.
      std::string tipo = platform::json::get_str(lista[i++], "tipo");
      Vec2 p = caja.pos + Vec2(0, y0);
      trazos::en_linea(dl, fb, tipo, tam_tipo, p + Vec2(0, f->ascent(tam)), P::ORO_MEDIO);
      for (std::size_t k = 0; k < lineas.size(); ++k)
        f->draw_shaped(dl, p + Vec2(sangria, f->ascent(tam) + salto * float(k)), lineas[k].shaped, TEXTO_CLARO);
    }
    return;
  }
}

}  // namespace

// Only the exact key "b" is basic; any other key, an empty one included, counts as elite.
bool es_elite(const std::string& version) {
  return version != "b";
}

void dibujar(DrawList& dl, const Rect& r, const std::string& id, const std::string& version) {
  const Json& c = Cartas::carta(id);
  float w = r.size.x;
  // Below 4 pixels a side nothing is drawn, as borders and text have minimum sizes that would not
  // fit.
  if (w < 4 || r.size.y < 4) return;
  auto ideales = Cartas::ideales_de(id);
  // With no Ideal the panel takes this neutral tone, while the stripe further down uses
  // `SIN_IDEAL`.
  Color principal = ideales.empty() ? Color::hex("#c9c3b0") : P::color_ideal(ideales[0]);
  std::string tipo = platform::json::get_str(c, "tipo");

  StyleBox sb;
  sb.bg = Color::hex("#1b1a24").lerp(principal, 0.16f);
  sb.set_radius(0.05f * w).set_border(std::max(2.f, 0.012f * w));
  sb.border_color = principal.darkened(0.25f);
  dl.style_box(sb, r);
  // A soft light from the top and a thin gold frame inside the border.
  Rect in = r.grown(-0.035f * w);
  // Corners and colours are matched by index: the two top corners carry the light and the two
  // bottom ones are transparent, so it fades downwards.
  Vec2 pts[4] = {in.pos, {in.right(), in.top()}, in.end(), {in.left(), in.bottom()}};
  Color luz = principal.lightened(0.3f).with_alpha(0.16f), nada = principal.with_alpha(0.f);
  Color cols[4] = {luz, luz, nada, nada};
  dl.polygon(pts, cols);
  StyleBox marco;
  marco.draw_center = false;
  marco.set_radius(0.035f * w).set_border(std::max(1.f, 0.004f * w));
  marco.border_color = P::ORO_MEDIO.with_alpha(0.55f);
  dl.style_box(marco, in);

  float y = in.top() + 0.03f * w;
  std::string nombre = Cartas::nombre(id);
  // The size is fitted to 90% of the inner width, between 0.085 and 0.05 of the card's width: 20
  // down to 12 at 240 wide. The cut below allows 92%, so a name that fitted isn't shortened by
  // rounding.
  int tam_nombre = trazos::tam_que_cabe(P::titulo(), nombre, int(0.085f * w), in.size.x * 0.9f, int(0.05f * w));
  trazos::en_caja(dl, P::titulo(), trazos::recortar(P::titulo(), nombre, tam_nombre, in.size.x * 0.92f), tam_nombre,
                  {{in.left(), y}, {in.size.x, tam_nombre * 1.3f}}, TEXTO_CLARO, Alinear::Centro,
                  std::max(1.f, 0.006f * w), Color(0, 0, 0, 0.6f));
  y += tam_nombre * 1.3f + 0.02f * w;

  // The Ideal stripe: one bar per Ideal, equal widths.
  Rect franja{{in.left() + 0.06f * w, y}, {in.size.x - 0.12f * w, std::max(3.f, 0.022f * w)}};
  // At least one bar is drawn, so a card with no Ideal still gets a full stripe. A stripe 180 wide
  // with three Ideals has bars of 60 at offsets 0, 60 and 120.
  int n = std::max<int>(1, int(ideales.size()));
  for (int i = 0; i < n; ++i) {
    Color col = ideales.empty() ? SIN_IDEAL : P::color_ideal(ideales[i]);
    dl.rect({{franja.left() + franja.size.x * i / n, franja.top()}, {franja.size.x / n, franja.size.y}}, col);
  }
  y += franja.size.y + 0.02f * w;

  std::string lugar = platform::json::get_str(c, "lugar");
  // Domain and Adalid are tested before the version, so an elite key doesn't change their label;
  // the orb's colour below follows the same order.
  std::string clase = tipo == "dominio"   ? platform::tr("Dominio")
                      : tipo == "adalid"  ? platform::tr("Adalid")
                      : es_elite(version) ? platform::tr("Élite")
                                          : platform::tr("Básica");
  if (tipo != "dominio" && !lugar.empty()) clase += " · " + platform::tr(lugar);
  int tam_clase = std::max(7, int(0.045f * w));
  trazos::en_caja(dl, P::deco(), trazos::recortar(P::deco(), clase, tam_clase, in.size.x * 0.9f), tam_clase,
                  {{in.left(), y}, {in.size.x, tam_clase * 1.4f}}, TEXTO_TENUE);
  y += tam_clase * 1.4f + 0.03f * w;

  // The strength orb.
  float radio = 0.15f * w;
  // The centre lies one radius below `y`, so the orb's top meets the cursor. At 240 wide the
  // radius is 36 and the halo 45, which reaches 9 pixels up into the row above.
  Vec2 centro{r.center().x, y + radio};
  Color orbe = tipo == "dominio"   ? Color::hex("#e8e4d8")
               : tipo == "adalid"  ? Color::hex("#7a2f8f")
               : es_elite(version) ? Color::hex("#b8862b")
                                   : Color::hex("#6d7380");
  dl.circle(centro, radio * 1.25f, principal.with_alpha(0.18f));
  dl.circle(centro, radio + std::max(2.f, 0.008f * w), Color(0, 0, 0, 0.5f));
  dl.circle(centro, radio, orbe);
  dl.circle(centro - Vec2(0, radio * 0.35f), radio * 0.6f, Color(1, 1, 1, 0.12f));
  // A Domain shows "D" in place of a number; other kinds show their strength, or 0 when the record
  // has none.
  std::string fuerza = tipo == "dominio" ? "D" : std::to_string(c.value("fuerza", 0));
  Color cf = tipo == "dominio" ? Color::hex("#333333") : Color(1, 1, 1, 1);
  trazos::en_caja(dl, P::numero(), fuerza, int(radio * 1.1f), {centro - Vec2(radio), Vec2(2 * radio)}, cf,
                  Alinear::Centro, tipo == "dominio" ? 0.f : std::max(2.f, 0.012f * w));
  y = centro.y + radio + 0.05f * w;

  // The row takes up height only when there are keywords, so without them the effects start higher
  // and have more room.
  auto palabras = Cartas::palabras_impresas(id, es_elite(version));
  if (!palabras.empty()) {
    std::string t;
    for (const auto& p : palabras) t += (t.empty() ? "" : " · ") + platform::tr(p);
    int tam = std::max(7, int(0.05f * w));
    trazos::en_caja(dl, P::titulo_chico(), trazos::recortar(P::titulo_chico(), t, tam, in.size.x * 0.9f), tam,
                    {{in.left(), y}, {in.size.x, tam * 1.3f}}, P::ORO);
    y += tam * 1.4f + 0.01f * w;
  }
  Rect texto{{in.left() + 0.05f * w, y}, {in.size.x - 0.1f * w, in.bottom() - 0.04f * w - y}};
  auto it = c.find("efectos");
  // The floor of 7 matches the smallest size `efectos` tries, so its loop runs at least once. A
  // card 240 wide starts at 10.
  if (it != c.end()) efectos(dl, *it, texto, std::max(7, int(0.042f * w)));
}

void dibujar_dorso(DrawList& dl, const Rect& r) {
  float w = r.size.x;
  if (w < 4 || r.size.y < 4) return;
  StyleBox sb;
  sb.bg = Color::hex("#2a2140");
  sb.set_radius(0.05f * w).set_border(std::max(2.f, 0.014f * w));
  sb.border_color = Color::hex("#b8963e");
  dl.style_box(sb, r);
  Rect in = r.grown(-0.06f * w);
  StyleBox marco;
  marco.draw_center = false;
  marco.set_radius(0.035f * w).set_border(std::max(1.f, 0.005f * w));
  marco.border_color = Color::hex("#b8963e").with_alpha(0.6f);
  dl.style_box(marco, in);
  // The diamond and the letter share the card's centre, and the letter's box is a square 0.6 of
  // the width a side.
  Vec2 c = r.center();
  auto rombo = P::rombo(c, 0.3f * w);
  dl.polygon(rombo, Color::hex("#3a2d5a"));
  auto borde = P::cerrar(rombo);
  dl.polyline(borde, Color::hex("#b8963e"), std::max(1.5f, 0.008f * w));
  trazos::en_caja(dl, P::titulo(), "L", int(0.26f * w), {c - Vec2(0.3f * w), Vec2(0.6f * w)}, Color::hex("#b8963e"));
}

TexturePtr arte(const std::string& id, const std::string& version) {
  if (id.empty()) return nullptr;
  // An empty version is looked up as "b". An empty path gives null without asking for a texture.
  std::string ruta = Calif::textura(id, version.empty() ? "b" : version);
  return ruta.empty() ? nullptr : recursos::textura(ruta);
}

}  // namespace CaraCarta

CaraTexto::CaraTexto(std::string id_, std::string version_) : id(std::move(id_)), version(std::move(version_)) {
  mouse_filter = platform::ui::MouseFilter::Ignore;
}

void CaraTexto::draw(platform::gfx::DrawList& dl) {
  // The rectangle starts at 0, 0 because drawing is in the control's own coordinates, and it is
  // read on each draw, so a resize needs no other step.
  platform::gfx::Rect r{{0, 0}, size()};
  if (id.empty())
    CaraCarta::dibujar_dorso(dl, r);
  else
    CaraCarta::dibujar(dl, r, id, version);
}
