// The profile's reactions tab: the stickers and phrases taken into matches, equipped and removed
// under the profile's limits, and the stickers still to be earned with their missions' progress.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"
#include "player_data/perfil.h"
#include "screens/pantalla_perfil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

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

// Shared by the mission text and the phrase group captions, so changing it recolours both.
const Color GRIS = Color(0.62f, 0.62f, 0.68f, 1);

// The phrase groups: caption and the positions of the data's phrases they hold.
struct Grupo {
  // The range counts positions in the data's "frases" array, and both ends are included.
  const char* rotulo;
  std::size_t desde, hasta;
};
// Regrouping is by position alone: 3 to 5 gives "Respeto" three phrases, and inserting a phrase in
// the middle of the data shifts the later ones into other groups. A phrase added after position 19
// needs a range here to get a pill.
constexpr Grupo GRUPOS[] = {
    {"Inicio", 0, 2}, {"Respeto", 3, 5}, {"Durante la partida", 6, 10}, {"Reacciones", 11, 16}, {"Cierre", 17, 19}};

platform::gfx::TexturePtr pegatina(const std::string& id) {
  return recursos::textura("assets/pegatinas/" + id + ".webp");
}

// Linear search by id; the first match wins and null means the data has no such sticker. The
// pointer refers to an element of the data, so it must not be kept across a change to it.
const Json* registro(const Json& datos, const std::string& id) {
  for (const Json& p : json::get_arr(datos, "pegatinas"))
    if (json::get_str(p, "id") == id) return &p;
  return nullptr;
}

// Reads a saved or loaded value defensively: anything but an array gives an empty list, and
// entries that are not strings are skipped. Order is kept, which decides the slot each sticker
// takes.
std::vector<std::string> lista_texto(const Json& v) {
  std::vector<std::string> out;
  if (v.is_array())
    for (const Json& x : v)
      if (x.is_string()) out.push_back(x.get<std::string>());
  return out;
}

// The text is set after construction instead of being passed to the constructor; callers hand it
// over already translated where that is needed.
ui::Label& texto(ui::Control& padre, const std::string& t, int tam, Color col, const char* fuente = "texto") {
  auto& l = padre.add<UI::Etiqueta>("", tam, col, fuente);
  l.set_text(t);
  return l;
}

}  // namespace

// ---- The speech balloon

Globo::Globo(const std::string& t) : ui::Control("Globo"), texto(t) {
  cursor = ui::CursorShape::Hand;
  mouse_filter = ui::MouseFilter::Stop;
  set_custom_minimum_size({P::titulo()->width(texto, 17) + 40, 56});
}

void Globo::draw(DrawList& dl) {
  Vec2 s = size();
  StyleBox caja;
  caja.bg = P::CREMA;
  caja.set_border(2).set_radius(14);
  caja.border_color = P::NOCHE;
  // The tail under the left end, drawn first so the box's border closes over its root.
  Vec2 cola[3] = {{18, 38}, {34, 38}, {16, 52}};
  dl.polygon(cola, P::NOCHE);
  // A smaller cream triangle inside the dark one: its tip stops at 48 against 52 and its sides are
  // inset, and the dark rim left around it is the tail's outline.
  Vec2 cola_in[3] = {{21, 37}, {31, 37}, {18, 48}};
  dl.polygon(cola_in, P::CREMA);
  dl.style_box(caja, {{0, 0}, {s.x, 40}});
  const platform::gfx::Font& f = *P::titulo();
  float w = f.width(texto, 17);
  // Centred in the 40-pixel box, not in the control's full height, hence the 20.
  f.draw(dl, {(s.x - w) * 0.5f, 20 - f.line_height(17) * 0.5f}, texto, 17, P::NOCHE);
}

// The connected handler can end in a redraw of the whole screen, so the event is accepted first
// and nothing here touches the balloon after the emit.
void Globo::gui_input(const ui::InputEvent& ev) {
  if (ev.type == ui::InputEvent::Type::MouseButton && ev.pressed && ev.button == ui::MouseButton::Left) {
    ev.accept();
    pulsado.emit();
  }
}

void ScrollReacciones::sort_children() {
  // The base layout has to run first, since the scroll position is applied to the content it has
  // just placed.
  ui::ScrollContainer::sort_children();
  // The content's height settles over the first layouts; the position is given again until then.
  if (pendiente > 0 && pasadas_ < 3) {
    // Counted before scrolling, so the limit of three holds even if setting the position leads to
    // another layout. After the third pass the player's own scrolling is left alone.
    ++pasadas_;
    set_scroll_v(pendiente);
  }
}

// ---- The tab

void PantallaPerfil::_alternar(const std::string& clave, const std::string& valor) {
  Json lista = Perfil::g(clave, Json::array());
  // A saved value of the wrong type is treated as an empty list, so the next choice replaces it
  // with a valid one.
  if (!lista.is_array()) lista = Json::array();
  auto it = std::find(lista.begin(), lista.end(), Json(valor));
  if (it != lista.end()) {
    if (lista.size() <= 1) {
      UI::aviso(*this, tr("Deja al menos una equipada."), Color::hex("#ff6b6b"));
      return;
    }
    lista.erase(it);
  } else {
    // Any key other than "pegatinas" gets the phrase limit.
    int tope = clave == "pegatinas" ? Perfil::MAX_PEGATINAS : Perfil::MAX_FRASES;
    if (static_cast<int>(lista.size()) >= tope) {
      UI::aviso(*this, trf("Máximo %d. Quita una para equipar otra.", {tope}), Color::hex("#ff6b6b"));
      return;
    }
    lista.push_back(valor);
  }
  // Saved before the redraw, because the drawing code reads the lists back from the profile.
  Perfil::s(clave, lista);
  Sonido::play("ui_click");
  _pintar();
}

void PantallaPerfil::_boton_pegatina(ui::Button& b, const std::string& id) {
  auto& img = b.add<ui::TextureRect>(pegatina(id));
  img.set_anchors_preset(ui::Preset::FullRect);
  // Six pixels of margin on each side keep the button's border visible: a 74-pixel slot shows the
  // picture at up to 62, an 84-pixel button at up to 72.
  img.set_offsets(6, 6, -6, -6);
  img.stretch = ui::Stretch::KeepAspectCentered;
  // The picture covers most of the button, so it must let the mouse through for the press to reach
  // it.
  img.mouse_filter = ui::MouseFilter::Ignore;
  // The id is captured by value because the caller's string is gone by the time of the press.
  b.pressed.connect([this, id] { _alternar("pegatinas", id); });
}

// Builds one card that only informs: it has no press handler, and a finished mission is claimed
// elsewhere. The caller passes progress already capped at the goal.
void PantallaPerfil::_por_ganar(ui::Container& padre, const Json& p, const Json& mision, int prog, int n) {
  auto& c = padre.add<ui::PanelContainer>();
  c.name = "PorGanar";
  StyleBox st;
  st.bg = Color(1, 1, 1, 0.04f);
  st.set_border(1).set_radius(10);
  st.border_color = Color(1, 1, 1, 0.08f);
  st.set_content_margin(8);
  c.style = st;
  c.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& f = c.add<ui::HBoxContainer>();
  f.separation = 10;
  auto& img = f.add<ui::TextureRect>(pegatina(json::get_str(p, "id")));
  img.set_custom_minimum_size({52, 52});
  img.stretch = ui::Stretch::KeepAspectCentered;
  img.size_flags_v = ui::SIZE_SHRINK_BEGIN;
  img.modulate = Color(0.4f, 0.4f, 0.45f, 1);
  img.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = f.add<ui::VBoxContainer>();
  col.separation = 2;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;
  std::string nombre = tr(json::get_str(p, "nombre", json::get_str(p, "id")));
  // The cut is made on the translated name, so a translation has to keep the " · " separator to be
  // shortened; without it the whole name is shown.
  if (auto k = nombre.find(" · "); k != std::string::npos) nombre = nombre.substr(0, k);
  texto(col, nombre, 15, P::CREMA, "titulo").name = "NombreCorto";
  std::string tm = json::get_str(mision, "texto");
  auto& m = texto(col, tm.empty() ? "" : tr(tm), 13, GRIS);
  m.name = "Mision";
  m.set_autowrap(true);
  // With a goal of 10, progress 4 shows "4 / 10" in cyan and progress 10 shows the claim text in
  // gold.
  bool lista = prog >= n;
  auto& e = texto(col, lista ? tr("¡Cóbrala en Misiones!") : std::to_string(prog) + " / " + std::to_string(n), 14,
                  lista ? P::ORO : P::CIAN, "titulo");
  e.name = "Avance";
}

// Rebuilds the tab from the profile and the loaded data, adding the sections from top to bottom.
// Sticker slots, balloons, sticker buttons and pills all lead to _alternar, which saves and
// redraws, so no control updates its own look.
void PantallaPerfil::_pintar_reacciones() {
  auto& sc = contenido->add<ScrollReacciones>();
  sc.name = "ScrollReacciones";
  sc.horizontal = false;
  sc.size_flags_v = ui::SIZE_EXPAND_FILL;
  // The target is copied before the signal is connected: an early layout may report a smaller
  // position and overwrite _scroll_reac, but the copy still holds the place to return to.
  sc.pendiente = _scroll_reac;
  // Each redraw creates a new scroll container, so the position is kept in the screen. Capturing
  // the container by reference works because the signal belongs to it.
  sc.scroll_changed.connect([this, &sc] { _scroll_reac = sc.scroll_v(); });
  auto& col = sc.add<ui::VBoxContainer>();
  col.separation = 12;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;

  std::vector<std::string> puestas;
  for (const std::string& id : lista_texto(Perfil::g("pegatinas", Json::array())))
    if (Perfil::pegatina_disponible(id)) puestas.push_back(id);
  std::vector<std::string> frases = lista_texto(Perfil::g("frases", Json::array()));
  const Json& todas = json::get_arr(reacciones, "pegatinas");

  // The slots.
  auto& ranuras = _panel(col, "Tus %d pegatinas en partida", tr("toca una para quitarla · elige otra abajo"), false,
                         Perfil::MAX_PEGATINAS);
  auto& fr = ranuras.add<ui::HBoxContainer>();
  fr.name = "Ranuras";
  fr.separation = 10;
  // Draws as many slots as the limit allows, filled from the left: with two stickers equipped,
  // slots 0 and 1 show them and the others are dimmed, with no press handler.
  for (int i = 0; i < Perfil::MAX_PEGATINAS; ++i) {
    auto& r = fr.add<ui::VBoxContainer>();
    r.name = "Ranura";
    r.separation = 4;
    auto& b = r.add<ui::Button>();
    b.name = "BotonRanura";
    b.focus_mode = ui::FocusMode::None;
    b.set_custom_minimum_size({74, 74});
    std::string expresa;
    if (i < static_cast<int>(puestas.size())) {
      const std::string id = puestas[std::size_t(i)];
      // Null when a saved id is no longer in the data; the tooltip then falls back to the id.
      const Json* reg = registro(reacciones, id);
      b.cursor = ui::CursorShape::Hand;
      b.style_normal = b.style_hover = UI::estilo("activo");
      b.style_pressed = UI::estilo("pressed");
      b.tooltip = reg && reg->contains("nombre") ? tr(json::get_str(*reg, "nombre")) : id;
      if (reg) expresa = json::get_str(*reg, "expresa");
      _boton_pegatina(b, id);
    } else {
      b.style_normal = b.style_hover = b.style_pressed = UI::estilo("normal");
      b.modulate.a = 0.6f;
    }
    auto& cap = texto(r, expresa.empty() ? tr("Vacío") : tr(expresa), 12,
                      expresa.empty() ? P::CREMA.with_alpha(0.4f) : P::CREMA);
    cap.name = "Expresa";
    cap.h_align = ui::HAlign::Center;
    cap.set_custom_minimum_size({74, 0});
    cap.set_autowrap(true);
  }

  // The balloons.
  auto& globos = _panel(col, "Tus %d frases", tr("así salen en la mesa · toca una para quitarla"), false,
                        Perfil::MAX_FRASES);
  auto& fg = globos.add<ui::FlowContainer>();
  fg.name = "Globos";
  fg.h_separation = 10;
  fg.v_separation = 6;
  for (const std::string& f : frases) {
    auto& g = fg.add<Globo>(tr(f));
    // The handler passes the phrase as saved, not its translation. The untranslated text is the
    // phrase's identity in the profile, so rewording it in the data stops it matching a saved
    // copy.
    g.pulsado.connect([this, f] { _alternar("frases", f); });
  }

  // Every available sticker.
  int disponibles = 0;
  for (const Json& p : todas) disponibles += Perfil::pegatina_disponible(json::get_str(p, "id")) ? 1 : 0;
  auto& tus = _panel(col, "Tus pegatinas",
                     trf("%d de %d · toca para ponerla o quitarla", {disponibles, static_cast<int>(todas.size())}));
  auto& ft = tus.add<ui::FlowContainer>();
  ft.name = "Pegatinas";
  ft.h_separation = ft.v_separation = 8;
  std::vector<std::string> guardadas = lista_texto(Perfil::g("pegatinas", Json::array()));
  for (const Json& p : todas) {
    const std::string id = json::get_str(p, "id");
    if (!Perfil::pegatina_disponible(id)) continue;
    auto& b = ft.add<ui::Button>();
    b.name = "BotonPegatina";
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.set_custom_minimum_size({84, 84});
    bool si = std::find(guardadas.begin(), guardadas.end(), id) != guardadas.end();
    b.style_normal = UI::estilo(si ? "activo" : "normal");
    b.style_hover = UI::estilo(si ? "activo" : "hover");
    b.style_pressed = UI::estilo("pressed");
    b.tooltip = tr(json::get_str(p, "nombre", id));
    _boton_pegatina(b, id);
  }

  // The phrases by group.
  const Json& datos_frases = json::get_arr(reacciones, "frases");
  auto& ef = _panel(col, "Elige tus frases",
                    trf("%d de %d puestas", {static_cast<int>(frases.size()), Perfil::MAX_FRASES}));
  for (const Grupo& g : GRUPOS) {
    auto& fila = ef.add<ui::HBoxContainer>();
    fila.name = "Grupo";
    fila.separation = 10;
    auto& rot = fila.add<UI::Etiqueta>(g.rotulo, 14, GRIS, "titulo");
    rot.name = "RotuloGrupo";
    rot.set_custom_minimum_size({170, 0});
    rot.v_align = ui::VAlign::Center;
    std::vector<std::string> lista;
    // The second bound covers data shorter than the groups expect: with 18 phrases, the last group
    // shows just position 17.
    for (std::size_t i = g.desde; i <= g.hasta && i < datos_frases.size(); ++i)
      if (datos_frases[i].is_string()) lista.push_back(datos_frases[i].get<std::string>());
    auto& pills = fila.add<ui::FlowContainer>();
    pills.name = "Frases";
    pills.h_separation = pills.v_separation = 8;
    pills.size_flags_h = ui::SIZE_EXPAND_FILL;
    for (const std::string& f : lista) {
      bool si = std::find(frases.begin(), frases.end(), f) != frases.end();
      auto& b = _pildora(pills, tr(f), si);
      b.pressed.connect([this, f] { _alternar("frases", f); });
    }
  }

  // The stickers still to earn.
  std::vector<const Json*> faltan;
  // Keeps pointers into the loaded data, which must stay unchanged until the cards are built.
  for (const Json& p : todas)
    if (!Perfil::pegatina_disponible(json::get_str(p, "id"))) faltan.push_back(&p);
  // With nothing left to earn the panel is left out altogether, so a new section for everyone has
  // to be added above this return.
  if (faltan.empty()) return;
  auto& pg = _panel(col, "Por ganar",
                    trf("%d pegatinas · misiones de colección y Torres", {static_cast<int>(faltan.size())}));
  auto& rej = pg.add<ui::GridContainer>(_celular() ? 2 : 3);
  rej.name = "RejillaPorGanar";
  rej.h_separation = rej.v_separation = 10;
  // Progress is looked up by mission id, not by sticker id.
  const Json& prog = json::get_obj(json::get_obj(Perfil::datos(), "coleccion"), "prog");
  for (const Json* p : faltan) {
    const Json& m = json::get_obj(*p, "mision");
    // A mission that gives no goal counts as needing 1.
    int n = static_cast<int>(json::get_int(m, "n", 1));
    // Capped in 64 bits before narrowing, so a very large saved count cannot wrap: 15 towards a
    // goal of 10 becomes 10. A mission with no entry counts as 0.
    int hecho = static_cast<int>(std::min<std::int64_t>(json::get_int(prog, json::get_str(m, "id"), 0), n));
    _por_ganar(rej, *p, m, hecho, n);
  }
}

}  // namespace screens
