/*
 * Draws the missions screen and keeps it current by rebuilding rows instead of editing them in
 * place. ready() builds the fixed frame once (balance, tab row, scrolling list, footer and note)
 * and then makes the first _pintar() call, which empties the list and refills it for the tab named
 * in pestana. Switching tabs, claiming and changing a mission all end in another _pintar(). The
 * countdown runs through tiempos: painting the timed missions fills it, and _tic() rewrites those
 * labels or repaints when a mission has run out or been replaced.
 */
#include "screens/pantalla_misiones.h"

#include <algorithm>
#include <string>

#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/stylebox.h"
#include "platform/gfx/texture.h"
#include "platform/ui/widgets.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"
#include "screens/comun.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"

namespace screens {

namespace json = platform::json;
using platform::Json;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

namespace {

// Anything other than "facil" or "media" falls through to red, so a further difficulty would look
// like the hardest one until it gets its own case.
Color color_dif(const std::string& dif) {
  if (dif == "facil") return Color::hex("#3fae5a");
  if (dif == "media") return Color::hex("#e7c33c");
  return Color::hex("#d6403a");
}

// Chooses the medallion for a timed mission. It branches on the same ids as color_dif(), which
// keeps the medallion and the chip in one row in agreement.
const char* ideal_dif(const std::string& dif) {
  if (dif == "facil") return "Armonía";
  if (dif == "media") return "Audacia";
  return "Ímpetu";
}

// A label given a finished (translated or filled) text.
ui::Label& texto(ui::Control& padre, const std::string& t, int tam, Color col, const char* fuente = "texto") {
  // Built empty and filled through set_text, so a text that is already translated or has its
  // numbers in place does not go through the constructor.
  auto& l = padre.add<UI::Etiqueta>("", tam, col, fuente);
  l.set_text(t);
  return l;
}

// The difficulty chip: the name in capitals, dark text on the difficulty's colour.
void chip(ui::Control& padre, const std::string& nombre, Color col) {
  auto& c = padre.add<ui::PanelContainer>();
  c.name = "Chip";
  c.style.bg = col;
  c.style.set_radius(6);
  c.style.content_left = c.style.content_right = 10;
  c.style.content_top = c.style.content_bottom = 2;
  // Stays at its own height and centred, since the row beside it can hold taller text.
  c.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auto& l = texto(c, platform::utf8_upper(nombre), 13, P::NOCHE, "titulo");
  l.name = "ChipTexto";
  l.outline_size = 0;  // dark text on a light chip reads without the labels' dark outline
}

// A row's panel, shared by both tabs. resaltada swaps the faint border for a thicker gold one with
// a glow: the timed tab uses it for a mission ready to claim, the collection tab for a prize
// already won. Callers replace the name "Fila" with one that carries the mission's id.
ui::PanelContainer& fila(ui::Control& lista, bool resaltada) {
  auto& f = lista.add<ui::PanelContainer>();
  f.name = "Fila";
  f.style.bg = resaltada ? Color::hex("#2a2210") : Color(1, 1, 1, 0.035f);
  f.style.set_border(resaltada ? 2.f : 1.f).set_radius(10);
  f.style.border_color = resaltada ? P::ORO : P::ORO_MEDIO.with_alpha(0.45f);
  if (resaltada) {
    f.style.shadow_color = P::ORO.with_alpha(0.3f);
    f.style.shadow_size = 12;
  }
  f.style.set_content_margin(14);
  return f;
}

}  // namespace

// ---- The screen

PantallaMisiones::PantallaMisiones() : ui::Control("PantallaMisiones") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
}

void PantallaMisiones::ready() {
  UI::Pantalla p = UI::pantalla(*this, "Misiones", {230, 50});
  raiz_ = p.raiz;
  // The close button and the timer hold this weak handle and test it before use, so a callback
  // that arrives after the screen has gone does nothing.
  ui::Weak<PantallaMisiones> w(this);
  p.cerrar->pressed.connect([w] {
    if (w.alive()) w->queue_free();
  });
  // The balance sits between the title and the close button.
  auto a = UI::auras(std::to_string(Perfil::auras()), 20);
  // The plain pointer has to be taken before std::move(a) below hands the widget to the head;
  // afterwards a is empty.
  auras = a.get();
  auras->size_flags_v = ui::SIZE_SHRINK_CENTER;
  p.raiz->head->add_child(std::move(a));
  // add_child put the balance last, so count - 2 is the place just before the previous last child.
  // With a title, a close button and the balance the count is 3, and the balance moves to index 1.
  p.raiz->head->move_child(auras, p.raiz->head->child_count() - 2);

  auto& t = p.cuerpo->add<ui::HBoxContainer>();
  t.name = "Pestanas";
  t.alignment = ui::Alignment::Center;
  t.separation = 12;
  tabs = &t;
  auto& scroll = p.cuerpo->add<ui::ScrollContainer>();
  scroll.horizontal = false;
  scroll.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& l = scroll.add<ui::VBoxContainer>();
  l.name = "Lista";
  l.separation = 10;
  l.size_flags_h = ui::SIZE_EXPAND_FILL;
  lista = &l;
  auto& pi = p.cuerpo->add<UI::Etiqueta>("", 15, P::ORO);
  pi.name = "Pie";
  pie = &pi;
  auto& no = p.cuerpo->add<UI::Etiqueta>("", 13, P::CREMA.with_alpha(0.6f));
  no.name = "Nota";
  no.set_autowrap(true);
  nota = &no;
  // Has to come after every pointer above is set: _pintar() tests only lista, yet also writes
  // through tabs, auras, pie and nota.
  _pintar();
  add_timer().start(1.0, [w] {
    if (w.alive()) w->_tic();
  }, true);
}

// Rebuilds the tab buttons on each repaint, because the open one is marked when the button is
// created.
void PantallaMisiones::_tabs() {
  for (auto& c : tabs->children()) c->queue_free();
  for (auto [id, titulo] : {std::pair<const char*, const char*>{"diarias", "DIARIAS"}, {"coleccion", "COLECCIÓN"}}) {
    bool abierta = pestana == id;
    auto& b = UI::poner(*tabs, UI::boton(titulo, abierta, 16, {190, 42}));
    b.name = std::string("Pestana_") + id;
    std::string clave = id;
    // The handler sets pestana before repainting, since _pintar() reads it both to mark the tab
    // and to choose the content.
    b.pressed.connect([this, clave] {
      Sonido::play("ui_click");
      pestana = clave;
      _pintar();
    });
  }
}

void PantallaMisiones::_pintar() {
  if (!lista) return;
  for (auto& c : lista->children()) c->queue_free();
  // The labels these entries point to belong to the rows just queued for freeing, so the map must
  // be emptied before anything else can use it. On the collection tab it stays empty and _tic()
  // has no label to update.
  tiempos.clear();
  _tabs();
  auras->etiqueta().set_text(std::to_string(Perfil::auras()));
  if (pestana == "coleccion") {
    _pintar_coleccion();
    return;
  }
  nota->set_text(tr("Las misiones cambian solas cada 4 horas y son al azar para cada jugador. Cuentan las partidas "
                    "terminadas contra la IA; si te rindes, no avanzan."));
  Json slots = Misiones::actualizar();
  // Automatic claims can raise the balance written a few lines above, so it is written a second
  // time when something was collected.
  if (int cobrado = Misiones::tomar_auto(); cobrado > 0) {
    auras->etiqueta().set_text(std::to_string(Perfil::auras()));
    UI::aviso(*this, trf("Misiones completadas cobradas automáticamente: +%d Auras", {std::to_string(cobrado)}), P::CIAN);
  }
  // Read once, so the three change buttons, their tooltips and the footer all tell the same story.
  bool libre = Misiones::puede_cambiar();
  std::int64_t ahora = Misiones::ahora();
  for (const std::string& dif : Misiones::DIFS) {
    const Json& s = json::get_obj(slots, dif);
    Misiones::Definicion d = Misiones::definicion(json::get_str(s, "id"));
    // The goal is at least 1, so a definition with a goal of 0 shows as 0 / 1 instead of counting
    // as complete at once.
    int n = std::max(1, d.n);
    // Progress past the goal is cut to it: 7 of 5 is shown as 5 / 5 and still passes the completa
    // test below.
    int prog = std::min(static_cast<int>(json::get_int(s, "prog")), n);
    bool completa = prog >= n, reclamada = json::get_bool(s, "ok");
    std::int64_t exp = json::get_int(s, "exp");
    auto& f = fila(*lista, completa && !reclamada);
    f.name = "Mision_" + dif;
    auto& h = f.add<ui::HBoxContainer>();
    h.separation = 16;
    auto& med = h.add<UI::Medallon>();
    med.ideal = ideal_dif(dif);
    med.set_custom_minimum_size({70, 70});
    med.size_flags_v = ui::SIZE_SHRINK_CENTER;
    auto& col = h.add<ui::VBoxContainer>();
    col.separation = 6;
    col.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& arriba = col.add<ui::HBoxContainer>();
    arriba.separation = 10;
    chip(arriba, tr(Misiones::NOMBRE_DIF(dif)), color_dif(dif));
    // Clamped at zero: with exp 100 and ahora 103 the remaining time is 0 and not -3.
    std::string resto = Misiones::texto_tiempo(std::max<std::int64_t>(0, exp - ahora));
    if (reclamada) {
      auto& e = texto(arriba, tr("Reclamada. Nueva en ") + resto, 14, P::CREMA.with_alpha(0.6f));
      e.name = "Estado";
    } else if (completa) {
      auto& e = texto(arriba, tr("¡Completada!"), 15, P::ORO, "titulo");
      e.name = "Estado";
    } else {
      auto& e = texto(arriba, tr("Nueva en ") + resto, 14, P::CREMA.with_alpha(0.75f));
      e.name = "Estado";
      // Registers the label with the exp it was drawn for. _tic() compares that value with the
      // slot's current one to notice that the mission under the label is no longer the same.
      tiempos[dif] = {&e, exp};
    }
    auto& m = texto(col, tr(d.texto), 24, P::CREMA.with_alpha(reclamada ? 0.5f : 1.f), "titulo");
    m.name = "Texto";
    m.set_autowrap(true);
    auto& progreso = col.add<ui::HBoxContainer>();
    progreso.separation = 12;
    auto& barra = progreso.add<BarraProgreso>(prog, n, P::ORO, Vec2{380, 14});
    barra.name = "BarraMision";
    barra.size_flags_v = ui::SIZE_SHRINK_CENTER;
    auto& cifras = texto(progreso, std::to_string(prog) + " / " + std::to_string(n), 15, P::CREMA);
    cifras.name = "Cifras";
    auto& derecha = h.add<ui::VBoxContainer>();
    derecha.set_custom_minimum_size({170, 0});
    derecha.alignment = ui::Alignment::Center;
    derecha.separation = 8;
    auto& premio = UI::poner(derecha, UI::auras("+" + std::to_string(Misiones::RECOMPENSA(dif)), 22, P::CIAN));
    premio.name = "Premio";
    premio.alignment = ui::Alignment::Center;
    if (completa && !reclamada) {
      auto& b = UI::poner(derecha, UI::boton("RECLAMAR", true, 16, {160, 44}));
      b.name = "Reclamar";
      // dif is copied into the handler, so the button does not depend on the loop variable. The
      // inner n is the number of Auras paid, not the mission's goal.
      b.pressed.connect([this, dif] {
        if (int n = Misiones::reclamar(dif); n > 0) {
          Sonido::play("victory", -4.f);
          UI::aviso(*this, trf("+%d Auras", {std::to_string(n)}), P::CIAN);
        }
        // Repaints even when nothing was paid, so a button left over from an older state
        // disappears.
        _pintar();
      });
    } else if (!completa && !reclamada) {
      auto& b = UI::poner(derecha, UI::boton("CAMBIAR", false, 15, {160, 40}));
      b.name = "Cambiar";
      // Once the day's change is used the button remains visible but disabled, with the tooltip
      // giving the reason.
      b.set_disabled(!libre);
      b.tooltip = tr(libre ? "Cambia esta misión por otra de la misma dificultad (1 vez al día)."
                           : "Ya usaste tu cambio de hoy.");
      b.pressed.connect([this, dif] {
        if (Misiones::cambiar(dif)) UI::aviso(*this, tr("Misión cambiada"));
        _pintar();
      });
    }
  }
  pie->set_text(tr(libre ? "Te queda 1 cambio gratis hoy" : "Ya usaste tu cambio gratis de hoy"));
}

// Fills the list with the permanent missions. There is nothing to claim or change here, so the
// rows have no buttons and the footer is blanked.
void PantallaMisiones::_pintar_coleccion() {
  pie->set_text("");
  nota->set_text(tr("Las misiones de colección no cambian ni vencen. Su premio queda para siempre: los dorsos y las "
                    "pegatinas se eligen en tu Perfil, y los artes alternativos en Mazos."));
  for (const Misiones::FilaColeccion& m : Misiones::coleccion_todas()) {
    Misiones::Avance a = Misiones::avance_coleccion(m);
    int n = std::max(1, a.n);
    int prog = std::min(a.prog, n);
    auto& f = fila(*lista, a.hecho);
    f.name = "Coleccion_" + m.id;
    auto& h = f.add<ui::HBoxContainer>();
    h.separation = 16;
    auto& img = h.add<ui::TextureRect>();
    img.name = "Premio";
    img.mouse_filter = ui::MouseFilter::Ignore;
    img.stretch = ui::Stretch::KeepAspectCentered;
    img.size_flags_v = ui::SIZE_SHRINK_CENTER;
    // The prize name's colour follows its type: this blue stays for card backs, stickers turn it
    // gold and alternative art turns it pink.
    Color tinte_nombre = Color::hex("#5fd4ff");
    if (m.premio_tipo == "pegatina") {
      img.texture = platform::gfx::texture_cache::get("assets/pegatinas/" + m.premio_id + ".webp");
      img.set_custom_minimum_size({86, 86});
      tinte_nombre = Color::hex("#ffd75e");
    } else {
      std::string ruta = m.premio_tipo == "dorso" ? Perfil::tex_dorso(m.premio_id) : Perfil::tex_arte_mision(m.premio_id);
      // With an empty path the picture stays blank, but the minimum size below still holds its
      // place, so the text columns of the rows line up.
      if (!ruta.empty()) img.texture = platform::gfx::texture_cache::get(ruta);
      img.set_custom_minimum_size({62, 86});
      if (m.premio_tipo == "arte") {
        tinte_nombre = Color::hex("#ff9be6");
        // The foil effect is for art already won. If the material is not available the picture is
        // drawn plain.
        if (a.hecho)
          if (auto mat = platform::fx::material("foil")) {
            mat->set("intensidad", 0.7f);
            mat->set("arcoiris", 1.0f);
            img.draw_material = mat;
          }
      }
    }
    // A prize not yet won is shown darkened to 40% brightness.
    if (!a.hecho) img.self_modulate = Color(0.4f, 0.4f, 0.4f, 1);
    auto& col = h.add<ui::VBoxContainer>();
    col.separation = 6;
    col.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& arriba = col.add<ui::HBoxContainer>();
    arriba.separation = 10;
    chip(arriba, m.dif == "media" ? tr("Normal") : tr("Difícil"), color_dif(m.dif));
    auto& nombre = texto(arriba, tr(Misiones::nombre_premio(m)), 15, tinte_nombre, "titulo");
    nombre.name = "NombrePremio";
    auto& t = texto(col, tr(m.texto), 21, P::CREMA.with_alpha(a.hecho ? 0.55f : 1.f), "titulo");
    t.name = "Texto";
    t.set_autowrap(true);
    auto& progreso = col.add<ui::HBoxContainer>();
    progreso.separation = 12;
    // Once won, the bar and the figures show the full goal whatever the stored progress says: a
    // stored 3 of 10 with hecho set reads 10 / 10.
    auto& barra = progreso.add<BarraProgreso>(a.hecho ? n : prog, n, P::ORO, Vec2{380, 14});
    barra.name = "BarraMision";
    barra.size_flags_v = ui::SIZE_SHRINK_CENTER;
    texto(progreso, std::to_string(a.hecho ? n : prog) + " / " + std::to_string(n), 15, P::CREMA).name = "Cifras";
    auto& derecha = h.add<ui::VBoxContainer>();
    derecha.set_custom_minimum_size({130, 0});
    derecha.alignment = ui::Alignment::Center;
    auto& estado = a.hecho ? texto(derecha, tr("¡GANADO!"), 18, P::ORO, "titulo")
                           : texto(derecha, tr("Permanente"), 14, P::CREMA.with_alpha(0.4f));
    estado.name = "Estado";
    estado.h_align = ui::HAlign::Center;
  }
}

// Refreshes the slots first, so the comparison below works with the missions as they are now.
void PantallaMisiones::_tic() {
  Json slots = Misiones::actualizar();
  std::int64_t ahora = Misiones::ahora();
  for (auto& [dif, c] : tiempos) {
    // Repaints when the time is up or when the slot's exp differs from the drawn one. With exp
    // 1000, the label is rewritten at 999 and the list is rebuilt at 1000.
    if (ahora >= c.exp || json::get_int(json::get_obj(slots, dif), "exp") != c.exp) {
      _pintar();
      // Leaving at once is required: _pintar() has cleared and refilled tiempos, so the loop's
      // iterator and c are no longer valid.
      return;
    }
    c.etiqueta->set_text(tr("Nueva en ") + Misiones::texto_tiempo(c.exp - ahora));
  }
}

}  // namespace screens
