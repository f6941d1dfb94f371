/*
 * Keeps the player's graded copies in step with the game server. Each request goes through
 * `pedir`, which waits for the connection, stamps the message with the account key and a request
 * number, and returns either the matching reply or a local "cal_error". The callers read the
 * reply's "t" and change the profile only on the success type they expect. Own copies live in the
 * profile list "calificadas", one entry per code, and the display and in-play functions read from
 * it. `poner_enlace` must run first, since without a connection source requests end in an error.
 */
#include "player_data/calif.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/crypto.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "player_data/cartas.h"
#include "player_data/coleccion.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "player_data/sobres.h"

namespace Calif {

using platform::json::get_arr;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_num;
using platform::json::get_str;

// The codes are the same ones `nombre_version` names; `precio` charges 100 for a code that is not
// listed here.
const std::vector<std::pair<std::string, int>> PRECIOS = {
    {"b", 100}, {"e", 100}, {"ef", 150}, {"d", 200}, {"a", 500}, {"alt", 600}, {"m", 600}, {"t", 600}, {"alt_f", 700}};

namespace {
struct Estado {
  std::function<Enlace*()> obtener;
  std::string servidor;
  std::function<std::string()> token;
  std::int64_t pid = 0;
};
// Built on first use, so it does not depend on the order in which globals are initialised.
Estado& st() {
  static Estado e;
  return e;
}
// Local failures take the shape of a server reply, so callers handle both by looking at "t" alone.
Json error(const std::string& msg) {
  Json r = Json::object();
  r["t"] = "cal_error";
  r["msg"] = msg;
  return r;
}
}  // namespace

void poner_enlace(std::function<Enlace*()> obtener, std::string servidor) {
  st().obtener = std::move(obtener);
  st().servidor = std::move(servidor);
  Sobres::poner_pedidor([](Json m) { return pedir(std::move(m)); });
  // Sealed mailbox prizes are claimed through the same path and kept in the own list.
  Cuenta::pedir_calificada = [](Json m) { return pedir(std::move(m)); };
  Cuenta::guardar_calificada = [](const Json& c) { _poner(c); };
}

void poner_token(std::function<std::string()> token) {
  st().token = std::move(token);
}

void reiniciar_para_pruebas() {
  // Drops the link, address and token and sets the counter to 0; the hooks given to the other
  // modules are cleared too, so none of them still calls `pedir`.
  st() = Estado{};
  Sobres::poner_pedidor(nullptr);
  Cuenta::pedir_calificada = nullptr;
  Cuenta::guardar_calificada = nullptr;
}

// ---- Identity

std::string llave() {
  std::string k = get_str(Perfil::datos(), "llave_cuenta");
  // A missing or short key is replaced and saved at once: the key is the identity, and a different
  // one would give another `id_publico`.
  if (k.size() < 32) {
    k = platform::crypto::random_hex(48);
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Perfil::datos()["llave_cuenta"] = k;
    Perfil::guardar();
  }
  return k;
}

// Shows 12 hex digits of the key's hash in groups of four, such as "3FA9-C01B-77DE". The hash is
// one-way, so the id can be displayed without revealing the key.
std::string id_publico() {
  std::string h = platform::crypto::sha256_hex(llave());
  for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return h.substr(0, 4) + "-" + h.substr(4, 4) + "-" + h.substr(8, 4);
}

// ---- Display

std::string nombre_nota(double n) {
  // Tested from the top down, so a grade takes the first threshold it reaches: 8.5 is "Casi
  // nueva", and whatever is under 4 is "Regular".
  if (n >= 11) return "Suprema";
  if (n >= 10) return "Perfecta";
  if (n >= 9) return "Nueva";
  if (n >= 7) return "Casi nueva";
  if (n >= 6) return "Excelente";
  if (n >= 5) return "Muy buena";
  if (n >= 4) return "Buena";
  return "Regular";
}

// Whole grades lose the decimal part and others show one digit: 9.0 gives "9", 9.5 gives "9.5",
// and 11 or more gives "S".
std::string texto_nota(double n) {
  if (n >= NOTA_S) return "S";
  if (n == std::floor(n)) return std::to_string(static_cast<long long>(n));
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", n);
  return b;
}

std::string color_nota(double n) {
  if (n >= 11) return "#ff8be8";
  if (n >= 10) return "#ffd75e";
  if (n >= 9) return "#5fd4ff";
  if (n >= 7) return "#7be08a";
  if (n >= 5) return "#e7e1cf";
  return "#b9b2a2";
}

std::string nombre_version(const std::string& v) {
  static const std::vector<std::pair<std::string, std::string>> nombres = {{"b", "Básica"},
                                                                           {"e", "Élite"},
                                                                           {"ef", "Élite brillante"},
                                                                           {"m", "Arte de misión"},
                                                                           {"t", "Arte de la torre"},
                                                                           {"d", "Dominio"},
                                                                           {"a", "Adalid"},
                                                                           {"alt", "Arte alternativo"},
                                                                           {"alt_f", "Arte alternativo firmado"}};
  for (const auto& [k, n] : nombres)
    if (k == v) return n;
  // An unknown code is shown as it is. The names are untranslated, so callers pass them through
  // `tr`.
  return v;
}

int precio(const std::string& version) {
  for (const auto& [k, p] : PRECIOS)
    if (k == version) return p;
  return 100;
}

bool es_promo(const Json& c) {
  return get_num(c, "nota") >= NOTA_S;
}

bool ver_codigos() {
  return get_bool(Perfil::datos(), "ver_codigos", false);
}

bool poner_ver_codigos(bool si) {
  return Perfil::s("ver_codigos", si);
}

std::string codigo_visible(const std::string& cod, bool forzar) {
  if (forzar || ver_codigos()) return cod;
  std::string r;
  std::size_t i = 0;
  for (char c : cod) {
    // The index counts dashes too, and dashes stay visible at any position: "AB12-CD34" becomes
    // "AB12-••••", and "AB-1234" becomes "AB-1•••".
    if (i++ < 4 || c == '-')
      r += c;
    else
      r += "•";
  }
  return r;
}

// Pack art is told apart by its ending: "sobre:x:firmada" gives "alt_f" and "sobre:x" gives "alt".
// Art that matches no kind falls back to `suf`.
std::string version_de(const std::string& suf, const std::string& arte) {
  if (arte.empty()) return suf;
  if (arte.rfind("sobre:", 0) == 0) return arte.ends_with(":firmada") ? "alt_f" : "alt";
  if (arte.rfind("torre:", 0) == 0) return "t";
  if (Perfil::arte_mision(arte)) return "m";
  return suf;
}

std::string textura(const std::string& carta, const std::string& version) {
  std::string r;
  if (version == "alt")
    r = Perfil::tex_alt(carta, false);
  else if (version == "alt_f")
    r = Perfil::tex_alt(carta, true);
  else if (version == "m") {
    std::string k = Coleccion::arte_mision_de(carta);
    if (!k.empty()) r = Perfil::ruta_arte(k);
  } else if (version == "t")
    r = Perfil::ruta_arte("torre:" + carta);
  else if (version == "ef")
    return Perfil::tex_carta(carta, "e");
  else
    return Perfil::tex_carta(carta, version);
  // Special art without a picture falls back to the card's ordinary one. The two branches above
  // return directly, so their result can be empty.
  if (r.empty()) r = Perfil::tex_carta(carta, Cartas::tipo(carta) == "adalid" ? "a" : "e");
  return r;
}

// ---- Own list

Json mias() {
  // Returns a copy, so editing the result does not change the profile; `_poner` is the way to
  // store a change.
  return get_arr(Perfil::datos(), "calificadas");
}

Json mias_de(const std::string& carta, const std::string& version) {
  Json v = Json::array();
  for (const Json& c : mias())
    if (get_str(c, "carta") == carta && (version.empty() || get_str(c, "version") == version)) v.push_back(c);
  return v;
}

Json mejor(const std::string& carta, const std::string& version) {
  Json m;
  // The strict comparison keeps the earliest copy when grades tie.
  for (const Json& c : mias_de(carta, version))
    if (m.is_null() || get_num(c, "nota") > get_num(m, "nota")) m = c;
  return m;
}

// Inserts or replaces by code, which keeps one entry per code even when the server sends the same
// copy again. Returns false for a copy without a code, otherwise the result of the save.
bool _poner(const Json& c) {
  if (!c.is_object() || get_str(c, "codigo").empty()) return false;
  Json& l = Perfil::lista_de("calificadas");
  for (Json& x : l)
    if (get_str(x, "codigo") == get_str(c, "codigo")) {
      x = c;
      return Perfil::guardar();
    }
  l.push_back(c);
  return Perfil::guardar();
}

// ---- In play

bool en_uso(const Json& c) {
  // A copy with no "estado" counts as active.
  if (get_str(c, "estado", "activa") != "activa") return false;
  std::string v = get_str(c, "version");
  std::string carta = get_str(c, "carta");
  if (v == "b") return true;
  std::string arte = Perfil::arte_de(carta);
  if (v == "e" || v == "ef" || v == "a" || v == "d") return arte.empty();
  // The "e" passed here is only a filler: it equals none of the four versions tested, so art that
  // `version_de` does not recognise puts no copy in use.
  if (v == "alt" || v == "alt_f" || v == "m" || v == "t") return !arte.empty() && version_de("e", arte) == v;
  return false;
}

std::vector<std::string> codigos_en_uso() {
  std::vector<std::string> v;
  for (const Json& c : mias())
    if (en_uso(c)) v.push_back(get_str(c, "codigo"));
  return v;
}

// Groups the grades in play by card and print. A unit "x" with Elite copies graded 8 and 9.5 gives
// "x|e": [[9.5, "e"], [8, "e"]]; Basic copies and cards that are not units go under "|b".
Json notas_en_uso() {
  Json r = Json::object();
  for (const Json& c : mias()) {
    if (!en_uso(c)) continue;
    std::string carta = get_str(c, "carta"), v = get_str(c, "version");
    std::string k = carta + ((v == "b" || Cartas::tipo(carta) != "unidad") ? "|b" : "|e");
    if (!r.contains(k)) r[k] = Json::array();
    r[k].push_back(Json::array({get_num(c, "nota"), v}));
  }
  // Highest grade first; the stable sort keeps list order between equal grades.
  for (auto& [k, lista] : r.items())
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Json& a, const Json& b) { return a[0].get<double>() > b[0].get<double>(); });
  return r;
}

// ---- Requests

Task<Json> pedir(Json m) {
  platform::Loop& loop = platform::Loop::get();
  Enlace* e = st().obtener ? st().obtener() : nullptr;
  // The node is asked for again after the wait, because it may have been replaced or removed
  // during that frame.
  if (e && !e->en_arbol()) {
    co_await loop.next_frame();
    e = st().obtener ? st().obtener() : nullptr;
  }
  if (!e || st().servidor.empty()) co_return error("No hay servidor oficial.");
  e->observar(st().servidor);
  // Both limits count from here: a connection that takes 9 seconds leaves 6 of the 15 for the
  // reply.
  double inicio = loop.real_time();
  // A closed link fails at once, while the other states keep waiting up to `ESPERA`.
  while (e->estado() != "abierto") {
    if (e->estado() == "cerrado" || loop.real_time() - inicio > ESPERA)
      co_return error("Sin conexión con el servidor. Revisa tu internet e inténtalo de nuevo.");
    co_await loop.next_frame();
    e = st().obtener ? st().obtener() : nullptr;
    if (!e) co_return error("Sin conexión con el servidor. Revisa tu internet e inténtalo de nuevo.");
  }
  // Each request gets its own number, so several can wait at once and each picks out its own
  // reply.
  std::int64_t pid = ++st().pid;
  m["pid"] = pid;
  m["llave"] = llave();
  m["nombre"] = get_str(Perfil::datos(), "nombre", "Jugador");
  Json respuesta;
  // Listening starts before sending, so a reply delivered during `enviar` is not missed. The first
  // match is kept; messages of other kinds or with other numbers are ignored.
  platform::ScopedConnection escucha = e->mensaje().connect([&respuesta, pid](const Json& r) {
    if (!respuesta.is_null() || !r.is_object()) return;
    if (get_str(r, "t").rfind("cal_", 0) == 0 && get_int(r, "pid") == pid) respuesta = r;
  });
  e->enviar(m);
  while (respuesta.is_null() && loop.real_time() - inicio <= ESPERA_TOTAL && e->estado() == "abierto") {
    co_await loop.next_frame();
    // Leaving here avoids the loop condition, which would call `estado` through the old pointer.
    if (st().obtener && st().obtener() != e) break;  // the node went away
  }
  escucha.disconnect();
  if (respuesta.is_null()) co_return error("El servidor no respondió. Inténtalo de nuevo.");
  co_return respuesta;
}

// Copies and Auras are checked before anything is sent. The copy is taken and the price charged
// only after the server confirms with the graded copy, so an error or a timeout leaves both as
// they were.
Task<Json> calificar(std::string carta, std::string version) {
  if (Coleccion::copias(carta, version) < 1)
    co_return error("No tienes copias sin calificar de esta carta en tu Colección.");
  int p = precio(version);
  if (Perfil::auras() < p) co_return error(platform::trf("Necesitas %d Auras para calificar una carta.", {p}));
  Json m = Json::object();
  m["t"] = "cal_pedir";
  m["carta"] = carta;
  m["version"] = version;
  m["cuenta"] = st().token ? st().token() : Cuenta::token();
  Json r = co_await pedir(std::move(m));
  if (get_str(r, "t") == "cal_hecha" && platform::json::at(r, "c").is_object()) {
    _poner(r["c"]);
    Coleccion::sumar(carta, version, -1);
    Perfil::sumar_auras(-p);
  }
  co_return r;
}

// The server's list replaces the local one. If the profile holds codes A and B and the reply holds
// B and C, art is refreshed for A, which left, and for C, which arrived, but not for B.
Task<Json> sincronizar() {
  Json m = Json::object();
  m["t"] = "cal_mias";
  Json r = co_await pedir(std::move(m));
  if (get_str(r, "t") != "cal_lista") co_return r;
  std::set<std::string> antes;
  // Taken before the list is overwritten below, since the cards of departed copies are found only
  // here.
  Json viejas = mias();
  for (const Json& c : viejas) antes.insert(get_str(c, "codigo"));
  Json nuevas = get_arr(r, "cartas");
  std::set<std::string> ahora;
  for (const Json& c : nuevas) ahora.insert(get_str(c, "codigo"));
  Perfil::datos()["calificadas"] = nuevas;
  for (const Json& c : viejas)
    if (!ahora.count(get_str(c, "codigo")))
      Coleccion::refrescar_arte(get_str(c, "carta"), get_str(c, "version"), nuevas);
  for (const Json& c : nuevas)
    if (!antes.count(get_str(c, "codigo")))
      Coleccion::refrescar_arte(get_str(c, "carta"), get_str(c, "version"), nuevas);
  Json avisos = get_arr(r, "avisos");
  // New notices are added behind those not yet taken, and the one save below covers both the list
  // and the notices.
  Json& cola = Perfil::lista_de("avisos_regalo");
  for (const Json& a : avisos) cola.push_back(a);
  Perfil::guardar();
  co_return r;
}

namespace {
// The code is taken by value so that the coroutine owns it while it waits; callers pass a literal
// as `tipo`.
Task<Json> por_codigo(const char* tipo, std::string codigo) {
  Json m = Json::object();
  m["t"] = tipo;
  m["codigo"] = codigo;
  Json r = co_await pedir(std::move(m));
  co_return r;
}
}  // namespace

Task<Json> regalar(std::string codigo, bool si) {
  Json r = co_await por_codigo(si ? "cal_regalar" : "cal_retener", std::move(codigo));
  // The reply's copy replaces the entry with the same code. `_poner` turns away anything that is
  // not an object, so no check is needed here.
  if (get_str(r, "t") == "cal_hecha") _poner(platform::json::at(r, "c"));
  co_return r;
}

Task<Json> canjear(std::string codigo) {
  Json r = co_await por_codigo("cal_canjear", std::move(codigo));
  if (get_str(r, "t") == "cal_recibida" && platform::json::at(r, "c").is_object()) {
    const Json c = r["c"];
    _poner(c);
    // The list is read again after `_poner`, so the refresh sees the copy just claimed.
    Coleccion::refrescar_arte(get_str(c, "carta"), get_str(c, "version"), mias());
    Perfil::guardar();
  }
  co_return r;
}

Task<Json> verificar(std::string codigo) {
  return por_codigo("cal_verificar", std::move(codigo));
}

// ---- Notices

Json tomar_avisos() {
  // Takes and clears in one step, so a notice is handed out once; an empty list causes no save.
  Json l = get_arr(Perfil::datos(), "avisos_regalo");
  if (!l.empty()) {
    Perfil::datos()["avisos_regalo"] = Json::array();
    Perfil::guardar();
  }
  return l;
}

std::string texto_aviso(const Json& a) {
  return platform::trf("Tu carta %s (%s · %s) llegó a %s.",
                       {Cartas::nombre(get_str(a, "carta")), platform::tr(nombre_version(get_str(a, "version"))),
                        texto_nota(get_num(a, "nota")), get_str(a, "para", "?")});
}

}  // namespace Calif
