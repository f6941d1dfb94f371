/*
 * Signs the player in to the account service and keeps the local profile in step with the
 * account's cloud save. Requests go through `pedir`, which can add the stored token and turns the
 * outcome into a JSON object with `ok`. A sign-in leads to `despues_de_entrar_bajada`, which
 * settles which profile wins before `subir` may upload; from then on the timer set up by `iniciar`
 * uploads changes and fetches the mailbox. Token, account record, revision and last uploaded hash
 * are shared through `Estado` and written to cuenta.json.
 */
#include "player_data/cuenta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/crypto.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/net/http.h"
#include "player_data/cartas.h"
#include "player_data/coleccion.h"
#include "player_data/perfil.h"

#ifndef LMR_WEB_HOST
// A build can define this macro to change the default server; `--api` can still replace the whole
// base address at run time.
#define LMR_WEB_HOST "lumarest.net"
#endif

namespace Cuenta {

namespace pj = platform::json;
namespace paths = platform::paths;
using platform::loop;

const std::vector<std::pair<std::string, std::string>> PROVEEDORES = {{"google", "Google"}, {"discord", "Discord"}};

// These three hooks may stay empty, and each is tested before it is called. Without
// `pedir_calificada`, sealed prizes are skipped and left unconfirmed in the mailbox.
std::function<bool(const std::string&)> abrir_url;
std::function<Task<Json>(Json)> pedir_calificada;
std::function<void(const Json&)> guardar_calificada;

namespace {

const char* const MSG_RED = "No se pudo conectar con el servidor de cuentas. Revisa tu conexión a internet.";
const char* const MSG_NO_DISPONIBLE = "El servidor de cuentas no está disponible. Inténtalo más tarde.";

// `archivo` mirrors cuenta.json. The other fields last only for the run, except `pendiente_bajar`,
// which is also kept in the file so that a restart does not lift the block on uploads.
struct Estado {
  bool cargado = false;
  Json archivo = Json::object();  // token, cuenta, rev, hash_subido
  std::string api;
  bool api_fijada = false;
  std::string estado_nube;
  std::int64_t ultimo_guardado = 0;
  std::vector<std::string> premios;
  bool subiendo = false;
  bool cancelar = false;
  bool pendiente_bajar = false;  // signed in but the cloud save was never reconciled
  platform::Signal<> cambio;
};

// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialised.
Estado& e() {
  static Estado s;
  return s;
}

// ---- cuenta.json -------------------------------------------------------------------------------

std::string ruta_archivo() {
  return paths::user("cuenta.json");
}

// Writes through a temporary file created owner-only, fsync and rename.
bool escribir_privado(const std::string& ruta, const std::string& datos) {
  std::string tmp = ruta + ".tmp";
  // The mode given to open applies only when the file is created; the `fchmod` that follows also
  // covers a temporary file left behind with wider permissions.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  size_t hecho = 0;
  while (hecho < datos.size()) {
    // `write` may accept only part of the data, so the loop continues from `hecho` until all bytes
    // are handed over.
    ssize_t n = ::write(fd, datos.data() + hecho, datos.size() - hecho);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    hecho += size_t(n);
  }
  // The data is forced to disk before the rename, so the final name is not switched to a file
  // whose content has yet to arrive. Until the rename succeeds, the previous cuenta.json stays as
  // it was.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), ruta.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// A missing or unreadable file, or one that holds no JSON object, gives an empty object, which the
// rest of the code sees as signed out.
void cargar() {
  if (e().cargado) return;
  e().cargado = true;
  auto j = pj::read_file(ruta_archivo());
  e().archivo = j && j->is_object() ? *j : Json::object();
  e().pendiente_bajar = pj::get_bool(e().archivo, "pendiente_bajar");
}

void escribir() {
  cargar();
  paths::user_dir();
  if (!escribir_privado(ruta_archivo(), pj::dump(e().archivo, 1)))
    platform::log("[cuenta] ", "No se pudo guardar cuenta.json.");
}

void avisar() {
  e().cambio.emit();
}

// Hashes the whole serialised profile, so a change to any field, `cuenta_id` and `nombre`
// included, makes `sucio` report unsaved changes.
std::string md5_perfil() {
  return platform::crypto::md5_hex(pj::dump(Perfil::datos()));
}

// Gives the id as text whether it was stored as a string or an integer, so 42 and "42" both match
// `id()`. An empty result means the profile is bound to no account.
std::string cuenta_id_perfil() {
  const Json& v = pj::at(Perfil::datos(), "cuenta_id");
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(pj::as_int(v));
  return "";
}

// ---- replies built outside coroutines ---------------------------------------------------------

Json obj() {
  return Json::object();
}
Json con(Json j, const char* k, Json v) {
  j[k] = std::move(v);
  return j;
}
Json fallo_red() {
  return con(con(con(obj(), "ok", false), "_red", true), "msg", MSG_RED);
}
Json fallo(const std::string& msg) {
  return con(con(obj(), "ok", false), "msg", msg);
}
Json exito() {
  return con(obj(), "ok", true);
}

// Forgets the sign-in on this device; the profile stays, bound to the account.
void cerrar_local() {
  // `rev` and `hash_subido` describe the cloud save of the account being left, so they are dropped
  // together with the token. The file is written before `avisar`, so listeners find the new state
  // both in memory and on disk.
  e().archivo.erase("token");
  e().archivo.erase("cuenta");
  e().archivo["rev"] = 0;
  e().archivo.erase("hash_subido");
  e().archivo.erase("pendiente_bajar");
  e().pendiente_bajar = false;
  escribir();
  e().estado_nube.clear();
  avisar();
}

// Gives every outcome one shape. A failed connection yields `_red` and no `_http`; a body that is
// not a JSON object becomes an error message; otherwise the service's object is kept. If it lacks
// a boolean `ok`, status 200 decides. `subir` and `oauth` rely on `_http` to recognise 409 and
// 404.
Json respuesta(const platform::net::HttpResult& r, bool con_token) {
  if (!r.ok) return fallo_red();
  auto j = pj::parse(r.body);
  Json x = j && j->is_object() ? *j : fallo(MSG_NO_DISPONIBLE);
  x["_http"] = r.status;
  if (!x.contains("ok") || !x["ok"].is_boolean()) x["ok"] = r.status == 200;
  // The service no longer knows this token: sign out here; the profile stays.
  if (r.status == 401 && con_token && !pj::get_str(e().archivo, "token").empty()) cerrar_local();
  return x;
}

// Data that is not an object becomes an empty body, so requests without parameters can still carry
// the token. The reply limit is 8 << 20 bytes, or 8 MiB.
[[gnu::noinline]] platform::net::HttpRequest peticion(const std::string& ruta, Json datos, bool con_token) {
  cargar();
  Json cuerpo = datos.is_object() ? std::move(datos) : obj();
  if (con_token) cuerpo["token"] = pj::get_str(e().archivo, "token");
  platform::net::HttpRequest rq;
  rq.method = "POST";
  rq.url = api() + "/" + ruta;
  static const std::string TIPO_JSON = "Content-Type: application/json";
  rq.headers.assign(1, TIPO_JSON);
  rq.body = pj::dump(cuerpo);
  rq.timeout = TIEMPO_PEDIDO;
  rq.max_body = 8u << 20;
  return rq;
}

bool es_loopback(const std::string& url) {
  std::string resto = url.substr(7);
  std::string host = resto.substr(0, resto.find_first_of("/?#"));
  if (auto arroba = host.rfind('@'); arroba != std::string::npos) host = host.substr(arroba + 1);
  // The bracketed form is handled before the port is cut, because cutting at the first ':' would
  // break the address itself. Only the end of the host or a port may follow the bracket.
  if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // An IPv4 literal in 127.0.0.0/8.
  int partes = 0, digitos = 0;
  for (char c : host) {
    if (c == '.') {
      if (!digitos) return false;
      ++partes, digitos = 0;
    } else if (c >= '0' && c <= '9' && digitos < 3) {
      ++digitos;
    } else {
      return false;
    }
  }
  // The loop counts dots and digits of the current group, so this demands four non-empty groups. A
  // name such as "127.0.0.1.example.com" has already failed at its first letter.
  return partes == 3 && digitos && host.rfind("127.", 0) == 0;
}

// ---- profile side --------------------------------------------------------------------------------

std::string seguro_para_archivo(const std::string& s) {
  std::string o;
  // "a/b" becomes "a_b", so a name cannot introduce a directory, and an empty name becomes "_".
  // The cast matters because `isalnum` is undefined for negative values, which bytes of accented
  // letters can have as plain char.
  for (char c : s) o += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  return o.empty() ? "_" : o;
}

// There is one file per name, so a later backup under the same name replaces the earlier one. A
// failed write is logged and not reported to the caller.
void respaldar(const Json& perfil, const std::string& nombre) {
  std::string ruta = paths::user("perfil_respaldo_" + seguro_para_archivo(nombre) + ".json");
  if (!paths::write_atomic(ruta, pj::dump(perfil, 1)))
    platform::log("[cuenta] ", "No se pudo escribir el respaldo " + ruta + ".");
}

// An account without a name leaves the profile's own name in place.
void vincular_perfil() {
  Perfil::datos()["cuenta_id"] = id();
  std::string n = nombre();
  if (!n.empty()) Perfil::datos()["nombre"] = n;
  Perfil::guardar();
}

// The order matters: binding changes the profile, so the hash is taken afterwards. Taken earlier,
// it would not match and `sucio` would ask for an upload right after a download.
void tomar_nube(const Json& perfil, std::int64_t rev) {
  Perfil::reemplazar(perfil);
  vincular_perfil();
  e().archivo["rev"] = rev;
  e().archivo["hash_subido"] = md5_perfil();
  escribir();
}

// A reply without an account record, or with an empty one, leaves the stored record untouched and
// raises no signal.
void guardar_registro(const Json& r) {
  const Json& c = pj::at(r, "cuenta");
  if (c.is_object() && !c.empty()) {
    e().archivo["cuenta"] = c;
    escribir();
    avisar();
  }
}

std::string nombre_carta(const std::string& id) {
  return Cartas::existe(id) ? Cartas::nombre(id) : platform::id_en_palabras(id);
}

// A text grade is shown as it is. Numbers from 11 up read "S", whole ones drop the decimal and
// others keep one: 9.0 gives "9" and 9.5 gives "9.5".
std::string texto_nota(const Json& n) {
  if (n.is_string()) return n.get<std::string>();
  double v = pj::as_num(n);
  if (v >= 11.0) return "S";
  char buf[32];
  std::snprintf(buf, sizeof buf, v == double(std::int64_t(v)) ? "%.0f" : "%.1f", v);
  return buf;
}

bool es_sellada(const std::string& tipo) {
  return tipo == "sellada" || tipo == "especial" || tipo == "campeon";
}

// Grants a prize that lives in the profile; false when it grants nothing.
bool conceder_local(const Json& p) {
  std::string tipo = pj::get_str(p, "tipo");
  Json& d = Perfil::datos();
  if (tipo == "auras") {
    d["auras"] = Perfil::auras() + pj::get_int(p, "n", 1);
    return true;
  }
  // A title or card back already in the list is not added twice, yet the prize still counts as
  // granted.
  if (tipo == "titulo" || tipo == "dorso") {
    std::string id = pj::get_str(p, "id");
    if (id.empty()) return false;
    Json& l = Perfil::lista_de(tipo == "titulo" ? "titulos_ganados" : "dorsos_ganados");
    if (!Perfil::en_lista(l, id)) l.push_back(id);
    return true;
  }
  if (tipo == "carta") {
    std::string carta = pj::get_str(p, "carta");
    std::string version = pj::get_str(p, "version", "e");
    const auto& vs = Coleccion::VERSIONES;
    // Only versions listed in `VERSIONES` are accepted, which keeps unknown suffixes out of the
    // collection keys.
    if (carta.empty() || std::find(vs.begin(), vs.end(), version) == vs.end()) return false;
    // At least one copy is added even if the prize says n = 0. The save is left to
    // `aplicar_buzon`, which stores the profile once the list is done.
    Coleccion::sumar(carta, version, int(std::max<std::int64_t>(1, pj::get_int(p, "n", 1))), false);
    return true;
  }
  // A "sobre" prize changes nothing in the profile; the count of those packs is read from the
  // account record by `sobres_lanzamiento`.
  return tipo == "sobre";
}

Json pedido_calificada(std::int64_t buzon) {
  return con(con(con(obj(), "t", "cal_premio"), "cuenta", token()), "buzon", buzon);
}

Json ids_json(const std::vector<std::int64_t>& ids) {
  Json a = Json::array();
  for (auto i : ids) a.push_back(i);
  return con(obj(), "ids", a);
}

// ---- the account node ---------------------------------------------------------------------------

struct Nodo {
  platform::Loop::Process proc;
  platform::TaskScope tareas;
  double t_subir = 0, t_buzon = 0;
  bool trabajando = false;
  bool visto_algo = false;
  std::int64_t visto = 0;
};
Nodo*& nodo() {
  static Nodo* n = nullptr;
  return n;
}

// The node is looked up again after the wait because `reiniciar_para_pruebas` may have deleted it
// meanwhile.
Task<void> trabajar(Task<Json> t) {
  nodo()->trabajando = true;
  co_await t;
  if (nodo()) nodo()->trabajando = false;
}

Task<Json> despues_de_entrar_bajada(bool devolver_nueva, bool nueva);

// Both timers stand still while a job is running or nobody is signed in. An outstanding
// reconciliation takes the place of the upload, since `subir` would refuse until it is settled.
void tic(double dt) {
  Nodo* n = nodo();
  if (!n || n->trabajando || !conectada()) return;
  n->t_subir += dt;
  n->t_buzon += dt;
  if (n->t_subir >= CADA_SUBIDA) {
    n->t_subir = 0;
    if (e().pendiente_bajar) {
      n->tareas.spawn(trabajar(despues_de_entrar_bajada(false, false)));
    } else {
      std::int64_t c = Perfil::cambios();
      // The counter is compared first, because `sucio` has to serialise and hash the whole
      // profile. The first check after the start goes through regardless of the counter.
      if (!n->visto_algo || n->visto != c) {
        n->visto_algo = true;
        n->visto = c;
        if (sucio()) n->tareas.spawn(trabajar(subir(false)));
      }
    }
  }
  // `trabajando` is tested again because the job spawned just above may have set it. `t_buzon` is
  // then left as it is, so the mailbox gets its turn once that job ends.
  if (n->t_buzon >= CADA_BUZON && !n->trabajando) {
    n->t_buzon = 0;
    n->tareas.spawn(trabajar(refrescar()));
  }
}

// Steps 2 to 7 after a sign-in: reconcile the profile with the account's cloud save.
Task<Json> despues_de_entrar_bajada(bool devolver_nueva, bool nueva) {
  Json b = co_await pedir("perfil/bajar");
  if (!pj::get_bool(b, "ok")) {
    // Stay signed in, but never upload before this is settled: the local profile may belong to
    // another account.
    e().pendiente_bajar = true;
    e().archivo["pendiente_bajar"] = true;
    escribir();
    co_return b;
  }
  e().pendiente_bajar = false;
  e().archivo.erase("pendiente_bajar");
  escribir();
  std::string cuenta_id = id();
  std::string local_id = cuenta_id_perfil();
  const Json& nube = pj::at(b, "perfil");
  std::int64_t rev = pj::get_int(b, "rev");
  // With no cloud save, the local profile becomes the account's first one. If it belongs to
  // another account it is backed up and emptied beforehand, so one player's progress does not end
  // up under another's account.
  if (!nube.is_object()) {
    if (!local_id.empty() && local_id != cuenta_id) {
      respaldar(Perfil::datos(), local_id);
      Perfil::vaciar();
    }
    vincular_perfil();
    co_await subir(true);
    co_await refrescar();
    Json r = exito();
    if (devolver_nueva) r["nueva"] = nueva;
    co_return r;
  }
  // No backup is made here: the profile already belongs to this account or holds no progress.
  if (local_id == cuenta_id || !Perfil::tiene_progreso()) {
    tomar_nube(nube, rev);
    co_await refrescar();
    co_return exito();
  }
  // Local progress that belongs to nobody is left for the player to decide. The caller passes
  // `nube` and `rev` on to `elegir`; until then the profile carries no `cuenta_id`, so it does not
  // match the account and `subir` refuses it.
  if (local_id.empty()) {
    Json r = exito();
    r["elegir"] = true;
    r["nube"] = nube;
    r["rev"] = rev;
    co_return r;
  }
  // A profile bound to "7" when account "9" signs in is kept as perfil_respaldo_7.json before the
  // cloud save replaces it.
  respaldar(Perfil::datos(), local_id);
  tomar_nube(nube, rev);
  co_await refrescar();
  co_return exito();
}

// The token must be stored before the download, because `pedir` takes it from `archivo`. Revision
// and hash are reset so that nothing left from an earlier account is compared with this one.
Task<Json> despues_de_entrar(Json r) {
  e().archivo["token"] = pj::get_str(r, "token");
  const Json& c = pj::at(r, "cuenta");
  e().archivo["cuenta"] = c.is_object() ? c : obj();
  e().archivo["rev"] = 0;
  e().archivo.erase("hash_subido");
  escribir();
  avisar();
  bool nueva = pj::get_bool(r, "nueva");
  Json x = co_await despues_de_entrar_bajada(true, nueva);
  co_return x;
}

Json datos_registro(const std::string& n, const std::string& c, const std::string& k) {
  return con(con(con(obj(), "nombre", n), "correo", c), "clave", k);
}
Json datos_entrar(const std::string& u, const std::string& k) {
  return con(con(obj(), "usuario", u), "clave", k);
}
Json uno(const char* k, Json v) {
  return con(obj(), k, std::move(v));
}
Json datos_subir(bool forzar) {
  return con(con(con(obj(), "perfil", Perfil::datos()), "rev", pj::get_int(e().archivo, "rev")), "forzar", forzar);
}
Json datos_partida(int rondas) {
  return con(con(obj(), "tipo", "torre"), "rondas", rondas);
}

}  // namespace

// ---- envelope ----------------------------------------------------------------------------------

std::string api() {
  // The address is worked out once and then reused. Trailing slashes are removed because
  // `peticion` adds its own, and a refused `--api` value falls back to the default host.
  if (e().api_fijada) return e().api;
  e().api_fijada = true;
  std::string base = std::string("https://") + LMR_WEB_HOST + "/api";
  std::string dada = platform::options::value("--api");
  while (!dada.empty() && dada.back() == '/') dada.pop_back();
  if (!dada.empty()) {
    if (dada.rfind("https://", 0) == 0 || (dada.rfind("http://", 0) == 0 && es_loopback(dada)))
      base = dada;
    else
      platform::log("[cuenta] ", "Dirección de --api rechazada: usa https:// (http:// solo en este equipo).");
  }
  e().api = base;
  return base;
}

// Give `base` without a trailing slash, since paths are appended with one. Once this is called,
// `--api` is no longer consulted.
void fijar_api(const std::string& base) {
  e().api = base;
  e().api_fijada = true;
}

// The arguments are taken by value because a coroutine can outlive the caller's temporaries while
// it waits.
Task<Json> pedir(std::string ruta, Json datos, bool con_token) {
  platform::net::HttpResult r = co_await platform::net::http_request(peticion(ruta, std::move(datos), con_token));
  Json x = respuesta(r, con_token);
  co_return x;
}

// ---- state ---------------------------------------------------------------------------------------

void iniciar() {
  // A second call only makes sure the file is loaded; the node and its timer are created once.
  cargar();
  if (nodo()) return;
  nodo() = new Nodo();  // lives for the whole run
  nodo()->proc = loop().on_process([](double dt) { tic(dt); }, true);
}

std::string token() {
  cargar();
  return pj::get_str(e().archivo, "token");
}
bool conectada() {
  return !token().empty();
}
Json info() {
  cargar();
  const Json& c = pj::at(e().archivo, "cuenta");
  return c.is_object() ? c : obj();
}
std::string nombre() {
  return pj::get_str(info(), "nombre");
}
std::string id() {
  // The copy must have a name: `v` refers into it, and a temporary from `info()` would be gone by
  // the next line.
  const Json c = info();
  const Json& v = pj::at(c, "id");
  if (v.is_number_integer() || v.is_number_unsigned()) return std::to_string(pj::as_int(v));
  if (v.is_string()) return v.get<std::string>();
  return "";
}
std::int64_t sobres_lanzamiento() {
  return pj::get_int(info(), "sobres_lanzamiento");
}
std::string estado_nube() {
  return e().estado_nube;
}
std::int64_t ultimo_guardado() {
  return e().ultimo_guardado;
}
platform::Signal<>& cambio() {
  return e().cambio;
}

// ---- sign-in and account ------------------------------------------------------------------------

Task<Json> registrar(std::string nombre_j, std::string correo, std::string clave) {
  Json r = co_await pedir("registro", datos_registro(nombre_j, correo, clave), false);
  if (!pj::get_bool(r, "ok")) co_return r;
  Json x = co_await despues_de_entrar(r);
  co_return x;
}

Task<Json> entrar(std::string usuario, std::string clave) {
  Json r = co_await pedir("entrar", datos_entrar(usuario, clave), false);
  if (!pj::get_bool(r, "ok")) co_return r;
  Json x = co_await despues_de_entrar(r);
  co_return x;
}

Task<Json> olvide(std::string correo) {
  Json r = co_await pedir("olvide", uno("correo", correo), false);
  co_return r;
}

void cancelar_oauth() {
  e().cancelar = true;
}

namespace {
Json datos_vincular(const std::string& prov) {
  return uno("proveedor", prov);
}
std::string url_inicio(const std::string& prov, const std::string& secreto) {
  return api() + "/oauth/" + prov + "/inicio?estado=" + platform::crypto::sha256_hex(secreto);
}
Json cancelado() {
  return con(con(obj(), "ok", false), "cancelado", true);
}
Json fuera_de_tiempo() {
  return fallo("Se acabó el tiempo para entrar. Inténtalo de nuevo.");
}
}  // namespace

// Gets a secret, opens the browser and then polls with that secret until the service has a result.
// When linking, the service supplies secret and address and only the account record is updated;
// otherwise the result is a full sign-in.
Task<Json> oauth(std::string prov, bool vincular) {
  std::string estado, url;
  if (vincular) {
    Json r = co_await pedir("oauth/vincular", datos_vincular(prov));
    if (!pj::get_bool(r, "ok")) co_return r;
    estado = pj::get_str(r, "estado");
    url = pj::get_str(r, "url");
  } else {
    // The service sees only the digest of this secret until the poll that collects the result.
    estado = platform::crypto::random_hex(32);
    url = url_inicio(prov, estado);
  }
  if (estado.empty()) co_return fallo("No se pudo entrar.");
  if (abrir_url) abrir_url(url);
  // Cleared before polling starts, so a cancellation left over from an earlier attempt does not
  // end this one.
  e().cancelar = false;
  const double inicio = loop().real_time();
  while (loop().real_time() - inicio < ESPERA_OAUTH) {
    if (e().cancelar) co_return cancelado();
    Json r = co_await pedir("oauth/resultado", uno("estado", estado), false);
    // A lost connection or a 404 counts as not ready yet and polling goes on; any other reply
    // settles the attempt.
    bool sigue = pj::get_bool(r, "pendiente") || pj::get_bool(r, "_red") || pj::get_int(r, "_http") == 404;
    if (!sigue) {
      if (!pj::get_bool(r, "ok")) co_return r;
      if (vincular) {
        guardar_registro(r);
        co_return exito();
      }
      Json x = co_await despues_de_entrar(r);
      co_return x;
    }
    co_await loop().seconds(2.0, true);
  }
  // A cancellation can arrive during the last pause, after the loop's own check, and should not be
  // reported as a timeout.
  if (e().cancelar) co_return cancelado();
  co_return fuera_de_tiempo();
}

// The side that loses is backed up first in either case. To keep the local profile, it has to be
// bound before `subir`, which refuses a profile whose `cuenta_id` differs, and the cloud's `rev`
// is adopted so the upload refers to the save it replaces.
Task<Json> elegir(std::string cual, Json nube, std::int64_t rev) {
  if (cual == "nube") {
    respaldar(Perfil::datos(), "sin_cuenta");
    tomar_nube(nube, rev);
  } else {
    respaldar(nube, "nube_" + id());
    vincular_perfil();
    e().archivo["rev"] = rev;
    escribir();
    Json s = co_await subir(true);
    if (!pj::get_bool(s, "ok")) co_return s;
  }
  co_await refrescar();
  co_return exito();
}

// Changes are uploaded while the token still exists. `conectada` is asked again because a 401
// during that upload already signs out, and running `cerrar_local` a second time changes nothing
// more.
Task<Json> salir() {
  if (sucio()) co_await subir(false);
  if (conectada()) co_await pedir("salir");
  cerrar_local();
  co_return exito();
}

Task<Json> cambiar_nombre(std::string nuevo) {
  Json r = co_await pedir("cuenta/nombre", uno("nombre", nuevo));
  if (pj::get_bool(r, "ok")) {
    guardar_registro(r);
    // Uses the name from the record just stored rather than `nuevo`, so the profile shows what the
    // service accepted.
    Perfil::s("nombre", nombre());
  }
  co_return r;
}

Task<Json> agregar_correo(std::string correo, std::string clave) {
  Json r = co_await pedir("cuenta/correo", con(uno("correo", correo), "clave", clave));
  if (pj::get_bool(r, "ok")) guardar_registro(r);
  co_return r;
}

Task<Json> reenviar_verificacion() {
  Json r = co_await pedir("reenviar_verificacion");
  co_return r;
}

Task<Json> canjear(std::string codigo) {
  Json r = co_await pedir("canjear", uno("codigo", codigo));
  if (pj::get_bool(r, "ok")) {
    guardar_registro(r);
    const Json& b = pj::at(r, "buzon");
    // Prizes that come with the reply are applied at once instead of waiting for the next mailbox
    // check.
    if (b.is_array() && !b.empty()) co_await aplicar_buzon(b);
  }
  co_return r;
}

Task<Json> usar_codigo_amigo(std::string codigo) {
  Json r = co_await pedir("referido/usar", uno("codigo", codigo));
  if (pj::get_bool(r, "ok")) guardar_registro(r);
  co_return r;
}

Task<Json> reportar_torre(int rondas) {
  if (!conectada()) co_return fallo("");
  Json r = co_await pedir("partida", datos_partida(rondas));
  if (pj::get_bool(r, "ok") && pj::at(r, "cuenta").is_object()) {
    guardar_registro(r);
    co_await refrescar();
  }
  co_return r;
}

// ---- cloud save and mailbox ------------------------------------------------------------------------

bool sucio() {
  // While a reconciliation is outstanding nothing counts as unsaved, which keeps automatic uploads
  // away. With no stored hash, the profile always counts as changed.
  if (!conectada() || e().pendiente_bajar) return false;
  return md5_perfil() != pj::get_str(e().archivo, "hash_subido");
}

Task<Json> subir(bool forzar) {
  if (!conectada()) co_return fallo("");
  // A profile bound to another account never goes into this one.
  if (e().pendiente_bajar || cuenta_id_perfil() != id())
    co_return fallo("El perfil de este equipo no es de esta cuenta.");
  while (e().subiendo) co_await loop().next_frame();
  // Other calls wait frame by frame until this is cleared, so each path from here must reach the
  // line that resets it.
  e().subiendo = true;
  e().estado_nube = "guardando";
  avisar();
  // Taken before the request, so changes made while it is on its way still differ from
  // `hash_subido` and go up next time.
  std::string md5 = md5_perfil();
  Json r = co_await pedir("perfil/subir", datos_subir(forzar));
  if (pj::get_bool(r, "ok")) {
    e().archivo["rev"] = pj::get_int(r, "rev");
    e().archivo["hash_subido"] = md5;
    escribir();
    e().estado_nube = "guardado";
    e().ultimo_guardado = platform::clock::unix_now();
  } else if (pj::get_int(r, "_http") == 409) {
    // A 409 is resolved in favour of the cloud save, after a backup of the local profile. The
    // caller still receives the refused reply with `ok` false, which stops `aplicar_buzon` from
    // confirming prizes.
    Json b = co_await pedir("perfil/bajar");
    if (pj::get_bool(b, "ok") && pj::at(b, "perfil").is_object()) {
      respaldar(Perfil::datos(), "conflicto");
      tomar_nube(pj::at(b, "perfil"), pj::get_int(b, "rev"));
      e().premios.push_back(platform::tr("Tu progreso se actualizó con el guardado desde otro equipo."));
      e().estado_nube = "guardado";
    } else {
      e().estado_nube = "error";
    }
  } else {
    e().estado_nube = "error";
  }
  e().subiendo = false;
  avisar();
  co_return r;
}

// The higher revision wins: with 4 stored here and 6 in the cloud, the download is taken and
// unsaved local changes go to a backup. Otherwise local changes are uploaded. `perfil_cambio`
// tells the caller whether to reread the profile.
Task<Json> sincronizar() {
  if (!conectada()) co_return obj();
  if (e().pendiente_bajar) {
    co_await despues_de_entrar_bajada(false, false);
    co_return con(obj(), "perfil_cambio", !e().pendiente_bajar);
  }
  bool cambio_perfil = false;
  Json b = co_await pedir("perfil/bajar");
  if (pj::get_bool(b, "ok") && pj::at(b, "perfil").is_object() &&
      pj::get_int(b, "rev") > pj::get_int(e().archivo, "rev")) {
    if (sucio()) respaldar(Perfil::datos(), "antes_de_bajar");
    tomar_nube(pj::at(b, "perfil"), pj::get_int(b, "rev"));
    cambio_perfil = true;
  } else if (sucio()) {
    co_await subir(false);
  }
  co_await refrescar();
  co_return con(obj(), "perfil_cambio", cambio_perfil);
}

Task<Json> refrescar() {
  if (!conectada()) co_return obj();
  Json r = co_await pedir("yo");
  if (pj::get_bool(r, "ok")) {
    guardar_registro(r);
    const Json& b = pj::at(r, "buzon");
    if (b.is_array() && !b.empty()) co_await aplicar_buzon(b);
  }
  co_return r;
}

// Grants each prize once, using the list of applied ids that is stored in the profile itself.
// Because both travel in the same save, replacing the profile with another one swaps prizes and
// ids together.
Task<void> aplicar_buzon(Json lista) {
  Json aplicados = Perfil::g("buzon_aplicados", Json::array());
  if (!aplicados.is_array()) aplicados = Json::array();
  std::vector<std::int64_t> confirmar;
  for (const Json& it : lista) {
    if (!it.is_object()) continue;
    std::int64_t bid = pj::get_int(it, "id");
    // Already granted but listed again, as happens when an earlier confirmation did not get
    // through: it is confirmed without granting it twice.
    if (Perfil::en_lista(aplicados, bid)) {
      confirmar.push_back(bid);
      continue;
    }
    const Json& premio = pj::get_obj(it, "premio");
    // Sealed prizes need an answer from `pedir_calificada`. Without a "cal_hecha" reply the entry
    // is neither recorded nor confirmed, so it can be tried again.
    if (es_sellada(pj::get_str(premio, "tipo"))) {
      if (!pedir_calificada) continue;
      Json ans = co_await pedir_calificada(pedido_calificada(bid));
      if (pj::get_str(ans, "t") != "cal_hecha") continue;
      if (guardar_calificada) guardar_calificada(pj::get_obj(ans, "c"));
    } else {
      conceder_local(premio);  // a prize that grants nothing is still confirmed
    }
    confirmar.push_back(bid);
    aplicados.push_back(bid);
    std::string aviso = texto_aviso(it);
    if (!aviso.empty()) e().premios.push_back(aviso);
  }
  while (aplicados.size() > size_t(MAX_APLICADOS)) aplicados.erase(aplicados.begin());
  Perfil::datos()["buzon_aplicados"] = aplicados;
  Perfil::guardar();
  if (confirmar.empty()) co_return;
  // Confirmation waits for a successful upload, so the service is told only when the cloud save
  // already holds the prizes and their ids.
  Json s = co_await subir(false);
  if (pj::get_bool(s, "ok")) co_await pedir("buzon/confirmar", ids_json(confirmar));
}

std::string texto_premio(const Json& p) {
  using platform::tr;
  using platform::trf;
  std::string tipo = pj::get_str(p, "tipo");
  std::int64_t n = pj::get_int(p, "n", 1);
  if (tipo == "sobre") return n == 1 ? tr("1 sobre para el lanzamiento") : trf("%d sobres para el lanzamiento", {n});
  if (tipo == "auras") return platform::fmt("%d Auras", {n});
  if (tipo == "titulo") return trf("Título «%s»", {tr(pj::get_str(p, "id"))});
  if (tipo == "dorso") {
    std::string id = pj::get_str(p, "id");
    std::string nom = Perfil::NOMBRE_DORSO(id);
    // If the lookup gives nothing better than the id, the name sent with the prize is used, and
    // the id only as a last resort.
    if (nom.empty() || nom == id) nom = pj::get_str(p, "nombre", id);
    return trf("Dorso «%s»", {tr(nom)});
  }
  std::string carta = pj::get_str(p, "carta");
  std::string version = pj::get_str(p, "version", "e");
  if (es_sellada(tipo)) {
    std::string base = nombre_carta(carta) + " · " + tr(Coleccion::nombre_version(version));
    if (tipo == "especial") return trf("%s en estuche Edición Promocional S", {base});
    if (tipo == "campeon") return trf("%s de oro · Campeón del Reto · S", {base});
    const Json& nota = pj::at(p, "nota");
    // A missing grade, or the text "azar", means there is none to show. A grade of 9.5 gives
    // "calificada 9.5 en su estuche" instead.
    if (nota.is_null() || (nota.is_string() && nota.get<std::string>() == "azar"))
      return trf("%s calificada en su estuche", {base});
    return trf("%s calificada %s en su estuche", {base, texto_nota(nota)});
  }
  if (tipo == "carta") {
    std::string t = n > 1 ? std::to_string(n) + "× " : "";
    return t + nombre_carta(carta) + " · " + tr(Coleccion::nombre_version(version));
  }
  return "";
}

// The reason takes precedence over the prize. For other reasons the prize is described, and a kind
// that `texto_premio` does not know falls back to the entry's own text; if that is empty too,
// `aplicar_buzon` queues no notice.
std::string texto_aviso(const Json& it) {
  using platform::tr;
  using platform::trf;
  std::string motivo = pj::get_str(it, "motivo");
  const Json& p = pj::get_obj(it, "premio");
  if (motivo == "referido")
    return tr("¡Jugaste tus primeras 5 partidas! Tú y el amigo que te invitó reciben 1 sobre para el lanzamiento.");
  if (motivo == "referidor")
    return tr("¡Un amigo que invitaste jugó sus primeras 5 partidas! 1 sobre para el lanzamiento.");
  if (motivo == "hito") {
    if (pj::get_str(p, "tipo") == "titulo")
      return trf("¡Invitaste a 5 amigos! Nuevo título «%s»", {tr(pj::get_str(p, "id"))});
    return tr("¡Invitaste a 10 amigos! Nuevo dorso exclusivo");
  }
  std::string texto = texto_premio(p);
  if (motivo.rfind("codigo:", 0) == 0) return trf("Código canjeado: %s", {texto});
  return texto.empty() ? pj::get_str(it, "texto") : texto;
}

std::vector<std::string> tomar_premios() {
  // Hands each notice over once. A moved-from vector has no guaranteed content, hence the explicit
  // clear.
  auto v = std::move(e().premios);
  e().premios.clear();
  return v;
}

namespace {
platform::TaskScope& sueltas() {
  static platform::TaskScope s;  // work that outlives its caller, such as the upload at closing
  return s;
}
Task<void> subir_y_marcar(std::shared_ptr<bool> fin) {
  co_await subir(false);
  *fin = true;
}
}  // namespace

Task<void> al_cerrar(double max_segundos) {
  if (!conectada() || !sucio()) co_return;
  // Shared ownership lets the upload set the flag even after this coroutine has stopped waiting
  // and its locals are gone.
  auto listo = std::make_shared<bool>(false);
  sueltas().spawn(subir_y_marcar(listo));
  const double inicio = loop().real_time();
  while (!*listo && loop().real_time() - inicio < max_segundos) co_await loop().next_frame();
}

// The `cambio` signal is left as it is, so its listeners stay connected. Clearing `cargado` and
// `api_fijada` makes the next use read the file and work out the address again.
void reiniciar_para_pruebas() {
  if (nodo()) {
    delete nodo();
    nodo() = nullptr;
  }
  e().cargado = false;
  e().archivo = Json::object();
  e().estado_nube.clear();
  e().ultimo_guardado = 0;
  e().premios.clear();
  e().subiendo = false;
  e().cancelar = false;
  e().pendiente_bajar = false;
  e().api_fijada = false;
}

}  // namespace Cuenta
