/*
 * Gives the online screens their common ground: which server to call, how to listen to the shared
 * client, the records sent to it, and a few small drawn controls. A screen attaches a
 * `Suscripcion` to the client, builds its greeting with `hola`, and reads friends' replies through
 * `presencia_de`. Account requests are coroutines that wait on `Cuenta`, while presence requests
 * go straight through the game client and are answered later by a message. The widgets keep no
 * timers or signals; they paint from their public fields.
 */
#include "screens_red/comun.h"

#include <cmath>
#include <numbers>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "player_data/calif.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "red/config.h"
#include "red/version.h"
#include "screens_red/pantalla_red.h"
#include "ui_kit/paleta.h"
#include "ui_kit/ui.h"

namespace pantallas_red {

namespace json = platform::json;
using platform::gfx::DrawList;
using platform::gfx::Vec2;

std::string servidor_oficial() {
  return red::config::SERVIDOR();
}

std::string direccion_juego() {
  std::string s = servidor_oficial();
  // The build's server wins, so a stored `red_servidor` matters only when the build has none.
  if (!s.empty()) return s;
  return json::as_str(Perfil::g("red_servidor"), "127.0.0.1");
}

void Suscripcion::atar(red::RedCliente& c) {
  // Dropping the old connections first makes a second `atar` replace the subscription; otherwise
  // the handlers would run twice per signal.
  soltar();
  // The handler is copied into the connection, so assigning `conectado` afterwards has no effect
  // until `atar` runs again. The same holds for the four below.
  if (conectado) conexiones_.emplace_back(c.conectado.connect([f = conectado] { f(); }));
  if (mensaje) conexiones_.emplace_back(c.mensaje.connect([f = mensaje](const Json& m) { f(m); }));
  if (cerrado) conexiones_.emplace_back(c.cerrado.connect([f = cerrado](const std::string& m) { f(m); }));
  if (online_cambio) conexiones_.emplace_back(c.online_cambio.connect([f = online_cambio](const Json& m) { f(m); }));
  if (salas_cambio) conexiones_.emplace_back(c.salas_cambio.connect([f = salas_cambio](const Json& m) { f(m); }));
}

void Suscripcion::soltar() {
  conexiones_.clear();
}

void quitar_de_cola(red::RedCliente& c, const Json& m) {
  for (auto it = c.cola.rbegin(); it != c.cola.rend(); ++it) {
    if (*it != m) continue;
    // A reverse iterator's `base()` points one element past it, so stepping once more gives the
    // matched element itself. With a queue A, B, A and `m` equal to A, this erases index 2 and
    // leaves A, B. The loop must end here, because the erase can invalidate `it`.
    c.cola.erase(std::next(it).base());
    return;
  }
}

std::string aviso_de_amistad(const Json& r, const std::string& nombre) {
  std::string msg = json::get_str(r, "msg");
  if (msg.empty()) return {};
  std::vector<std::string> nombres{nombre};
  for (const char* lista : {"amigos", "recibidas", "enviadas"})
    for (const Json& a : json::get_arr(r, lista)) nombres.push_back(json::get_str(a, "nombre"));
  return platform::tr_filled(msg, nombres);
}

// `nombre` is taken by value because the coroutine still reads it after the wait, when a caller's
// string could be gone.
platform::Task<PeticionAmistad> pedir_amistad(std::string nombre) {
  PeticionAmistad p;
  if (!Cuenta::conectada()) {
    p.aviso = platform::tr("Entra a tu cuenta para agregar amigos.");
    co_return p;
  }
  Json cuerpo = Json::object();
  cuerpo["nombre"] = nombre;
  Json r = co_await Cuenta::pedir("amigos/agregar", std::move(cuerpo));
  // The notice needs the friend lists in `r`, so it is built before `r` is moved into `datos`.
  p.aviso = aviso_de_amistad(r, nombre);
  p.ok = json::get_bool(r, "ok");
  if (p.ok) p.datos = std::move(r);
  co_return p;
}

void pedir_estado_amigos(red::RedCliente& c, const Json& datos) {
  Json ids = Json::array();
  for (const Json& a : json::get_arr(datos, "amigos")) ids.push_back(json::get_int(a, "id"));
  if (!ids.empty()) c.enviar(Json{{"t", "amigos_estado"}, {"ids", std::move(ids)}});
}

Json hola(const Json& mazo, bool con_llave) {
  Json h{{"t", "hola"},
         {"pl", PantallaRed::plataforma()},
         {"v", std::string(red::version::TEXTO)},
         {"p", red::version::PROTOCOLO},
         {"nombre", json::as_str(Perfil::g("nombre"), "Jugador")},
         {"mazo", mazo},
         {"cuenta", Cuenta::token()},
         {"perfil", PantallaRed::perfil_red()}};
  // Without the flag the "llave" field is left out altogether, not sent empty.
  if (con_llave) h["llave"] = Calif::llave();
  return h;
}

Presencia presencia_de(const Json& lista, std::int64_t id) {
  Presencia p;
  // The list is keyed by the id as text: account 42 is looked up under "42". No entry there means
  // offline, and `estado` stays empty.
  const Json& e = json::at(lista, std::to_string(id));
  if (!e.is_object()) {
    p.texto = platform::tr("Desconectado");
    p.color = Color(1, 1, 1, 0.4f);
    return p;
  }
  p.estado = json::get_str(e, "estado", "menu");
  // Empty text is reserved for offline, so an entry that is present but blank has to become "menu"
  // or `en_linea` would deny it.
  if (p.estado.empty()) p.estado = "menu";
  if (p.estado == "jugando") {
    p.texto = platform::trf("En partida · ronda %d", {json::get_int(e, "ronda")});
    p.color = AMBAR;
  } else if (p.estado == "buscando") {
    p.texto = platform::tr("Buscando partida");
    p.color = AMBAR;
  } else {
    // Unknown states are rewritten too, so `en_menu` agrees with the text shown.
    p.estado = "menu";
    p.texto = platform::tr("En el menú");
    p.color = VERDE;
  }
  return p;
}

ui::VBoxContainer& lista_en_marco(ui::Control& padre, const std::string& nombre, float separacion) {
  auto& m = padre.add<ui::PanelContainer>();
  m.style = UI::estilo("normal", 12);
  m.style.bg = Color(0.02f, 0.03f, 0.07f, 0.85f);
  m.style.content_left = m.style.content_right = 12;
  m.style.content_top = m.style.content_bottom = 10;
  m.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& s = m.add<ui::ScrollContainer>();
  // With no sideways scrolling and a list that expands, rows take the width of the frame.
  s.horizontal = false;
  auto& v = s.add<ui::VBoxContainer>();
  v.name = nombre;
  v.separation = separacion;
  v.size_flags_h = ui::SIZE_EXPAND_FILL;
  return v;
}

platform::gfx::StyleBox estilo_flotante() {
  auto st = UI::estilo("normal", 14);
  st.bg = Color(0.03f, 0.035f, 0.08f, 0.97f);
  st.border_color = P::ORO_MEDIO;
  st.shadow_color = Color(0, 0, 0, 0.55f);
  st.shadow_size = 20;
  st.content_left = st.content_right = 13;
  st.content_top = st.content_bottom = 11;
  return st;
}

std::string hora_local(std::int64_t ts) {
  // The offset is added before splitting into fields: `ts` 0 with an offset of 3600 reads "01:00".
  std::int64_t local = ts + platform::clock::tz_offset_seconds();
  auto d = platform::clock::civil_from_local(local);
  return platform::fmt("%02d:%02d", {d.hour, d.minute});
}

// ---- widgets ----

Cara::Cara() : ui::Control("Cara") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({38, 38});
}

Color Cara::tono(const std::string& nombre) {
  // FNV-1a over the bytes: stable across runs and platforms.
  std::uint32_t h = 2166136261u;
  // Bytes are read as unsigned so accented letters hash alike where plain `char` is signed; the
  // 32-bit product wraps by definition.
  for (unsigned char c : nombre) h = (h ^ c) * 16777619u;
  // HSV to RGB with fixed saturation and value, the hue in sixths of a turn. A remainder of 90
  // gives hue 1.5, c 0.189, x 0.0945 and m 0.231, so case 1 yields about (0.33, 0.42, 0.23).
  float hue = float(h % 360u) / 60.f, s = 0.45f, v = 0.42f;
  float c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  switch (int(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {r + m, g + m, b + m, 1};
}

void Cara::draw(DrawList& dl) {
  Vec2 s = size();
  float r = std::min(s.x, s.y) * 0.5f - 1;
  Vec2 c = s * 0.5f;
  dl.circle(c, r, tono(nombre));
  dl.arc(c, r, 0, 2 * std::numbers::pi_v<float>, 40, P::ORO_MEDIO, 1.5f);
  // Cutting by character, not byte, keeps a first letter such as "ñ" whole.
  std::string letra = platform::utf8_upper(platform::utf8_cut(nombre, 1));
  if (!letra.empty()) {
    auto f = P::titulo();
    int tam = int(r * 1.05f);
    float w = f->width(letra, tam);
    f->draw(dl, {c.x - w * 0.5f, c.y - f->line_height(tam) * 0.5f}, letra, tam, P::CREMA);
  }
  if (punto.a > 0.01f) {
    Vec2 p = c + Vec2(r * 0.72f, r * 0.72f);
    // The dark disc goes first and is 1.5 wider, leaving a rim that separates the dot from the
    // face.
    dl.circle(p, r * 0.3f + 1.5f, P::NOCHE_PROFUNDA);
    dl.circle(p, r * 0.3f, punto);
  }
}

Punto::Punto(Color c) : ui::Control("Punto"), col(c) {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({14, 14});
  size_flags_v = ui::SIZE_SHRINK_CENTER;
}

void Punto::draw(DrawList& dl) {
  Vec2 s = size();
  dl.circle(s * 0.5f, std::min(s.x, s.y) * 0.5f, col);
}

Mini::Mini(std::string t) : tipo(std::move(t)) {
  name = "Mini_" + tipo;
  focus_mode = ui::FocusMode::None;
  cursor = ui::CursorShape::Hand;
  flat = true;
  set_custom_minimum_size({34, 34});
  size_flags_v = ui::SIZE_SHRINK_CENTER;
}

void Mini::draw(DrawList& dl) {
  Vec2 s = size();
  Vec2 c = s * 0.5f;
  float r = std::min(s.x, s.y) * 0.5f - 1;
  bool apagado = disabled;
  float a = apagado ? 0.3f : 1.f;
  Color fondo = (is_hovered() && !apagado ? P::NOCHE_CLARA : P::NOCHE).with_alpha(0.9f * a);
  dl.circle(c, r, fondo);
  dl.arc(c, r, 0, 2 * std::numbers::pi_v<float>, 32, P::ORO_MEDIO.with_alpha(a), 1.5f);
  Color t = (is_hovered() && !apagado ? P::ORO : P::CREMA).with_alpha(a);
  // Glyph coordinates are written for a radius of 17 and scaled: at 34 x 34, `r` is 16 and `k`
  // about 0.94.
  float k = r / 17.f;
  if (tipo == "chat") {
    // A speech bubble with a tail.
    platform::gfx::Rect b{{c.x - 9 * k, c.y - 7 * k}, {18 * k, 12 * k}};
    dl.rect_outline(b, t, 1.8f, true);
    Vec2 cola[3] = {{c.x - 4 * k, c.y + 5 * k}, {c.x - 6 * k, c.y + 10 * k}, {c.x + 1 * k, c.y + 5 * k}};
    dl.polygon(cola, t);
  } else if (tipo == "desafiar") {
    // Two crossed blades with their guards.
    dl.line({c.x - 8 * k, c.y - 8 * k}, {c.x + 7 * k, c.y + 7 * k}, t, 2.2f);
    dl.line({c.x + 8 * k, c.y - 8 * k}, {c.x - 7 * k, c.y + 7 * k}, t, 2.2f);
    dl.line({c.x + 2 * k, c.y + 7 * k}, {c.x + 7 * k, c.y + 2 * k}, t, 2.f);
    dl.line({c.x - 2 * k, c.y + 7 * k}, {c.x - 7 * k, c.y + 2 * k}, t, 2.f);
  } else {
    // An eye: two lid arcs and the pupil.
    float pi = std::numbers::pi_v<float>;
    // Y grows downward, so negative angles are the upper side. This circle sits 6 below the middle
    // with radius 11, which puts the top lid 5 above it; the next arc mirrors it.
    dl.arc({c.x, c.y + 6 * k}, 11 * k, -pi * 0.82f, -pi * 0.18f, 16, t, 1.8f);
    dl.arc({c.x, c.y - 6 * k}, 11 * k, pi * 0.18f, pi * 0.82f, 16, t, 1.8f);
    dl.circle(c, 3.2f * k, t);
  }
}

}  // namespace pantallas_red
