#include "accounts/servicio.h"

#include <sodium.h>

#include <algorithm>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <unordered_map>

#include "accounts/reto.h"
#include "platform/core/clock.h"
#include "platform/core/crypto.h"
#include "platform/core/log.h"

namespace cuentas {

namespace asio = boost::asio;
namespace pj = platform::json;
namespace crypto = platform::crypto;

namespace {

constexpr int META_PARTIDAS = 5;  // matches an invited friend plays
constexpr int DIAS_CODIGO = 7;    // days a new account may enter a friend's code
constexpr int META_TITULO = 5;
constexpr int META_DORSO = 10;
constexpr const char* TITULO_HITO = "Forjador de Alianzas";  // titles are kept by their text
constexpr const char* NOMBRE_TITULO_HITO = "Forjador de Alianzas";
constexpr const char* DORSO_HITO = "alianzas";
constexpr const char* NOMBRE_DORSO_HITO = "Dorso de la Alianza";
constexpr std::int64_t VIDA_OAUTH = 600;  // seconds a browser sign-in may take
constexpr std::int64_t VIDA_ENLACE_CLAVE = 3600;
constexpr std::int64_t VIDA_ENLACE_CORREO = 7 * 86400;
constexpr std::size_t LIMITE_CUERPO = 64 * 1024;
constexpr std::size_t LIMITE_PERFIL = 4 * 1024 * 1024;

const char* const MSG_DATOS = "Faltan datos o tienen un tipo inválido.";
const char* const MSG_SESION = "Tu sesión terminó. Vuelve a entrar.";
const char* const MSG_CREDENCIALES = "Usuario o contraseña incorrectos.";
const char* const MSG_FRENO = "Demasiados intentos fallidos. Espera unos minutos e inténtalo de nuevo.";
const char* const MSG_OLVIDE =
    "Si ese correo tiene una cuenta, te enviamos un enlace para elegir una contraseña nueva.";
const char* const MSG_INTERNO = "Acceso denegado.";
const char* const MSG_ALMACEN = "No se pudo guardar. Inténtalo más tarde.";

std::int64_t ahora() {
  return platform::clock::unix_now();
}

Servicio::Resultado ok_con(Json j = Json::object()) {
  Json r = Json::object();
  r["ok"] = true;
  if (!j.contains("msg")) r["msg"] = "";
  for (auto it = j.begin(); it != j.end(); ++it) r[it.key()] = it.value();
  return {200, std::move(r)};
}

Servicio::Resultado fallo(int estado, const std::string& msg, Json extra = Json::object()) {
  Json r = Json::object();
  r["ok"] = false;
  r["msg"] = msg;
  for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
  return {estado, std::move(r)};
}

// A required text field: present, a string, at most max bytes.
bool leer_texto(const Json& d, const char* k, std::string& out, std::size_t max = 1000) {
  const Json& v = pj::at(d, k);
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return out.size() <= max;
}
bool leer_entero(const Json& d, const char* k, std::int64_t& out) {
  const Json& v = pj::at(d, k);
  if (!v.is_number_integer() && !v.is_number_unsigned()) return false;
  out = pj::as_int(v);
  return true;
}

std::string recortar(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}
std::string mayusculas(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// Decodes UTF-8 into code points; false on malformed input.
bool utf8(const std::string& s, std::vector<char32_t>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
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
  return c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7;
}

std::string html_escapar(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&':
        o += "&amp;";
        break;
      case '<':
        o += "&lt;";
        break;
      case '>':
        o += "&gt;";
        break;
      case '"':
        o += "&quot;";
        break;
      case '\'':
        o += "&#39;";
        break;
      default:
        o += c;
    }
  }
  return o;
}

Respuesta pagina(int estado, const std::string& titulo, const std::string& cuerpo_html) {
  Respuesta r;
  r.estado = estado;
  r.tipo = "text/html; charset=utf-8";
  r.cabeceras.push_back(
      {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'"});
  r.cabeceras.push_back({"X-Frame-Options", "DENY"});
  r.cabeceras.push_back({"Referrer-Policy", "no-referrer"});
  r.cuerpo =
      "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width\"><title>Lumarest · " +
      html_escapar(titulo) +
      "</title><style>body{font-family:sans-serif;background:#141a2e;color:#f3e7c9;max-width:30em;"
      "margin:4em auto;padding:0 1em}h1{color:#e8c46a}input,button{font-size:1em;padding:.4em;"
      "margin:.3em 0;width:100%}</style></head><body><h1>" +
      html_escapar(titulo) + "</h1>" + cuerpo_html + "</body></html>";
  return r;
}

Respuesta json_resp(const Servicio::Resultado& r) {
  Respuesta x;
  x.estado = r.estado;
  x.cuerpo = pj::dump(r.cuerpo);
  return x;
}

bool verificado(const CuentaFila& c) {
  return c.correo_verificado || !c.google_id.empty() || !c.discord_id.empty();
}

// Failed attempts in a sliding window, kept in memory.
class Freno {
 public:
  bool frenado(const std::string& k, int limite, std::int64_t t, int ventana) {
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
  void fallo(const std::string& k, std::int64_t t) {
    if (m_.size() > 200000) m_.clear();  // bounded memory under a flood
    auto& q = m_[k];
    q.push_back(t);
    if (q.size() > 1000) q.pop_front();
  }
  void limpiar(const std::string& k) { m_.erase(k); }

 private:
  std::unordered_map<std::string, std::deque<std::int64_t>> m_;
};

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

}  // namespace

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

std::string normalizar_correo(const std::string& correo) {
  std::string s = recortar(correo);
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

bool nombre_valido(const std::string& nombre) {
  std::vector<char32_t> cps;
  if (!utf8(nombre, cps) || cps.size() < 3 || cps.size() > 16) return false;
  return std::all_of(cps.begin(), cps.end(), letra_nombre);
}

namespace {
bool correo_valido(const std::string& c) {
  if (c.size() < 3 || c.size() > 254) return false;
  auto at = c.find('@');
  if (at == std::string::npos || at == 0 || c.find('@', at + 1) != std::string::npos) return false;
  std::string dominio = c.substr(at + 1);
  if (dominio.find('.') == std::string::npos || dominio.front() == '.' || dominio.back() == '.') return false;
  for (unsigned char ch : c)
    if (ch <= 32 || ch == '<' || ch == '>' || ch == '"' || ch == ',' || ch == ';' || ch == '\\' || ch == 127)
      return false;
  return true;
}
std::string validar_clave(const std::string& clave) {
  std::vector<char32_t> cps;
  if (!utf8(clave, cps)) return "La contraseña tiene caracteres inválidos.";
  if (cps.size() < 8) return "La contraseña debe tener al menos 8 caracteres.";
  if (clave.size() > 400) return "La contraseña es demasiado larga.";
  return "";
}
}  // namespace

struct Servicio::Impl {
  Servicio& s;
  Freno freno;
  std::string hash_ficticio;  // verified against when no account matches, so timing tells nothing

  explicit Impl(Servicio& sv) : s(sv) {}
  Almacen& db() { return *s.db_; }
  const Ajustes& a() { return s.a_; }

  // ---- passwords and tokens -----------------------------------------------------------------
  std::uint64_t ops() { return std::max<std::uint64_t>(a().argon_ops, crypto_pwhash_OPSLIMIT_INTERACTIVE); }
  std::size_t mem() { return std::max<std::size_t>(a().argon_mem, crypto_pwhash_MEMLIMIT_INTERACTIVE); }
  std::string hash_clave(const std::string& clave) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clave.data(), clave.size(), ops(), mem()) != 0) return "";
    return out;
  }
  bool clave_correcta(const std::string& hash, const std::string& clave) {
    if (hash.empty()) {
      if (hash_ficticio.empty()) hash_ficticio = hash_clave(crypto::random_hex(32));
      if (crypto_pwhash_str_verify(hash_ficticio.c_str(), clave.data(), clave.size()) == 0) return false;
      return false;
    }
    return crypto_pwhash_str_verify(hash.c_str(), clave.data(), clave.size()) == 0;
  }
  std::string nueva_sesion(std::int64_t id) {
    for (int i = 0; i < 4; ++i) {
      std::string token = crypto::random_hex(64);
      if (token.size() == 64 && db().crear_sesion(crypto::sha256_hex(token), id, ahora())) return token;
    }
    return "";
  }
  std::optional<CuentaFila> autenticar(const Json& d, std::string* digest = nullptr) {
    const Json& t = pj::at(d, "token");
    if (!t.is_string()) return std::nullopt;
    std::string token = t.get<std::string>();
    if (token.empty() || token.size() > 200) return std::nullopt;
    std::string dg = crypto::sha256_hex(token);
    std::int64_t id = db().sesion(dg);
    if (!id) return std::nullopt;
    auto c = db().cuenta(id);
    if (!c) return std::nullopt;
    db().tocar_cuenta(id, ahora());
    if (digest) *digest = dg;
    return c;
  }
  bool secreto_valido(const Json& d) {
    const Json& v = pj::at(d, "secreto");
    if (a().secreto.empty() || !v.is_string()) return false;
    return crypto::constant_time_equal(v.get<std::string>(), a().secreto);
  }

  std::string direccion_cliente(const std::string& dir, const std::string& reenviado) {
    if (!a().confiar_proxy || reenviado.empty()) return dir;
    auto coma = reenviado.rfind(',');
    return recortar(coma == std::string::npos ? reenviado : reenviado.substr(coma + 1));
  }

  // ---- account record ------------------------------------------------------------------------
  std::string codigo_amigo_nuevo() {
    static const char* ALFA = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
      std::string c;
      for (int i = 0; i < 5; ++i) c += ALFA[crypto::random_below(32)];
      if (!db().cuenta_por_codigo(c)) return c;
    }
  }

  Json registro(const CuentaFila& c) {
    std::int64_t t = ahora();
    Json r = Json::object();
    r["id"] = c.id;
    r["nombre"] = c.nombre;
    r["correo"] = c.correo.empty() ? Json(nullptr) : Json(c.correo);
    r["correo_verificado"] = c.correo_verificado;
    r["verificado"] = verificado(c);
    Json prov = Json::array();
    if (!c.clave_hash.empty() && !c.correo.empty()) prov.push_back("correo");
    if (!c.google_id.empty()) prov.push_back("google");
    if (!c.discord_id.empty()) prov.push_back("discord");
    r["proveedores"] = prov;
    r["sobres_lanzamiento"] = c.sobres_lanzamiento;
    r["codigo_amigo"] = c.codigo_amigo;
    auto refs = db().referidos_de(c.id);
    std::int64_t completados = std::count_if(refs.begin(), refs.end(), [](auto& x) { return x.premiado; });
    r["referidos"] = {
        {"invitados", std::int64_t(refs.size())}, {"completados", completados}, {"max_mes", a().max_referidos_mes}};
    r["sobres_alianza"] = c.sobres_alianza;
    r["hitos"] = {
        {"titulo",
         {{"meta", META_TITULO}, {"logrado", db().tiene_hito(c.id, "titulo")}, {"nombre", NOMBRE_TITULO_HITO}}},
        {"dorso", {{"meta", META_DORSO}, {"logrado", db().tiene_hito(c.id, "dorso")}, {"nombre", NOMBRE_DORSO_HITO}}}};
    Json por = nullptr;
    if (c.referido_por)
      if (auto r2 = db().cuenta(c.referido_por)) por = r2->nombre;
    r["referido_por"] = por;
    r["progreso_referido"] = {{"premiado", c.premiado}, {"partidas", c.partidas}, {"meta", META_PARTIDAS}};
    std::int64_t edad_dias = (t - c.creada) / 86400;
    bool puede = c.referido_por == 0 && edad_dias < DIAS_CODIGO;
    r["puede_usar_codigo"] = puede;
    r["dias_para_codigo"] = puede ? std::int64_t(DIAS_CODIGO - edad_dias) : std::int64_t(0);
    Json aliados = Json::array();
    for (size_t i = 0; i < refs.size() && i < 100; ++i) {
      const auto& x = refs[i];
      std::string avatar;
      if (auto p = db().perfil(x.id))
        if (auto j = pj::parse(p->second, 64)) avatar = pj::get_str(*j, "avatar");
      aliados.push_back({{"nombre", x.nombre},
                         {"avatar", avatar},
                         {"desde", x.creada},
                         {"verificado", verificado(x)},
                         {"partidas", x.partidas},
                         {"meta", META_PARTIDAS},
                         {"completado", x.premiado}});
    }
    r["aliados"] = aliados;
    return r;
  }

  Json buzon_json(std::int64_t id) {
    Json b = Json::array();
    for (auto& it : db().buzon_pendiente(id)) {
      Json premio = pj::parse(it.premio, 32).value_or(Json::object());
      b.push_back({{"id", it.id}, {"premio", premio}, {"motivo", it.motivo}, {"texto", it.texto}});
    }
    return b;
  }

  void al_buzon(std::int64_t id, const Json& premio, const std::string& motivo, const std::string& texto) {
    BuzonFila b;
    b.cuenta_id = id;
    b.premio = pj::dump(premio);
    b.motivo = motivo;
    b.texto = texto;
    b.creado = ahora();
    db().agregar_buzon(b);
  }

  // ---- mail -------------------------------------------------------------------------------------
  std::string base_publica() {
    if (!a().url_publica.empty()) return a().url_publica;
    return "http://" + a().escuchar + ":" + std::to_string(a().puerto);
  }
  void enviar_verificacion(const CuentaFila& c) {
    if (c.correo.empty() || c.correo_verificado) return;
    std::string secreto = crypto::random_hex(64);
    db().crear_ficha({crypto::sha256_hex(secreto), "verificar", c.id, ahora() + VIDA_ENLACE_CORREO, c.correo});
    db().encolar_correo(c.correo, "Confirma tu correo de Lumarest",
                        "Hola, " + c.nombre + ".\n\nConfirma tu correo con este enlace:\n" + base_publica() +
                            "/verificar?t=" + secreto +
                            "\n\nSi no creaste una cuenta en Lumarest, ignora este correo.\n",
                        ahora());
  }

  // ---- alliance programme ----------------------------------------------------------------------
  // Gives the packs when an invited friend has played enough and both accounts are verified.
  void revisar_referido(std::int64_t invitado_id) {
    auto c = db().cuenta(invitado_id);
    if (!c || !c->referido_por || c->premiado || c->partidas < META_PARTIDAS || !verificado(*c)) return;
    auto r = db().cuenta(c->referido_por);
    if (!r || !verificado(*r)) return;
    std::int64_t t = ahora();
    Json sobre = {{"tipo", "sobre"}, {"n", 1}};
    c->premiado = true;
    c->sobres_lanzamiento += 1;
    c->sobres_alianza += 1;
    db().guardar_cuenta(*c);
    al_buzon(c->id, sobre, "referido", "1 sobre para el lanzamiento");
    auto fecha = platform::clock::civil_from_local(t);
    std::int64_t inicio_mes =
        t - (std::int64_t(fecha.day - 1) * 86400 + fecha.hour * 3600 + fecha.minute * 60 + fecha.second);
    if (db().premios_referidor_desde(r->id, inicio_mes) < a().max_referidos_mes) {
      r->sobres_lanzamiento += 1;
      r->sobres_alianza += 1;
      db().guardar_cuenta(*r);
      db().registrar_premio_referidor(r->id, c->id, t);
      al_buzon(r->id, sobre, "referidor", "1 sobre para el lanzamiento");
    }
    auto refs = db().referidos_de(r->id);
    auto completados = std::count_if(refs.begin(), refs.end(), [](auto& x) { return x.premiado; });
    if (completados >= META_TITULO && !db().tiene_hito(r->id, "titulo")) {
      db().marcar_hito(r->id, "titulo", t);
      al_buzon(r->id, {{"tipo", "titulo"}, {"id", TITULO_HITO}}, "hito",
               std::string("Título «") + NOMBRE_TITULO_HITO + "»");
    }
    if (completados >= META_DORSO && !db().tiene_hito(r->id, "dorso")) {
      db().marcar_hito(r->id, "dorso", t);
      al_buzon(r->id, {{"tipo", "dorso"}, {"id", DORSO_HITO}, {"nombre", NOMBRE_DORSO_HITO}}, "hito",
               std::string("Dorso «") + NOMBRE_DORSO_HITO + "»");
    }
  }
  void revisar_referidos_de(std::int64_t id) {
    revisar_referido(id);
    for (auto& x : db().referidos_de(id)) revisar_referido(x.id);
  }
  bool sumar_partida(std::int64_t id) {
    auto c = db().cuenta(id);
    if (!c) return false;
    c->partidas += 1;
    if (!db().guardar_cuenta(*c)) return false;
    revisar_referido(id);
    return true;
  }

  // ---- routes ---------------------------------------------------------------------------------
  Resultado r_registro(const Json& d) {
    std::string nombre, correo, clave;
    if (!leer_texto(d, "nombre", nombre, 200) || !leer_texto(d, "correo", correo, 300) ||
        !leer_texto(d, "clave", clave, 1000))
      return fallo(400, MSG_DATOS);
    if (!nombre_valido(nombre))
      return fallo(400, "El nombre de jugador debe tener de 3 a 16 letras o números, sin espacios.");
    correo = normalizar_correo(correo);
    if (!correo_valido(correo)) return fallo(400, "Escribe un correo válido.");
    if (auto e = validar_clave(clave); !e.empty()) return fallo(400, e);
    if (db().cuenta_por_nombre(clave_nombre(nombre))) return fallo(409, "Ese nombre de jugador ya está en uso.");
    if (db().cuenta_por_correo(correo)) return fallo(409, "Ese correo ya tiene una cuenta.");
    std::string hash = hash_clave(clave);
    if (hash.empty()) return fallo(500, MSG_ALMACEN);
    CuentaFila c;
    c.nombre = nombre;
    c.nombre_clave = clave_nombre(nombre);
    c.correo = correo;
    c.clave_hash = hash;
    c.creada = c.ultima = ahora();
    std::string token;
    bool ok = db().transaccion([&] {
      c.codigo_amigo = codigo_amigo_nuevo();
      c.id = db().crear_cuenta(c);
      if (!c.id) return false;
      enviar_verificacion(c);
      token = nueva_sesion(c.id);
      return !token.empty();
    });
    if (!ok) return fallo(409, "Ese nombre de jugador o correo ya está en uso.");
    platform::log("[cuentas] ", "Cuenta nueva #" + std::to_string(c.id) + ".");
    return ok_con({{"msg", "¡Cuenta creada!"}, {"token", token}, {"cuenta", registro(c)}, {"nueva", true}});
  }

  Resultado r_entrar(const Json& d, const std::string& dir) {
    std::string usuario, clave;
    if (!leer_texto(d, "usuario", usuario, 300) || !leer_texto(d, "clave", clave, 1000)) return fallo(400, MSG_DATOS);
    std::int64_t t = ahora();
    std::string clave_usuario = "c:" + clave_nombre(recortar(usuario));
    std::string clave_dir = "d:" + dir;
    if (freno.frenado(clave_usuario, a().intentos_cuenta, t, a().ventana_intentos) ||
        freno.frenado(clave_dir, a().intentos_direccion, t, a().ventana_intentos))
      return fallo(429, MSG_FRENO);
    std::string u = recortar(usuario);
    auto c = db().cuenta_por_nombre(clave_nombre(u));
    if (!c) c = db().cuenta_por_correo(normalizar_correo(u));
    bool bien = clave_correcta(c ? c->clave_hash : std::string(), clave);
    if (!c || !bien) {
      freno.fallo(clave_usuario, t);
      freno.fallo(clave_dir, t);
      if (c) freno.fallo("c:" + c->nombre_clave, t);
      return fallo(401, MSG_CREDENCIALES);
    }
    if (freno.frenado("c:" + c->nombre_clave, a().intentos_cuenta, t, a().ventana_intentos))
      return fallo(429, MSG_FRENO);
    freno.limpiar(clave_usuario);
    freno.limpiar("c:" + c->nombre_clave);
    if (crypto_pwhash_str_needs_rehash(c->clave_hash.c_str(), ops(), mem()) != 0) {
      std::string h = hash_clave(clave);
      if (!h.empty()) {
        c->clave_hash = h;
        db().guardar_cuenta(*c);
      }
    }
    std::string token = nueva_sesion(c->id);
    if (token.empty()) return fallo(500, MSG_ALMACEN);
    db().tocar_cuenta(c->id, t);
    return ok_con({{"token", token}, {"cuenta", registro(*c)}});
  }

  Resultado r_olvide(const Json& d, const std::string& dir) {
    std::string correo;
    if (!leer_texto(d, "correo", correo, 300)) return fallo(400, MSG_DATOS);
    correo = normalizar_correo(correo);
    std::int64_t t = ahora();
    bool frenado = freno.frenado("o:" + dir, 10, t, 3600) || freno.frenado("oc:" + correo, 3, t, 3600);
    freno.fallo("o:" + dir, t);
    freno.fallo("oc:" + correo, t);
    auto c = db().cuenta_por_correo(correo);
    if (c && !frenado) {
      std::string secreto = crypto::random_hex(64);
      db().transaccion([&] {
        return db().crear_ficha({crypto::sha256_hex(secreto), "clave", c->id, t + VIDA_ENLACE_CLAVE, ""}) &&
               (db().encolar_correo(c->correo, "Elige una contraseña nueva para Lumarest",
                                    "Hola, " + c->nombre +
                                        ".\n\nPara elegir una contraseña nueva abre este enlace (vale una hora y "
                                        "una sola vez):\n" +
                                        base_publica() + "/restablecer?t=" + secreto +
                                        "\n\nSi no lo pediste, ignora este correo: tu contraseña no cambia.\n",
                                    t),
                true);
      });
    }
    return ok_con({{"msg", MSG_OLVIDE}});
  }

  Resultado r_estado() {
    Json p = Json::object();
    for (const char* id : {"google", "discord"}) {
      auto it = a().proveedores.find(id);
      p[id] = it != a().proveedores.end() && it->second.configurado();
    }
    return ok_con({{"proveedores", p}});
  }

  Resultado r_perfil_bajar(const CuentaFila& c) {
    auto p = db().perfil(c.id);
    if (!p) return ok_con({{"perfil", nullptr}, {"rev", 0}});
    auto j = pj::parse(p->second, 256);
    return ok_con({{"perfil", j && j->is_object() ? *j : Json(nullptr)}, {"rev", p->first}});
  }

  Resultado r_perfil_subir(const CuentaFila& c, const Json& d) {
    const Json& perfil = pj::at(d, "perfil");
    std::int64_t rev = 0;
    if (!perfil.is_object() || !leer_entero(d, "rev", rev) || rev < 0) return fallo(400, MSG_DATOS);
    const Json& f = pj::at(d, "forzar");
    if (!f.is_null() && !f.is_boolean()) return fallo(400, MSG_DATOS);
    bool forzar = f.is_boolean() && f.get<bool>();
    std::string texto = pj::dump(perfil);
    std::int64_t nueva = 0, actual = 0;
    bool conflicto = false;
    bool ok = db().transaccion([&] {
      auto p = db().perfil(c.id);
      actual = p ? p->first : 0;
      if (!forzar && rev < actual) {
        conflicto = true;
        return false;
      }
      nueva = actual + 1;
      return db().guardar_perfil(c.id, nueva, texto, ahora());
    });
    if (conflicto) return fallo(409, "Hay un guardado más nuevo en la nube.", {{"rev", actual}});
    if (!ok) return fallo(500, MSG_ALMACEN);
    return ok_con({{"rev", nueva}});
  }

  Resultado r_yo(const CuentaFila& c) { return ok_con({{"cuenta", registro(c)}, {"buzon", buzon_json(c.id)}}); }

  Resultado r_confirmar(const CuentaFila& c, const Json& d) {
    const Json& ids = pj::at(d, "ids");
    if (!ids.is_array() || ids.size() > 500) return fallo(400, MSG_DATOS);
    db().transaccion([&] {
      for (auto& v : ids)
        if (v.is_number_integer()) db().marcar_entregado(c.id, pj::as_int(v));
      return true;
    });
    return ok_con();
  }

  Resultado r_nombre(CuentaFila c, const Json& d) {
    std::string nombre;
    if (!leer_texto(d, "nombre", nombre, 200)) return fallo(400, MSG_DATOS);
    if (!nombre_valido(nombre))
      return fallo(400, "El nombre de jugador debe tener de 3 a 16 letras o números, sin espacios.");
    auto otro = db().cuenta_por_nombre(clave_nombre(nombre));
    if (otro && otro->id != c.id) return fallo(409, "Ese nombre de jugador ya está en uso.");
    c.nombre = nombre;
    c.nombre_clave = clave_nombre(nombre);
    if (!db().guardar_cuenta(c)) return fallo(409, "Ese nombre de jugador ya está en uso.");
    return ok_con({{"msg", "Nombre guardado."}, {"cuenta", registro(c)}});
  }

  Resultado r_correo(CuentaFila c, const Json& d, const std::string& dir) {
    std::string correo, clave;
    if (!leer_texto(d, "correo", correo, 300) || !leer_texto(d, "clave", clave, 1000)) return fallo(400, MSG_DATOS);
    correo = normalizar_correo(correo);
    if (!correo_valido(correo)) return fallo(400, "Escribe un correo válido.");
    std::int64_t t = ahora();
    if (!c.clave_hash.empty()) {
      std::string k = "c:" + c.nombre_clave;
      if (freno.frenado(k, a().intentos_cuenta, t, a().ventana_intentos)) return fallo(429, MSG_FRENO);
      if (!clave_correcta(c.clave_hash, clave)) {
        freno.fallo(k, t);
        freno.fallo("d:" + dir, t);
        return fallo(403, "La contraseña no es correcta.");
      }
    } else {
      if (auto e = validar_clave(clave); !e.empty()) return fallo(400, e);
      c.clave_hash = hash_clave(clave);
      if (c.clave_hash.empty()) return fallo(500, MSG_ALMACEN);
    }
    auto otro = db().cuenta_por_correo(correo);
    if (otro && otro->id != c.id) return fallo(409, "Ese correo ya tiene una cuenta.");
    if (correo != c.correo) {
      c.correo = correo;
      c.correo_verificado = false;
    }
    bool ok = db().transaccion([&] {
      if (!db().guardar_cuenta(c)) return false;
      enviar_verificacion(c);
      return true;
    });
    if (!ok) return fallo(409, "Ese correo ya tiene una cuenta.");
    return ok_con({{"msg", "Te enviamos un correo para confirmar tu dirección."}, {"cuenta", registro(c)}});
  }

  Resultado r_clave(CuentaFila c, const Json& d, const std::string& digest) {
    std::string actual, nueva;
    if (!leer_texto(d, "clave_actual", actual, 1000) || !leer_texto(d, "clave", nueva, 1000))
      return fallo(400, MSG_DATOS);
    std::int64_t t = ahora();
    std::string k = "c:" + c.nombre_clave;
    if (freno.frenado(k, a().intentos_cuenta, t, a().ventana_intentos)) return fallo(429, MSG_FRENO);
    if (!clave_correcta(c.clave_hash, actual)) {
      freno.fallo(k, t);
      return fallo(403, "La contraseña no es correcta.");
    }
    if (auto e = validar_clave(nueva); !e.empty()) return fallo(400, e);
    c.clave_hash = hash_clave(nueva);
    if (c.clave_hash.empty()) return fallo(500, MSG_ALMACEN);
    bool ok = db().transaccion([&] {
      if (!db().guardar_cuenta(c)) return false;
      db().borrar_sesiones(c.id, digest);
      return true;
    });
    if (!ok) return fallo(500, MSG_ALMACEN);
    return ok_con({{"msg", "Contraseña cambiada."}});
  }

  Resultado r_reenviar(const CuentaFila& c) {
    if (c.correo.empty()) return fallo(400, "Tu cuenta no tiene correo.");
    if (c.correo_verificado) return fallo(400, "Tu correo ya está confirmado.");
    std::int64_t t = ahora();
    std::string k = "v:" + std::to_string(c.id);
    if (freno.frenado(k, 3, t, 3600)) return fallo(429, "Ya te enviamos varios correos. Espera un rato.");
    freno.fallo(k, t);
    enviar_verificacion(c);
    return ok_con({{"msg", "Te enviamos el correo de nuevo."}});
  }

  Resultado r_canjear(const CuentaFila& c, const Json& d) {
    std::string codigo;
    if (!leer_texto(d, "codigo", codigo, 200)) return fallo(400, MSG_DATOS);
    codigo = mayusculas(recortar(codigo));
    std::int64_t t = ahora();
    std::string k = "k:" + std::to_string(c.id);
    if (freno.frenado(k, 10, t, a().ventana_intentos)) return fallo(429, MSG_FRENO);
    auto cod = db().codigo(codigo);
    if (!cod || (cod->hasta && t > cod->hasta)) {
      freno.fallo(k, t);
      return fallo(404, "Ese código no existe o ya venció.");
    }
    Json premios = pj::parse(cod->premios, 32).value_or(Json::array());
    std::string msg;
    bool ok = db().transaccion([&] {
      if (db().canjeado(codigo, c.id)) {
        msg = "Ya canjeaste este código.";
        return false;
      }
      if (!db().registrar_canje(codigo, c.id, t)) {
        msg = "Ese código ya se canjeó todas las veces posibles.";
        return false;
      }
      auto cc = db().cuenta(c.id);
      if (!cc) return false;
      for (auto& p : premios) {
        if (!p.is_object()) continue;
        if (pj::get_str(p, "tipo") == "sobre")
          cc->sobres_lanzamiento += std::max<std::int64_t>(1, pj::get_int(p, "n", 1));
        al_buzon(c.id, p, "codigo:" + codigo, "");
      }
      return db().guardar_cuenta(*cc);
    });
    if (!ok) return fallo(409, msg.empty() ? MSG_ALMACEN : msg);
    auto cc = db().cuenta(c.id);
    return ok_con({{"msg", "¡Código canjeado!"},
                   {"cuenta", registro(cc ? *cc : c)},
                   {"buzon", buzon_json(c.id)},
                   {"premios_datos", premios}});
  }

  Resultado r_referido(const CuentaFila& c, const Json& d) {
    std::string codigo;
    if (!leer_texto(d, "codigo", codigo, 200)) return fallo(400, MSG_DATOS);
    codigo = mayusculas(recortar(codigo));
    if (c.referido_por) return fallo(409, "Ya pusiste el código de un amigo.");
    if ((ahora() - c.creada) / 86400 >= DIAS_CODIGO)
      return fallo(409, "El código de un amigo solo se puede poner en los primeros días de una cuenta nueva.");
    auto r = db().cuenta_por_codigo(codigo);
    if (!r) return fallo(404, "Ese código no existe.");
    if (r->id == c.id) return fallo(409, "No puedes usar tu propio código.");
    if (r->referido_por == c.id) return fallo(409, "No puedes usar el código de un amigo que invitaste tú.");
    bool ok = db().transaccion([&] {
      auto cc = db().cuenta(c.id);
      if (!cc || cc->referido_por) return false;
      cc->referido_por = r->id;
      if (!db().guardar_cuenta(*cc)) return false;
      revisar_referido(c.id);
      return true;
    });
    if (!ok) return fallo(409, "Ya pusiste el código de un amigo.");
    auto cc = db().cuenta(c.id);
    return ok_con({{"msg", "¡Ya son aliados!"}, {"cuenta", registro(cc ? *cc : c)}});
  }

  Resultado r_partida(const CuentaFila& c, const Json& d) {
    std::string tipo;
    std::int64_t rondas = 0;
    if (!leer_texto(d, "tipo", tipo, 40) || !leer_entero(d, "rondas", rondas)) return fallo(400, MSG_DATOS);
    if (tipo != "torre") return fallo(400, "Tipo de partida desconocido.");
    if (!db().transaccion([&] { return sumar_partida(c.id); })) return fallo(500, MSG_ALMACEN);
    auto cc = db().cuenta(c.id);
    return ok_con({{"cuenta", registro(cc ? *cc : c)}});
  }

  // ---- friends ------------------------------------------------------------------------------
  Resultado amigos(std::int64_t id, const std::string& msg = "") {
    Json am = Json::array(), rec = Json::array(), env = Json::array();
    for (auto f : db().amigos(id))
      if (auto c = db().cuenta(f)) am.push_back({{"id", c->id}, {"nombre", c->nombre}, {"ultima", c->ultima}});
    for (auto f : db().solicitudes_recibidas(id))
      if (auto c = db().cuenta(f)) rec.push_back({{"id", c->id}, {"nombre", c->nombre}});
    for (auto f : db().solicitudes_enviadas(id))
      if (auto c = db().cuenta(f)) env.push_back({{"id", c->id}, {"nombre", c->nombre}});
    return ok_con({{"msg", msg}, {"amigos", am}, {"recibidas", rec}, {"enviadas", env}});
  }
  Resultado r_agregar(const CuentaFila& c, const Json& d) {
    std::string nombre;
    if (!leer_texto(d, "nombre", nombre, 200)) return fallo(400, MSG_DATOS);
    nombre = recortar(nombre);
    auto o = db().cuenta_por_nombre(clave_nombre(nombre));
    if (!o) return fallo(404, "No existe una cuenta con ese nombre.");
    if (o->id == c.id) return fallo(409, "No puedes agregarte a ti mismo.");
    if (db().son_amigos(c.id, o->id)) return fallo(409, "Ya son amigos.");
    if (db().hay_solicitud(c.id, o->id)) return fallo(409, "Ya le enviaste una solicitud.");
    if (db().solicitudes_enviadas(c.id).size() >= 100)
      return fallo(409, "Tienes demasiadas solicitudes sin responder.");
    std::string msg;
    db().transaccion([&] {
      if (db().hay_solicitud(o->id, c.id)) {
        db().borrar_solicitud(o->id, c.id);
        db().hacer_amigos(c.id, o->id, ahora());
        msg = "¡Ahora " + o->nombre + " y tú son amigos!";
      } else {
        db().crear_solicitud(c.id, o->id, ahora());
        msg = "Solicitud enviada a " + o->nombre + ".";
      }
      return true;
    });
    return amigos(c.id, msg);
  }
  Resultado r_responder(const CuentaFila& c, const Json& d) {
    std::int64_t id = 0;
    const Json& ac = pj::at(d, "aceptar");
    if (!leer_entero(d, "id", id) || !ac.is_boolean()) return fallo(400, MSG_DATOS);
    if (!db().hay_solicitud(id, c.id)) return fallo(404, "Esa solicitud ya no existe.");
    bool acepta = ac.get<bool>();
    db().transaccion([&] {
      db().borrar_solicitud(id, c.id);
      db().borrar_solicitud(c.id, id);
      if (acepta) db().hacer_amigos(c.id, id, ahora());
      return true;
    });
    return amigos(c.id, acepta ? "¡Ahora son amigos!" : "Solicitud rechazada.");
  }
  Resultado r_eliminar(const CuentaFila& c, const Json& d) {
    std::int64_t id = 0;
    if (!leer_entero(d, "id", id)) return fallo(400, MSG_DATOS);
    db().transaccion([&] {
      db().borrar_amistad(c.id, id);
      db().borrar_solicitud(c.id, id);
      db().borrar_solicitud(id, c.id);
      return true;
    });
    return amigos(c.id);
  }

  // ---- weekend challenge -------------------------------------------------------------------------
  void cerrar_retos() {
    std::int64_t t = ahora();
    for (auto& tor : db().torneos_por_cerrar(t)) {
      db().transaccion([&] {
        Json podio = Json::array();
        auto tabla = db().tabla_reto(tor.inicio, 3);
        static const char* LUGARES[] = {"1.er lugar", "2.º lugar", "3.er lugar"};
        for (size_t i = 0; i < tabla.size(); ++i) {
          const auto& j = tabla[i];
          std::string lugar = std::string(LUGARES[i]) + " · Reto " + tor.fechas;
          podio.push_back({{"puesto", i + 1}, {"nombre", j.nombre}});
          Json premio;
          if (i == 0)
            premio = {{"tipo", "campeon"}, {"carta", tor.adalid}, {"version", "t"}, {"lugar", lugar}};
          else if (i == 1)
            premio = {{"tipo", "sellada"}, {"carta", tor.adalid}, {"version", "t"}, {"nota", 10}, {"lugar", lugar}};
          else
            premio = {{"tipo", "carta"}, {"carta", tor.adalid}, {"version", "t"}, {"n", 1}};
          db().guardar_origen(j.cuenta_id, tor.adalid, lugar);
          al_buzon(j.cuenta_id, premio, "reto", "Premio del Reto del fin de semana: " + lugar);
        }
        db().cerrar_torneo(tor.inicio, pj::dump(podio));
        platform::log("[cuentas] ",
                      "Reto " + tor.fechas + " cerrado con " + std::to_string(tabla.size()) + " premiados.");
        return true;
      });
    }
  }

  void asegurar_reto(const Calendario& k) {
    db().asegurar_torneo({k.inicio, k.fin, k.adalid, k.nombre_adalid, k.fechas, false, "[]"});
  }

  Resultado r_torneo(const Json& d) {
    cerrar_retos();
    std::int64_t t = ahora();
    Calendario k = calendario(a().reto, t);
    auto c = autenticar(d);
    Json r = {{"ahora", t},
              {"activo", k.activo},
              {"inicio", k.inicio},
              {"fin", k.fin},
              {"bloque_fin", k.bloque_fin},
              {"bloque_txt", k.activo ? k.bloque_txt : ""},
              {"fechas", k.fechas},
              {"adalid", k.adalid},
              {"nombre_adalid", k.nombre_adalid},
              {"por_bloque", a().reto.por_bloque}};
    r["participantes"] = db().participantes_reto(k.inicio);
    if (c) {
      auto j = db().jugador_reto(k.inicio, c->id);
      Json bloque = Json::array();
      if (k.activo)
        for (char l : db().letras_bloque(k.inicio, k.bloque, c->id)) bloque.push_back(std::string(1, l));
      r["yo"] = {{"puntos", j.puntos},
                 {"puesto", db().puesto_reto(k.inicio, c->id)},
                 {"racha", j.racha},
                 {"bloque", bloque},
                 {"nombre", c->nombre}};
    } else {
      r["yo"] = Json::object();
    }
    Json tabla = Json::array();
    int puesto = 0;
    for (auto& j : db().tabla_reto(k.inicio, 50))
      tabla.push_back({{"puesto", ++puesto}, {"nombre", j.nombre}, {"victorias", j.victorias}, {"puntos", j.puntos}});
    r["tabla"] = tabla;
    if (auto prev = db().ultimo_cerrado())
      r["anterior"] = {{"nombre_adalid", prev->nombre_adalid},
                       {"podio", pj::parse(prev->podio).value_or(Json::array())}};
    else
      r["anterior"] = Json::object();
    return ok_con(r);
  }

  Resultado r_interno_torneo(const Json& d) {
    auto c = autenticar(d);
    if (!c) return fallo(401, MSG_SESION);
    const Json& g = pj::at(d, "gano");
    std::string motivo;
    if (!g.is_boolean() || !leer_texto(d, "motivo", motivo, 40)) return fallo(400, MSG_DATOS);
    cerrar_retos();
    std::int64_t t = ahora();
    Calendario k = calendario(a().reto, t);
    int por = a().reto.por_bloque;
    if (!k.activo) return ok_con({{"contada", false}, {"msg", "El Reto no está activo."}, {"por_bloque", por}});
    Json r;
    db().transaccion([&] {
      asegurar_reto(k);
      auto j = db().jugador_reto(k.inicio, c->id);
      std::string letras = db().letras_bloque(k.inicio, k.bloque, c->id);
      if (int(letras.size()) >= por) {
        r = {{"contada", false},
             {"puntos", 0},
             {"en_bloque", letras.size()},
             {"por_bloque", por},
             {"racha", j.racha},
             {"msg", "Ya jugaste tus " + std::to_string(por) + " partidas de este bloque."}};
        return true;
      }
      int pts = 0;
      char letra;
      if (g.get<bool>()) {
        j.racha += 1;
        j.victorias += 1;
        pts = j.racha >= 3 ? 4 : 3;
        letra = 'v';
      } else if (motivo == "partida") {
        j.racha = 0;
        pts = 1;
        letra = 'd';
      } else {
        j.racha = 0;
        letra = 'a';
      }
      j.puntos += pts;
      letras += letra;
      db().guardar_jugador_reto(k.inicio, j);
      db().guardar_letras_bloque(k.inicio, k.bloque, c->id, letras);
      r = {{"contada", true},
           {"puntos", pts},
           {"en_bloque", letras.size()},
           {"por_bloque", por},
           {"racha", j.racha},
           {"msg", "+" + std::to_string(pts) + (pts == 1 ? " punto" : " puntos")}};
      return true;
    });
    return ok_con(r);
  }

  // ---- server-internal ---------------------------------------------------------------------------
  Resultado r_sello(const Json& d) {
    auto c = autenticar(d);
    if (!c) return fallo(401, MSG_SESION);
    std::int64_t id = 0;
    if (!leer_entero(d, "buzon", id)) return fallo(400, MSG_DATOS);
    auto b = db().buzon_item(id);
    if (!b || b->cuenta_id != c->id) return fallo(404, "Ese premio no es tuyo.");
    Json premio = pj::parse(b->premio, 32).value_or(Json::object());
    std::string tipo = pj::get_str(premio, "tipo");
    if (tipo != "sellada" && tipo != "especial" && tipo != "campeon")
      return fallo(400, "Ese premio no es una carta sellada.");
    db().marcar_entregado(c->id, id);
    return ok_con({{"nombre", c->nombre}, {"premio", premio}});
  }
  Resultado r_origen(const Json& d) {
    auto c = autenticar(d);
    if (!c) return fallo(401, MSG_SESION);
    std::string carta, version;
    if (!leer_texto(d, "carta", carta, 80) || !leer_texto(d, "version", version, 10)) return fallo(400, MSG_DATOS);
    std::string lugar;
    if (version == "t") {
      lugar = db().origen(c->id, carta);
      if (lugar.empty())
        if (auto p = db().perfil(c->id))
          if (auto j = pj::parse(p->second, 256))
            if (pj::get_int(pj::get_obj(pj::get_obj(*j, "torres"), carta), "completa") > 0)
              lugar = "Torre de " + nombre_adalid(a().reto, carta);
    }
    return ok_con({{"lugar", lugar}});
  }
  Resultado r_son_amigos(const Json& d) {
    std::int64_t x = 0, y = 0;
    if (!leer_entero(d, "a", x) || !leer_entero(d, "b", y)) return fallo(400, MSG_DATOS);
    return ok_con({{"amigos", x != y && db().son_amigos(x, y)}});
  }
  Resultado r_interno_partida(const Json& d) {
    const Json& tk = pj::at(d, "tokens");
    std::string motivo;
    if (!tk.is_array() || tk.size() != 2 || !leer_texto(d, "motivo", motivo, 40)) return fallo(400, MSG_DATOS);
    if (motivo != "partida") return ok_con({{"contada", false}});
    auto a0 = autenticar(Json{{"token", tk[0]}});
    auto a1 = autenticar(Json{{"token", tk[1]}});
    if (!a0 || !a1) return fallo(401, MSG_SESION);
    if (a0->id == a1->id) return ok_con({{"contada", false}});
    bool ok = db().transaccion([&] { return sumar_partida(a0->id) && sumar_partida(a1->id); });
    if (!ok) return fallo(500, MSG_ALMACEN);
    return ok_con({{"contada", true}});
  }

  // ---- browser sign-in -------------------------------------------------------------------------
  const Proveedor* proveedor(const std::string& id) {
    auto it = a().proveedores.find(id);
    return it != a().proveedores.end() && it->second.configurado() ? &it->second : nullptr;
  }
  static std::string nombre_proveedor(const std::string& id) { return id == "google" ? "Google" : "Discord"; }

  Resultado r_vincular(const CuentaFila& c, const Json& d) {
    std::string prov;
    if (!leer_texto(d, "proveedor", prov, 40)) return fallo(400, MSG_DATOS);
    if (!proveedor(prov)) return fallo(400, "Ese método de entrada no está disponible.");
    if ((prov == "google" && !c.google_id.empty()) || (prov == "discord" && !c.discord_id.empty()))
      return fallo(409, "Tu cuenta ya está unida a " + nombre_proveedor(prov) + ".");
    std::string secreto = crypto::random_hex(32);
    OauthFila o;
    o.digest = crypto::sha256_hex(secreto);
    o.nonce = "v" + crypto::random_hex(31);  // replaced when the browser starts
    o.proveedor = prov;
    o.vincular = c.id;
    o.creado = ahora();
    o.estado = "nuevo";
    if (!db().crear_oauth(o)) return fallo(500, MSG_ALMACEN);
    return ok_con({{"estado", secreto}, {"url", base_publica() + "/oauth/" + prov + "/inicio?estado=" + o.digest}});
  }

  Resultado r_resultado(const Json& d) {
    std::string secreto;
    if (!leer_texto(d, "estado", secreto, 200)) return fallo(400, MSG_DATOS);
    db().purgar(ahora() - VIDA_OAUTH);
    std::string dg = crypto::sha256_hex(secreto);
    auto o = db().oauth(dg);
    if (!o) return fallo(404, "Todavía no terminas de entrar.", {{"pendiente", true}});
    if (o->estado == "error") {
      db().borrar_oauth(dg);
      return fallo(400, o->msg.empty() ? "No se pudo entrar." : o->msg);
    }
    if (o->estado != "listo") return ok_con({{"pendiente", true}});
    auto c = db().cuenta(o->resultado);
    if (!c) {
      db().borrar_oauth(dg);
      return fallo(400, "No se pudo entrar.");
    }
    std::string token;
    bool ok = db().transaccion([&] {
      db().borrar_oauth(dg);  // a result is collected once
      if (o->vincular) return true;
      token = nueva_sesion(c->id);
      return !token.empty();
    });
    if (!ok) return fallo(500, MSG_ALMACEN);
    if (o->vincular) return ok_con({{"msg", "Cuenta unida."}, {"cuenta", registro(*c)}});
    return ok_con({{"token", token}, {"cuenta", registro(*c)}, {"nueva", o->msg == "nueva"}});
  }

  Respuesta p_inicio(const std::string& prov, const Peticion& p) {
    const Proveedor* pv = proveedor(prov);
    if (!pv) return pagina(404, "No disponible", "<p>Ese método de entrada no está disponible.</p>");
    auto it = p.consulta.find("estado");
    std::string dg = it == p.consulta.end() ? "" : it->second;
    if (dg.size() != 64 || dg.find_first_not_of("0123456789abcdef") != std::string::npos)
      return pagina(400, "Enlace inválido", "<p>Este enlace no es válido. Vuelve al juego e inténtalo otra vez.</p>");
    auto o = db().oauth(dg);
    if (!o) {
      OauthFila n;
      n.digest = dg;
      n.proveedor = prov;
      n.creado = ahora();
      n.estado = "nuevo";
      n.nonce = "n" + crypto::random_hex(31);
      if (!db().crear_oauth(n)) return pagina(500, "Error", "<p>No se pudo empezar. Inténtalo otra vez.</p>");
      o = n;
    }
    if (o->estado != "nuevo" || o->proveedor != prov)
      return pagina(409, "Enlace usado", "<p>Este enlace ya se usó. Vuelve al juego e inténtalo otra vez.</p>");
    o->nonce = crypto::random_hex(64);
    o->estado = "esperando";
    db().guardar_oauth(*o);
    std::string url = pv->autorizar + (pv->autorizar.find('?') == std::string::npos ? "?" : "&") +
                      "response_type=code&client_id=" + codificar_url(pv->client_id) +
                      "&redirect_uri=" + codificar_url(base_publica() + "/oauth/" + prov + "/vuelta") +
                      "&scope=" + codificar_url(pv->alcance) + "&state=" + o->nonce + "&prompt=consent";
    Respuesta r;
    r.estado = 302;
    r.tipo = "text/plain";
    r.cabeceras.push_back({"Location", url});
    return r;
  }

  void fallar_oauth(OauthFila& o, const std::string& msg) {
    o.estado = "error";
    o.msg = msg;
    db().guardar_oauth(o);
  }

  // Provider's return: exchanges the code, reads the user and binds the result to the sign-in.
  asio::awaitable<Respuesta> p_vuelta(std::string prov, Peticion p) {
    std::string nonce, code;
    const Proveedor* pv = nullptr;
    std::optional<OauthFila> o;
    if (!vuelta_preparar(prov, p, pv, o, nonce, code)) co_return pagina_mal();
    std::string form = formulario_token(*pv, prov, code);
    std::string url_token = pv->token, url_usuario = pv->usuario;
    std::vector<std::pair<std::string, std::string>> cab_token{{"Content-Type", "application/x-www-form-urlencoded"}};
    RespuestaHttp rt = co_await pedir_http(std::string("POST"), url_token, cab_token, form, 15);
    std::string acceso = token_acceso(rt);
    RespuestaHttp ru;
    if (!acceso.empty()) {
      std::vector<std::pair<std::string, std::string>> cab_usuario{{"Authorization", "Bearer " + acceso}};
      ru = co_await pedir_http(std::string("GET"), url_usuario, cab_usuario, std::string(), 15);
    }
    Respuesta r = vuelta_terminar(prov, nonce, acceso, ru);
    co_return r;
  }

  static Respuesta pagina_mal() {
    return pagina(400, "No se pudo entrar", "<p>No se pudo entrar. Vuelve al juego e inténtalo otra vez.</p>");
  }

  bool vuelta_preparar(const std::string& prov, const Peticion& p, const Proveedor*& pv, std::optional<OauthFila>& o,
                       std::string& nonce, std::string& code) {
    auto campo = [&](const char* k) {
      auto it = p.consulta.find(k);
      return it == p.consulta.end() ? std::string() : it->second;
    };
    pv = proveedor(prov);
    nonce = campo("state");
    if (!pv || nonce.size() != 64) return false;
    o = db().oauth_por_nonce(nonce);
    if (!o || o->proveedor != prov || o->estado != "esperando" || ahora() - o->creado > VIDA_OAUTH) return false;
    code = campo("code");
    if (code.empty() || !campo("error").empty()) {
      fallar_oauth(*o, "Cancelaste la entrada con " + nombre_proveedor(prov) + ".");
      return false;
    }
    o->estado = "canjeando";  // the code is exchanged once
    db().guardar_oauth(*o);
    return true;
  }

  std::string formulario_token(const Proveedor& pv, const std::string& prov, const std::string& code) {
    return "grant_type=authorization_code&code=" + codificar_url(code) +
           "&redirect_uri=" + codificar_url(base_publica() + "/oauth/" + prov + "/vuelta") +
           "&client_id=" + codificar_url(pv.client_id) + "&client_secret=" + codificar_url(pv.client_secret);
  }

  static std::string token_acceso(const RespuestaHttp& rt) {
    auto jt = rt.ok && rt.estado == 200 ? pj::parse(rt.cuerpo, 32) : std::nullopt;
    return jt ? pj::get_str(*jt, "access_token") : "";
  }

  Respuesta vuelta_terminar(const std::string& prov, const std::string& nonce, const std::string& acceso,
                            const RespuestaHttp& ru) {
    auto o = db().oauth_por_nonce(nonce);
    if (!o) return pagina_mal();
    auto ju = !acceso.empty() && ru.ok && ru.estado == 200 ? pj::parse(ru.cuerpo, 32) : std::nullopt;
    std::string pid;
    if (ju) {
      pid = pj::get_str(*ju, "sub", pj::get_str(*ju, "id"));
      const Json& v = pj::at(*ju, "id");
      if (pid.empty() && v.is_number_integer()) pid = std::to_string(pj::as_int(v));
    }
    if (pid.empty()) {
      fallar_oauth(*o, "No se pudo entrar con " + nombre_proveedor(prov) + ".");
      return pagina_mal();
    }
    std::string correo = normalizar_correo(pj::get_str(*ju, "email"));
    bool correo_ok = correo_valido(correo) && (pj::get_bool(*ju, "email_verified") || pj::get_bool(*ju, "verified"));
    if (!correo_ok) correo.clear();
    std::string nombre = pj::get_str(*ju, "name", pj::get_str(*ju, "global_name", pj::get_str(*ju, "username")));
    std::string msg;
    bool ok = db().transaccion([&] { return enlazar(*o, prov, pid, correo, nombre, msg); });
    if (!ok) {
      if (msg.empty()) msg = "No se pudo entrar.";
      fallar_oauth(*o, msg);
      return pagina(409, "No se pudo entrar", "<p>" + html_escapar(msg) + "</p>");
    }
    return pagina(200, "¡Listo!", "<p>Ya puedes cerrar esta pestaña y volver al juego.</p>");
  }

  static void poner_proveedor(CuentaFila& c, const std::string& prov, const std::string& pid) {
    (prov == "google" ? c.google_id : c.discord_id) = pid;
  }

  bool enlazar(OauthFila& o, const std::string& prov, const std::string& pid, const std::string& correo,
               const std::string& nombre, std::string& msg) {
    auto dueno = db().cuenta_por_proveedor(prov, pid);
    if (o.vincular) {
      auto c = db().cuenta(o.vincular);
      if (!c) return false;
      if (dueno && dueno->id != c->id) {
        msg = "Esa cuenta de " + nombre_proveedor(prov) + " ya está unida a otra cuenta de Lumarest.";
        return false;
      }
      poner_proveedor(*c, prov, pid);
      if (!db().guardar_cuenta(*c)) return false;
      revisar_referidos_de(c->id);
      o.resultado = c->id;
    } else if (dueno) {
      o.resultado = dueno->id;
    } else {
      auto por_correo = correo.empty() ? std::nullopt : db().cuenta_por_correo(correo);
      if (por_correo && por_correo->correo_verificado) {
        poner_proveedor(*por_correo, prov, pid);
        if (!db().guardar_cuenta(*por_correo)) return false;
        o.resultado = por_correo->id;
      } else {
        CuentaFila c;
        c.nombre = nombre_libre(nombre);
        c.nombre_clave = clave_nombre(c.nombre);
        if (!por_correo && !correo.empty()) {
          c.correo = correo;
          c.correo_verificado = true;
        }
        c.creada = c.ultima = ahora();
        c.codigo_amigo = codigo_amigo_nuevo();
        poner_proveedor(c, prov, pid);
        c.id = db().crear_cuenta(c);
        if (!c.id) return false;
        platform::log("[cuentas] ", "Cuenta nueva #" + std::to_string(c.id) + " con " + nombre_proveedor(prov) + ".");
        o.resultado = c.id;
        o.msg = "nueva";
      }
    }
    o.estado = "listo";
    db().guardar_oauth(o);
    return true;
  }

  // A free player name made from the provider's display name.
  std::string nombre_libre(const std::string& visto) {
    std::vector<char32_t> cps;
    std::string base;
    if (utf8(visto, cps)) {
      int n = 0;
      for (char32_t c : cps)
        if (letra_nombre(c) && n < 12) poner_utf8(base, c), ++n;
    }
    if (!nombre_valido(base)) base = "Jugador";
    for (int i = 0; i < 50; ++i) {
      std::string n = i == 0 ? base : base + std::to_string(1000 + crypto::random_below(9000));
      if (!db().cuenta_por_nombre(clave_nombre(n))) return n;
    }
    return "Jugador" + crypto::random_hex(8);
  }

  // ---- pages for the links in mails ---------------------------------------------------------------
  Respuesta p_verificar(const Peticion& p) {
    auto it = p.consulta.find("t");
    std::string s = it == p.consulta.end() ? "" : it->second;
    auto f = s.empty() ? std::nullopt : db().ficha(crypto::sha256_hex(s), "verificar");
    if (!f || f->expira < ahora())
      return pagina(400, "Enlace vencido", "<p>Este enlace ya no vale. Pide otro desde el juego.</p>");
    bool ok = db().transaccion([&] {
      db().borrar_ficha(f->digest);
      auto c = db().cuenta(f->cuenta_id);
      if (!c || c->correo != f->dato) return true;
      c->correo_verificado = true;
      if (!db().guardar_cuenta(*c)) return false;
      revisar_referidos_de(c->id);
      return true;
    });
    if (!ok) return pagina(500, "Error", "<p>No se pudo confirmar. Inténtalo más tarde.</p>");
    return pagina(200, "Correo confirmado", "<p>¡Listo! Tu correo quedó confirmado. Ya puedes volver al juego.</p>");
  }

  Respuesta p_restablecer(const Peticion& p) {
    auto campos = p.consulta;
    if (p.metodo == "POST")
      for (auto& [k, v] : campos_formulario(p.cuerpo)) campos[k] = v;
    std::string s = campos.count("t") ? campos["t"] : "";
    auto f = s.empty() ? std::nullopt : db().ficha(crypto::sha256_hex(s), "clave");
    if (!f || f->expira < ahora())
      return pagina(400, "Enlace vencido", "<p>Este enlace ya no vale. Pide otro desde el juego.</p>");
    auto formulario = [&](const std::string& aviso) {
      return pagina(200, "Contraseña nueva",
                    (aviso.empty() ? "" : "<p>" + html_escapar(aviso) + "</p>") +
                        "<form method=\"post\" action=\"restablecer\"><input type=\"hidden\" name=\"t\" value=\"" +
                        html_escapar(s) +
                        "\"><input type=\"password\" name=\"clave\" placeholder=\"Contraseña nueva (mínimo 8)\" "
                        "autocomplete=\"new-password\"><input type=\"password\" name=\"clave2\" "
                        "placeholder=\"Repite la contraseña\" autocomplete=\"new-password\"><button>GUARDAR</button>"
                        "</form>");
    };
    if (p.metodo != "POST") return formulario("");
    std::string clave = campos["clave"];
    if (clave != campos["clave2"]) return formulario("Las contraseñas no son iguales.");
    if (auto e = validar_clave(clave); !e.empty()) return formulario(e);
    std::string hash = hash_clave(clave);
    bool ok = !hash.empty() && db().transaccion([&] {
      auto c = db().cuenta(f->cuenta_id);
      if (!c) return false;
      c->clave_hash = hash;
      c->correo_verificado = true;  // the link proved the address
      if (!db().guardar_cuenta(*c)) return false;
      db().borrar_ficha(f->digest);
      db().borrar_sesiones(c->id, "");
      revisar_referidos_de(c->id);
      return true;
    });
    if (!ok) return pagina(500, "Error", "<p>No se pudo guardar. Inténtalo más tarde.</p>");
    freno.limpiar("c:" + (db().cuenta(f->cuenta_id) ? db().cuenta(f->cuenta_id)->nombre_clave : ""));
    return pagina(200, "Contraseña cambiada", "<p>Listo: ya puedes entrar al juego con tu contraseña nueva.</p>");
  }

  // ---- dispatch ----------------------------------------------------------------------------
  Resultado despachar(const std::string& r, const Json& d, const std::string& dir) {
    if (r == "registro") return r_registro(d);
    if (r == "entrar") return r_entrar(d, dir);
    if (r == "olvide") return r_olvide(d, dir);
    if (r == "estado") return r_estado();
    if (r == "oauth/resultado") return r_resultado(d);
    if (r == "torneo") return r_torneo(d);
    if (r.rfind("interno/", 0) == 0) {
      if (!secreto_valido(d)) return fallo(403, MSG_INTERNO);
      if (r == "interno/sesion") {
        auto c = autenticar(d);
        if (!c) return fallo(401, MSG_SESION);
        return ok_con({{"id", c->id}, {"nombre", c->nombre}});
      }
      if (r == "interno/sello") return r_sello(d);
      if (r == "interno/origen") return r_origen(d);
      if (r == "interno/torneo") return r_interno_torneo(d);
      if (r == "interno/son_amigos") return r_son_amigos(d);
      if (r == "interno/partida") return r_interno_partida(d);
      return fallo(404, "Ruta desconocida.");
    }
    std::string digest;
    auto c = autenticar(d, &digest);
    if (!c) return fallo(401, MSG_SESION);
    if (r == "salir") {
      db().borrar_sesion(digest);
      return ok_con({{"msg", "Sesión cerrada."}});
    }
    if (r == "perfil/bajar") return r_perfil_bajar(*c);
    if (r == "perfil/subir") return r_perfil_subir(*c, d);
    if (r == "yo") return r_yo(*c);
    if (r == "buzon/confirmar") return r_confirmar(*c, d);
    if (r == "cuenta/nombre") return r_nombre(*c, d);
    if (r == "cuenta/correo") return r_correo(*c, d, dir);
    if (r == "cuenta/clave") return r_clave(*c, d, digest);
    if (r == "reenviar_verificacion") return r_reenviar(*c);
    if (r == "canjear") return r_canjear(*c, d);
    if (r == "referido/usar") return r_referido(*c, d);
    if (r == "partida") return r_partida(*c, d);
    if (r == "amigos") return amigos(c->id);
    if (r == "amigos/agregar") return r_agregar(*c, d);
    if (r == "amigos/responder") return r_responder(*c, d);
    if (r == "amigos/eliminar") return r_eliminar(*c, d);
    if (r == "oauth/vincular") return r_vincular(*c, d);
    return fallo(404, "Ruta desconocida.");
  }
};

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
  Resultado r = i_->despachar(nombre, datos, direccion);
  co_return r;
}

Respuesta Servicio::atender_directo(const std::string& r, const Peticion& p) {
  std::string dir = i_->direccion_cliente(p.direccion, p.reenviado);
  if (r.rfind("oauth/", 0) == 0 && r.ends_with("/inicio")) return i_->p_inicio(r.substr(6, r.size() - 13), p);
  if (r == "verificar") return i_->p_verificar(p);
  if (r == "restablecer") return i_->p_restablecer(p);
  bool conocida = std::find(std::begin(RUTAS_JSON), std::end(RUTAS_JSON), r) != std::end(RUTAS_JSON);
  if (!conocida) return json_resp(fallo(404, "Ruta desconocida."));
  if (p.metodo != "POST") return json_resp(fallo(405, "Usa POST con un objeto JSON."));
  auto d = pj::parse(p.cuerpo, 64);
  if (!d) return json_resp(fallo(400, "El cuerpo de la petición no es JSON válido."));
  if (!d->is_object()) return json_resp(fallo(400, "Se esperaba un objeto JSON."));
  return json_resp(i_->despachar(r, *d, dir));
}

asio::awaitable<Respuesta> Servicio::atender(Peticion p) {
  std::string r = p.ruta;
  if (r.rfind("/api/", 0) == 0) r = r.substr(4);
  while (!r.empty() && r.front() == '/') r.erase(0, 1);
  while (!r.empty() && r.back() == '/') r.pop_back();
  if (r.rfind("oauth/", 0) == 0 && r.ends_with("/vuelta") && r.size() > 13) {
    std::string prov = r.substr(6, r.size() - 13);
    Respuesta x = co_await i_->p_vuelta(prov, std::move(p));
    co_return x;
  }
  Respuesta x = atender_directo(r, p);
  co_return x;
}

bool Servicio::crear_codigo(const std::string& codigo, const Json& premios, std::int64_t usos, std::int64_t hasta,
                            std::string& error) {
  std::string c = mayusculas(recortar(codigo));
  if (c.empty() || c.size() > 30 ||
      c.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") != std::string::npos) {
    error = "El código debe tener de 1 a 30 letras, números o guiones.";
    return false;
  }
  if (!premios.is_array() || premios.empty()) {
    error = "Los premios deben ser una lista JSON no vacía.";
    return false;
  }
  static const char* TIPOS[] = {"auras", "titulo", "dorso", "carta", "sellada", "especial", "campeon", "sobre"};
  for (auto& p : premios) {
    std::string t = pj::get_str(p, "tipo");
    if (!p.is_object() || std::find(std::begin(TIPOS), std::end(TIPOS), t) == std::end(TIPOS)) {
      error = "Premio inválido: " + pj::dump(p);
      return false;
    }
  }
  if (!db_->crear_codigo(
          {c, pj::dump(premios), std::max<std::int64_t>(0, usos), 0, std::max<std::int64_t>(0, hasta)})) {
    error = "Ese código ya existe.";
    return false;
  }
  return true;
}

}  // namespace cuentas
