// The browser: sign-in with a provider (its JSON routes for the game and the pages the provider
// sends the player through) and the pages behind the links of the mails.
#include "accounts/interno.h"
#include "platform/core/crypto.h"
#include "platform/core/log.h"

namespace cuentas {

namespace pj = platform::json;
namespace crypto = platform::crypto;

namespace {
// Shared by the purge in r_resultado and the age check in vuelta_preparar, both measured from the
// row's creado.
constexpr std::int64_t VIDA_OAUTH = 600;  // seconds a browser sign-in may take
}  // namespace

// Works on one input character at a time, so the ampersands it writes are not escaped again. Both
// kinds of quote are replaced because p_restablecer puts the result inside an attribute value.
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

// Escapes titulo but inserts cuerpo_html as it is, so callers must pass player or provider text
// through html_escapar first. The policy header blocks scripts and outside resources, lets the
// inline style work and lets the password form post to this same site; no-referrer keeps the
// tokens in the page's address out of later requests.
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

// Gives null both for an unknown id and for a provider that is not fully configured, so callers
// need one check. The pointer leads into the settings map and is valid as long as that entry stays
// in place.
const Proveedor* Servicio::Impl::proveedor(const std::string& id) {
  auto it = a().proveedores.find(id);
  return it != a().proveedores.end() && it->second.configurado() ? &it->second : nullptr;
}
std::string Servicio::Impl::nombre_proveedor(const std::string& id) { return id == "google" ? "Google" : "Discord"; }

// Starts linking a provider to an account that is already signed in. The game keeps the secret and
// the browser's address carries its SHA-256 digest, so whoever sees the address can't collect the
// result through r_resultado, which asks for the secret itself.
Resultado Servicio::Impl::r_vincular(const CuentaFila& c, const Json& d) {
  std::string prov;
  if (!leer_texto(d, "proveedor", prov, 40)) return fallo(400, MSG_DATOS);
  if (!proveedor(prov)) return fallo(400, "Ese método de entrada no está disponible.");
  if ((prov == "google" && !c.google_id.empty()) || (prov == "discord" && !c.discord_id.empty()))
    return fallo(409, "Tu cuenta ya está unida a " + nombre_proveedor(prov) + ".");
  std::string secreto = crypto::random_hex(32);
  OauthFila o;
  o.digest = crypto::sha256_hex(secreto);
  // The leading "v" is no hex digit, so this placeholder can't equal a nonce made by p_inicio.
  o.nonce = "v" + crypto::random_hex(31);  // replaced when the browser starts
  o.proveedor = prov;
  o.vincular = c.id;
  o.creado = ahora();
  o.estado = "nuevo";
  if (!db().crear_oauth(o)) return fallo(500, MSG_ALMACEN);
  return ok_con({{"estado", secreto}, {"url", base_publica() + "/oauth/" + prov + "/inicio?estado=" + o.digest}});
}

// Polled by the game with the secret whose digest names the sign-in row. A missing row, or one not
// finished yet, answers pendiente; "error" gives the stored message and "listo" the account. Both
// final states delete the row, so a repeated call finds nothing.
Resultado Servicio::Impl::r_resultado(const Json& d) {
  std::string secreto;
  if (!leer_texto(d, "estado", secreto, 200)) return fallo(400, MSG_DATOS);
  db().purgar(ahora() - VIDA_OAUTH);
  std::string dg = crypto::sha256_hex(secreto);
  auto o = db().oauth(dg);
  // For a plain sign-in the row is created when the browser opens p_inicio, so a game that asks
  // earlier lands here and should keep polling.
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
  // The row's removal and the new session belong to one transaction: if no token can be made, the
  // lambda returns false and the call fails as a whole. Linking skips the session, as that player
  // already has one.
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

// Moves a sign-in from "nuevo" to "esperando" and redirects to the provider. A link request finds
// the row r_vincular made; a plain sign-in has none yet, so it is created here with vincular
// unset. Later steps take the row to "canjeando" and then to "listo" or "error".
Respuesta Servicio::Impl::p_inicio(const std::string& prov, const Peticion& p) {
  const Proveedor* pv = proveedor(prov);
  if (!pv) return pagina(404, "No disponible", "<p>Ese método de entrada no está disponible.</p>");
  auto it = p.consulta.find("estado");
  std::string dg = it == p.consulta.end() ? "" : it->second;
  // The digest must look like the output of sha256_hex, 64 lowercase hex digits, since it becomes
  // the key of a new row below.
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
  // A row leaves "nuevo" the first time its page is opened, so reloading the link or opening it
  // for another provider ends here.
  if (o->estado != "nuevo" || o->proveedor != prov)
    return pagina(409, "Enlace usado", "<p>Este enlace ya se usó. Vuelve al juego e inténtalo otra vez.</p>");
  // This fresh nonce travels as the provider's state parameter and is how vuelta_preparar finds
  // the row again. It is stored before the redirect is sent.
  o->nonce = crypto::random_hex(64);
  o->estado = "esperando";
  db().guardar_oauth(*o);
  // A configured address that already holds a query, such as one ending in "?a=1", is continued
  // with "&"; otherwise "?" opens the query.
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

// The browser sees a page, but the game learns of the failure from this row: r_resultado returns
// msg and then deletes it.
void Servicio::Impl::fallar_oauth(OauthFila& o, const std::string& msg) {
  o.estado = "error";
  o.msg = msg;
  db().guardar_oauth(o);
}

// Provider's return: exchanges the code, reads the user and binds the result to the sign-in.
asio::awaitable<Respuesta> Servicio::Impl::p_vuelta(std::string prov, Peticion p) {
  std::string nonce, code;
  const Proveedor* pv = nullptr;
  std::optional<OauthFila> o;
  if (!vuelta_preparar(prov, p, pv, o, nonce, code)) co_return pagina_mal();
  std::string form = formulario_token(*pv, prov, code);
  // The addresses are copied into the coroutine, so the requests below don't depend on pv while
  // they are suspended.
  std::string url_token = pv->token, url_usuario = pv->usuario;
  std::vector<std::pair<std::string, std::string>> cab_token{{"Content-Type", "application/x-www-form-urlencoded"}};
  RespuestaHttp rt = co_await pedir_http(std::string("POST"), url_token, cab_token, form, 15);
  std::string acceso = token_acceso(rt);
  RespuestaHttp ru;
  if (!acceso.empty()) {
    std::vector<std::pair<std::string, std::string>> cab_usuario{{"Authorization", "Bearer " + acceso}};
    ru = co_await pedir_http(std::string("GET"), url_usuario, cab_usuario, std::string(), 15);
  }
  // Also called when no access token was obtained: acceso and ru are then empty, and
  // vuelta_terminar records the failure in the row.
  Respuesta r = vuelta_terminar(prov, nonce, acceso, ru);
  co_return r;
}

Respuesta Servicio::Impl::pagina_mal() {
  return pagina(400, "No se pudo entrar", "<p>No se pudo entrar. Vuelve al juego e inténtalo otra vez.</p>");
}

// Checks the return before the provider is contacted. An unknown, mismatched, already used or
// expired state returns false and leaves the row untouched; a cancelled sign-in is written to it,
// so the game stops waiting. On success pv, o, nonce and code are all filled.
bool Servicio::Impl::vuelta_preparar(const std::string& prov, const Peticion& p, const Proveedor*& pv, std::optional<OauthFila>& o,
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
  // Stored before the first co_await in p_vuelta, so a second return with the same nonce fails the
  // "esperando" check while the first is still waiting for the provider.
  o->estado = "canjeando";  // the code is exchanged once
  db().guardar_oauth(*o);
  return true;
}

// The redirect_uri must be the same text that p_inicio sent, because OAuth providers compare the
// two when the code is exchanged.
std::string Servicio::Impl::formulario_token(const Proveedor& pv, const std::string& prov, const std::string& code) {
  return "grant_type=authorization_code&code=" + codificar_url(code) +
         "&redirect_uri=" + codificar_url(base_publica() + "/oauth/" + prov + "/vuelta") +
         "&client_id=" + codificar_url(pv.client_id) + "&client_secret=" + codificar_url(pv.client_secret);
}

std::string Servicio::Impl::token_acceso(const RespuestaHttp& rt) {
  auto jt = rt.ok && rt.estado == 200 ? pj::parse(rt.cuerpo, 32) : std::nullopt;
  return jt ? pj::get_str(*jt, "access_token") : "";
}

// Looks the row up again by nonce, since it may have been purged while the requests were pending.
// Then it reads the provider's user, lets enlazar choose the account and shows the browser the
// outcome.
Respuesta Servicio::Impl::vuelta_terminar(const std::string& prov, const std::string& nonce, const std::string& acceso,
                          const RespuestaHttp& ru) {
  auto o = db().oauth_por_nonce(nonce);
  if (!o) return pagina_mal();
  auto ju = !acceso.empty() && ru.ok && ru.estado == 200 ? pj::parse(ru.cuerpo, 32) : std::nullopt;
  std::string pid;
  if (ju) {
    // The id is taken from "sub", then from "id" as text, then from "id" as an integer, so {"id":
    // 42} gives "42". A pid that is not empty also proves that ju holds a value, which the lines
    // after the check rely on.
    pid = pj::get_str(*ju, "sub", pj::get_str(*ju, "id"));
    const Json& v = pj::at(*ju, "id");
    if (pid.empty() && v.is_number_integer()) pid = std::to_string(pj::as_int(v));
  }
  if (pid.empty()) {
    fallar_oauth(*o, "No se pudo entrar con " + nombre_proveedor(prov) + ".");
    return pagina_mal();
  }
  std::string correo = normalizar_correo(pj::get_str(*ju, "email"));
  // An address the provider does not mark as verified is cleared. enlazar could otherwise join the
  // sign-in to an existing account through an address nobody proved.
  bool correo_ok = correo_valido(correo) && (pj::get_bool(*ju, "email_verified") || pj::get_bool(*ju, "verified"));
  if (!correo_ok) correo.clear();
  std::string nombre = pj::get_str(*ju, "name", pj::get_str(*ju, "global_name", pj::get_str(*ju, "username")));
  std::string msg;
  // The error is recorded after this transaction has ended, so it does not depend on the work
  // enlazar gave up.
  bool ok = db().transaccion([&] { return enlazar(*o, prov, pid, correo, nombre, msg); });
  if (!ok) {
    if (msg.empty()) msg = "No se pudo entrar.";
    fallar_oauth(*o, msg);
    return pagina(409, "No se pudo entrar", "<p>" + html_escapar(msg) + "</p>");
  }
  return pagina(200, "¡Listo!", "<p>Ya puedes cerrar esta pestaña y volver al juego.</p>");
}

void Servicio::Impl::poner_proveedor(CuentaFila& c, const std::string& prov, const std::string& pid) {
  (prov == "google" ? c.google_id : c.discord_id) = pid;
}

// Picks the account for a provider identity, in this order: the account that asked for linking,
// the one already holding the identity, one with the same verified address, and last a new one.
// Must run inside a transaction, as it writes both the account and the sign-in row. On false, msg
// may be empty and the caller supplies a general text.
bool Servicio::Impl::enlazar(OauthFila& o, const std::string& prov, const std::string& pid, const std::string& correo,
             const std::string& nombre, std::string& msg) {
  auto dueno = db().cuenta_por_proveedor(prov, pid);
  if (o.vincular) {
    auto c = db().cuenta(o.vincular);
    if (!c) return false;
    // Linking again to the same account passes; an identity held by a different account is refused
    // and not moved.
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
    // An account that holds the address without having confirmed it is not joined, since its
    // creator may not own the address. The new account below is then left without an address,
    // because por_correo already has it.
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
      // r_resultado compares msg with this word to tell the game that the account was just
      // created.
      o.msg = "nueva";
    }
  }
  // Set last, once resultado holds an account id, because "listo" is what lets r_resultado hand
  // out a session.
  o.estado = "listo";
  db().guardar_oauth(o);
  return true;
}

// A free player name made from the provider's display name.
std::string Servicio::Impl::nombre_libre(const std::string& visto) {
  std::vector<char32_t> cps;
  std::string base;
  if (utf8(visto, cps)) {
    int n = 0;
    // Keeps the first 12 accepted characters and drops the others, counting code points and not
    // bytes, so an accented letter counts as one.
    for (char32_t c : cps)
      if (letra_nombre(c) && n < 12) poner_utf8(base, c), ++n;
  }
  if (!nombre_valido(base)) base = "Jugador";
  // Tries the plain name first and then up to 49 numbered ones: if "Ana" is taken, a try may be
  // "Ana4821", with a suffix from 1000 to 9999. After that it falls back to random hex, which is
  // not looked up.
  for (int i = 0; i < 50; ++i) {
    std::string n = i == 0 ? base : base + std::to_string(1000 + crypto::random_below(9000));
    if (!db().cuenta_por_nombre(clave_nombre(n))) return n;
  }
  return "Jugador" + crypto::random_hex(8);
}

// ---- pages for the links in mails ---------------------------------------------------------------
Respuesta Servicio::Impl::p_verificar(const Peticion& p) {
  auto it = p.consulta.find("t");
  std::string s = it == p.consulta.end() ? "" : it->second;
  // The mail's secret is hashed before the lookup, and the kind "verificar" keeps a password link
  // from being accepted here.
  auto f = s.empty() ? std::nullopt : db().ficha(crypto::sha256_hex(s), "verificar");
  if (!f || f->expira < ahora())
    return pagina(400, "Enlace vencido", "<p>Este enlace ya no vale. Pide otro desde el juego.</p>");
  bool ok = db().transaccion([&] {
    db().borrar_ficha(f->digest);
    auto c = db().cuenta(f->cuenta_id);
    // The ficha remembers the address it was mailed to, so a link sent to a former address does
    // not confirm the current one.
    if (!c || c->correo != f->dato) return true;
    c->correo_verificado = true;
    if (!db().guardar_cuenta(*c)) return false;
    revisar_referidos_de(c->id);
    return true;
  });
  if (!ok) return pagina(500, "Error", "<p>No se pudo confirmar. Inténtalo más tarde.</p>");
  return pagina(200, "Correo confirmado", "<p>¡Listo! Tu correo quedó confirmado. Ya puedes volver al juego.</p>");
}

// GET shows the form and POST saves the password. The request is taken by value because the
// coroutine may outlive the caller's copy while the hash is computed.
asio::awaitable<Respuesta> Servicio::Impl::p_restablecer(Peticion p) {
  auto campos = p.consulta;
  // Body fields replace query fields of the same name, so on POST the token comes from the form's
  // hidden input.
  if (p.metodo == "POST")
    for (auto& [k, v] : campos_formulario(p.cuerpo)) campos[k] = v;
  std::string s = campos.count("t") ? campos["t"] : "";
  auto f = s.empty() ? std::nullopt : db().ficha(crypto::sha256_hex(s), "clave");
  if (!f || f->expira < ahora())
    co_return pagina(400, "Enlace vencido", "<p>Este enlace ya no vale. Pide otro desde el juego.</p>");
  // Answers the first visit and the rejected passwords alike; the token goes back into the form,
  // so the player can try again with the same link.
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
  if (p.metodo != "POST") co_return formulario("");
  std::string clave = campos["clave"];
  if (clave != campos["clave2"]) co_return formulario("Las contraseñas no son iguales.");
  if (auto e = validar_clave(clave); !e.empty()) co_return formulario(e);
  std::string hash = co_await hash_clave(std::move(clave));
  // The link is looked up again: it may have been used while the password was hashed.
  f = db().ficha(f->digest, "clave");
  if (!f) co_return pagina(400, "Enlace vencido", "<p>Este enlace ya no vale. Pide otro desde el juego.</p>");
  // An empty hash means hashing failed and skips the transaction. Otherwise the new password, the
  // removal of the link and the removal of the sessions are stored together, so a used link can't
  // change the password twice.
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
  if (!ok) co_return pagina(500, "Error", "<p>No se pudo guardar. Inténtalo más tarde.</p>");
  freno.limpiar("c:#" + std::to_string(f->cuenta_id));
  co_return pagina(200, "Contraseña cambiada", "<p>Listo: ya puedes entrar al juego con tu contraseña nueva.</p>");
}

}  // namespace cuentas
