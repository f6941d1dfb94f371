// The hub's notification side: the bell's count and list, the toasts of new entries, the update
// note and the window after an update, and the weekend-challenge countdown entries.
#include <algorithm>

#include "menus/main_menu.h"
#include "menus/menu_hub.h"
#include "menus/pantalla_novedades.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "player_data/cuenta.h"
#include "player_data/notificaciones.h"
#include "player_data/perfil.h"
#include "red/version.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace menus {

namespace ui = platform::ui;
namespace json = platform::json;
using platform::fmt;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::StyleBox;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

namespace {

// Toasts, the list panel and the update window all take this background, and Banda fades its
// picture into it. A window with another background would show a seam under the band.
const Color FONDO_CAJA = Color::rgb8(0x0a, 0x0c, 0x1a);

// A flat panel with a 1-px border, rounded corners and a soft dark shadow 16 px wide.
StyleBox _caja(Color fondo, Color borde, float radio, float margen) {
  StyleBox sb;
  sb.bg = fondo;
  sb.set_border(1).set_radius(radio).set_content_margin(margen);
  sb.border_color = borde;
  sb.shadow_size = 16;
  sb.shadow_color = Color(0, 0, 0, 0.55f);
  sb.shadow_offset = {0, 4};
  return sb;
}

// Chooses an icon by the entry's "tipo". Any other value, "actualizacion" and an empty one
// included, falls through to the news icon, so a new kind works without a change here.
const char* icono_tipo(const std::string& tipo) {
  if (tipo == "cuenta") return "glifo_misiones";
  if (tipo == "intercambio") return "glifo_sobres";
  if (tipo == "carta") return "glifo_coleccion";
  if (tipo == "amistad") return "glifo_perfil";
  if (tipo == "chat") return "glifo_chat";
  return "glifo_novedades";
}

// The kind's icon, or a drawn gem of that colour when the picture is missing.
class IconoTipo : public ui::Control {
 public:
  IconoTipo(TexturePtr t, float lado, Color c) : ui::Control("IconoTipo"), tex(std::move(t)), color(c) {
    custom_minimum_size = {lado, lado};
    // The icon ignores the mouse so that a press on it reaches the row or toast around it.
    mouse_filter = ui::MouseFilter::Ignore;
    size_flags_v = ui::SIZE_SHRINK_BEGIN;
  }
  TexturePtr tex;
  Color color;
  void draw(platform::gfx::DrawList& dl) override {
    Vec2 c = size() * 0.5f;
    float r = std::min(size().x, size().y) * 0.5f;
    dl.circle(c, r, color.with_alpha(0.12f));
    P::anillo(dl, c, r - 0.5f, 1.2f, color.with_alpha(0.6f), 32);
    if (tex) {
      // Scales the longer side of the picture to 1.2 times the radius and keeps its proportions: a
      // 34 px icon has r = 17, so the longer side becomes 20.4 px and stays inside the ring.
      float k = r * 1.2f / std::max(tex->size().x, tex->size().y);
      Vec2 s = tex->size() * k;
      dl.texture_rect(tex, {c - s * 0.5f, s}, color);
    } else {
      P::gema(dl, c, r * 0.34f, color, 0.6f);
    }
  }
};

// Adds a wrapping label to padre and returns it so the caller can set its width. The default of -1
// leaves the number of lines open and turns the ellipsis off; a positive limit turns it on.
ui::Label& linea(ui::Control& padre, const std::string& texto, int tam, Color col, const platform::gfx::FontPtr& f,
                 int max_lineas = -1) {
  auto& l = padre.add<ui::Label>(texto);
  l.font = f;
  l.font_size = tam;
  l.color = col;
  l.autowrap = true;
  l.max_lines = max_lineas;
  l.ellipsis = max_lineas > 0;
  return l;
}

// One row of the list: a flat press area that grows with its content.
class FilaNotif : public ui::PanelContainer {
 public:
  // Keeps its own copy of the entry, so the row does not depend on the inbox it was read from. The
  // read state is taken once here; a later change shows when _pintar_notifs builds new rows.
  FilaNotif(MenuHub& h, Json e) : hub(&h), entrada(std::move(e)) {
    name = "FilaNotif";
    cursor = ui::CursorShape::Hand;
    custom_minimum_size = {0, 76};
    leida = json::get_bool(entrada, "leida");
    // reposo() reads leida, so leida has to be set first.
    style = reposo();
    mouse_entered.connect([this] { style.bg = Color(1, 1, 1, 0.07f); });
    mouse_exited.connect([this] { style = reposo(); });
  }
  MenuHub* hub;
  Json entrada;
  bool leida;
  StyleBox reposo() const {
    StyleBox sb;
    sb.bg = leida ? Color(0, 0, 0, 0) : P::ORO.with_alpha(0.06f);
    sb.set_content_margin(12);
    sb.content_right = 30;  // the unread dot's margin: text wraps before it
    return sb;
  }
  // A press only tints the row; the action runs on release, and only if the pointer is still over
  // the row, so dragging away cancels it. Buttons other than the left one pass through unaccepted.
  void gui_input(const ui::InputEvent& ev) override {
    if (ev.type != ui::InputEvent::Type::MouseButton || ev.button != ui::MouseButton::Left) return;
    ev.accept();
    if (ev.pressed) style.bg = Color(1, 1, 1, 0.11f);
    // This comes last because _accion_notif queues the list, and this row with it, for deletion.
    if (!ev.pressed && has_point(to_local(ev.position))) hub->_accion_notif(entrada);
  }
  void draw(platform::gfx::DrawList& dl) override {
    PanelContainer::draw(dl);
    dl.rect({{12, size().y - 1}, {size().x - 24, 1}}, P::ORO_MEDIO.with_alpha(0.15f));
    // The dot covers 9.5 to 18.5 px from the right edge, which fits in the 30 px that reposo()
    // keeps free of text.
    if (!leida) dl.circle({size().x - 14, size().y * 0.5f}, 4.5f, Color::rgb8(0xe0, 0x3a, 0x3a));
  }
};

// "Marcar leídas": a text link, underlined on hover.
class Enlace : public ui::Button {
 public:
  explicit Enlace(std::string t) : ui::Button(std::move(t)) {
    name = "MarcarLeidas";
    flat = true;
    focus_mode = ui::FocusMode::None;
    cursor = ui::CursorShape::Hand;
    font = P::titulo_chico();
    font_size = 13;
    font_color = P::ORO_MEDIO;
    font_hover_color = font_pressed_color = P::ORO;
    // One empty box with no margin serves all four states, so the link shows no background and its
    // size does not jump on hover or press.
    StyleBox vacio;
    vacio.draw_center = false;
    vacio.set_content_margin(0);
    style_normal = style_hover = style_pressed = style_focus = vacio;
  }
  void draw(platform::gfx::DrawList& dl) override {
    Button::draw(dl);
    if (is_hovered()) {
      // The line is measured from the text, not the button, so it stays as wide as the words when
      // the layout stretches the button. At size 13 it lies 7.8 px below the middle.
      float w = used_font().width(text(), used_size());
      float x = (size().x - w) * 0.5f;
      dl.rect({{x, size().y * 0.5f + used_size() * 0.6f}, {w, 1}}, P::ORO);
    }
  }
};

// A toast: the kind's icon beside the title and text. A friend request carries its two answers and
// ignores other presses; any other toast closes and opens its entry on a press.
class Toast : public ui::PanelContainer {
 public:
  Toast(MenuHub& h, Json e) : hub(&h), entrada(std::move(e)) {
    name = "Toast";
    z_index = 45;
    style = _caja(FONDO_CAJA, P::ORO, 12, 14);
    // The entry must also name a sender in "de". An "amistad" entry without a positive one has
    // nobody to answer, so it behaves like any other toast.
    solicitud = json::get_str(entrada, "tipo") == "amistad" && json::get_int(entrada, "de") > 0;
    if (!solicitud) cursor = ui::CursorShape::Hand;
    set_process(true);
  }
  MenuHub* hub;
  Json entrada;
  bool solicitud = false;
  // The resting place, written by _ordenar_toasts. The entry tween changes only desliz and
  // process() adds the two, so restacking during the slide does not disturb it.
  Vec2 objetivo{0, 0};
  float desliz = 60;
  // The toast sits directly in the hub with no container to lay it out, so each frame it takes its
  // minimum size and its place itself.
  void process(double) override {
    Vec2 m = combined_minimum_size();
    if (size() != m) set_size(m);
    set_position(objetivo + Vec2{desliz, 0});
  }
  void gui_input(const ui::InputEvent& ev) override {
    if (ev.type != ui::InputEvent::Type::MouseButton) return;
    // Accepted before the checks below, so that a friend request swallows presses it does not act
    // on instead of letting them reach what lies behind.
    ev.accept();
    if (solicitud || !ev.pressed) return;
    // The copy outlives the toast, which the next call starts to close.
    Json e = entrada;
    hub->_cerrar_toast(this);
    hub->_accion_notif(e);
  }
};

// The layer of the post-update window: black rising to 65 %, swallowing every press.
class CapaVentana : public ui::Control {
 public:
  CapaVentana() : ui::Control("VentanaActualizacion") {
    set_anchors_preset(ui::Preset::FullRect);
    mouse_filter = ui::MouseFilter::Stop;
    z_index = 50;
    set_process(true);
  }
  // Opacity of the black, from 0 to 1. ventana_actualizacion() animates it to 0.65 and draw()
  // reads it.
  float velo = 0;
  // Owned by the tree as a child of this layer. Until it is set, process() does nothing.
  ui::Control* panel = nullptr;
  bool cerrando = false;
  // Centres the panel again each frame, because its height follows the wrapped text and the layer
  // can change size. The pivot goes to the middle so that the opening scale grows from the centre,
  // not from a corner.
  void process(double) override {
    if (!panel) return;
    Vec2 s = panel->combined_minimum_size();
    if (panel->size() != s) panel->set_size(s);
    panel->set_position((size() - s) * 0.5f);
    panel->pivot = s * 0.5f;
  }
  void gui_input(const ui::InputEvent& ev) override {
    if (ev.type == ui::InputEvent::Type::MouseButton) ev.accept();
  }
  void draw(platform::gfx::DrawList& dl) override { dl.rect({{0, 0}, size()}, Color(0, 0, 0, velo)); }
  // Fades the whole layer out and then frees it. The flag makes a second press during the 0.18 s
  // fade harmless: without it a second tween would start on the same value.
  void cerrar() {
    if (cerrando) return;
    cerrando = true;
    auto tw = create_tween();
    tw->tween_property(&modulate.a, 0.f, 0.18);
    tw->tween_callback([this] { queue_free(); });
  }
};

// The window's picture band: the first slide's picture cover-fitted 2 px inside, its vertical
// focus at 30 %, fading into the panel from 45 % of the band's height down.
class Banda : public ui::Control {
 public:
  explicit Banda(TexturePtr t) : ui::Control("BandaVentana"), tex(std::move(t)) {
    custom_minimum_size = {720, 230};
    mouse_filter = ui::MouseFilter::Ignore;
  }
  TexturePtr tex;
  void draw(platform::gfx::DrawList& dl) override {
    // The 2 px inset leaves the panel's border visible around the picture.
    Rect r = Rect{{0, 0}, size()}.grown(-2);
    if (tex) {
      dl.texture_rect(tex, r, Color(), hub::cubrir(tex, r.size, 0.5f, 0.3f));
    } else {
      // Corners run clockwise from the top left, and cs follows the same order: two tinted corners
      // above, two in the panel's colour below.
      Vec2 pts[4] = {r.pos, {r.right(), r.top()}, r.end(), {r.left(), r.bottom()}};
      Color cs[4] = {Color::rgb8(0x2a, 0x24, 0x52), Color::rgb8(0x3a, 0x1e, 0x30), FONDO_CAJA, FONDO_CAJA};
      dl.polygon(pts, cs);
      // The halos grow from 40 to 152 in steps of 28 around one centre. Each is faint, and their
      // overlap makes the glow strongest behind the gem.
      for (int k = 0; k < 5; ++k) P::halo(dl, {r.center().x, r.top() + 80}, 40.f + 28.f * k, P::ORO.with_alpha(0.05f));
      P::gema(dl, {r.center().x, r.top() + 80}, 16, P::ORO, 0.8f);
    }
    // At the usual height of 230 the inset band is 226 high, so the fade starts at 2 + 101.7 =
    // 103.7 px.
    float y0 = r.top() + r.size.y * 0.45f;
    // The clear end is the panel's own colour at zero alpha; blending from transparent black
    // instead would darken the middle of the fade.
    Color claro = FONDO_CAJA.with_alpha(0), pleno = FONDO_CAJA;
    // The lower edge goes 2 px past the inset, down to the band's real end, so no strip is left
    // between fade and text.
    Vec2 pts[4] = {{r.left(), y0}, {r.right(), y0}, {r.right(), r.bottom() + 2}, {r.left(), r.bottom() + 2}};
    Color cs[4] = {claro, claro, pleno, pleno};
    dl.polygon(pts, cs);
  }
};

}  // namespace

// ---- texts

std::string MenuHub::_corto(std::string_view l) {
  // Prefers to end at the first sentence, full stop included, if it has 41 to 169 characters: a
  // 120-character line whose first sentence has 60 before its stop becomes 61 long. A shorter or
  // longer first sentence is not used; the line then stays whole below 170 characters and is
  // otherwise cut at 167 plus an ellipsis. Lengths are counted in characters while find() gives
  // bytes, so accented text is measured correctly.
  std::size_t b = l.find(". ");
  if (b != std::string_view::npos) {
    std::size_t i = platform::utf8_length(l.substr(0, b));
    if (i > 40 && i < 170) return std::string(l.substr(0, b + 1));
  }
  if (platform::utf8_length(l) < 170) return std::string(l);
  return platform::utf8_cut(l, 167) + "…";
}

// Returns up to four shortened lines for the given version. A version without notes gets the first
// block of NOTAS, and empty notes give an empty list, which leaves the window without bullet
// lines.
std::vector<std::string> MenuHub::lineas_version(std::string_view version) {
  const BloqueNotas* bloque = nullptr;
  for (const BloqueNotas& b : NOTAS)
    if (version == b.version) bloque = &b;
  if (!bloque && !NOTAS.empty()) bloque = &NOTAS.front();
  std::vector<std::string> v;
  if (!bloque) return v;
  // Translation comes before shortening, so the length limits apply to the text the player reads.
  for (std::size_t i = 0; i < bloque->lineas.size() && i < 4; ++i) v.push_back(_corto(tr(bloque->lineas[i])));
  return v;
}

// Turns the challenge's state into a title and text, or nothing if it is neither running nor less
// than three days away. Both times come from r, so the device's clock plays no part.
std::optional<std::pair<std::string, std::string>> MenuHub::aviso_reto(const Json& r) {
  std::int64_t quedan = json::get_int(r, "inicio") - json::get_int(r, "ahora");
  bool activo = json::get_bool(r, "activo");
  if (!activo && quedan > 0 && quedan < 3 * 86400) {
    // With 190800 s left, d is 2 and the text says 2 days; 100000 s gives d = 1, "Mañana"; 7200 s
    // gives 2 hours. Under an hour h is 0 and is raised to 1, so the text never announces zero
    // hours. Exactly 259200 s is still too early.
    std::int64_t d = quedan / 86400, h = (quedan % 86400) / 3600;
    std::string lema = d > 1 ? trf("En %d días", {d}) : d == 1 ? tr("Mañana") : trf("En %d horas", {std::max<std::int64_t>(1, h)});
    return std::make_pair(trf("%s comienza el Reto del fin de semana", {lema}),
                          tr("De viernes a domingo cuentan tus partidas rápidas."));
  }
  if (activo)
    return std::make_pair(tr("¡El Reto del fin de semana ya comenzó!"), tr("Juega partidas rápidas para sumar puntos."));
  return std::nullopt;
}

// ---- the bell and its list

void MenuHub::_al_notif(const Json& entrada, bool nueva) {
  // Refreshes the bell and an open list on any change, but raises a toast only for a new,
  // non-empty entry. Update entries are left out, since they have a window of their own.
  if (!is_inside_tree()) return;
  _contador();
  if (lista_notif.alive()) _pintar_notifs();
  if (nueva && entrada.is_object() && !entrada.empty() && json::get_str(entrada, "tipo") != "actualizacion") toast(entrada);
}

void MenuHub::_contador() {
  if (campana) campana->cuenta = Notificaciones::sin_leer();
}

// Works as a toggle: with the list open it closes it and returns, otherwise it builds the layer,
// the panel and the rows.
void MenuHub::_abrir_notifs() {
  Sonido::play("ui_click");
  if (auto* l = lista_notif.get()) {
    l->queue_free();
    // Cleared at once because queue_free() only schedules the deletion; until then the handle
    // would still report an open list.
    lista_notif.reset();
    return;
  }
  // A full-size layer under the panel: a press that reaches it closes the list and goes no
  // further. Cancel is taken from unhandled input, so another control may use the key first.
  class CapaLista : public ui::Control {
   public:
    CapaLista() : ui::Control("ListaNotif") {
      set_anchors_preset(ui::Preset::FullRect);
      mouse_filter = ui::MouseFilter::Stop;
      z_index = 40;
      set_process_unhandled_input(true);
    }
    void gui_input(const ui::InputEvent& ev) override {
      if (ev.type != ui::InputEvent::Type::MouseButton || !ev.pressed) return;
      ev.accept();
      queue_free();
    }
    void unhandled_input(const ui::InputEvent& ev) override {
      if (!ev.is_action_pressed("ui_cancel") || !is_visible_in_tree()) return;
      ev.accept();
      queue_free();
    }
  };
  auto& capa = add<CapaLista>();
  capa.set_rect({{0, 0}, size()});
  lista_notif = ui::Weak<ui::Control>(&capa);

  auto& panel = capa.add<ui::PanelContainer>();
  panel.name = "PanelNotif";
  panel.style = _caja(FONDO_CAJA, P::ORO_MEDIO, 12, 0);
  // The panel starts 280 px left of the bell but keeps 10 px from both sides: 450 is its width of
  // 440 plus that gap. In a hub 1280 wide with the bell at 1200, 920 is pulled back to 830. The
  // inner max keeps the upper bound from falling below 10, which std::clamp does not allow.
  float x = std::clamp(campana->position().x - 280, 10.f, std::max(10.f, size().x - 450));
  panel.set_position({x, BARRA_H + 6});
  panel.custom_minimum_size = {440, 0};
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 0;
  auto& cab = col.add<ui::MarginContainer>();
  cab.set_margins(18, 14, 18, 12);
  auto& fila = cab.add<ui::HBoxContainer>();
  auto& t = fila.add<UI::Etiqueta>("NOTIFICACIONES", 16, P::ORO, "titulo");
  t.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& marcar = fila.add<Enlace>(tr("Marcar leídas"));
  marcar.pressed.connect([] { Notificaciones::marcar_leidas(); });
  auto& sep = col.add<ui::ColorRect>(P::ORO_MEDIO.with_alpha(0.55f));
  sep.custom_minimum_size = {0, 1};
  auto& scroll = col.add<ui::ScrollContainer>();
  scroll.name = "FilasNotif";
  scroll.horizontal = false;
  // At most 470 px high, less in a low window: a hub 600 high leaves 450. Longer lists scroll.
  scroll.custom_minimum_size = {440, std::min(470.f, size().y - 70 - 80)};
  auto& filas = scroll.add<ui::VBoxContainer>();
  filas.separation = 0;
  // Must be set before _pintar_notifs(), which returns without painting if the handle is empty.
  filas_notif = ui::Weak<ui::Control>(&filas);
  _pintar_notifs();
}

// Rebuilds all rows from the inbox instead of updating them, so read state and order follow the
// data. It does nothing while the list is closed.
void MenuHub::_pintar_notifs() {
  auto* cont = filas_notif.get();
  if (!lista_notif.alive() || !cont) return;
  // Queued rather than deleted on the spot, so the children being looped over stay valid, as does
  // a row whose handler led here.
  for (auto& c : cont->children()) c->queue_free();
  const Json& lista = Notificaciones::lista();
  if (lista.empty()) {
    auto& vacia = cont->add<UI::Etiqueta>("No tienes notificaciones.", 15, P::CREMA.with_alpha(0.6f));
    vacia.name = "SinNotif";
    vacia.custom_minimum_size = {0, 90};
    vacia.h_align = ui::HAlign::Center;
    vacia.v_align = ui::VAlign::Center;
    return;
  }
  for (const Json& e : lista) {
    if (!e.is_object()) continue;
    auto& f = cont->add<FilaNotif>(*this, e);
    bool leida = f.leida;
    auto& h = f.add<ui::HBoxContainer>();
    h.separation = 12;
    // The layout boxes ignore the mouse so that the whole row acts as one press area.
    h.mouse_filter = ui::MouseFilter::Ignore;
    h.add<IconoTipo>(icono(icono_tipo(json::get_str(e, "tipo"))), 34, leida ? P::CREMA.with_alpha(0.45f) : P::ORO);
    auto& v = h.add<ui::VBoxContainer>();
    v.separation = 2;
    v.size_flags_h = ui::SIZE_EXPAND_FILL;
    v.mouse_filter = ui::MouseFilter::Ignore;
    auto& ti = linea(v, json::get_str(e, "titulo"), 15, leida ? P::CREMA.with_alpha(0.6f) : Color(1, 1, 1, 1),
                     P::titulo_chico());
    // A wrapping label needs a width to wrap at; this one also sets the least width of the column
    // for the text and time below.
    ti.custom_minimum_size = {330, 0};
    std::string texto = json::get_str(e, "texto");
    if (!texto.empty()) linea(v, texto, 13, P::CREMA.with_alpha(leida ? 0.5f : 0.8f), P::texto(), 2);
    linea(v, Notificaciones::hace(json::get_int(e, "ts")), 12, leida ? P::CREMA.with_alpha(0.4f) : P::ORO, P::texto());
  }
}

// The common end of a pressed row and a pressed toast: marks the entry read, closes the list so it
// does not cover what opens, then chooses the target by "tipo". An unknown kind is only marked
// read.
void MenuHub::_accion_notif(const Json& entrada) {
  Sonido::play("ui_click");
  Json e = entrada;  // the inbox may change under the call below
  Notificaciones::marcar(json::get_str(e, "id"));
  if (auto* l = lista_notif.get()) {
    l->queue_free();
    lista_notif.reset();
  }
  std::string tipo = json::get_str(e, "tipo");
  if (tipo == "actualizacion") {
    ventana_actualizacion();
  } else if (tipo == "carta") {
    if (menu) menu->_abrir("coleccion");
  } else if (tipo == "intercambio") {
    if (menu) menu->_abrir("sobres");
  } else if (tipo == "amistad") {
    if (amigos) amigos->abrir_panel();
  } else if (tipo == "chat") {
    if (amigos) amigos->abrir_chat(json::get_int(e, "amigo"), json::get_str(e, "nombre"));
  } else if (tipo == "cuenta") {
    // "cuenta" entries lead somewhere only if they carry this action, which _cuentas_regresivas()
    // adds.
    if (json::get_str(e, "accion") == "torneo" && menu) menu->abrir_torneo();
  }
}

// ---- toasts

ui::Control& MenuHub::toast(const Json& entrada) {
  auto& t = add<Toast>(*this, entrada);
  auto& h = t.add<ui::HBoxContainer>();
  h.separation = 12;
  h.mouse_filter = ui::MouseFilter::Ignore;
  h.add<IconoTipo>(icono(icono_tipo(json::get_str(entrada, "tipo"))), 36, P::ORO);
  auto& v = h.add<ui::VBoxContainer>();
  v.separation = 4;
  v.mouse_filter = ui::MouseFilter::Ignore;
  auto& ti = linea(v, json::get_str(entrada, "titulo"), 15, Color(1, 1, 1, 1), P::titulo());
  ti.custom_minimum_size = {280, 0};
  std::string texto = json::get_str(entrada, "texto");
  if (!texto.empty()) linea(v, texto, 13, P::CREMA.with_alpha(0.85f), P::texto(), 2).custom_minimum_size = {280, 0};
  if (t.solicitud) {
    auto& botones = v.add<ui::HBoxContainer>();
    botones.separation = 10;
    std::int64_t de = json::get_int(entrada, "de");
    std::string id = json::get_str(entrada, "id");
    for (bool aceptar : {true, false}) {
      auto& b = botones.add<UI::Boton>(aceptar ? "ACEPTAR" : "RECHAZAR", aceptar, 14, Vec2{100, 32});
      b.name = aceptar ? "Aceptar" : "Rechazar";
      // id and de are captured by value because entrada is a reference that need not last until
      // the press. The raw pointer holds, since the button is a child of the toast it points to.
      b.pressed.connect([this, de, id, aceptar, pt = &t] {
        if (amigos) amigos->responder(de, aceptar);
        Notificaciones::quitar(id);
        _cerrar_toast(pt);
      });
    }
  }
  _toasts.emplace_back(&t);
  // Runs after the content is added, because the stack is computed from each toast's minimum size.
  _ordenar_toasts();
  t.modulate.a = 0;
  auto tw = t.create_tween();
  // Fade and slide run together. The Back curve carries desliz slightly past 0 before it settles,
  // which gives the small bounce.
  tw->set_parallel(true);
  tw->tween_property(&t.modulate.a, 1.f, 0.25);
  tw->tween_property(&t.desliz, 0.f, 0.3).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  Sonido::play("chime");
  double dura = t.solicitud ? DURA_SOLICITUD : DURA_TOAST;
  // The values go in as parameters, not captures: parameters are kept in the coroutine's frame,
  // while the temporary lambda and its captures are gone after the first wait. The weak handle
  // covers a toast that was closed before its time ran out.
  spawn([](MenuHub* hub, ui::Weak<ui::Control> w, double d) -> platform::Task<void> {
    co_await platform::Loop::get().seconds(d);
    if (auto* c = w.get()) hub->_cerrar_toast(c);
  }(this, ui::Weak<ui::Control>(&t), dura));
  return t;
}

// A toast can be closed by a press, an answer or its timer. Only the first call finds it in
// _toasts; later ones return, so the fade is not started twice.
void MenuHub::_cerrar_toast(ui::Control* t) {
  if (!t) return;
  auto it = std::find_if(_toasts.begin(), _toasts.end(), [t](const ui::Weak<ui::Control>& w) { return w.get() == t; });
  if (it == _toasts.end()) return;
  // Taken out before the fade, so the toasts below move up at once while this one fades where it
  // stands.
  _toasts.erase(it);
  t->mouse_filter = ui::MouseFilter::Ignore;
  auto tw = t->create_tween();
  tw->tween_property(&t->modulate.a, 0.f, 0.2);
  tw->tween_callback([t] { t->queue_free(); });
  _ordenar_toasts();
}

void MenuHub::_ordenar_toasts() {
  // Dead handles must go first, because the loop uses get() without a check.
  std::erase_if(_toasts, [](const ui::Weak<ui::Control>& w) { return !w.alive(); });
  // Stacks downwards from below the bar, 20 px from the right edge with gaps of 10: after a toast
  // 70 high the next starts 80 px lower.
  float y = BARRA_H + 14;
  for (auto& w : _toasts) {
    auto* t = static_cast<Toast*>(w.get());
    Vec2 s = t->combined_minimum_size();
    t->objetivo = {size().x - 20 - s.x, y};
    y += s.y + 10;
  }
}

// ---- the update note and the challenge

platform::Task<void> MenuHub::_revisar_avisos() {
  // Set before the first wait, so a second call made while this one is suspended returns at once.
  if (revisado) co_return;
  revisado = true;
  std::string vista = json::as_str(Perfil::g("version_vista", ""));
  std::string mostrar(red::version::MOSTRAR);
  if (vista != mostrar) {
    // An empty stored version means no version was seen before: the entry is still added, but the
    // window stays shut.
    bool primera = vista.empty();
    // Stored before the wait, so this version does not count as new again even if the window is
    // never shown.
    Perfil::s("version_vista", mostrar);
    Notificaciones::agregar("act_" + mostrar, "actualizacion", trf("Lumarest se actualizó a la %s", {mostrar}),
                            tr(RESUMEN));
    if (!primera) {
      co_await platform::Loop::get().seconds(ESPERA_VENTANA);
      ui::Control* abierta = menu ? menu->pantalla_abierta.get() : nullptr;
      // Much can change during the wait: the hub may have left the tree or the player may have
      // opened a screen. The window is then dropped, and the inbox entry still opens it. A screen
      // already queued for deletion counts as closed.
      if (is_inside_tree() && !(abierta && !abierta->is_queued_for_deletion())) ventana_actualizacion();
    }
  }
  if (is_inside_tree()) co_await _cuentas_regresivas();
}

platform::Task<void> MenuHub::_cuentas_regresivas() {
  Json r = co_await Cuenta::pedir("torneo", Json::object(), Cuenta::conectada());
  // Checked again after the reply, since the hub may have left the tree meanwhile. A failed
  // request adds nothing.
  if (!is_inside_tree() || !json::get_bool(r, "ok")) co_return;
  auto aviso = aviso_reto(r);
  if (!aviso) co_return;
  // The id holds the start time, so the countdown and the start of one challenge share an id,
  // while the next challenge gets its own.
  Notificaciones::agregar(fmt("reto_%d", {json::get_int(r, "inicio")}), "cuenta", aviso->first, aviso->second,
                          Json{{"accion", "torneo"}});
}

void MenuHub::ventana_actualizacion() {
  // An older window goes first, so that pressing the update entry again does not stack two layers.
  if (auto* v = ventana.get()) v->queue_free();
  auto& capa = add<CapaVentana>();
  capa.set_rect({{0, 0}, size()});
  ventana = ui::Weak<ui::Control>(&capa);
  auto tw = capa.create_tween();
  tw->tween_property(&capa.velo, 0.65f, 0.25).from(0.f);

  auto& panel = capa.add<ui::PanelContainer>();
  panel.name = "PanelVentana";
  panel.style = _caja(FONDO_CAJA, P::ORO, 16, 0);
  // The same width as Banda, so the picture fills the panel from side to side.
  panel.custom_minimum_size = {720, 0};
  capa.panel = &panel;
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 0;
  // Without slides this is null, and Banda draws its gradient and gem instead.
  TexturePtr img = noticias && !noticias->laminas.empty() ? noticias->laminas.front().img : nullptr;
  col.add<Banda>(img);
  auto& margen = col.add<ui::MarginContainer>();
  margen.set_margins(34, 0, 34, 26);
  auto& cuerpo = margen.add<ui::VBoxContainer>();
  cuerpo.separation = 10;
  std::string mostrar(red::version::MOSTRAR);
  cuerpo.add<UI::Etiqueta>(platform::utf8_upper(mostrar), 13, P::ORO, "titulo");
  cuerpo.add<UI::Etiqueta>("¡Lumarest se actualizó!", 30, P::CREMA, "titulo");
  for (const std::string& l : lineas_version(mostrar)) {
    auto& fila = cuerpo.add<ui::HBoxContainer>();
    fila.separation = 10;
    fila.add<UI::Etiqueta>("◆", 14, P::ORO).size_flags_v = ui::SIZE_SHRINK_BEGIN;
    auto& t = linea(fila, l, 15, P::CREMA.with_alpha(0.9f), P::texto());
    t.size_flags_h = ui::SIZE_EXPAND_FILL;
    t.custom_minimum_size = {600, 0};
  }
  auto& hueco = cuerpo.add<ui::Control>();
  hueco.custom_minimum_size = {0, 8};
  hueco.mouse_filter = ui::MouseFilter::Ignore;
  auto& botones = cuerpo.add<ui::HBoxContainer>();
  botones.separation = 14;
  botones.alignment = ui::Alignment::End;
  auto& todas = botones.add<UI::Boton>("VER TODAS LAS NOVEDADES", false, 15, Vec2{0, 44});
  todas.name = "VerNovedades";
  auto& ajugar = botones.add<UI::Boton>("¡A JUGAR!", true, 15, Vec2{150, 44});
  ajugar.name = "AJugar";
  // The button lives inside the layer, so the captured pointer is valid whenever it can be
  // pressed.
  ajugar.pressed.connect([pc = &capa] { pc->cerrar(); });
  todas.pressed.connect([this, pc = &capa] {
    pc->cerrar();
    if (menu) menu->_abrir("novedades");
  });

  // Starts slightly small and grows to full size around the pivot that CapaVentana::process()
  // keeps in the middle.
  panel.scale = {0.92f, 0.92f};
  auto tp = capa.create_tween();
  tp->tween_property(&panel.scale, Vec2{1, 1}, 0.3).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  Sonido::play("chime");
}

// ---- the screenshot run

platform::Task<void> MenuHub::capturas(std::function<void(const std::string&)> guardar) {
  auto& bucle = platform::Loop::get();
  // Only the entries this run made are taken out again: one the player already had, or one the
  // challenge check makes meanwhile, stays.
  std::vector<std::string> propias;
  auto agregar = [&propias](const std::string& id, const char* tipo, const std::string& titulo, const std::string& texto,
                            Json extra) {
    if (Notificaciones::agregar(id, tipo, titulo, texto, extra)) propias.push_back(id);
  };
  auto cerrar_toasts = [this] {
    // Loops over a copy because _cerrar_toast() erases from _toasts, which would invalidate the
    // iteration.
    auto abiertas = _toasts;
    for (auto& w : abiertas) _cerrar_toast(w.get());
  };

  // Three new entries as their producers make them: each raises a toast, the bell counts them.
  std::int64_t t = Notificaciones::ahora();
  // Two days and five hours ahead falls inside the three-day limit, so aviso_reto() returns its "2
  // days" text.
  std::int64_t inicio = t + 2 * 86400 + 5 * 3600;
  if (auto reto = aviso_reto(Json{{"ahora", t}, {"inicio", inicio}, {"activo", false}}))
    agregar(fmt("reto_%d", {inicio}), "cuenta", reto->first, reto->second, Json{{"accion", "torneo"}});
  agregar(fmt("carta_%d", {t}), "carta", tr("Carta nueva en tu colección"), "Kael", Json{{"nombres", Json::array({"Kael"})}});
  agregar("chat_7", "chat", trf("Mensaje de %s", {std::string("Beto")}), "¿Una partida antes de cenar?",
          Json{{"amigo", 7}, {"nombre", "Beto"}});
  // Longer than the 0.3 s entry, so the toasts are at rest in the picture.
  co_await bucle.seconds(0.9, true);
  guardar("h_hub.png");
  cerrar_toasts();
  // Covers the 0.2 s fade, so no toast remains in the next picture.
  co_await bucle.seconds(0.3, true);

  _abrir_notifs();
  co_await bucle.seconds(0.5, true);
  guardar("h_notificaciones.png");
  // The same call closes the list, but it would open a new one if the list were already gone,
  // hence the check.
  if (lista_notif.alive()) _abrir_notifs();
  co_await bucle.next_frame();

  _menu_avatar();
  co_await bucle.seconds(0.4, true);
  guardar("h_avatar.png");
  if (auto* p = popup_avatar.get()) p->queue_free();
  co_await bucle.next_frame();

  agregar("sol_9", "amistad", trf("%s quiere ser tu amigo", {std::string("Lía")}),
          tr("Acepta para chatear, desafiarlo y ver sus partidas."), Json{{"de", 9}});
  co_await bucle.seconds(0.9, true);
  guardar("h_solicitud.png");
  cerrar_toasts();
  co_await bucle.seconds(0.3, true);

  ventana_actualizacion();
  co_await bucle.seconds(0.8, true);
  guardar("h_actualizacion.png");
  // The cast holds because ventana is set to a CapaVentana in ventana_actualizacion().
  if (auto* v = ventana.get()) static_cast<CapaVentana*>(v)->cerrar();

  for (const std::string& id : propias) Notificaciones::quitar(id);
  // Leaves time for the window's 0.18 s fade to end and free the layer.
  co_await bucle.seconds(0.3, true);
}

}  // namespace menus
