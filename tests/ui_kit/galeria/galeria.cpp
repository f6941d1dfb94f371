/*
 * Builds a single screen that shows the kit's widgets side by side in fixed states, so their looks
 * can be compared without touching them. The whole tree is made once in ready(), in three columns,
 * and pointers to a few chosen widgets are kept as it goes; the tree owns those widgets, so the
 * pointers are good only while the gallery's children live. Notices are the moving part: avisos()
 * raises a batch on demand, while process() raises them on a timer when animar is on. Both advance
 * the same counter, so calling one shifts what the other shows next.
 */
#include "galeria.h"

#include <cmath>

#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/containers.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/tree.h"
#include "ui_kit/elevar.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/vfx_ui.h"

namespace ui = platform::ui;
using platform::gfx::Color;
using platform::gfx::Vec2;

namespace {

// Shows a button in one of its states by giving it that state's look at rest.
void congelar(UI::Boton& b, ui::Button::State st) {
  // Hover and pressed are faked by overwriting the resting look, so they show with no pointer
  // near. Disabled uses the real flag, and Normal needs no change.
  switch (st) {
    case ui::Button::State::Hover:
      b.style_normal = b.style_hover;
      b.font_color = b.font_hover_color;
      break;
    case ui::Button::State::Pressed:
      b.style_normal = b.style_pressed;
      b.font_color = b.font_pressed_color;
      break;
    case ui::Button::State::Disabled:
      b.set_disabled(true);
      break;
    default:
      break;
  }
}

// A portrait made in code: a dusk sky over hills, for the avatars.
platform::gfx::TexturePtr retrato() {
  // Painted once, on the first call, and then shared by every avatar that asks for it.
  static platform::gfx::TexturePtr t = [] {
    constexpr int N = 128;
    platform::gfx::Image img(N, N);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        float v = y / float(N), u = x / float(N);
        Color cielo = Color(0.95f, 0.62f, 0.32f).lerp(Color(0.23f, 0.2f, 0.45f), v * 1.3f);
        // The two waves move the ridge by at most 0.12 around 0.68, so it stays between 0.56 and
        // 0.80 of the height. Since v grows downwards, a pixel with v above this value is hill.
        float colina = 0.68f + 0.08f * std::sin(u * 7.f) + 0.04f * std::sin(u * 17.f + 1.f);
        Color c = v > colina ? Color(0.12f, 0.16f, 0.22f).lerp(Color(0.05f, 0.07f, 0.1f), v) : cielo;
        // The sun has a radius of 0.12, about 15 pixels, and fades in a straight line: at 0.06
        // from its centre it is blended by half. Its lowest point is v = 0.54, above the highest
        // possible ridge, so it is never painted over the hills.
        float sol = std::hypot(u - 0.62f, v - 0.42f);
        if (sol < 0.12f) c = c.lerp(Color(1.f, 0.9f, 0.6f), 1 - sol / 0.12f);
        img.set_pixel(x, y, c);
      }
    return platform::gfx::Texture::from_image(std::move(img));
  }();
  return t;
}

// The parent owns the new child; the reference is for setting it up and must not outlive it.
template <typename T>
T& celda(ui::Container& padre, Vec2 min) {
  auto& c = padre.add<T>();
  c.custom_minimum_size = min;
  return c;
}

// The width is a minimum, and columns share any spare room. The three in use ask for 470 + 430 +
// 470, plus two gaps of 26, or 1422 in all.
ui::VBoxContainer& columna(ui::HBoxContainer& fila, float ancho) {
  auto& c = fila.add<ui::VBoxContainer>();
  c.separation = 10;
  c.custom_minimum_size.x = ancho;
  c.size_flags_h = ui::SIZE_EXPAND_FILL;
  return c;
}

}  // namespace

GaleriaKit::GaleriaKit() : Control("GaleriaKit") {
  set_anchors_preset(ui::Preset::FullRect);
  set_process(true);
}

void GaleriaKit::ready() {
  auto p = UI::pantalla(*this, "Galería del kit");
  p.raiz->head->add_child(UI::auras("1.250", 22), 1);
  auto& fila = p.cuerpo->add<ui::HBoxContainer>();
  fila.separation = 26;
  fila.size_flags_v = ui::SIZE_EXPAND_FILL;

  // ---- Buttons, texts and styles
  auto& c1 = columna(fila, 470);
  c1.add_child(UI::seccion("Botones"));
  auto& botones = c1.add<ui::GridContainer>(4);
  botones.h_separation = botones.v_separation = 10;
  const ui::Button::State estados[4] = {ui::Button::State::Normal, ui::Button::State::Hover,
                                        ui::Button::State::Pressed, ui::Button::State::Disabled};
  const char* nombres[4] = {"Jugar", "Encima", "Pulsado", "Apagado"};
  // The grid has four columns, so each pass of the outer loop fills one row: plain buttons first,
  // then primary ones.
  for (int primario = 0; primario < 2; ++primario)
    for (int i = 0; i < 4; ++i) {
      auto& b = botones.add<UI::Boton>(nombres[i], primario == 1, 16);
      b.size_flags_h = ui::SIZE_EXPAND_FILL;
      congelar(b, estados[i]);
      if (i == 0) (primario ? boton_oro : boton_normal) = &b;
      if (i == 3 && !primario) boton_apagado = &b;
    }
  c1.add_child(UI::seccion("Textos"));
  c1.add<UI::Etiqueta>("Texto del cuerpo: las cartas de Quelmora", 16);
  c1.add<UI::Etiqueta>("Título de sección", 24, P::ORO, "titulo");
  c1.add<UI::Etiqueta>("Encabezado decorativo", 20, P::ORO_MEDIO, "deco");
  auto& nums = c1.add<ui::HBoxContainer>();
  nums.separation = 18;
  nums.add<UI::Etiqueta>("1234", 28, P::CREMA, "numero");
  nums.add_child(UI::auras("+75", 20));
  nums.add_child(UI::auras("980", 16, P::ORO));
  separador = &c1.add<UI::Separador>();
  c1.add_child(UI::seccion("Estilos de elección"));
  auto& chips = c1.add<ui::HBoxContainer>();
  chips.separation = 8;
  // Each string is both the style name passed to the kit and the label on the chip, so changing
  // one changes the other.
  for (const char* st : {"normal", "hover", "pressed", "activo", "apagado"}) {
    auto& chip = chips.add<ui::PanelContainer>();
    chip.style = UI::estilo(st);
    chip.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& e = chip.add<UI::Etiqueta>(st, 14, std::string_view(st) == "apagado" ? P::CREMA.with_alpha(0.5f) : P::CREMA);
    e.h_align = ui::HAlign::Center;
    if (std::string_view(st) == "activo") estilo_activo = &chip;
  }
  auto& ornado = c1.add<UI::PanelOrnado>();
  ornado.style = UI::estilo("normal", 10);
  ornado.style.set_content_margin(22);
  ornado.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& dentro = ornado.add<ui::VBoxContainer>();
  dentro.separation = 8;
  auto& texto = dentro.add<UI::Etiqueta>(
      "Panel ornado: marco dorado, escuadras y gemas en las esquinas. El texto largo se parte en renglones.", 15);
  texto.autowrap = true;
  auto& rico = dentro.add<ui::RichTextLabel>("Premio del día: [color=#5fd4ff]250[/color] " + UI::bb_aura(18) +
                                             " y un sobre de [b]Quelmora[/b].");
  rico.fit_content = true;
  rico.font = P::texto();
  rico.font_size = 15;
  auto& tamanos = dentro.add<ui::HBoxContainer>();
  tamanos.separation = 10;
  tamanos.add<UI::Boton>("Pequeño", false, 13, Vec2(0, 34));
  tamanos.add<UI::Boton>("Mediano", true, 16, Vec2(0, 40));
  tamanos.add<UI::Boton>("GRANDE", false, 22, Vec2(0, 48));

  // ---- Ornaments
  auto& c2 = columna(fila, 430);
  c2.add_child(UI::seccion("Ideales"));
  auto& meds = c2.add<ui::HBoxContainer>();
  meds.separation = 6;
  float brillo = 0;
  for (auto& ideal : P::IDEALES) {
    auto& m = celda<UI::Medallon>(meds, {76, 76});
    m.ideal = ideal.nombre;
    m.brillo = brillo;
    brillo += 0.25f;
    // Keeps only the first medallion, the one with no glow; the later ones find the pointer
    // already set.
    if (!medallon) medallon = &m;
  }
  c2.add_child(UI::seccion("Retratos y cierre"));
  auto& retratos = c2.add<ui::HBoxContainer>();
  retratos.separation = 16;
  auto& a1 = celda<UI::Avatar>(retratos, {110, 110});
  a1.tex = retrato();
  a1.brillo = 1;
  auto& a2 = celda<UI::Avatar>(retratos, {110, 110});
  a2.tex = retrato();
  a2.marco = "clasico";
  auto& a3 = celda<UI::Avatar>(retratos, {80, 80});
  a3.marco = "clasico";
  // Without this the row would stretch the smaller avatar to the height of its 110 px neighbours.
  a3.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auto& cierres = retratos.add<ui::VBoxContainer>();
  cierres.alignment = ui::Alignment::Center;
  cierres.size_flags_v = ui::SIZE_EXPAND_FILL;
  cierres.add<UI::BotonCerrar>();
  cerrar_encendido = &cierres.add<UI::BotonCerrar>();
  cerrar_encendido->brillo = 1;
  c2.add_child(UI::seccion("Gemas y carta elevada"));
  auto& gemas = c2.add<ui::HBoxContainer>();
  gemas.separation = 24;
  auto& fila_gemas = celda<ui::Control>(gemas, {220, 120});
  fila_gemas.on_draw = [](ui::Control& c, platform::gfx::DrawList& dl) {
    for (int i = 0; i < 5; ++i) {
      // Five gems spaced 44 apart, starting at 22, put centres at 22, 66, 110, 154 and 198, which
      // fills the 220 px minimum width evenly.
      Vec2 centro{22.f + 44.f * i, c.size().y * 0.5f};
      P::gema(dl, centro, 13, P::IDEALES[static_cast<std::size_t>(i)].color, 0.25f * i);
    }
  };
  auto& carta = celda<ui::Panel>(gemas, {86, 120});
  carta.style = UI::estilo("activo", 8, P::CIAN);
  // Sets the full lift by hand, so the raised look shows with no pointer on it, beside a second
  // card left at rest.
  elevar::poner(carta).aplicar(1);
  auto& carta2 = celda<ui::Panel>(gemas, {86, 120});
  carta2.style = UI::estilo("normal");
  elevar::poner(carta2);
  auto& luz = celda<ui::Control>(c2, {0, 120});
  luz.size_flags_v = ui::SIZE_EXPAND_FILL;
  luz.clip_contents = true;
  luz.on_draw = [](ui::Control& c, platform::gfx::DrawList& dl) {
    dl.style_box(UI::estilo("apagado", 10), {{0, 0}, c.size()});
  };
  // The fan can be null when effects are reduced. The area has no final size yet, so the fan
  // starts at the corner and is centred whenever the area resizes; the weak reference covers the
  // case where the fan is freed first.
  if (auto* f = vfx_ui::abanico(luz, {0, 0}, P::ORO, 220)) {
    ui::Weak<ui::Control> w(f);
    luz.resized.connect([w, &luz] {
      if (auto* x = w.get()) x->set_position(luz.size() * 0.5f);
    });
  }
  // Added after the fan so that it draws on top of the light. The offsets below give it 92 by 92
  // around the centre.
  auto& m = luz.add<UI::Medallon>();
  m.ideal = "Armonía";
  m.brillo = 1;
  m.set_anchors_preset(ui::Preset::Center);
  m.set_offsets(-46, -46, 46, 46);

  // ---- Badges and the phone frame
  auto& c3 = columna(fila, 470);
  c3.add_child(UI::seccion("Insignias por división"));
  auto& rejilla = c3.add<ui::GridContainer>(5);
  rejilla.h_separation = 6;
  rejilla.v_separation = 4;
  // Ten chosen divisions make two full rows of five, from the lowest here, 0, to the highest, 29.
  for (int div : {0, 2, 3, 6, 10, 14, 19, 24, 28, 29}) {
    auto& b = rejilla.add<Insignia>();
    b.custom_minimum_size = {88, 104};
    b.div = div;
    insignias.push_back(&b);
  }
  c3.add_child(UI::seccion("Marco en un teléfono"));
  auto& tel = celda<ui::Control>(c3, {0, 220});
  tel.size_flags_v = ui::SIZE_EXPAND_FILL;
  tel.clip_contents = true;
  telefono = &tel;
  auto pt = UI::pantalla(tel, "Misiones", {14, 10});
  pt.raiz->titulo->set_font_size(24);
  pt.cuerpo->add<UI::Etiqueta>("Márgenes de 14 y 10 píxeles en pantallas pequeñas.", 14);
  pt.cuerpo->add<UI::Boton>("Reclamar", true, 14, Vec2(0, 36));

  // The result is not kept because it may be null at lower quality, and the gallery works without
  // the layer.
  postfx::poner(*this, 0.2f);
}

void GaleriaKit::avisos() {
  const char* textos[3] = {"Mazo guardado", "No hay conexión con el servidor", "+120 Auras"};
  const Color bordes[3] = {P::ORO, Color::rgb8(0xe0, 0x55, 0x4a), P::CIAN};
  // Text and border use the same shifted index, so each message keeps its colour while the order
  // rotates: with tanda_ at 1, the connection message comes first and the saved deck last.
  for (int i = 0; i < 3; ++i) UI::aviso(*this, textos[(i + tanda_) % 3], bordes[(i + tanda_) % 3]);
  platform::Json regalo = {{"carta", "kael"}, {"version", "e"}, {"nota", 9.0},
                           {"para", "Lyra"},  {"fecha", "hoy, 18:40"}};
  for (int i = 0; i < 2; ++i) UI::aviso_regalo(*this, regalo, i);
  ++tanda_;
}

void GaleriaKit::process(double dt) {
  // Leaves before adding time, so the clock stands still while animation is off and resumes from
  // where it was.
  if (!animar) return;
  reloj_ += dt;
  if (reloj_ >= 1.2) {
    // Drops any time beyond 1.2 s, so a long frame raises one round of notices and not several to
    // catch up.
    reloj_ = 0;
    UI::aviso(*this, tanda_ % 2 ? "Misión cumplida" : "Carta nueva en tu colección", tanda_ % 2 ? P::CIAN : P::ORO);
    // A gift joins one round in six. Multiples of six are even, so it always comes with the gold
    // new-card notice, not the cyan mission one.
    if (tanda_ % 6 == 0) {
      platform::Json regalo = {{"carta", "kael"}, {"version", "e"}, {"nota", 8.5}, {"para", "Marina"}};
      UI::aviso_regalo(*this, regalo, 0);
    }
    ++tanda_;
  }
}
