// The dock's pill, panel and friend list, friend requests, challenges and spectating (the
// conversations are in chat_amigos.cpp).
#include "screens_red/menu_amigos.h"

#include <cmath>
#include <numbers>

#include "match/entrega.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/cuenta.h"
#include "player_data/notificaciones.h"
#include "screens_red/pantalla_red.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/transicion.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::DrawList;
using platform::gfx::Vec2;

namespace {
constexpr float PI = std::numbers::pi_v<float>;
const Color ROJO_INSIGNIA = Color::rgb8(0xd6, 0x2c, 0x27);

// The friends glyph: two heads and shoulders, the second behind the first.
void glifo_amigos(DrawList& dl, Vec2 c, float k, Color col) {
  // `e` scales the whole figure around `p`. The arc runs over the upper half of its circle, since
  // y grows downward, and reads as shoulders.
  auto persona = [&](Vec2 p, float e, Color cc) {
    dl.circle(p + Vec2{0, -5 * e}, 4.2f * e, cc);
    dl.arc(p + Vec2{0, 7 * e}, 7.5f * e, PI * 1.05f, PI * 1.95f, 14, cc, 2.6f * e);
  };
  // The rear figure is drawn first, smaller and fainter, so the front one overlaps it.
  persona(c + Vec2{5 * k, -1 * k}, k * 0.85f, col.with_alpha(col.a * 0.6f));
  persona(c + Vec2{-2 * k, 0}, k, col);
}
}  // namespace

// ---- the pill ----

Dock::Dock() {
  name = "Dock";
  flat = true;
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
}

std::string Dock::insignia() const {
  // Requests and unread messages share one badge. 3 requests and 8 messages make 11, shown as "9+"
  // so the text stays within the disc; a sum of zero gives an empty string, and `draw` then leaves
  // the badge out.
  int n = solicitudes + mensajes;
  if (n <= 0) return {};
  return n >= 10 ? "9+" : std::to_string(n);
}

void Dock::draw(DrawList& dl) {
  Vec2 s = size();
  float r = s.y * 0.5f;
  platform::gfx::StyleBox sb;
  sb.bg = (is_hovered() ? P::NOCHE_CLARA : P::NOCHE).with_alpha(0.94f);
  // A radius of half the height rounds the ends completely: 21 for a pill 42 high.
  sb.set_radius(int(r)).set_border(abierto ? 3 : 2);
  sb.border_color = abierto ? P::ORO : P::ORO_MEDIO;
  sb.shadow_color = Color(0, 0, 0, 0.45f);
  sb.shadow_size = 10;
  dl.style_box(sb, {{0, 0}, s});
  glifo_amigos(dl, {r + 4, r}, 1.f, P::ORO);
  auto ft = P::titulo();
  ft->draw(dl, {r + 22, r - ft->line_height(16) * 0.5f}, tr("AMIGOS"), 16, P::ORO);
  // The title is measured after translation, so the dot and the count move along with a longer or
  // shorter word.
  float x = r + 26 + ft->width(tr("AMIGOS"), 16) + 12;
  dl.circle({x, r}, 5, en_linea > 0 ? VERDE : Color(1, 1, 1, 0.25f));
  auto fx = P::texto();
  fx->draw(dl, {x + 10, r - fx->line_height(14) * 0.5f}, trf("%d en línea", {en_linea}), 14, P::CREMA);
  std::string b = insignia();
  if (!b.empty()) {
    Vec2 c{s.x - r, r};
    dl.circle(c, r - 8, ROJO_INSIGNIA);
    auto fn = P::titulo();
    float w = fn->width(b, 14);
    fn->draw(dl, {c.x - w * 0.5f, c.y - fn->line_height(14) * 0.5f}, b, 14, Color(1, 1, 1, 1));
  }
}

// ---- the dock ----

MenuAmigos::MenuAmigos() : ui::Control("MenuAmigos") {
  set_anchors_preset(ui::Preset::FullRect);
  // The dock covers the full screen, so it must ignore the mouse itself or it would take clicks
  // meant for the screen beneath. Its children set their own filters.
  mouse_filter = ui::MouseFilter::Ignore;
  z_index = 20;
  set_process(true);
}

MenuAmigos::~MenuAmigos() = default;

void MenuAmigos::enter_tree() {
  // Connected on entering the tree and disconnected on leaving it, because the handler captures
  // `this` and the client is shared beyond the dock.
  mensaje_ = red::RedCliente::obtener().mensaje.connect([this](const Json& m) { _al_mensaje(m); });
}

void MenuAmigos::exit_tree() {
  mensaje_.disconnect();
}

// Order matters here: `_recolocar` uses `pill` and `fila_cabezas` without a null test, and
// `cargar_lista` ends in `refrescar`, which writes to the pill. Both controls therefore exist
// before `colocar` and the first load.
void MenuAmigos::ready() {
  _leer_historial();
  auto& p = add<Dock>();
  p.set_size({250, 42});
  p.pressed.connect([this] {
    Sonido::play("ui_click");
    if (panel_visible())
      cerrar_panel();
    else
      abrir_panel();
  });
  pill = &p;
  auto& h = add<ui::HBoxContainer>();
  h.name = "Cabezas";
  h.separation = 8;
  h.mouse_filter = ui::MouseFilter::Ignore;
  fila_cabezas = &h;
  Vec2 vs = ui::tree().viewport_size();
  colocar({24, 0}, vs.x, vs.y);
  spawn(cargar_lista());
}

void MenuAmigos::process(double dt) {
  t_presencia += dt;
  t_lista += dt;
  // Two independent timers: presence comes from the game server, the friends record from the
  // accounts service. They restart from zero instead of subtracting the period, so one long frame
  // causes one request and not a burst.
  if (t_presencia >= CADA_PRESENCIA) {
    t_presencia = 0;
    pedir_presencia();
  }
  if (t_lista >= CADA_LISTA) {
    t_lista = 0;
    spawn(cargar_lista());
  }
}

bool MenuAmigos::panel_visible() const {
  // `panel` is null until the first opening, hence the test before asking for its visibility.
  return panel && panel->visible();
}

bool MenuAmigos::chat_visible() const {
  return ventana && ventana->visible();
}

// Stores the screen's measures so that opening or closing a window can lay out again without them.
// Call it again when the size changes.
void MenuAmigos::colocar(Vec2 base, float W, float H) {
  base_ = base;
  W_ = W;
  H_ = H;
  _recolocar();
}

void MenuAmigos::_recolocar() {
  // The pill hangs from the bottom edge. With a height of 720 it starts at 666, the panel is
  // min(560, 570) = 560 high, and its top lands at 666 - 10 - 560 = 96.
  Vec2 pp{base_.x, H_ - 54};
  pill->set_position(pp);
  pill->set_size({250, 42});
  float ph = std::min(560.f, H_ - 150);
  if (panel) {
    panel->set_size({360, ph});
    panel->set_position({pp.x, pp.y - 10 - ph});
  }
  if (ventana) {
    float ch = std::min(430.f, H_ - 170);
    ventana->set_size({440, ch});
    // Beside an open panel the chat is aligned with the pill's bottom: at height 720 it spans 278
    // to 708. With the panel closed it moves above the pill, from 226 to 656, so this must run
    // after a change in the panel's visibility.
    if (panel_visible())
      ventana->set_position({pp.x + 370, pp.y + 42 - ch});
    else
      ventana->set_position({pp.x, pp.y - 10 - ch});
  }
  fila_cabezas->set_position({pp.x + 250 + 12, pp.y + 2});
}

void MenuAmigos::_notar(const std::string& texto, Color col) {
  // The menu's own notice is preferred; the generic one serves when no callback was set.
  if (menu.aviso)
    menu.aviso(texto, col);
  else
    UI::aviso(*this, texto, col);
}

// ---- the panel ----

void MenuAmigos::_construir_panel() {
  // Runs once, on the first opening, and keeps pointers to the controls that later code updates.
  // The panel starts hidden so that `abrir_panel` decides when it appears.
  auto& p = add<ui::PanelContainer>();
  p.name = "PanelAmigos";
  p.style = estilo_flotante();
  p.mouse_filter = ui::MouseFilter::Stop;
  panel = &p;
  auto& col = p.add<ui::VBoxContainer>();
  col.separation = 8;
  auto& cab = col.add<ui::HBoxContainer>();
  auto& t = cab.add<UI::Etiqueta>("AMIGOS", 20, P::ORO, "titulo");
  t.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& link = cab.add<ui::Button>();
  link.name = "AgregarAmigo";
  link.set_text("+ " + tr("Agregar amigo"));
  link.flat = true;
  link.font = P::titulo_para(14);
  link.font_size = 14;
  link.font_color = P::CIAN;
  link.font_hover_color = P::ORO;
  link.focus_mode = ui::FocusMode::None;
  link.cursor = ui::CursorShape::Hand;
  // The link toggles the entry row, and the field takes the keyboard only when the row has just
  // been shown.
  link.pressed.connect([this] {
    bool ver = !fila_agregar->visible();
    fila_agregar->set_visible(ver);
    if (ver) campo_agregar->grab_focus();
  });
  auto& x = cab.add<ui::Button>();
  x.set_text("✕");
  x.flat = true;
  x.font_color = P::CREMA;
  x.focus_mode = ui::FocusMode::None;
  x.pressed.connect([this] { cerrar_panel(); });
  auto& fa = col.add<ui::HBoxContainer>();
  fa.separation = 8;
  fila_agregar = &fa;
  campo_agregar = &fa.add<ui::LineEdit>();
  campo_agregar->name = "CampoAgregar";
  campo_agregar->placeholder = tr("Nombre de cuenta de tu amigo");
  campo_agregar->size_flags_h = ui::SIZE_EXPAND_FILL;
  // Enter and the button below lead to the same coroutine, so trimming and checks live in
  // `agregar`.
  campo_agregar->text_submitted.connect([this](const std::string& s) { spawn(agregar(s)); });
  auto& ba = fa.add<UI::Boton>("AGREGAR", true, 14, Vec2{0, 36});
  ba.pressed.connect([this] { spawn(agregar(campo_agregar->text())); });
  fa.hide();
  aviso = &col.add<UI::Etiqueta>("", 14, P::CIAN);
  aviso->autowrap = true;
  aviso->hide();
  buscador = &col.add<ui::LineEdit>();
  buscador->name = "Buscador";
  buscador->placeholder = tr("Buscar por nombre o código…");
  // Typing filters the data already held; no request is sent.
  buscador->text_changed.connect([this](const std::string&) { pintar_lista(); });
  auto& scroll = col.add<ui::ScrollContainer>();
  scroll.horizontal = false;
  scroll.size_flags_v = ui::SIZE_EXPAND_FILL;
  lista = &scroll.add<ui::VBoxContainer>();
  lista->name = "Lista";
  lista->separation = 6;
  lista->size_flags_h = ui::SIZE_EXPAND_FILL;
  p.hide();
}

void MenuAmigos::abrir_panel() {
  if (!panel) _construir_panel();
  panel->show();
  // Follows `show`, because the chat's place depends on the panel being visible. It also puts the
  // panel back at its resting place, which is read just below as the end of the slide. Reading the
  // position after the 12 pixel shift would leave the panel lower than its place.
  _recolocar();
  panel->modulate.a = 0;
  Vec2 destino = panel->position();
  panel->set_position(destino + Vec2{0, 12});
  auto tw = panel->create_tween();
  // Fade and slide run together; in sequence the panel would become opaque before it moved.
  tw->set_parallel(true);
  tw->tween_property(&panel->modulate.a, 1.f, 0.18);
  tw->tween_method<Vec2>([p = panel](const Vec2& v) { p->set_position(v); }, destino + Vec2{0, 12}, destino, 0.22)
      .set_trans(ui::Trans::Cubic)
      .set_ease(ui::Ease::Out);
  spawn(cargar_lista());
  // Paints the list already held, so the panel doesn't wait for the answer to the request.
  refrescar();
}

void MenuAmigos::cerrar_panel() {
  // Closing is allowed before the panel was ever built. The new layout then lets an open chat
  // slide back above the pill.
  if (panel) panel->hide();
  _recolocar();
  refrescar();
}

// ---- friend data ----

platform::Task<void> MenuAmigos::cargar_lista() {
  if (!Cuenta::conectada()) {
    // Without an account the old record is dropped, so the friends and requests of a previous
    // session don't stay on the pill.
    datos = Json::object();
    refrescar();
    co_return;
  }
  Json r = co_await Cuenta::pedir("amigos");
  // The dock can leave the tree while the request is pending; the answer is then ignored.
  if (!is_inside_tree()) co_return;
  // A failed answer keeps the previous list, so a short network failure doesn't empty the panel.
  if (json::get_bool(r, "ok")) {
    datos = r;
    for (const Json& s : json::get_arr(r, "recibidas")) {
      std::int64_t id = json::get_int(s, "id");
      // The key comes from the account id, for example "sol_7", so a request found again on the
      // next periodic load carries the same key. `_responder` builds that key too when it removes
      // the notice.
      Notificaciones::agregar(platform::fmt("sol_%d", {id}), "amistad",
                              trf("%s quiere ser tu amigo", {json::get_str(s, "nombre")}),
                              tr("Acepta para chatear, desafiarlo y ver sus partidas."), Json{{"de", id}});
    }
  }
  refrescar();
  // Asked last because the ids sent are taken from `datos`, which was just replaced.
  pedir_presencia();
}

void MenuAmigos::pedir_presencia() {
  auto* c = red::RedCliente::existente();
  // Presence is optional: with no client or a connection that isn't open nothing is sent, and the
  // next timer tick tries again.
  if (!c || c->estado != "abierto") return;
  pedir_estado_amigos(*c, datos);
}

std::string MenuAmigos::nombre_de(std::int64_t id) const {
  for (const Json& a : json::get_arr(datos, "amigos"))
    if (json::get_int(a, "id") == id) return json::get_str(a, "nombre");
  // An id that isn't among the friends gives an empty name.
  return {};
}

int MenuAmigos::total_sin_leer() const {
  int n = 0;
  for (auto& [k, v] : sin_leer) n += v;
  return n;
}

// Derives what the dock shows from `datos`, `presencia` and `sin_leer`, so call it after changing
// one of them. The pill is always updated, while the list and the chat header are repainted only
// when visible; `abrir_panel` calls it after showing the panel to catch up.
void MenuAmigos::refrescar() {
  int en_linea = 0;
  for (const Json& a : json::get_arr(datos, "amigos"))
    if (presencia_de(presencia, json::get_int(a, "id")).en_linea()) ++en_linea;
  pill->en_linea = en_linea;
  pill->solicitudes = int(json::get_arr(datos, "recibidas").size());
  pill->mensajes = total_sin_leer();
  pill->abierto = panel_visible();
  if (panel_visible()) pintar_lista();
  if (chat_visible()) actualizar_cabecera();
}

platform::Task<void> MenuAmigos::agregar(std::string nombre) {
  // Trimming comes before the test, so a name made of spaces sends no request.
  nombre = platform::trim(nombre);
  if (nombre.empty()) co_return;
  PeticionAmistad p = co_await pedir_amistad(std::move(nombre));
  if (!is_inside_tree()) co_return;
  // Needs the panel built, since `aviso` and `campo_agregar` are created with it. The notice is
  // set on success and failure alike, and an empty one hides the label left by an earlier attempt.
  aviso->set_text(p.aviso);
  aviso->set_visible(!p.aviso.empty());
  // On failure the typed name stays in the field, ready to be corrected.
  if (!p.ok) co_return;
  campo_agregar->clear();
  // The answer carries the new friends record, so the list is updated without another load.
  datos = std::move(p.datos);
  refrescar();
}

void MenuAmigos::responder(std::int64_t id, bool aceptar) {
  spawn(_responder(id, aceptar));
}

platform::Task<void> MenuAmigos::_responder(std::int64_t id, bool aceptar) {
  Json cuerpo = Json::object();
  cuerpo["id"] = id;
  cuerpo["aceptar"] = aceptar;
  Json r = co_await Cuenta::pedir("amigos/responder", std::move(cuerpo));
  // On failure the request stays in the list with its notice, and the player can answer again.
  if (!json::get_bool(r, "ok") || !is_inside_tree()) co_return;
  datos = r;
  // Accepting and rejecting both settle the request, so the notice goes in either case.
  Notificaciones::quitar(platform::fmt("sol_%d", {id}));
  refrescar();
  // A friend just accepted has no entry in `presencia` yet and would look offline until the next
  // tick without this.
  pedir_presencia();
}

// ---- the list ----

ui::Control& MenuAmigos::_fila_amigo(const Json& a, bool en_linea) {
  // `en_linea` comes from the caller, which has already sorted the friend by the same presence
  // table; it decides the colours, the second line and which buttons exist.
  std::int64_t id = json::get_int(a, "id");
  std::string nombre = json::get_str(a, "nombre");
  Presencia pr = presencia_de(presencia, id);
  auto& fila = lista->add<ui::PanelContainer>();
  fila.name = "Amigo_" + std::to_string(id);
  fila.style = platform::gfx::StyleBox();
  bool actual = ventana && id == chat_id;
  fila.style.bg = actual ? P::ORO.with_alpha(0.12f) : Color(1, 1, 1, 0.03f);
  fila.style.set_radius(10);
  fila.style.content_left = fila.style.content_right = 8;
  fila.style.content_top = fila.style.content_bottom = 5;
  if (!en_linea) fila.modulate.a = 0.75f;
  auto& h = fila.add<ui::HBoxContainer>();
  h.separation = 8;
  auto& cara = h.add<Cara>();
  cara.nombre = nombre;
  cara.punto = en_linea ? pr.color : Color(0.55f, 0.55f, 0.58f, 1);
  auto& tx = h.add<ui::VBoxContainer>();
  tx.separation = 0;
  tx.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& n = tx.add<UI::Etiqueta>("", 16, P::CREMA, "titulo");
  n.set_text(nombre);
  n.ellipsis = true;
  n.clip_contents = true;
  auto& sub = tx.add<UI::Etiqueta>("", 13, en_linea ? pr.color : P::CREMA.with_alpha(0.6f));
  if (en_linea) {
    sub.set_text(pr.texto);
  } else {
    std::int64_t ultima = json::get_int(a, "ultima");
    // Seconds since the friend was last seen. 1800 reads "Ausente" and 7200 "Desconectado", both
    // followed by the elapsed time. An `ultima` of 0 means no known time: plain "Desconectado"
    // with nothing after it.
    std::int64_t hace = Notificaciones::ahora() - ultima;
    std::string t = tr(ultima > 0 && hace < 3600 ? "Ausente" : "Desconectado");
    if (ultima > 0) t += " · " + Notificaciones::hace(ultima);
    sub.set_text(t);
  }
  // Unread counts are keyed by the id as text, like the presence table. `find` avoids creating an
  // entry for a friend without messages.
  auto it = sin_leer.find(std::to_string(id));
  if (it != sin_leer.end() && it->second > 0) {
    auto& pill_n = h.add<ui::PanelContainer>();
    pill_n.style.bg = ROJO_INSIGNIA;
    pill_n.style.set_radius(9);
    pill_n.style.content_left = pill_n.style.content_right = 7;
    pill_n.size_flags_v = ui::SIZE_SHRINK_CENTER;
    auto& c = pill_n.add<UI::Etiqueta>("", 12, Color(1, 1, 1, 1), "titulo");
    c.set_text(std::to_string(it->second));
  }
  auto& chat = h.add<Mini>("chat");
  chat.tooltip = tr(en_linea ? "Chatear" : "Ver el chat");
  // The handler owns copies of the id and name, because `a` refers to data that a later load
  // replaces.
  chat.pressed.connect([this, id, nombre] { abrir_chat(id, nombre); });
  if (en_linea) {
    auto& des = h.add<Mini>("desafiar");
    des.tooltip = tr("Desafiar");
    // A friend can be challenged only from the menu; someone playing or searching gets a disabled
    // button.
    des.disabled = !pr.en_menu();
    des.pressed.connect([this, id, nombre] { desafiar(id, nombre); });
    auto& ver = h.add<Mini>("ver");
    ver.tooltip = tr("Ir a ver su partida");
    ver.disabled = !pr.jugando();
    // The match code is fixed when the row is built. A new presence list repaints the visible
    // rows, which brings in the new code.
    std::string cod = json::get_str(json::at(presencia, std::to_string(id)), "codigo");
    ver.pressed.connect([this, cod, id] { espectar(cod, id); });
  }
  return fila;
}

void MenuAmigos::pintar_lista() {
  // There is no list before the first opening, and `text_changed` or `refrescar` may ask for a
  // repaint at many moments. Rows are rebuilt from scratch, so they must not hold state that has
  // to survive.
  if (!lista) return;
  for (auto& ch : lista->children()) ch->queue_free();
  auto nota_lista = [&](const char* t) {
    auto& l = lista->add<UI::Etiqueta>(t, 15, P::CREMA.with_alpha(0.8f));
    l.autowrap = true;
    l.size_flags_h = ui::SIZE_EXPAND_FILL;
    return &l;
  };
  auto cabecera = [&](const std::string& t) {
    auto& l = lista->add<UI::Etiqueta>("", 13, P::ORO_MEDIO, "titulo");
    l.set_text(t);
  };
  if (!Cuenta::conectada()) {
    nota_lista("Entra a tu cuenta para ver a tus amigos, chatear y desafiarlos.");
    auto& b = lista->add<UI::Boton>("ENTRAR", true, 16, Vec2{0, 40});
    b.pressed.connect([this] {
      if (menu.abrir) menu.abrir("cuenta");
    });
    return;
  }
  // Both sides are lowercased and the filter is trimmed, so " NO " finds "Noche". It applies to
  // friends only; pending requests stay visible whatever is typed.
  std::string filtro = platform::utf8_lower(platform::trim(buscador ? buscador->text() : ""));
  const Json& amigos = json::get_arr(datos, "amigos");
  const Json& recibidas = json::get_arr(datos, "recibidas");
  if (!recibidas.empty()) {
    cabecera(trf("SOLICITUDES · %d", {int(recibidas.size())}));
    for (const Json& s : recibidas) {
      std::int64_t id = json::get_int(s, "id");
      auto& fila = lista->add<ui::HBoxContainer>();
      fila.name = "Solicitud_" + std::to_string(id);
      fila.separation = 8;
      auto& cara = fila.add<Cara>();
      cara.nombre = json::get_str(s, "nombre");
      auto& tx = fila.add<ui::VBoxContainer>();
      tx.size_flags_h = ui::SIZE_EXPAND_FILL;
      tx.separation = 0;
      auto& n = tx.add<UI::Etiqueta>("", 16, P::CREMA, "titulo");
      n.set_text(json::get_str(s, "nombre"));
      n.ellipsis = true;
      n.clip_contents = true;
      tx.add<UI::Etiqueta>("quiere ser tu amigo", 13, AMBAR);
      auto& ok = fila.add<UI::Boton>("ACEPTAR", true, 13, Vec2{0, 32});
      ok.size_flags_v = ui::SIZE_SHRINK_CENTER;
      // Only the id is captured, since the answer replaces the record that `s` belongs to.
      ok.pressed.connect([this, id] { responder(id, true); });
      auto& no = fila.add<UI::Boton>("✕", false, 13, Vec2{32, 32});
      no.tooltip = tr("Rechazar");
      no.size_flags_v = ui::SIZE_SHRINK_CENTER;
      no.pressed.connect([this, id] { responder(id, false); });
    }
  }
  // The hint appears only when both lists are empty. With a pending request and no friends,
  // painting goes on and the two headings below show 0.
  if (amigos.empty() && recibidas.empty()) {
    nota_lista("Todavía no tienes amigos. Toca «+ Agregar amigo» y escribe su nombre de cuenta.");
    return;
  }
  // These point into `amigos`, which doesn't change while painting, so no records are copied.
  std::vector<const Json*> conectados, fuera;
  for (const Json& a : amigos) {
    if (!filtro.empty() && platform::utf8_lower(json::get_str(a, "nombre")).find(filtro) == std::string::npos) continue;
    (presencia_de(presencia, json::get_int(a, "id")).en_linea() ? conectados : fuera).push_back(&a);
  }
  // Headings count what passed the filter: with Noche and Ana online and "no" typed, this says 1,
  // while the pill still says 2.
  cabecera(trf("EN LÍNEA · %d", {int(conectados.size())}));
  for (const Json* a : conectados) _fila_amigo(*a, true);
  cabecera(trf("DESCONECTADOS · %d", {int(fuera.size())}));
  for (const Json* a : fuera) _fila_amigo(*a, false);
}

// ---- challenges and spectating ----

void MenuAmigos::desafiar(std::int64_t id, const std::string& nombre) {
  Sonido::play("ui_click");
  // The challenge is also noted in the conversation as a system line from the player's side,
  // before the menu is asked to invite.
  guardar_chat(id, Json{{"yo", true},
                        {"tipo", "sistema"},
                        {"txt", trf("Desafiaste a %s: se abrió tu sala privada.", {nombre})},
                        {"ts", Notificaciones::ahora()}});
  if (menu.invitar_amigo) menu.invitar_amigo(id, nombre);
}

void MenuAmigos::espectar(const std::string& codigo, std::int64_t cuenta) {
  Sonido::play("ui_click");
  auto* c = red::RedCliente::existente();
  // A row may carry no match code, and without one there is nothing to ask for, so it ends in the
  // same notice as a closed connection.
  if (!c || c->estado != "abierto" || codigo.empty()) {
    _notar(tr("Sin conexión con el servidor."));
    return;
  }
  // Marks that this dock is waiting for an answer. `_al_mensaje` ignores spectating replies while
  // it is false, so one that belongs to another request doesn't change the scene.
  espectando = true;
  c->enviar(Json{{"t", "espectar"}, {"codigo", codigo}, {"cuenta", cuenta}});
}

void MenuAmigos::_al_mensaje(const Json& m) {
  if (!is_inside_tree()) return;
  std::string t = json::get_str(m, "t");
  if (t == "amigos_estado") {
    const Json& l = json::at(m, "lista");
    // The new list replaces the old one whole, so a friend missing from it becomes offline.
    // Anything that isn't an object counts as an empty list.
    presencia = l.is_object() ? l : Json::object();
    refrescar();
  } else if (t == "chat") {
    _al_chat(m);
  } else if (t == "chat_res") {
    _al_chat_res(m);
  } else if (t == "invitacion") {
    _al_invitacion(m);
  } else if (t == "esp_error") {
    if (!espectando) return;
    // Cleared on an error as well, so a late start message for the failed attempt is ignored.
    espectando = false;
    _notar(platform::tr_filled(json::get_str(m, "msg")));
  } else if (t == "esp_inicio") {
    if (!espectando) return;
    // Cleared before leaving, so a repeated start message can't launch the transition twice.
    espectando = false;
    // The match data and the spectator flag are set before the scene change is requested, so they
    // are in place when the match scene starts.
    PantallaRed::aplicar_inicio(m);
    MainMenu::espectador = true;
    transicion::ir(tree(), ESCENA_PARTIDA);
  }
}

}  // namespace pantallas_red
