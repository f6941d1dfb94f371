/*
 * Gives the interface its common look: style boxes, buttons, labels, the aura icon, the ornate
 * panel, the standard screen frame and two kinds of toast. The widgets fill in the platform's
 * fields in their constructors and add ornament in draw, while draw_key says when a recorded
 * drawing may be replayed. pantalla assembles the frame from these widgets and returns the parts a
 * screen needs. A toast is added and listed by aviso or aviso_regalo; its ready then waits for
 * layout, finds a free place with hueco and leaves showing, fading and freeing to a tween.
 */
#include "ui_kit/ui.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "platform/core/loop.h"
#include "platform/core/task.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/calif.h"
#include "ui_kit/movil.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"

namespace UI {

using platform::tr;
using platform::gfx::Rect;

namespace {
constexpr float TAU = 6.2831853f;
constexpr Color ORO_REGALO = Color::rgb8(0xf2, 0xb6, 0x32);

StyleBox caja(Color fondo, Color borde, float ancho, float radio) {
  StyleBox s;
  s.bg = fondo;
  s.border_color = borde;
  s.set_border(ancho).set_radius(radio);
  s.corner_detail = 6;
  s.shadow_size = 0;
  return s;
}

StyleBox vacio() {
  StyleBox s;
  s.draw_center = false;
  s.bg = Color(0, 0, 0, 0);
  s.set_content_margin(0);
  return s;
}

// The size matters as well as the name: "deco" below 15 changes to the small title font, and
// "titulo" picks its font by size. An unknown name gets the text font.
platform::gfx::FontPtr fuente_de(std::string_view fuente, int tam) {
  if (fuente == "titulo") return P::titulo_para(tam);
  if (fuente == "deco") return tam >= 15 ? P::deco() : P::titulo_chico();
  if (fuente == "numero") return P::negra();
  return P::texto();
}

// Toasts up in each parent, so that a new one stacks beside them instead of over them.
template <typename T>
std::vector<ui::Weak<T>>& vivos() {
  // Each toast type has its own list, so an Aviso never makes way for an AvisoRegalo. Dead entries
  // are dropped on every call, which keeps the list from growing.
  static std::vector<ui::Weak<T>> v;
  std::erase_if(v, [](const ui::Weak<T>& w) { return !w.alive(); });
  return v;
}

// The first top from `y` (moving by `paso` direction) where a toast of height h meets no toast of
// its kind in the same parent.
template <typename T>
float hueco(const T& yo, float y, float h, float gap, bool hacia_arriba) {
  auto& otros = vivos<T>();
  // Moving clear of one toast can land on another already checked, so the list is gone through
  // again until a pass moves nothing. The bound of one pass more than there are entries makes the
  // loop end in any case.
  for (std::size_t vuelta = 0; vuelta <= otros.size(); ++vuelta) {
    bool movido = false;
    for (auto& w : otros) {
      T* o = w.get();
      // A toast that is not yet colocado has no meaningful position and must not push others away.
      // Positions are relative to the parent, so only toasts with the same parent can be compared.
      if (!o || o == &yo || !o->colocado || o->parent() != yo.parent()) continue;
      float top = o->position().y, bottom = top + o->size().y;
      if (y < bottom + gap && y + h + gap > top) {
        // Example going up with h = 40, gap = 8 and y = 600: a toast from 600 to 640 is in the
        // way, so y becomes 600 - 8 - 40 = 552.
        y = hacia_arriba ? top - gap - h : bottom + gap;
        movido = true;
      }
    }
    if (!movido) break;
  }
  return y;
}

// Resumes once the tree has laid out what was added before the call, so sizes are known: the next
// frame when called during a frame, the one after when called between frames.
platform::Task<void> tras_maquetar() {
  // The generation is read before the first wait, and a single frame is not enough if no layout
  // happened in it, hence the loop until the number changes.
  auto gen = ui::tree().layout_generation();
  do co_await platform::Loop::get().next_frame();
  while (ui::tree().layout_generation() == gen);
}

// The viewport in the coordinates set_position works in, those of the parent; without a parent
// control they are the tree's own.
Rect viewport_del_padre(const ui::Control& c) {
  auto* padre = c.parent_control();
  return padre ? viewport_en(*padre) : Rect{{0, 0}, ui::tree().viewport_size()};
}

// A card picture kept in proportion in its box, or a drawn card frame when it is not packaged.
class ImagenCarta : public ui::TextureRect {
 public:
  ImagenCarta(const std::string& ruta, Vec2 caja) {
    if (!ruta.empty()) texture = recursos::textura(ruta);
    stretch = ui::Stretch::KeepAspectCentered;
    custom_minimum_size = caja;
    mouse_filter = ui::MouseFilter::Ignore;
  }
  void draw(DrawList& dl) override {
    if (texture) return TextureRect::draw(dl);
    Vec2 s = size();
    // The frame is the largest with a width of 0.714 times its height that fits the box: in 70x98
    // it is limited by height and comes out about 69.97 wide.
    float w = std::min(s.x, s.y * 0.714f), h = w / 0.714f;
    Rect r{{(s.x - w) * 0.5f, (s.y - h) * 0.5f}, {w, h}};
    dl.style_box(caja(P::NOCHE, P::ORO_MEDIO, 2, 6), r);
    P::gema(dl, r.center(), w * 0.14f, ORO_REGALO, 0.4f);
  }
};
}  // namespace

// ---- Styles

StyleBox estilo(std::string_view st, int radio, Color acento) {
  // A name not listed below gives the normal look, which ignores acento, as "apagado" does.
  StyleBox s;
  if (st == "hover") {
    s = caja(Color::rgb8(0x34, 0x30, 0x6a), acento, 2, radio);
    s.shadow_color = acento.with_alpha(0.35f);
    s.shadow_size = 10;
  } else if (st == "pressed") {
    s = caja(Color::rgb8(0x4a, 0x3f, 0x86), acento, 3, radio);
  } else if (st == "activo") {
    s = caja(Color::rgb8(0x2d, 0x28, 0x58), acento, 2, radio);
    s.shadow_color = acento.with_alpha(0.4f);
    s.shadow_size = 12;
  } else if (st == "apagado") {
    s = caja(Color(0.08f, 0.09f, 0.16f, 0.8f), P::ORO_OSCURO, 2, radio);
  } else {
    s = caja(Color(0.11f, 0.12f, 0.23f, 0.95f), P::ORO_MEDIO, 2, radio);
    s.shadow_color = Color(0, 0, 0, 0.45f);
    s.shadow_size = 6;
    s.shadow_offset = {2, 4};
  }
  // Set after the choice, so that every state has the same content margins.
  s.content_left = s.content_right = 14;
  s.content_top = s.content_bottom = 6;
  return s;
}

// The order is normal, hover, pressed; the Boton constructor takes them by index.
std::array<StyleBox, 3> estilo_oro() {
  const Color fondos[3] = {P::ORO_MEDIO, P::ORO, P::ORO_MEDIO.darkened(0.15f)};
  const float sombra[3] = {0.15f, 0.35f, 0.15f};
  std::array<StyleBox, 3> out;
  for (int i = 0; i < 3; ++i) {
    StyleBox s = caja(fondos[i], P::ORO_OSCURO, 2, 8);
    s.shadow_color = P::ORO.with_alpha(sombra[i]);
    s.shadow_size = 10;
    s.content_left = s.content_right = 16;
    s.content_top = s.content_bottom = 6;
    out[static_cast<std::size_t>(i)] = s;
  }
  return out;
}

// ---- Buttons and labels

Boton::Boton(std::string_view texto, bool primario_, int tam, Vec2 min_size) : primario(primario_) {
  name = "Boton";
  // The text goes through tr here, so callers pass the untranslated key or phrase.
  set_text(tr(texto));
  custom_minimum_size = min_size;
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  font = P::titulo_para(tam);
  font_size = tam;
  style_focus = vacio();
  style_disabled = estilo("apagado");
  font_disabled_color = P::CREMA.with_alpha(0.35f);
  if (primario) {
    auto oro = estilo_oro();
    style_normal = oro[0];
    style_hover = oro[1];
    style_pressed = oro[2];
    font_color = font_hover_color = font_pressed_color = P::NOCHE;
  } else {
    style_normal = estilo("normal");
    style_hover = estilo("hover");
    style_pressed = estilo("pressed");
    font_color = P::CREMA;
    font_hover_color = font_pressed_color = P::ORO;
  }
  // The click sounds as the button goes down, not when the press is completed.
  button_down.connect([] { Sonido::play("ui_click"); });
}

// The kit's button, label and icon draw as the platform's own, from the fields their constructors
// set: they are played back from their last recording under the same key.
bool Boton::draw_key(ui::DrawKey& k) const {
  // A subclass could draw from state that this key leaves out and would then be replayed with an
  // outdated picture. Only the exact class gives a key; the same test guards the other draw_key
  // methods.
  if (typeid(*this) != typeid(Boton)) return false;
  add_button_key(k);
  return true;
}

bool Etiqueta::draw_key(ui::DrawKey& k) const {
  if (typeid(*this) != typeid(Etiqueta)) return false;
  add_label_key(k);
  return true;
}

Etiqueta::Etiqueta(std::string_view texto, int tam, Color col, std::string_view fuente) {
  name = "Etiqueta";
  set_text(tr(texto));
  font = fuente_de(fuente, tam);
  font_size = tam;
  color = col;
  outline_size = 3;
  outline_color = Color(0, 0, 0, 0.6f);
}

namespace {
// A faceted cyan gem with a gold rim, 64 pixels square, sampled four times per pixel.
platform::gfx::Image gema_aura() {
  constexpr int N = 64, S = 4;
  platform::gfx::Image img(N, N);
  const Vec2 c{32, 32};
  const float r = 27, w = 0.78f * r;
  // A diamond test: the horizontal and vertical distances, each as a share of its half-axis, may
  // add up to 1. k scales the diamond; with k = 1 the half-axes are 21.06 and 27.
  auto dentro = [&](Vec2 p, float k) { return std::abs(p.x - c.x) / (w * k) + std::abs(p.y - c.y) / (r * k) <= 1; };
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      Color suma(0, 0, 0, 0);
      for (int sy = 0; sy < S; ++sy)
        for (int sx = 0; sx < S; ++sx) {
          // The samples sit at the centres of a 4x4 grid in the pixel, at offsets 0.125, 0.375,
          // 0.625 and 0.875.
          Vec2 p{x + (sx + 0.5f) / S, y + (sy + 0.5f) / S};
          if (!dentro(p, 1)) continue;
          Color col = P::CIAN.darkened(0.35f);
          if (p.y < c.y) col = P::CIAN.lightened(0.15f);
          if (p.y < c.y && p.x < c.x && (c.y - p.y) > 1.6f * (c.x - p.x)) col = col.lightened(0.35f);
          // Comes after the facets because it overrides them: what lies inside the full diamond
          // but outside the one scaled by 0.84 is rim.
          if (!dentro(p, 0.84f)) col = P::ORO;
          suma = suma + Color(col.r, col.g, col.b, 1);
        }
      // suma.a counts the samples that hit the gem. With 8 of 16 the alpha is 0.5, while the
      // colour is divided by 8 and not 16, so edge pixels keep their full colour and do not
      // darken.
      float a = suma.a / (S * S);
      if (a > 0) img.set_pixel(x, y, Color(suma.r / suma.a, suma.g / suma.a, suma.b / suma.a, a));
    }
  return img;
}
}  // namespace

platform::gfx::TexturePtr textura_aura() {
  if (auto t = recursos::textura(AURA_ICONO)) return t;
  auto t = platform::gfx::Texture::from_image(gema_aura());
  // Stored under the picture's own path, so that the drawn gem is found wherever AURA_ICONO is
  // looked up in the cache, as by the tag from bb_aura.
  platform::gfx::texture_cache::put(AURA_ICONO, t);
  return t;
}

IconoAura::IconoAura(int tam) {
  name = "IconoAura";
  texture = textura_aura();
  stretch = ui::Stretch::KeepAspectCentered;
  float lado = 1.35f * tam;
  custom_minimum_size = {lado, lado};
  size_flags_v = ui::SIZE_SHRINK_CENTER;
  mouse_filter = ui::MouseFilter::Ignore;
}

bool IconoAura::draw_key(ui::DrawKey& k) const {
  if (typeid(*this) != typeid(IconoAura)) return false;
  add_texture_key(k);
  return true;
}

Auras::Auras(std::string_view texto, int tam, Color col) {
  name = "Auras";
  separation = 4;
  mouse_filter = ui::MouseFilter::Ignore;
  etiqueta_ = &add<Etiqueta>(texto, tam, col, "titulo");
  etiqueta_->v_align = ui::VAlign::Center;
  add<IconoAura>(tam);
}

std::unique_ptr<Boton> boton(std::string_view texto, bool primario, int tam, Vec2 min_size) {
  return std::make_unique<Boton>(texto, primario, tam, min_size);
}
std::unique_ptr<Etiqueta> etiqueta(std::string_view texto, int tam, Color col, std::string_view fuente) {
  return std::make_unique<Etiqueta>(texto, tam, col, fuente);
}
std::unique_ptr<Auras> auras(std::string_view texto, int tam, Color col) {
  return std::make_unique<Auras>(texto, tam, col);
}
std::unique_ptr<IconoAura> icono_aura(int tam) { return std::make_unique<IconoAura>(tam); }

std::string bb_aura(int tam) {
  // Called for its effect on the cache: the tag below only carries a path, and the texture must
  // exist under it before the text is shown.
  textura_aura();
  // Truncated to whole pixels: for tam = 19, 24.7 becomes 24.
  int n = static_cast<int>(1.3 * tam);
  return platform::fmt("[img=%dx%d]%s[/img]", {n, n, AURA_ICONO});
}

ui::Label& mayus(ui::Label& l) {
  l.uppercase = true;
  // uppercase is a plain field, so the label has to be told that its text now looks different.
  l.invalidate();
  return l;
}

std::unique_ptr<Etiqueta> seccion(std::string_view texto) {
  auto e = std::make_unique<Etiqueta>(texto, 13, P::ORO_MEDIO, "titulo");
  mayus(*e);
  return e;
}

// ---- Self-drawing widgets

void PanelOrnado::draw(DrawList& dl) {
  // The base goes first, since its background would cover the ornaments.
  PanelContainer::draw(dl);
  Vec2 s = size();
  dl.rect_outline({{9, 9}, s - Vec2(18, 18)}, P::ORO.with_alpha(0.22f), 1.f);
  const Vec2 esquinas[4] = {{5, 5}, {s.x - 5, 5}, {s.x - 5, s.y - 5}, {5, s.y - 5}};
  for (Vec2 o : esquinas) {
    // The sign turns each arm inward: from the left corners it runs right, from the right corners
    // left, and likewise up and down.
    float hx = o.x < s.x * 0.5f ? 34.f : -34.f, vy = o.y < s.y * 0.5f ? 34.f : -34.f;
    const Vec2 brazo[3] = {o + Vec2(hx, 0), o, o + Vec2(0, vy)};
    dl.polyline(brazo, P::ORO, 3.f, true);
    P::gema(dl, o, 5, P::ORO_MEDIO, 0.3f);
  }
}

// Drawn from its style and size alone.
bool PanelOrnado::draw_key(ui::DrawKey& k) const {
  if (typeid(*this) != typeid(PanelOrnado)) return false;
  k.add(style);
  return true;
}

Separador::Separador() : Control("Separador") {
  custom_minimum_size = {0, 14};
  mouse_filter = ui::MouseFilter::Ignore;
}

bool Separador::draw_key(ui::DrawKey&) const {
  return typeid(*this) == typeid(Separador);  // drawn from its size alone
}

void Separador::draw(DrawList& dl) {
  float w = size().x, y = size().y * 0.5f, m = w * 0.5f;
  Color a0 = P::ORO_MEDIO.with_alpha(0.f), a1 = P::ORO_MEDIO.with_alpha(0.9f);
  const Vec2 izq[4] = {{0, y - 1}, {m, y - 1}, {m, y + 1}, {0, y + 1}};
  // The colours follow the order of the points. Both halves have a1 at the middle, so the line
  // fades out towards its ends without a step where they meet.
  const Color ci[4] = {a0, a1, a1, a0};
  dl.polygon(izq, ci);
  const Vec2 der[4] = {{m, y - 1}, {w, y - 1}, {w, y + 1}, {m, y + 1}};
  const Color cd[4] = {a1, a0, a0, a1};
  dl.polygon(der, cd);
  P::gema(dl, {m, y}, 6, P::ORO, 0.4f);
}

BotonCerrar::BotonCerrar() {
  name = "BotonCerrar";
  custom_minimum_size = {46, 46};
  tooltip = tr("Cerrar");
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  style_normal = style_hover = style_pressed = style_focus = style_disabled = vacio();
  mouse_entered.connect([this] { brillar(1.f, 0.15); });
  mouse_exited.connect([this] { brillar(0.f, 0.2); });
}

void BotonCerrar::brillar(float a, double dur) {
  // When the mouse enters and leaves quickly the earlier fade may still be running; without this
  // both would write brillo in the same frames.
  if (tw_) tw_->kill();
  tw_ = create_tween();
  tw_->tween_property(&brillo, a, dur);
}

void BotonCerrar::draw(DrawList& dl) {
  Vec2 c = size() * 0.5f;
  float r = std::min(size().x, size().y) * 0.5f - 3, b = brillo;
  // The halos' opacity is a multiple of b, so at rest, with brillo at 0, they vanish.
  const float radios[3] = {r + 4, r + 8, r + 12}, alfas[3] = {0.24f * b, 0.16f * b, 0.08f * b};
  P::halos(dl, c, radios, P::ORO, alfas);
  dl.circle(c + Vec2(2, 3), r, Color(0, 0, 0, 0.45f));
  dl.circle(c, r, Color::rgb8(0x1c, 0x1d, 0x3a).lerp(Color::rgb8(0x4a, 0x2a, 0x3a), b));
  P::anillo(dl, c, r, 2.5f, P::ORO_MEDIO.lerp(P::ORO, b), 40);
  float k = 0.38f * r;
  Color x = P::ORO.lerp(Color(1, 1, 1, 1), 0.4f * b);
  dl.line(c + Vec2(-k, -k), c + Vec2(k, k), x, 3.5f, true);
  dl.line(c + Vec2(k, -k), c + Vec2(-k, k), x, 3.5f, true);
}

void Medallon::draw(DrawList& dl) {
  P::medallon(dl, size() * 0.5f, std::min(size().x, size().y) * 0.5f - 4, ideal, brillo);
}

std::int64_t Avatar::paso_gemas() const {
  // Without the gems nothing in the picture moves, and a constant step keeps the key the same from
  // frame to frame, so the recording can be replayed. With them the key changes whenever the step
  // does.
  if (marco != "fundador") return 0;
  return pasos::paso();
}

bool Avatar::draw_key(ui::DrawKey& k) const {
  if (typeid(*this) != typeid(Avatar)) return false;
  // Holds what draw reads besides the size. Anything new that draw depends on must be added here,
  // or the avatar will keep showing an old recording.
  k.add(tex.get()).add(std::string_view(marco)).add(brillo).add(paso_gemas());
  return true;
}

void Avatar::draw(DrawList& dl) {
  Vec2 c = size() * 0.5f;
  float r = std::min(size().x, size().y) * 0.5f - 6;
  // Below 12 pixels across there is no disc left to draw.
  if (r <= 0) return;
  // Time comes from the same step that is in the key, not from a clock, so a recording matches its
  // key exactly.
  auto t = static_cast<float>(static_cast<double>(paso_gemas()) * pasos::PASO);
  const float a = 0.05f + 0.05f * brillo, radios[3] = {r + 4, r + 7, r + 10}, alfas[3] = {a, a, a};
  P::halos(dl, c, radios, P::ORO, alfas);
  dl.circle(c + Vec2(2, 4), r + 2, Color(0, 0, 0, 0.5f));
  dl.circle(c, r, P::NOCHE);
  if (tex) {
    // The circle inscribed in the picture fills the disc; the picture's corners are cut away.
    constexpr int N = 48;
    Vec2 pts[N], uvs[N];
    for (int i = 0; i < N; ++i) {
      float a = TAU * i / N;
      Vec2 d{std::cos(a), std::sin(a)};
      // The polygon stops 2 pixels short of r, where the ring drawn afterwards hides its straight
      // edges.
      pts[i] = c + d * (r - 2);
      // Maps the unit circle onto the circle inscribed in the texture: direction (1, 0) reads at
      // (1, 0.5) and (0, -1) at (0.5, 0).
      uvs[i] = Vec2(0.5f, 0.5f) + d * 0.5f;
    }
    const Color blanco(1, 1, 1, 1);
    dl.polygon(pts, std::span(&blanco, 1), uvs, tex, false);
  }
  P::anillo(dl, c, r, 4.f, P::ORO, 56);
  P::anillo(dl, c, r + 4, 2.f, P::ORO_OSCURO, 56);
  if (marco != "fundador") return;
  for (int i = 0; i < 4; ++i) {
    // The gems start at 45 degrees, a quarter turn apart, and go round together at 0.2 radians per
    // unit of t. Adding i to the phase below makes them shine in turn, between 0.2 and 0.8.
    float a = TAU / 8 + i * TAU / 4 + 0.2f * t;
    P::gema(dl, c + Vec2(std::cos(a), std::sin(a)) * (r + 3), 5.5f, P::CIAN, 0.5f + 0.3f * std::sin(2 * t + i));
  }
}

// ---- The standard screen frame

namespace {
// The frame's veil over the whole root. The panel covers all of it but the margins and lets only
// 3 % through, so the veil is laid where it shows: around the panel (one full-screen layer less to
// fill, by a difference of under one percent of light behind the panel).
class Velo : public ui::Control {
 public:
  Velo(Color c, Vec2 m) : Control("Velo"), color(c), margen(m) { mouse_filter = ui::MouseFilter::Ignore; }
  Color color;
  Vec2 margen;
  void draw(DrawList& dl) override {
    Vec2 s = size();
    // Corners of the panel are rounded by 6: the strips reach 6 pixels under it.
    float mx = std::min(s.x * 0.5f, margen.x + 6), my = std::min(s.y * 0.5f, margen.y + 6);
    // The colour is translucent, so overlapping strips would show darker. Top and bottom take the
    // full width and the sides only the height between them: at 720 high with a margin of 30, my
    // is 36 and the sides are 648 tall.
    dl.rect({{0, 0}, {s.x, my}}, color);
    dl.rect({{0, s.y - my}, {s.x, my}}, color);
    dl.rect({{0, my}, {mx, s.y - 2 * my}}, color);
    dl.rect({{s.x - mx, my}, {mx, s.y - 2 * my}}, color);
    // Under the rest of the panel's rounded corners, so that no seam of the backdrop shows there.
    for (Vec2 o : {Vec2(mx, my), Vec2(s.x - mx - 6, my), Vec2(mx, s.y - my - 6), Vec2(s.x - mx - 6, s.y - my - 6)})
      dl.rect({o, {6, 6}}, color);
  }
};
}  // namespace

Vec2 margen_pantalla(Vec2 margen) {
  if (!Movil::activo()) return margen;
  // On mobile the margins are only ever reduced: {40, 8} becomes {14, 8}.
  return {std::min(margen.x, 14.f), std::min(margen.y, 10.f)};
}

void RaizPantalla::unhandled_input(const ui::InputEvent& ev) {
  // A hidden frame lets the action pass, so that a visible one can take it.
  if (!ev.is_action_pressed("ui_cancel") || !is_visible_in_tree()) return;
  ev.accept();  // even while it cannot close: Escape is not for the screens below
  // Emits the button's own signal, so Escape does exactly what a click on it does.
  if (cerrar && !cerrar->disabled) cerrar->pressed.emit();
}

// Nothing here is connected to the close button: closing is up to whoever connects to pressed on
// the returned cerrar. The returned pointers refer to nodes in the tree under padre and are valid
// only while those exist.
Pantalla pantalla(ui::Control& padre, std::string_view titulo, Vec2 margen) {
  Vec2 m = margen_pantalla(margen);
  auto& raiz = padre.add<RaizPantalla>();
  raiz.set_anchors_preset(ui::Preset::FullRect);
  raiz.mouse_filter = ui::MouseFilter::Stop;
  // Added before the panel so that it is drawn beneath it, and given the same margins, from which
  // it works out its strips.
  auto& velo = raiz.add<Velo>(Color(0.02f, 0.02f, 0.06f, 0.82f), m);
  velo.set_anchors_preset(ui::Preset::FullRect);
  auto& panel = raiz.add<PanelOrnado>();
  panel.set_anchors_preset(ui::Preset::FullRect);
  // With the anchors at the full rectangle, the right and bottom offsets are negative in order to
  // move inward.
  panel.set_offsets(m.x, m.y, -m.x, -m.y);
  panel.style = caja(Color(0.035f, 0.04f, 0.09f, 0.97f), P::ORO_MEDIO, 3, 6);
  panel.style.shadow_color = Color(0, 0, 0, 0.6f);
  panel.style.shadow_size = 30;
  panel.style.content_left = panel.style.content_right = 30;
  panel.style.content_top = 20;
  panel.style.content_bottom = 24;
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 10;
  auto& head = col.add<ui::HBoxContainer>();
  head.name = "head";
  head.separation = 14;
  auto& tit = head.add<Etiqueta>(titulo, 36, P::ORO, "titulo");
  mayus(tit);
  tit.outline_size = 6;
  // The title takes the spare width and so pushes the close button to the right end.
  tit.size_flags_h = ui::SIZE_EXPAND_FILL;
  tit.v_align = ui::VAlign::Center;
  auto& cerrar = head.add<BotonCerrar>();
  cerrar.size_flags_v = ui::SIZE_SHRINK_CENTER;
  col.add<Separador>();
  auto& cuerpo = col.add<ui::VBoxContainer>();
  cuerpo.name = "cuerpo";
  cuerpo.separation = 12;
  // The body gets the height left over by the title row and the separator.
  cuerpo.size_flags_v = ui::SIZE_EXPAND_FILL;
  raiz.head = &head;
  raiz.titulo = &tit;
  raiz.panel = &panel;
  raiz.cerrar = &cerrar;
  raiz.modulate.a = 0;
  raiz.create_tween()->tween_property(&raiz.modulate.a, 1.f, 0.2);
  return {&raiz, &cuerpo, &cerrar};
}

// ---- Toasts

Rect viewport_en(const ui::Control& c) {
  // Takes two opposite screen corners into the control's coordinates; min and abs keep the size
  // positive even if the control is mirrored. For a control at (100, 50) scaled by 2 and a
  // 1280x720 viewport, the result starts at (-50, -25) and measures 640x360.
  auto inv = c.global_transform().inverse();
  Vec2 a = inv.apply({0, 0}), b = inv.apply(ui::tree().viewport_size());
  return {glm::min(a, b), glm::abs(b - a)};
}

Aviso::Aviso(std::string_view texto, Color col) {
  name = "Aviso";
  style = caja(Color(0.05f, 0.05f, 0.11f, 0.96f), col, 2, 20);
  style.content_left = style.content_right = 20;
  style.content_top = 8;
  style.content_bottom = 10;
  mouse_filter = ui::MouseFilter::Ignore;
  z_index = 50;
  // Invisible until ready has placed it, since its first frames pass before its position is known.
  modulate.a = 0;
  add<Etiqueta>(texto, 19, P::CREMA, "titulo");
}

void Aviso::ready() {
  // The toast is passed as a parameter and not captured: a coroutine copies its parameters into
  // its frame, whereas captures live in the lambda object, which may be gone when the coroutine
  // resumes.
  spawn([](Aviso* self) -> platform::Task<void> {
    co_await tras_maquetar();
    Rect vp = viewport_del_padre(*self);
    Vec2 s = self->size();
    float y = hueco(*self, vp.bottom() - 120, s.y, 8, true);
    self->set_position({vp.center().x - s.x * 0.5f, y});
    // There is no wait between looking for the place and this mark, so toasts added in the same
    // frame are placed one after another and each sees those before it.
    self->colocado = true;
    auto tw = self->create_tween();
    // The steps run in sequence: 0.15 s in, 2 s shown and 0.4 s out, so the toast is freed after
    // about 2.55 s.
    tw->tween_property(&self->modulate.a, 1.f, 0.15);
    tw->tween_interval(2.0);
    tw->tween_property(&self->modulate.a, 0.f, 0.4);
    tw->tween_callback([self] { self->queue_free(); });
  }(this));
}

Aviso& aviso(ui::Control& padre, std::string_view texto, Color col) {
  auto& a = padre.add<Aviso>(texto, col);
  // Listing it after add is early enough, because ready waits at least one frame before it looks
  // for a place.
  vivos<Aviso>().push_back(ui::Weak<Aviso>(&a));
  return a;
}

AvisoRegalo::AvisoRegalo(const Json& regalo, int orden_) : orden(orden_) {
  name = "AvisoRegalo";
  style = caja(Color(0.05f, 0.06f, 0.12f, 0.97f), ORO_REGALO, 2, 14);
  style.set_content_margin(12);
  style.shadow_color = Color(0, 0, 0, 0.6f);
  style.shadow_size = 14;
  mouse_filter = ui::MouseFilter::Stop;
  cursor = ui::CursorShape::Hand;
  z_index = 60;
  auto texto = [&](const char* k, const char* def) {
    // A missing key, a value that is not a string, or data that is not an object gives the default
    // instead of an exception.
    return regalo.is_object() && regalo.contains(k) && regalo[k].is_string() ? regalo[k].get<std::string>()
                                                                            : std::string(def);
  };
  auto& fila = add<ui::HBoxContainer>();
  fila.separation = 12;
  // The row and the column ignore the mouse, so that a click over them reaches the toast, which
  // closes on it.
  fila.mouse_filter = ui::MouseFilter::Ignore;
  fila.add<ImagenCarta>(Calif::textura(texto("carta", ""), texto("version", "b")), Vec2(70, 98));
  auto& col = fila.add<ui::VBoxContainer>();
  col.separation = 4;
  col.mouse_filter = ui::MouseFilter::Ignore;
  col.add<Etiqueta>("¡Canjearon lo que diste!", 19, ORO_REGALO, "titulo");
  auto& cuerpo = col.add<Etiqueta>("", 15, P::CREMA);
  // Set afterwards and not through the constructor, which would pass this composed text to tr.
  cuerpo.set_text(Calif::texto_aviso(regalo.is_object() ? regalo : Json::object()));
  cuerpo.autowrap = true;
  // A wrapping label needs a width to break its lines against; the height follows from it.
  cuerpo.custom_minimum_size.x = 300;
  auto& fecha = col.add<Etiqueta>("", 12, P::CREMA.with_alpha(0.55f));
  fecha.set_text(texto("fecha", ""));
}

void AvisoRegalo::ready() {
  spawn([](AvisoRegalo* self) -> platform::Task<void> {
    co_await tras_maquetar();
    Rect vp = viewport_del_padre(*self);
    Vec2 s = self->size();
    // orden gives the first guess and hueco corrects it downward. With a height of 100, orden 2
    // starts at 90 + 2 * 112 = 314.
    float y = hueco(*self, 90 + self->orden * (s.y + 12), s.y, 12, false);
    // Starts 20 pixels beyond the right edge, the same x from which the slide below begins.
    self->set_position({vp.right() + 20, y});
    self->colocado = true;
    auto tw = self->create_tween();
    // Toasts shown together come in one by one: orden 2 waits 0.7 s before its sound and slide.
    tw->tween_interval(self->orden * 0.35);
    tw->tween_callback([] { Sonido::play("chime", -6.f, 0.f, 0.0); });
    // Only x is animated; y is read again at each step, so a change of height in the meantime is
    // kept.
    tw->tween_method<float>([self](const float& x) { self->set_position({x, self->position().y}); },
                            vp.right() + 20, vp.right() - 24 - s.x, 0.45)
        .set_trans(ui::Trans::Back)
        .set_ease(ui::Ease::Out);
    tw->tween_interval(8.0);
    tw->tween_property(&self->modulate.a, 0.f, 0.4);
    tw->tween_callback([self] { self->queue_free(); });
  }(this));
}

void AvisoRegalo::gui_input(const platform::ui::InputEvent& ev) {
  // A press of any mouse button dismisses the toast without waiting for the tween to end.
  if (ev.type == platform::ui::InputEvent::Type::MouseButton && ev.pressed) {
    ev.accept();
    queue_free();
  }
}

AvisoRegalo& aviso_regalo(ui::Control& padre, const Json& regalo, int orden) {
  auto& a = padre.add<AvisoRegalo>(regalo, orden);
  vivos<AvisoRegalo>().push_back(ui::Weak<AvisoRegalo>(&a));
  return a;
}

}  // namespace UI
