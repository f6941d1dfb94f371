// The accounts service's envelope: every JSON route in one table, the checks shared by all of
// them, and the text rules for names and addresses.
#include "accounts/servicio.h"

#include <sodium.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "accounts/interno.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"

namespace cuentas {

namespace pj = platform::json;

std::int64_t ahora() {
  return platform::clock::unix_now();
}

// The members of `j` go in after `ok` and `msg`, so a handler's own `msg` replaces the empty
// default. A reply that carries only a token still reaches the client with `ok`, `msg` and the
// token.
Resultado ok_con(Json j) {
  Json r = Json::object();
  r["ok"] = true;
  if (!j.contains("msg")) r["msg"] = "";
  for (auto it = j.begin(); it != j.end(); ++it) r[it.key()] = std::move(it.value());
  return {200, std::move(r), {}};
}

// `extra` is copied last, so a key it shares with `ok` or `msg` wins.
Resultado fallo(int estado, const std::string& msg, Json extra) {
  Json r = Json::object();
  r["ok"] = false;
  r["msg"] = msg;
  for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
  return {estado, std::move(r), {}};
}

Respuesta json_resp(Resultado r) {
  Respuesta x;
  x.estado = r.estado;
  // `crudo` wins whenever it has text, and `cuerpo` is then ignored. A handler should fill one or
  // the other.
  x.cuerpo = r.crudo.empty() ? pj::dump(r.cuerpo) : std::move(r.crudo);
  return x;
}

// `max` counts bytes, not characters. When the text is too long `out` has already been
// overwritten, so callers may use it only after a true result.
bool leer_texto(const Json& d, const char* k, std::string& out, std::size_t max) {
  const Json& v = pj::at(d, k);
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return out.size() <= max;
}

// Needs a JSON integer: 3 passes, while 3.0 and "3" are refused and leave `out` untouched.
bool leer_entero(const Json& d, const char* k, std::int64_t& out) {
  const Json& v = pj::at(d, k);
  if (!v.is_number_integer() && !v.is_number_unsigned()) return false;
  out = pj::as_int(v);
  return true;
}

std::string recortar(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // Text made only of blanks ends here, since `substr` needs a real start. For " ana " a is 1 and
  // b is 3, so three bytes are kept.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Touches ASCII letters only; the bytes of a multi-byte UTF-8 character lie outside a to z and
// pass unchanged.
std::string mayusculas(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// On a false result `out` holds whatever was decoded before the bad byte, so it must not be used.
bool utf8(const std::string& s, std::vector<char32_t>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The lead byte gives the length; 0, as for a stray continuation byte, refuses the text, and
    // so does a character cut off by the end. Example: 0xC3 0xB1 gives n = 2, starts as 3 and ends
    // as (3 << 6) | 0x31 = 0xF1, the letter ñ.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < n; ++k) {
      unsigned char d = s[i + k];
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    out.push_back(cp);
    i += n;
  }
  return true;
}

void poner_utf8(std::string& o, char32_t cp) {
  if (cp < 0x80) {
    o += char(cp);
  } else if (cp < 0x800) {
    o += char(0xC0 | (cp >> 6));
    o += char(0x80 | (cp & 0x3f));
  } else {
    o += char(0xE0 | (cp >> 12));
    o += char(0x80 | ((cp >> 6) & 0x3f));
    o += char(0x80 | (cp & 0x3f));
  }
}

bool letra_nombre(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') return true;
  // Accented Latin letters; 0xD7 and 0xF7 are the signs × and ÷, which sit among them.
  return c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7;
}

// A linked Google or Discord identity counts as verified even while the stored address is
// unconfirmed.
bool verificado(const CuentaFila& c) {
  return c.correo_verificado || !c.google_id.empty() || !c.discord_id.empty();
}

// The result is for comparing, not for showing: Ñ (0xD1) plus 32 is ñ (0xF1), so "Ñandu" and
// "ñandu" are the same name. Text that is not UTF-8 comes back unchanged, which lets sign-in pass
// whatever was typed.
std::string clave_nombre(const std::string& nombre) {
  std::vector<char32_t> cps;
  if (!utf8(nombre, cps)) return nombre;
  std::string o;
  for (char32_t c : cps) {
    if (c >= 'A' && c <= 'Z')
      c += 32;
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
      c += 32;
    else if (c >= 0x100 && c <= 0x17F && (c % 2) == 0)
      c += 1;
    poner_utf8(o, c);
  }
  return o;
}

// Addresses are stored and looked up in this form, so a route that takes one must call this before
// comparing or saving it.
std::string normalizar_correo(const std::string& correo) {
  std::string s = recortar(correo);
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

bool nombre_valido(const std::string& nombre) {
  std::vector<char32_t> cps;
  // The limits count characters: "Ñandú" is 5 here, though it takes 7 bytes.
  if (!utf8(nombre, cps) || cps.size() < 3 || cps.size() > 16) return false;
  return std::all_of(cps.begin(), cps.end(), letra_nombre);
}

bool correo_valido(const std::string& c) {
  if (c.size() < 3 || c.size() > 254) return false;
  auto at = c.find('@');
  if (at == std::string::npos || at == 0 || c.find('@', at + 1) != std::string::npos) return false;
  std::string dominio = c.substr(at + 1);
  // The search for a dot must come first: when nothing follows the @ it already refuses, and
  // `front()` and `back()` are not called on an empty string.
  if (dominio.find('.') == std::string::npos || dominio.front() == '.' || dominio.back() == '.') return false;
  for (unsigned char ch : c)
    if (ch <= 32 || ch == '<' || ch == '>' || ch == '"' || ch == ',' || ch == ';' || ch == '\\' || ch == 127)
      return false;
  return true;
}

// An empty result means accepted. The minimum counts characters and the maximum bytes: eight ñ
// pass with 16 bytes, while 201 of them fail with 402.
std::string validar_clave(const std::string& clave) {
  std::vector<char32_t> cps;
  if (!utf8(clave, cps)) return "La contraseña tiene caracteres inválidos.";
  if (cps.size() < 8) return "La contraseña debe tener al menos 8 caracteres.";
  if (clave.size() > 400) return "La contraseña es demasiado larga.";
  return "";
}

// Only asks; attempts are recorded by `fallo`. With a window of 3600 an entry made at 1000 still
// counts at 4599 and is dropped at 4600. With a limit of 3, three recorded attempts hold back the
// fourth. Emptied keys are erased so that idle ones don't pile up.
bool Freno::frenado(const std::string& k, int limite, std::int64_t t, int ventana) {
  auto it = m_.find(k);
  if (it == m_.end()) return false;
  auto& q = it->second;
  while (!q.empty() && q.front() <= t - ventana) q.pop_front();
  if (q.empty()) {
    m_.erase(it);
    return false;
  }
  return int(q.size()) >= limite;
}

void Freno::fallo(const std::string& k, std::int64_t t) {
  if (m_.size() > 200000) m_.clear();  // bounded memory under a flood
  auto& q = m_[k];
  q.push_back(t);
  // Keeps the newest 1000 times for a key, so a limit above 1000 would never be reached.
  if (q.size() > 1000) q.pop_front();
}

void Freno::deshacer(const std::string& k, std::int64_t t) {
  auto it = m_.find(k);
  if (it == m_.end()) return;
  auto& q = it->second;
  // Searches from the newest end and removes one entry, so other attempts of the same second stay
  // counted.
  for (auto j = q.rbegin(); j != q.rend(); ++j)
    if (*j == t) {
      // `base()` points one element past the one a reverse iterator names, hence the `next`.
      q.erase(std::next(j).base());
      break;
    }
  if (q.empty()) m_.erase(it);
}

namespace {

constexpr std::size_t LIMITE_CUERPO = 64 * 1024;
constexpr std::size_t LIMITE_PERFIL = 4 * 1024 * 1024;

// A route added to `despachar` must be added here too, or HTTP requests for it get a 404. `ruta`
// doesn't consult this table.
const char* const RUTAS_JSON[] = {"registro",
                                  "entrar",
                                  "olvide",
                                  "estado",
                                  "oauth/vincular",
                                  "oauth/resultado",
                                  "perfil/bajar",
                                  "perfil/subir",
                                  "yo",
                                  "buzon/confirmar",
                                  "salir",
                                  "cuenta/nombre",
                                  "cuenta/correo",
                                  "cuenta/clave",
                                  "reenviar_verificacion",
                                  "canjear",
                                  "referido/usar",
                                  "partida",
                                  "amigos",
                                  "amigos/agregar",
                                  "amigos/responder",
                                  "amigos/eliminar",
                                  "torneo",
                                  "interno/sesion",
                                  "interno/sello",
                                  "interno/origen",
                                  "interno/torneo",
                                  "interno/son_amigos",
                                  "interno/partida"};

// Hashing threads: enough that sign-ins proceed in parallel, few enough that each keeps its
// memory-hard working set (64 MiB and more) in reach.
unsigned hilos_de_trabajo() {
  // 8 cores give 2 threads and 32 give 4; an unknown count is reported as 0 and raised to 1.
  return std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u);
}

}  // namespace

Servicio::Impl::Impl(Servicio& sv) : s(sv), trabajo(hilos_de_trabajo()) {}

Servicio::Impl::~Impl() {
  // Waits for the hashing still running before the members it may use are destroyed.
  trabajo.join();
}

namespace {
// Hashing yields to the thread that serves requests: each worker runs at a lower priority.
void ceder_prioridad() {
  thread_local bool hecho = false;
  if (hecho) return;
  hecho = true;
  // With a thread id, Linux applies this to the calling thread alone, so it has to run inside the
  // worker.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
}
asio::awaitable<void> correr(std::function<void()> f) {
  ceder_prioridad();
  f();
  co_return;
}
}  // namespace

asio::awaitable<void> Servicio::Impl::en_trabajo(std::function<void()> f) {
  // The caller stays suspended until `f` has finished on a pool thread, so `f` may refer to the
  // caller's locals.
  co_await asio::co_spawn(trabajo.get_executor(), correr(std::move(f)), asio::use_awaitable);
}

Resultado Servicio::Impl::rechazo_o_almacen(int estado, const std::string& msg) {
  // Tells a failing store from a refused write, such as a name already taken; ask right after the
  // failed call.
  if (db().fallo_de_almacen()) return fallo(500, MSG_ALMACEN);
  return fallo(estado, msg);
}

asio::awaitable<Resultado> Servicio::Impl::despachar(std::string r, Json d, std::string dir) {
  if (r == "registro") {
    auto x = co_await r_registro(std::move(d));
    co_return x;
  }
  if (r == "entrar") {
    auto x = co_await r_entrar(std::move(d), std::move(dir));
    co_return x;
  }
  if (r == "olvide") co_return r_olvide(d, dir);
  if (r == "estado") co_return r_estado();
  if (r == "oauth/resultado") co_return r_resultado(d);
  if (r == "torneo") co_return r_torneo(d);
  if (r.rfind("interno/", 0) == 0) co_return interno(r, d);
  std::string digest;
  // Everything below needs a session, so a route without one must be placed above. An unknown name
  // that arrives here without a session gets 401, not 404.
  auto c = autenticar(d, &digest);
  if (!c) co_return fallo(401, MSG_SESION);
  if (r == "salir") {
    db().borrar_sesion(digest);
    co_return ok_con({{"msg", "Sesión cerrada."}});
  }
  if (r == "perfil/bajar") co_return r_perfil_bajar(*c);
  if (r == "perfil/subir") co_return r_perfil_subir(*c, d);
  if (r == "yo") co_return r_yo(*c);
  if (r == "buzon/confirmar") co_return r_confirmar(*c, d);
  if (r == "cuenta/nombre") co_return r_nombre(*c, d);
  if (r == "cuenta/correo") {
    auto x = co_await r_correo(*c, std::move(d), std::move(dir));
    co_return x;
  }
  if (r == "cuenta/clave") {
    auto x = co_await r_clave(*c, std::move(d), std::move(digest), std::move(dir));
    co_return x;
  }
  if (r == "reenviar_verificacion") co_return r_reenviar(*c);
  if (r == "canjear") co_return r_canjear(*c, d);
  if (r == "referido/usar") co_return r_referido(*c, d);
  if (r == "partida") co_return r_partida(*c, d);
  if (r == "amigos") co_return amigos(c->id);
  if (r == "amigos/agregar") co_return r_agregar(*c, d);
  if (r == "amigos/responder") co_return r_responder(*c, d);
  if (r == "amigos/eliminar") co_return r_eliminar(*c, d);
  if (r == "oauth/vincular") co_return r_vincular(*c, d);
  co_return fallo(404, "Ruta desconocida.");
}

asio::awaitable<Respuesta> Servicio::Impl::atender_directo(std::string r, Peticion p) {
  std::string dir = direccion_cliente(p.direccion, p.reenviado);
  if (r.rfind("oauth/", 0) == 0 && r.ends_with("/inicio")) co_return p_inicio(r.substr(6, r.size() - 13), p);
  if (r == "verificar") co_return p_verificar(p);
  if (r == "restablecer") {
    auto x = co_await p_restablecer(std::move(p));
    co_return x;
  }
  bool conocida = std::find(std::begin(RUTAS_JSON), std::end(RUTAS_JSON), r) != std::end(RUTAS_JSON);
  if (!conocida) co_return json_resp(fallo(404, "Ruta desconocida."));
  if (p.metodo != "POST") co_return json_resp(fallo(405, "Usa POST con un objeto JSON."));
  auto d = pj::parse(p.cuerpo, 64);
  if (!d) co_return json_resp(fallo(400, "El cuerpo de la petición no es JSON válido."));
  if (!d->is_object()) co_return json_resp(fallo(400, "Se esperaba un objeto JSON."));
  Resultado x = co_await despachar(std::move(r), std::move(*d), std::move(dir));
  co_return json_resp(std::move(x));
}

// `i_` is declared before `a_` and `db_`, so `Impl` is built while those don't exist yet: its
// constructor may keep the reference but not read settings or storage.
Servicio::Servicio(Ajustes ajustes, std::unique_ptr<Almacen> almacen)
    : i_(std::make_unique<Impl>(*this)), a_(std::move(ajustes)), db_(std::move(almacen)) {
  if (sodium_init() < 0) platform::log("[cuentas] ", "No se pudo iniciar libsodium.");
}

Servicio::~Servicio() = default;

std::size_t Servicio::limite_cuerpo(const std::string& ruta) const {
  return ruta.ends_with("perfil/subir") ? LIMITE_PERFIL : LIMITE_CUERPO;
}

asio::awaitable<Servicio::Resultado> Servicio::ruta(const std::string& nombre, Json datos,
                                                    const std::string& direccion) {
  Resultado r = co_await i_->despachar(nombre, std::move(datos), direccion);
  // Callers without HTTP find the reply in `cuerpo`: ready-made text is parsed back and `crudo`
  // emptied. Text that doesn't parse becomes an empty object.
  if (!r.crudo.empty()) r.cuerpo = pj::parse(std::exchange(r.crudo, {}), 512).value_or(Json::object());
  co_return r;
}

asio::awaitable<Respuesta> Servicio::atender(Peticion p) {
  std::string r = p.ruta;
  // Four characters are cut, not five; the loops below remove the slashes left at both ends, so
  // "/api/yo/" becomes "yo".
  if (r.rfind("/api/", 0) == 0) r = r.substr(4);
  while (!r.empty() && r.front() == '/') r.erase(0, 1);
  while (!r.empty() && r.back() == '/') r.pop_back();
  // 13 is "oauth/" plus "/vuelta": "oauth/google/vuelta" has 19 characters, which leaves 6 for
  // "google". The size test demands a provider name, since "oauth/vuelta" passes both text tests
  // by sharing its slash.
  if (r.rfind("oauth/", 0) == 0 && r.ends_with("/vuelta") && r.size() > 13) {
    std::string prov = r.substr(6, r.size() - 13);
    Respuesta x = co_await i_->p_vuelta(std::move(prov), std::move(p));
    co_return x;
  }
  Respuesta x = co_await i_->atender_directo(std::move(r), std::move(p));
  co_return x;
}

}  // namespace cuentas
