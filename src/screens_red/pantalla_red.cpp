/*
 * Lets the player create a room, join one by code or from the list, or host a server on this
 * computer. Each attempt goes through _ir, which checks the input, records the attempt in `accion`
 * and connects or reuses the connection; the greeting follows, and only on "bienvenido" is the
 * room requested. "inicio" copies the match data into MainMenu and changes scene after a short
 * wait, while an error or a closed connection empties `accion` so another attempt can start. With
 * an official server (`fijo`) the address box is hidden and the connection outlives the screen.
 * The static helpers build the deck and profile data sent to the server.
 */
#include "screens_red/pantalla_red.h"

#include <algorithm>

#include "engine/mazos.h"
#include "match/entrega.h"
#include "platform/core/options.h"
#include "platform/core/page.h"
#include "platform/core/text.h"
#include "platform/net/websocket.h"
#include "platform/ui/tree.h"
#include "player_data/calif.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "red/servidor.h"
#include "ui_kit/sonido.h"
#include "ui_kit/transicion.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::tr;
using platform::trf;

namespace {

bool en_navegador() {
  return platform::features::has("web");
}

const Color ORO_APAGADO = P::ORO.with_alpha(0.35f);

}  // namespace

// ---- statics ----

Json PantallaRed::mazo_red() {
  // A valid deck of the player's own travels card by card; otherwise only a name goes out, marked
  // `fijo`. Art, grades, card back and playmat are added in both cases.
  std::string nombre = json::as_str(Perfil::g("mazo_activo"), "Alba");
  Json m = Json::object();
  Json propio = Perfil::mazo_propio(nombre);
  Mazos::cargar();
  if (propio.is_object() && !propio.empty() && Mazos::valido(propio)) {
    m["nombre"] = nombre;
    m["adalid"] = json::get_str(propio, "adalid");
    m["dominio"] = json::get_str(propio, "dominio");
    m["basicas"] = json::get_arr(propio, "basicas");
    m["elites"] = json::get_arr(propio, "elites");
  } else {
    // Any name but Crepúsculo becomes Alba, including that of an own deck that failed the check
    // above, so the name sent can differ from the one chosen.
    m["nombre"] = nombre == "Crepúsculo" ? "Crepúsculo" : "Alba";
    m["fijo"] = true;
  }
  m["artes"] = Perfil::artes_en_uso();
  Json cal = Json::array();
  for (auto& c : Calif::codigos_en_uso()) cal.push_back(c);
  m["calificadas"] = cal;
  // Looked up by the chosen name, even when the deck itself fell back to Alba.
  m["dorso"] = Perfil::dorso_mazo(nombre);
  m["playmat"] = PerfilUI::playmat_red();
  return m;
}

// Each field has a default for a profile value that is not text, so the three keys are always
// present.
Json PantallaRed::perfil_red() {
  return Json{{"avatar", json::as_str(Perfil::g("avatar"), "leonhart")},
              {"titulo", json::as_str(Perfil::g("titulo"), "")},
              {"marco", json::as_str(Perfil::g("marco"), "fundador")}};
}

// The web and Android checks must come first: those builds define neither _WIN32 nor __APPLE__ and
// would otherwise end up as "Linux". In a browser the host name is added, or "?" when it is empty.
std::string PantallaRed::plataforma() {
  if (en_navegador()) {
    std::string h = platform::page::host_name();
    return "web:" + (h.empty() ? std::string("?") : h);
  }
  if (platform::features::has("android")) return "Android";
#if defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Linux";
#endif
}

// Hands the start message to the match scene through MainMenu's static fields, so it has to run
// before the scene changes. Each field is assigned even when its key is missing, which keeps the
// last rival's data out of the new match.
void PantallaRed::aplicar_inicio(const Json& m) {
  // Gives an empty object when the key is missing or holds another type, so these fields can be
  // read as objects without a check.
  auto registro = [&](const char* k) {
    const Json& v = json::at(m, k);
    return v.is_object() ? v : Json::object();
  };
  MainMenu::modo_red = true;
  MainMenu::rival_nombre = json::get_str(m, "rival", "Rival");
  MainMenu::red_mi_nombre = json::get_str(m, "yo");
  MainMenu::chosen_deck = json::get_str(m, "mazo");
  MainMenu::red_dorso_rival = json::get_str(m, "dorso_rival", "clasico");
  MainMenu::red_playmat_rival = registro("playmat_rival");
  MainMenu::red_fondo = json::get_str(m, "fondo");
  MainMenu::red_perfil_rival = registro("perfil_rival");
  MainMenu::red_clasif = json::get_bool(m, "clasif");
  MainMenu::red_torneo = json::get_bool(m, "torneo");
}

std::vector<std::string> PantallaRed::ips_locales() {
  std::vector<std::string> out;
  for (const std::string& a : platform::net::local_addresses()) {
    // Three dots pick out dotted IPv4 addresses; IPv6 ones in plain colon form are dropped.
    if (std::count(a.begin(), a.end(), '.') != 3) continue;
    // rfind(x, 0) == 0 is a prefix test. Loopback and self-assigned link-local addresses are of no
    // use to a rival on the same network.
    if (a.rfind("127.", 0) == 0 || a.rfind("169.254.", 0) == 0) continue;
    out.push_back(a);
  }
  return out;
}

// ---- the screen ----

PantallaRed::PantallaRed() : ui::Control("PantallaRed") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
}

PantallaRed::~PantallaRed() = default;

// The handlers capture `this`, so they must be gone before the screen is, whichever way it leaves
// the tree.
void PantallaRed::exit_tree() {
  sus_.soltar();
}

void PantallaRed::ready() {
  // Set before _construir, which reads it to decide whether the server box is shown.
  fijo = !servidor_oficial().empty();
  _construir();
  auto& c = red::RedCliente::obtener();
  // With the official server the connection also opens just to watch rooms and presence. An empty
  // `accion` means no room was asked for, so no greeting is sent.
  sus_.conectado = [this] {
    if (!accion.empty()) _enviar_hola();
  };
  sus_.mensaje = [this](const Json& m) { _al_mensaje(m); };
  sus_.cerrado = [this](const std::string& motivo) { _al_cerrado(motivo); };
  sus_.online_cambio = [this](const Json&) { _pintar_presencia(); };
  sus_.salas_cambio = [this](const Json& l) { _pintar_salas(l); };
  sus_.atar(c);
  // The local server can still be running from an earlier visit; this puts the hosting state back
  // on the new widgets.
  if (c.servidor_local) _mostrar_ips();
  if (fijo) c.observar(servidor_oficial());
  _pintar_presencia();
  // Paints the list the client already holds, since the handler above only runs when it changes.
  _pintar_salas(red::cliente::salas);
  // Requests left by the opener come last, when the widgets and the subscription they rely on are
  // ready.
  const Json& inv = json::get_obj(al_abrir, "invitar");
  if (!inv.empty()) crear_e_invitar(json::get_int(inv, "id"), json::get_str(inv, "nombre"));
  std::string unir = json::get_str(al_abrir, "unir");
  if (!unir.empty()) unir_a(unir);
}

void PantallaRed::_construir() {
  auto p = UI::pantalla(*this, "Multijugador", {120, 50});
  p.cerrar->pressed.connect([this] { _cerrar(); });
  auto& cuerpo = *p.cuerpo;

  auto& cab = cuerpo.add<ui::HBoxContainer>();
  cab.separation = 16;
  cabecera = &cab.add<UI::Etiqueta>("", 18, P::CREMA);
  // The name comes from mazo_red, so the label shows the deck that will really be sent, fallback
  // included.
  cabecera->set_text(trf("Jugarás con tu mazo: %s", {Mazos::nombre_visible(json::get_str(mazo_red(), "nombre", "Alba"))}));
  cabecera->size_flags_h = ui::SIZE_EXPAND_FILL;
  presencia = &cab.add<UI::Etiqueta>("", 17, VERDE, "titulo");

  // Server box.
  auto& caja = cuerpo.add<ui::VBoxContainer>();
  caja.name = "Servidor";
  caja.separation = 8;
  caja_servidor = &caja;
  caja.add_child(UI::seccion("Servidor"));
  auto& fila = caja.add<ui::HBoxContainer>();
  fila.separation = 10;
  fila.stack_when_narrow = true;
  direccion = &fila.add<ui::LineEdit>();
  direccion->name = "Direccion";
  direccion->set_text(json::as_str(Perfil::g("red_servidor"), "127.0.0.1"));
  direccion->placeholder = tr("Dirección del servidor (ej. 192.168.1.5 o wss://mi-sala.trycloudflare.com)");
  direccion->size_flags_h = ui::SIZE_EXPAND_FILL;
  direccion->set_custom_minimum_size({0, 44});
  escucha = &fila.add<ui::OptionButton>();
  escucha->name = "Escucha";
  escucha->tooltip = tr("Dónde escucha la partida que alojas en este PC.");
  escucha->set_custom_minimum_size({250, 44});
  // The order of these items is a contract with _ser_anfitrion and _mostrar_ips: index 0 is this
  // computer, 1 to n follow ips_locales(), and the last is all networks.
  escucha->add_item(tr("Solo este PC (127.0.0.1)"));
  for (const std::string& ip : ips_locales()) escucha->add_item(trf("Red local (%s)", {ip}));
  escucha->add_item(tr("Todas las redes de este PC"));
  // With no local address there are two items and the first is chosen; with one or more there are
  // at least three, and the first network address is chosen.
  escucha->select(escucha->item_count() > 2 ? 1 : 0);
  btn_anfitrion = &fila.add<UI::Boton>("SER ANFITRIÓN", false, 17);
  btn_anfitrion->tooltip = tr("Este PC hace de servidor: tu rival se conecta a tu dirección (misma red WiFi).");
  btn_anfitrion->pressed.connect([this] { _ser_anfitrion(); });
  pista = &caja.add<UI::Etiqueta>("", 15, P::CREMA.with_alpha(0.8f));
  pista->autowrap = true;
  pista->size_flags_h = ui::SIZE_EXPAND_FILL;
  if (en_navegador()) {
    btn_anfitrion->disabled = true;
    btn_anfitrion->tooltip = tr("En el navegador no se puede ser anfitrión: usa la versión de Windows.");
    escucha->hide();
    pista->set_text(
        tr("En el navegador puedes UNIRTE a una sala: escribe la dirección segura (wss://…) que te pasó el "
           "anfitrión. Para crear la sala, el anfitrión usa la versión de Windows."));
    if (platform::trim(direccion->text()).rfind("wss://", 0) != 0) direccion->set_text("");
  }
  // Hidden but still built, because _ir goes on reading and writing the address field.
  if (fijo) caja.hide();

  // Rooms.
  cuerpo.add_child(UI::seccion("Salas"));
  auto& salas = cuerpo.add<ui::HBoxContainer>();
  salas.separation = 24;
  salas.size_flags_v = ui::SIZE_EXPAND_FILL;
  salas.stack_when_narrow = true;
  lista_salas = &lista_en_marco(salas, "ListaSalas");
  // The flag belongs on the frame that is the row's own child, two levels above the list itself.
  lista_salas->parent_control()->parent_control()->size_flags_h = ui::SIZE_EXPAND_FILL;

  auto& der = salas.add<ui::VBoxContainer>();
  der.separation = 10;
  der.set_custom_minimum_size({380, 0});
  der.add<UI::Etiqueta>("Crear sala", 22, P::ORO, "titulo");
  auto& tipos = der.add<ui::HBoxContainer>();
  tipos.separation = 10;
  btn_abierta = &tipos.add<UI::Boton>("ABIERTA", false, 16);
  btn_abierta->tooltip = tr("Aparece en la lista y cualquiera entra con un clic.");
  btn_abierta->size_flags_h = ui::SIZE_EXPAND_FILL;
  btn_abierta->pressed.connect([this] { _tipo(true); });
  btn_cerrada = &tipos.add<UI::Boton>("CERRADA", false, 16);
  btn_cerrada->tooltip = tr("Aparece con candado: solo entra quien tenga el código.");
  btn_cerrada->size_flags_h = ui::SIZE_EXPAND_FILL;
  btn_cerrada->pressed.connect([this] { _tipo(false); });
  btn_crear = &der.add<UI::Boton>("CREAR SALA", true, 20, platform::gfx::Vec2{0, 52});
  btn_crear->pressed.connect([this] { _ir("crear"); });
  der.add<UI::Separador>();
  der.add<UI::Etiqueta>("Entrar con código", 22, P::ORO, "titulo");
  codigo = &der.add<ui::LineEdit>();
  codigo->name = "Codigo";
  codigo->placeholder = tr("CÓDIGO");
  // Matches the exact length _ir asks for.
  codigo->max_length = 5;
  codigo->font_size = 24;
  codigo->set_custom_minimum_size({0, 50});
  // Capitalises while typing. Text already in capitals returns at once, which also ends the round
  // should set_text report a change itself. The caret is put back so that a letter typed mid-code
  // does not move it.
  codigo->text_changed.connect([this](const std::string& t) {
    std::string m = platform::utf8_upper(t);
    if (m == t) return;
    std::size_t caret = codigo->caret();
    codigo->set_text(m);
    codigo->set_caret(caret);
  });
  codigo->text_submitted.connect([this](const std::string&) { _ir("unir"); });
  btn_unir = &der.add<UI::Boton>("UNIRSE", false, 20, platform::gfx::Vec2{0, 52});
  btn_unir->pressed.connect([this] { _ir("unir"); });
  codigo_grande = &der.add<UI::Etiqueta>("", 44, P::ORO, "numero");
  codigo_grande->name = "CodigoGrande";
  codigo_grande->h_align = ui::HAlign::Center;

  estado = &cuerpo.add<UI::Etiqueta>("Elige una sala de la lista, crea la tuya o escribe el código que te dieron.", 17,
                                     P::CIAN);
  estado->name = "Estado";
  estado->autowrap = true;
  estado->size_flags_h = ui::SIZE_EXPAND_FILL;
  // Comes after both type buttons exist, since it paints them.
  _tipo(true);
}

// Only stores and paints the choice. `sala_abierta` is read when "bienvenido" arrives, so the type
// selected at that moment is the one requested.
void PantallaRed::_tipo(bool abierta) {
  sala_abierta = abierta;
  auto marcar = [](ui::Button* b, bool si) {
    if (!b) return;
    b->font_color = si ? P::ORO : P::CREMA.with_alpha(0.45f);
    b->style_normal = UI::estilo(si ? "activo" : "normal");
    b->modulate.a = si ? 1.f : 0.7f;
  };
  marcar(btn_abierta, abierta);
  marcar(btn_cerrada, !abierta);
}

// Covers just these two buttons; the other ways into _ir are held back by `accion`.
void PantallaRed::_botones(bool activos) {
  btn_crear->disabled = !activos;
  btn_unir->disabled = !activos;
}

// The invitation cannot go out yet, as there is no room: the id and name wait here until "sala"
// arrives. The room is closed, so it is not open to everyone in the list. Deferring _ir lets the
// current call, which may be ready(), finish first.
void PantallaRed::crear_e_invitar(std::int64_t id, const std::string& nombre) {
  invitar_a = id;
  invitar_nombre = nombre;
  _tipo(false);
  call_deferred([this] { _ir("crear"); });
}

// Takes the same path as typing the code and pressing UNIRSE, including the length check.
void PantallaRed::unir_a(const std::string& cod) {
  codigo->set_text(platform::utf8_upper(cod));
  call_deferred([this] { _ir("unir"); });
}

// The checks all return before `accion` is set, so a rejected input leaves the screen ready for
// another try.
void PantallaRed::_ir(const std::string& que) {
  // One attempt at a time: until it fails, the room it made or joined is this connection's (the
  // list's ENTRAR and the code field's Enter are not disabled with the buttons).
  if (!accion.empty()) return;
  Sonido::play("ui_click");
  // Overrides whatever the hidden field was filled with from the profile.
  if (fijo) direccion->set_text(servidor_oficial());
  std::string dir = platform::trim(direccion->text());
  if (que == "unir") {
    std::string cod = platform::trim(codigo->text());
    // Counts characters, not bytes, so an accented letter counts as one.
    if (platform::utf8_length(cod) != 5) {
      estado->set_text(tr("Escribe el código de 5 letras de la sala."));
      return;
    }
  }
  if (en_navegador() && dir.rfind("wss://", 0) != 0) {
    estado->set_text(tr("En el navegador la dirección debe empezar con wss:// (la que te pasó el anfitrión)."));
    return;
  }
  // Set before connecting, because the `conectado` handler greets only when an attempt is pending.
  accion = que;
  // Remembered even if the connection then fails; the address field is filled from it next time.
  Perfil::s("red_servidor", dir);
  _botones(false);
  auto& c = red::RedCliente::obtener();
  // On a connection already open to this server the greeting has to be sent from here, as nothing
  // new is going to connect.
  if (c.estado == "abierto" && c.conectado_a(dir)) {
    _enviar_hola();
    return;
  }
  estado->set_text(trf("Conectando con %s…", {red::cliente::a_url(dir)}));
  c.conectar(dir);
}

void PantallaRed::_enviar_hola() {
  red::RedCliente::obtener().enviar(hola(mazo_red()));
}

// Carries an attempt forward: "bienvenido" sends the room request, "sala" shows the code and sends
// any invitation, and "inicio" starts the match. "error" ends the attempt.
void PantallaRed::_al_mensaje(const Json& m) {
  auto& c = red::RedCliente::obtener();
  std::string t = json::get_str(m, "t");
  if (t == "invitacion_res") {
    // A missing `ok` counts as success and keeps the current text. On a refusal the player is
    // reminded that the code can be passed on by hand.
    if (!json::get_bool(m, "ok", true))
      estado->set_text(platform::tr_filled(json::get_str(m, "msg")) + " " + tr("Puedes pasarle el código de la sala."));
    Sonido::play("chime");
    return;
  }
  static const char* nuestros[] = {"bienvenido", "sala", "buscando", "cancelado", "error", "inicio"};
  // Kinds not listed stay in the client's queue for whoever reads them.
  if (std::find(std::begin(nuestros), std::end(nuestros), t) == std::end(nuestros)) return;
  quitar_de_cola(c, m);
  if (t == "bienvenido") {
    // The greeting carries no room request, so `accion` decides here what to ask for. When
    // joining, the code is read again from the field.
    if (accion == "crear")
      c.enviar(Json{{"t", "crear"}, {"abierta", sala_abierta}});
    else
      c.enviar(Json{{"t", "unir"}, {"codigo", platform::utf8_upper(platform::trim(codigo->text()))}});
    estado->set_text(tr("Conectado."));
  } else if (t == "sala") {
    codigo_grande->set_text(json::get_str(m, "codigo"));
    estado->set_text(json::get_bool(m, "abierta")
                         ? tr("Sala abierta creada: aparece en la lista. Espera a que alguien entre…")
                         : tr("Sala creada. Comparte este código con tu rival y espera a que se una…"));
    // Now the room exists, so the invitation stored by crear_e_invitar can be sent; its text
    // replaces the one about sharing the code.
    if (invitar_a > 0) {
      c.enviar(Json{{"t", "invitar"}, {"a", invitar_a}});
      estado->set_text(trf("Invitación enviada a %s. Esperando a que entre…", {invitar_nombre}));
    }
  } else if (t == "error") {
    estado->set_text(platform::tr_filled(json::get_str(m, "msg", "Error")));
    // Emptied before the connection is opened again below; otherwise the `conectado` handler would
    // repeat the greeting of the failed attempt.
    accion.clear();
    _botones(true);
    c.cerrar();
    // The next attempt greets afresh; the official server's connection is also the menu's (friends,
    // chat, challenges), so it opens again at once.
    if (fijo) c.observar(servidor_oficial());
  } else if (t == "inicio") {
    Sonido::play("match_found");
    // Must precede the next line, which reads the rival's name from where this stores it.
    aplicar_inicio(m);
    estado->set_text(trf("¡Rival encontrado: %s!", {MainMenu::rival_nombre}));
    // Released before the wait, so a close or another message in that time cannot reset the screen
    // under a match that is starting.
    sus_.soltar();
    spawn(_empezar());
  }
}

// Leaves time to read the rival's name. The screen may have left the tree during the wait, in
// which case there is no scene change to make.
platform::Task<void> PantallaRed::_empezar() {
  co_await platform::loop().seconds(ESPERA_INICIO);
  if (!is_inside_tree()) co_return;
  transicion::ir(tree(), ESCENA_PARTIDA);
}

// Ends the pending attempt so that _ir accepts a new one. The code is wiped because the room went
// with its connection.
void PantallaRed::_al_cerrado(const std::string& motivo) {
  estado->set_text(motivo);
  accion.clear();
  _botones(true);
  codigo_grande->set_text("");
}

void PantallaRed::_pintar_presencia() {
  // A server version reported by the client takes precedence over the connected mark and stays in
  // red.
  if (!red::cliente::version_servidor.empty()) {
    presencia->set_text(trf("Hay una versión nueva (%s): actualiza el juego para jugar en línea.",
                            {red::cliente::version_servidor}));
    presencia->color = Color::rgb8(0xff, 0x6b, 0x6b);
    return;
  }
  // Restores the colour, which the version notice may have left red.
  presencia->color = VERDE;
  presencia->set_text(red::cliente::online.empty() ? std::string() : tr("● Conectado"));
}

// Rebuilds every row from the list given, both for the first paint and for each change.
void PantallaRed::_pintar_salas(const Json& l) {
  for (auto& ch : lista_salas->children()) ch->queue_free();
  if (!l.is_array() || l.empty()) {
    auto& e = lista_salas->add<UI::Etiqueta>("No hay salas creadas. ¡Crea la primera!", 17, P::CREMA.with_alpha(0.7f));
    e.name = "SinSalas";
    return;
  }
  Mazos::cargar();
  for (const Json& s : l) {
    bool abierta = json::get_bool(s, "abierta");
    std::string cod = json::get_str(s, "codigo");
    std::string adalid = json::get_str(s, "adalid");
    auto& fila = lista_salas->add<ui::PanelContainer>();
    fila.name = "Sala";
    fila.style = UI::estilo("normal", 10);
    fila.style.content_left = fila.style.content_right = 12;
    fila.style.content_top = fila.style.content_bottom = 6;
    auto& h = fila.add<ui::HBoxContainer>();
    h.separation = 12;
    auto& marca = h.add<UI::Etiqueta>("", 20, abierta ? VERDE : P::ORO, "titulo");
    marca.set_text(abierta ? "●" : "◆");
    marca.v_align = ui::VAlign::Center;
    marca.size_flags_v = ui::SIZE_FILL;
    auto& cara = h.add<UI::Avatar>();
    cara.set_custom_minimum_size({44, 44});
    cara.marco = "clasico";
    if (!adalid.empty()) cara.tex = PerfilUI::tex_avatar(adalid);
    auto& textos = h.add<ui::VBoxContainer>();
    textos.separation = 0;
    textos.size_flags_h = ui::SIZE_EXPAND_FILL;
    auto& nom = textos.add<UI::Etiqueta>("", 18, P::CREMA, "titulo");
    nom.set_text(json::get_str(s, "creador", "?"));
    nom.ellipsis = true;
    auto& sub = textos.add<UI::Etiqueta>("", 14, P::CREMA.with_alpha(0.65f));
    // Falls back to the id itself when the card has no name.
    std::string nombre_adalid = json::get_str(Mazos::carta(adalid), "nombre", adalid);
    sub.set_text(nombre_adalid + " · " + tr(abierta ? "Abierta" : "Cerrada"));
    auto& b = h.add<UI::Boton>(abierta ? "ENTRAR" : "CÓDIGO", abierta, 16, platform::gfx::Vec2{120, 40});
    b.size_flags_v = ui::SIZE_SHRINK_CENTER;
    // `cod` is captured by value because the row data does not outlive this call, while the click
    // comes later. The presence of a code, not `abierta`, decides: with one the player joins
    // directly, without one the code field gets the focus.
    b.pressed.connect([this, cod] {
      if (!cod.empty()) {
        codigo->set_text(cod);
        _ir("unir");
        return;
      }
      codigo->grab_focus();
      estado->set_text(tr("Esta sala es cerrada: escribe su código de 5 letras y pulsa UNIRSE."));
    });
  }
}

void PantallaRed::_ser_anfitrion() {
  Sonido::play("ui_click");
  // Where it listens: this computer alone, one of its addresses, or all of them.
  std::string donde = "127.0.0.1";
  // Read again rather than kept from _construir, and the bound below guards the index if there are
  // now fewer addresses.
  auto ips = ips_locales();
  int i = escucha ? escucha->selected() : 0;
  if (i >= 1 && i <= int(ips.size())) donde = ips[std::size_t(i - 1)];
  if (escucha && i == escucha->item_count() - 1 && i > 0) donde = "0.0.0.0";
  auto& c = red::RedCliente::obtener();
  // On failure nothing is locked, so another listening choice can be tried.
  if (!c.iniciar_servidor_local(puerto_anfitrion, donde)) {
    estado->set_text(tr("No se pudo iniciar el servidor en este PC (¿ya hay otro juego usando el puerto 7777?)."));
    return;
  }
  _mostrar_ips();
}

// Shows the running server's state; called after starting one and by ready() when one is already
// up. The controls are locked because the server is already listening.
void PantallaRed::_mostrar_ips() {
  auto& c = red::RedCliente::obtener();
  std::string donde = c.servidor_local ? c.servidor_local->direccion : "127.0.0.1";
  // The host plays against the address it listens on (this computer's own when it listens on all).
  direccion->set_text(donde == "0.0.0.0" ? "127.0.0.1" : donde);
  btn_anfitrion->disabled = true;
  btn_anfitrion->set_text(tr("ERES ANFITRIÓN"));
  if (escucha) {
    // The choice shows where it listens, also when the screen opens again while hosting.
    auto ips = ips_locales();
    // Stays on the first item when the listening address is this computer's own or is no longer
    // among the current ones.
    int k = 0;
    for (std::size_t j = 0; j < ips.size(); ++j)
      if (ips[j] == donde) k = int(j) + 1;
    // The last item stands for all networks, as laid out in _construir.
    if (donde == "0.0.0.0") k = escucha->item_count() - 1;
    escucha->select(k);
    escucha->disabled = true;
  }
  std::string escuchando = donde == "0.0.0.0" ? tr("todas las redes de este PC") : donde;
  std::string aqui = trf("Servidor encendido en este PC, escuchando en %s.", {escuchando});
  if (donde == "127.0.0.1") {
    // Nobody else reaches it but through a tunnel that runs on this computer.
    pista->set_text(aqui + " " +
                    tr("Solo entra quien llegue por el túnel (cloudflared) de este PC: pásale la dirección wss://…"));
    return;
  }
  // When listening on all networks any local address will do, so they are all offered, joined as
  // "A o B"; a single listening address is offered alone.
  std::vector<std::string> dirs = donde == "0.0.0.0" ? ips_locales() : std::vector<std::string>{donde};
  std::string lista;
  for (std::size_t k = 0; k < dirs.size(); ++k) lista += (k ? tr(" o ") : "") + dirs[k];
  // No usable address was found, so the hint uses general words instead of leaving a gap.
  if (lista.empty()) lista = tr("la dirección IP de este PC");
  pista->set_text(aqui + " " +
                  trf("Si tu rival está en tu misma red WiFi, escribe como servidor: %s. Si está en otra red, abre el "
                      "túnel (cloudflared) y pásale la dirección wss://…",
                      {lista}));
}

// The handlers are released first, so closing the connection does not call back into _al_cerrado.
// "salir" is sent in both modes, because the official connection stays open for the menu and would
// not end the room by closing. The local server is left as it is, and ready() shows it again on
// the next visit.
void PantallaRed::_cerrar() {
  Sonido::play("ui_click");
  sus_.soltar();
  auto& c = red::RedCliente::obtener();
  c.enviar(Json{{"t", "salir"}});
  if (!fijo) c.cerrar();
  queue_free();
}

}  // namespace pantallas_red
