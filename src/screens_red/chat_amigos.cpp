// The dock's conversations: the history file, the chat window, the chat heads, and the chat,
// refusal and challenge messages that the game server relays.
#include <numbers>

#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/cuenta.h"
#include "player_data/notificaciones.h"
#include "screens_red/menu_amigos.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::DrawList;
using platform::gfx::Vec2;

namespace {
// Backgrounds of the player's own bubbles and, next, of the friend's.
const Color ORO_BURBUJA = Color::rgb8(0x5a, 0x45, 0x1c);
const Color NOCHE_BURBUJA = Color::rgb8(0x1d, 0x2a, 0x4a);
const Color ROJO_CABEZA = Color::rgb8(0xd6, 0x2c, 0x27);
// Widest text inside a bubble, in pixels, before it wraps.
constexpr float ANCHO_BURBUJA = 280;

// `chats` and `sin_leer` are keyed by the id as text, because the keys of a JSON object are
// strings. `pintar_cabezas` turns them back into numbers.
std::string id_txt(std::int64_t id) {
  return std::to_string(id);
}

// A card of a received challenge: a gold frame, crossed swords, the text and the button.
class CartaDesafio : public ui::PanelContainer {
 public:
  CartaDesafio() {
    name = "Desafio";
    style = UI::estilo("normal", 12);
    style.bg = Color(0.09f, 0.07f, 0.03f, 0.95f);
    style.border_color = P::ORO;
    style.set_border(2);
    style.content_left = style.content_right = 12;
    style.content_top = style.content_bottom = 10;
  }
};
}  // namespace

// ---- history ----

void MenuAmigos::_leer_historial() {
  // Emptied first, so each early return below leaves a usable empty object.
  chats = Json::object();
  auto j = json::read_file(platform::paths::user(ARCHIVO_CHATS));
  if (!j || !j->is_object()) return;
  const Json& cuenta = json::at(*j, "cuenta");
  // The account may be stored as a string or as another JSON value: the number 42 becomes "42" and
  // null becomes empty text, so both forms compare with `Cuenta::id()`.
  std::string de = cuenta.is_string() ? cuenta.get<std::string>() : (cuenta.is_null() ? "" : json::dump(cuenta));
  const Json& c = json::at(*j, "chats");
  // A history kept for another account is not loaded, and the next save replaces it, since the
  // file holds one account at a time.
  if (de != Cuenta::id() || !c.is_object()) return;
  for (auto it = c.begin(); it != c.end(); ++it)
    if (it.value().is_array()) chats[it.key()] = it.value();
}

void MenuAmigos::_escribir_historial() {
  // Rewrites the whole file, stamped with the account that `_leer_historial` checks.
  json::write_file(platform::paths::user(ARCHIVO_CHATS), Json{{"cuenta", Cuenta::id()}, {"chats", chats}});
}

// The one way into the history: it appends, trims and saves at once. An entry has "yo", "txt" and
// "ts", plus a "tipo" when it is not an ordinary message. It does not redraw, so callers follow it
// with `pintar_chat` when that conversation is the current one.
void MenuAmigos::guardar_chat(std::int64_t id, Json e) {
  if (id <= 0) return;
  // For a friend with no conversation yet this creates a null entry, which the next line turns
  // into a list.
  Json& l = chats[id_txt(id)];
  if (!l.is_array()) l = Json::array();
  // Added at the end, so the list runs from oldest to newest and trimming takes from the front: in
  // a full list each new message pushes out the first one.
  l.push_back(std::move(e));
  while (l.size() > std::size_t(MAX_CHAT)) l.erase(l.begin());
  _escribir_historial();
}

// ---- messages ----

void MenuAmigos::_al_chat(const Json& m) {
  std::int64_t de_id = json::get_int(m, "de_id");
  std::string de = json::get_str(m, "de");
  std::string txt = json::get_str(m, "txt");
  // Saved before deciding how to show it, so the message is in the history whether or not the
  // window is open. Without a time from the server, the local one is used.
  guardar_chat(de_id, Json{{"yo", false}, {"txt", txt}, {"ts", json::get_int(m, "ts", Notificaciones::ahora())}});
  // The friend's conversation is on screen, so the message counts as read: no unread count, notice
  // or head.
  if (chat_visible() && chat_id == de_id) {
    pintar_chat();
    Sonido::play("ui_click");
    return;
  }
  if (de_id <= 0) return;
  ++sin_leer[id_txt(de_id)];
  // The notice's id carries the friend's, such as "chat_7", and `abrir_chat` marks that same id
  // when the conversation opens.
  Notificaciones::agregar(platform::fmt("chat_%d", {de_id}), "chat", trf("Mensaje de %s", {de}), txt,
                          Json{{"amigo", de_id}, {"nombre", de}});
  pintar_cabezas();
  refrescar();
}

void MenuAmigos::_al_chat_res(const Json& m) {
  // Success needs nothing here, because `enviar_chat` has already written the message down when
  // sending it.
  if (json::get_bool(m, "ok")) return;
  std::string msg = json::get_str(m, "msg");
  std::int64_t a = json::get_int(m, "a");
  if (msg.empty()) return;
  // The refusal goes into the conversation with the addressee ("a") as a system line, below the
  // message it refers to.
  guardar_chat(
      a, Json{{"yo", false}, {"tipo", "sistema"}, {"txt", platform::tr_filled(msg)}, {"ts", Notificaciones::ahora()}});
  if (a == chat_id) pintar_chat();
}

void MenuAmigos::_al_invitacion(const Json& m) {
  std::int64_t de_id = json::get_int(m, "de_id");
  if (de_id <= 0) return;
  // Here "txt" holds the room's code, not a text to show; `pintar_chat` hands it to
  // `aceptar_desafio`. The time is that of arrival, and the challenge's validity is counted from
  // it.
  guardar_chat(de_id, Json{{"yo", false},
                           {"tipo", "desafio"},
                           {"txt", json::get_str(m, "codigo")},
                           {"ts", Notificaciones::ahora()}});
  if (de_id == chat_id) pintar_chat();
}

// ---- the window ----

void MenuAmigos::_construir_chat() {
  // Built once, on the first `abrir_chat`, and then reused for every friend: the handlers read
  // `chat_id` and `chat_nombre` when pressed, not when connected.
  auto& v = add<ui::PanelContainer>();
  v.name = "Chat";
  v.style = estilo_flotante();
  v.mouse_filter = ui::MouseFilter::Stop;
  ventana = &v;
  auto& col = v.add<ui::VBoxContainer>();
  col.separation = 8;
  auto& cab = col.add<ui::HBoxContainer>();
  cab.separation = 8;
  chat_cara = &cab.add<Cara>();
  auto& tx = cab.add<ui::VBoxContainer>();
  tx.separation = 0;
  tx.size_flags_h = ui::SIZE_EXPAND_FILL;
  chat_titulo = &tx.add<UI::Etiqueta>("", 17, P::CREMA, "titulo");
  chat_titulo->ellipsis = true;
  chat_titulo->clip_contents = true;
  chat_estado = &tx.add<UI::Etiqueta>("", 13, P::CREMA.with_alpha(0.6f));
  chat_desafiar = &cab.add<UI::Boton>("DESAFIAR", true, 13, Vec2{0, 32});
  chat_desafiar->size_flags_v = ui::SIZE_SHRINK_CENTER;
  chat_desafiar->pressed.connect([this] { desafiar(chat_id, chat_nombre); });
  // Makes a flat header button and returns it, so that each caller connects its own action.
  auto plano = [&](const char* t, const char* ayuda) -> ui::Button& {
    auto& b = cab.add<ui::Button>();
    b.set_text(t);
    b.flat = true;
    b.font_color = P::CREMA;
    b.font_hover_color = P::ORO;
    b.font_size = 18;
    b.focus_mode = ui::FocusMode::None;
    b.tooltip = tr(ayuda);
    b.set_custom_minimum_size({28, 28});
    b.size_flags_v = ui::SIZE_SHRINK_CENTER;
    return b;
  };
  plano("–", "Minimizar").pressed.connect([this] { minimizar_chat(); });
  plano("✕", "Cerrar").pressed.connect([this] { cerrar_chat(); });
  auto& scroll = col.add<ui::ScrollContainer>();
  scroll.horizontal = false;
  scroll.size_flags_v = ui::SIZE_EXPAND_FILL;
  chat_scroll = &scroll;
  conversacion = &scroll.add<ui::VBoxContainer>();
  conversacion->name = "Conversacion";
  conversacion->separation = 6;
  conversacion->size_flags_h = ui::SIZE_EXPAND_FILL;
  entrada = &col.add<ui::LineEdit>();
  entrada->name = "Entrada";
  entrada->placeholder = tr("Escribe un mensaje…");
  entrada->max_length = MAX_MENSAJE;
  entrada->set_custom_minimum_size({0, 40});
  entrada->text_submitted.connect([this](const std::string&) { enviar_chat(); });
  v.hide();
}

void MenuAmigos::abrir_chat(std::int64_t id, std::string nombre) {
  if (id <= 0) return;
  Sonido::play("ui_click");
  if (nombre.empty()) nombre = nombre_de(id);
  // Set before anything is drawn, since the header, the messages and the heads all take the
  // current friend from here.
  chat_id = id;
  chat_nombre = nombre;
  // Must happen before `pintar_cabezas`, which makes a head for any friend with unread messages.
  sin_leer.erase(id_txt(id));
  Notificaciones::marcar(platform::fmt("chat_%d", {id}));
  if (!ventana) _construir_chat();
  ventana->show();
  ventana->modulate.a = 0;
  ventana->create_tween()->tween_property(&ventana->modulate.a, 1.f, 0.15);
  actualizar_cabecera();
  pintar_chat();
  pintar_cabezas();
  _recolocar();
  refrescar();
  // `actualizar_cabecera` has just decided whether the entry can be written in; with the friend
  // offline it takes no focus.
  if (entrada->editable) entrada->grab_focus();
}

// Brings the header and the entry into line with the friend's presence. Writing needs the friend
// online, while challenging asks for more: the friend has to be in the menu.
void MenuAmigos::actualizar_cabecera() {
  if (!ventana) return;
  Presencia pr = presencia_de(presencia, chat_id);
  chat_titulo->set_text(chat_nombre);
  chat_estado->set_text(pr.texto);
  chat_estado->color = pr.en_linea() ? pr.color : P::CREMA.with_alpha(0.5f);
  chat_cara->nombre = chat_nombre;
  chat_cara->punto = pr.en_linea() ? pr.color : Color(0.55f, 0.55f, 0.58f, 1);
  chat_desafiar->disabled = !pr.en_menu();
  entrada->editable = pr.en_linea();
  entrada->placeholder = tr(pr.en_linea() ? "Escribe un mensaje…" : "Tu amigo está desconectado");
}

void MenuAmigos::enviar_chat() {
  std::string t = platform::trim(entrada->text());
  // A message of nothing but spaces is trimmed to empty and goes no further.
  if (t.empty() || chat_id <= 0) return;
  entrada->clear();
  auto* c = red::RedCliente::existente();
  if (!c || c->estado != "abierto") {
    // With no open connection the text is not recorded as sent; a system line takes its place.
    guardar_chat(chat_id, Json{{"yo", false},
                               {"tipo", "sistema"},
                               {"txt", tr("Sin conexión con el servidor.")},
                               {"ts", Notificaciones::ahora()}});
  } else {
    // Shown as sent without waiting for an answer. If the server refuses it, `_al_chat_res` adds
    // the reason afterwards.
    c->enviar(Json{{"t", "chat"}, {"a", chat_id}, {"txt", t}});
    guardar_chat(chat_id, Json{{"yo", true}, {"txt", t}, {"ts", Notificaciones::ahora()}});
  }
  pintar_chat();
}

// Redraws the whole conversation from `chats`. The old rows are freed later, not here, which is
// one reason why `_bajar_chat` waits before scrolling.
void MenuAmigos::pintar_chat() {
  if (!conversacion) return;
  for (auto& ch : conversacion->children()) ch->queue_free();
  const Json& l = json::get_arr(chats, id_txt(chat_id));
  if (l.empty()) {
    auto& s = conversacion->add<UI::Etiqueta>("", 15, P::CREMA.with_alpha(0.55f));
    s.set_text(trf("Saluda a %s", {chat_nombre}));
    s.h_align = ui::HAlign::Center;
    s.size_flags_h = ui::SIZE_EXPAND_FILL;
  }
  std::int64_t ahora = Notificaciones::ahora();
  // The "tipo" picks the form: "sistema" is a centred line, "desafio" a card with a button, and
  // anything else a bubble at the right for the player or at the left for the friend.
  for (const Json& e : l) {
    std::string tipo = json::get_str(e, "tipo");
    std::string txt = json::get_str(e, "txt");
    if (tipo == "sistema") {
      auto& s = conversacion->add<UI::Etiqueta>("", 13, P::CREMA.with_alpha(0.5f));
      s.name = "Sistema";
      s.set_text(txt);
      s.autowrap = true;
      s.h_align = ui::HAlign::Center;
      s.set_custom_minimum_size({340, 0});
      s.size_flags_h = ui::SIZE_SHRINK_CENTER;
      continue;
    }
    if (tipo == "desafio") {
      // The card spans the window and its text wraps: a long name never widens the window.
      auto& card = conversacion->add<CartaDesafio>();
      card.size_flags_h = ui::SIZE_EXPAND_FILL;
      auto& h = card.add<ui::HBoxContainer>();
      h.separation = 10;
      auto& espadas = h.add<Mini>("desafiar");
      espadas.mouse_filter = ui::MouseFilter::Ignore;
      auto& t = h.add<UI::Etiqueta>("", 15, P::ORO, "titulo");
      t.set_text(trf("%s te desafía a un duelo", {chat_nombre}));
      t.autowrap = true;
      t.size_flags_h = ui::SIZE_EXPAND_FILL;
      t.v_align = ui::VAlign::Center;
      t.size_flags_v = ui::SIZE_FILL;
      // Judged when painting, from the saved time. A challenge aged exactly `VIGENCIA_DESAFIO` can
      // still be accepted; past that the button is disabled and reads "VENCIDO".
      bool vigente = ahora - json::get_int(e, "ts") <= VIGENCIA_DESAFIO;
      auto& b = h.add<UI::Boton>(vigente ? "ACEPTAR" : "VENCIDO", vigente, 14, Vec2{0, 34});
      b.name = "Aceptar";
      b.disabled = !vigente;
      b.size_flags_v = ui::SIZE_SHRINK_CENTER;
      // Captures a copy of the code, as the history entry it came from may be trimmed away before
      // the press.
      b.pressed.connect([this, txt] { aceptar_desafio(txt); });
      continue;
    }
    bool yo = json::get_bool(e, "yo");
    auto& fila = conversacion->add<ui::HBoxContainer>();
    fila.alignment = yo ? ui::Alignment::End : ui::Alignment::Begin;
    auto& b = fila.add<ui::PanelContainer>();
    b.name = yo ? "Propio" : "Ajeno";
    b.style = platform::gfx::StyleBox();
    b.style.bg = yo ? ORO_BURBUJA : NOCHE_BURBUJA;
    b.style.set_radius(12);
    b.style.content_left = b.style.content_right = 10;
    b.style.content_top = b.style.content_bottom = 6;
    b.tooltip = hora_local(json::get_int(e, "ts"));
    b.mouse_filter = ui::MouseFilter::Stop;
    auto& t = b.add<UI::Etiqueta>("", 15, P::CREMA);
    t.set_text(txt);
    t.mouse_filter = ui::MouseFilter::Pass;
    // The bubble follows the text up to its widest, then the text wraps.
    float w = P::texto()->width(txt, 15);
    // A text 150 wide keeps a bubble of its own size; one of 400 is held to 280 and continues on
    // further lines.
    if (w > ANCHO_BURBUJA) {
      t.autowrap = true;
      t.set_custom_minimum_size({ANCHO_BURBUJA, 0});
    }
  }
  spawn(_bajar_chat());
}

platform::Task<void> MenuAmigos::_bajar_chat() {
  // The scroll range is right only after the new rows have been laid out, so this lets two frames
  // pass before going to the end.
  co_await platform::loop().next_frame(2);
  if (chat_scroll) chat_scroll->set_scroll_v(chat_scroll->max_scroll().y);
}

void MenuAmigos::minimizar_chat() {
  if (!ventana) return;
  ventana->hide();
  // A friend who already has a head keeps it in its place instead of getting a second one.
  bool esta = false;
  for (auto& [id, n] : cabezas) esta |= id == chat_id;
  if (!esta && chat_id > 0) cabezas.emplace_back(chat_id, chat_nombre);
  // Over the limit, the head that has been in the row longest goes.
  if (cabezas.size() > std::size_t(MAX_CABEZAS)) cabezas.erase(cabezas.begin());
  pintar_cabezas();
  _recolocar();
}

void MenuAmigos::cerrar_chat() {
  if (!ventana) return;
  ventana->hide();
  // Unlike minimising, closing also removes the head. The history stays, and a later message
  // brings the head back through `sin_leer`.
  std::erase_if(cabezas, [&](const auto& c) { return c.first == chat_id; });
  pintar_cabezas();
  _recolocar();
}

void MenuAmigos::pintar_cabezas() {
  // Friends with unread messages get a head even if their chat was never opened, which is how a
  // new message appears in the row.
  for (auto& [k, n] : sin_leer) {
    if (n <= 0) continue;
    std::int64_t id = std::stoll(k);
    bool esta = false;
    for (auto& [cid, cn] : cabezas) esta |= cid == id;
    if (!esta) cabezas.emplace_back(id, nombre_de(id));
  }
  for (auto& ch : fila_cabezas->children()) ch->queue_free();
  for (auto& [id, nombre] : cabezas) {
    // The conversation on screen keeps its place in `cabezas` but has no button while it is
    // visible.
    if (chat_visible() && id == chat_id) continue;
    int n = 0;
    // Looks up with `find` because `[]` would add a zero count for each friend without unread
    // messages.
    if (auto it = sin_leer.find(id_txt(id)); it != sin_leer.end()) n = it->second;
    auto& b = fila_cabezas->add<UI::Boton>("", false, 14, Vec2{0, 38});
    b.name = "Cabeza_" + id_txt(id);
    // Three unread messages from Ana read "Ana (3)", with a red border; with none, just the name
    // and a gold one.
    b.set_text(n > 0 ? platform::fmt("%s (%d)", {nombre, n}) : nombre);
    b.mouse_filter = ui::MouseFilter::Stop;
    auto borde = n > 0 ? ROJO_CABEZA : P::ORO_MEDIO;
    for (auto* st : {&b.style_normal, &b.style_hover})
      if (*st) {
        (*st)->border_color = borde;
        (*st)->set_border(2);
      }
    // Copies the id and the name: opening the chat redraws this row, and `cabezas` may have
    // changed by then.
    b.pressed.connect([this, id = id, nombre = nombre] { abrir_chat(id, nombre); });
  }
  _recolocar();
}

void MenuAmigos::aceptar_desafio(const std::string& codigo) {
  Sonido::play("ui_click");
  // The menu supplies this callback; while it is unset, accepting does nothing beyond the click.
  if (menu.unir_sala) menu.unir_sala(codigo);
}

}  // namespace pantallas_red
