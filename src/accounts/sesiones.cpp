// Accounts and sessions: sign-up, sign-in and its throttling, passwords, the account record,
// name and address changes and the confirmation mail.
#include <sodium.h>

#include <algorithm>

#include "accounts/interno.h"
#include "platform/core/crypto.h"
#include "platform/core/log.h"

namespace cuentas {

namespace pj = platform::json;
namespace crypto = platform::crypto;

namespace {

// In seconds: 604800, counted from the moment the mail is queued.
constexpr std::int64_t VIDA_ENLACE_CORREO = 7 * 86400;
// The last activity shown to friends is written at most this often, so that reads stay reads.
constexpr std::int64_t CADA_TOQUE = 60;

// The one answer `r_olvide` gives to a well-formed request, so its wording must hold whether or
// not the account exists.
const char* const MSG_OLVIDE =
    "Si ese correo tiene una cuenta, te enviamos un enlace para elegir una contraseña nueva.";
const char* const MSG_NOMBRE = "El nombre de jugador debe tener de 3 a 16 letras o números, sin espacios.";

}  // namespace

// ---- passwords and tokens -------------------------------------------------------------------

std::uint64_t Servicio::Impl::ops() {
  // The setting can only raise the cost: a value under libsodium's interactive level is replaced
  // by that level.
  return std::max<std::uint64_t>(a().argon_ops, crypto_pwhash_OPSLIMIT_INTERACTIVE);
}

std::size_t Servicio::Impl::mem() {
  return std::max<std::size_t>(a().argon_mem, crypto_pwhash_MEMLIMIT_INTERACTIVE);
}

// Gives an empty string when libsodium can't compute the hash, for instance for lack of memory.
// Callers must test for it before saving, because an empty `clave_hash` means an account without a
// password.
asio::awaitable<std::string> Servicio::Impl::hash_clave(std::string clave) {
  std::string hash;
  // The lambda refers to `hash` and `clave`, which live in this coroutine's frame and outlast the
  // job because the await below ends only after it. The costs are captured by value, so the
  // settings are read here and not on the worker.
  std::function<void()> f = [&hash, &clave, o = ops(), m = mem()] {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clave.data(), clave.size(), o, m) == 0) hash = out;
  };
  co_await en_trabajo(std::move(f));
  co_return hash;
}

// An empty `hash` stands for both an unknown account and one without a password; either way the
// result is false, after a verification like any other.
asio::awaitable<bool> Servicio::Impl::clave_correcta(std::string hash, std::string clave) {
  bool bien = false;
  std::function<void()> f = [this, &bien, &hash, &clave, o = ops(), m = mem()] {
    if (!hash.empty()) {
      bien = crypto_pwhash_str_verify(hash.c_str(), clave.data(), clave.size()) == 0;
      return;
    }
    // No such account: the same work against a hash nobody's password matches.
    std::call_once(ficticio_hecho, [&] {
      char out[crypto_pwhash_STRBYTES];
      std::string azar = crypto::random_hex(32);
      if (crypto_pwhash_str(out, azar.data(), azar.size(), o, m) == 0) hash_ficticio = out;
    });
    // Run for the time it takes, so that a reply for an unknown name doesn't come back sooner than
    // one for a wrong password.
    if (!hash_ficticio.empty() && crypto_pwhash_str_verify(hash_ficticio.c_str(), clave.data(), clave.size()) == 0)
      bien = false;  // never: nobody's password matches it
  };
  co_await en_trabajo(std::move(f));
  co_return bien;
}

// Storage gets only the token's SHA-256; the token itself is returned once, for the client. A
// refused insert is tried again with a fresh token, up to four times, and an empty result tells
// the caller that no session exists.
std::string Servicio::Impl::nueva_sesion(std::int64_t id) {
  for (int i = 0; i < 4; ++i) {
    std::string token = crypto::random_hex(64);
    if (token.size() == 64 && db().crear_sesion(crypto::sha256_hex(token), id, ahora())) return token;
  }
  return "";
}

// Turns the request's token into its account, or nothing when the token is missing, malformed or
// unknown, or when the account is gone. `digest`, if given, is written only on success.
std::optional<CuentaFila> Servicio::Impl::autenticar(const Json& d, std::string* digest) {
  const Json& t = pj::at(d, "token");
  if (!t.is_string()) return std::nullopt;
  const std::string& token = t.get_ref<const std::string&>();
  // The length is checked before hashing, so an oversized token costs neither a digest nor a
  // lookup.
  if (token.empty() || token.size() > 200) return std::nullopt;
  std::string dg = crypto::sha256_hex(token);
  std::int64_t id = db().sesion(dg);
  if (!id) return std::nullopt;
  auto c = db().cuenta(id);
  if (!c) return std::nullopt;
  std::int64_t t0 = ahora();
  // With `ultima` at 1000, a request at 1060 writes nothing and one at 1061 does. The row in hand
  // gets the same time as the stored one.
  if (c->ultima < t0 - CADA_TOQUE) {
    db().tocar_cuenta(id, t0);
    c->ultima = t0;
  }
  if (digest) *digest = dg;
  return c;
}

// Proxies append to the forwarded list, so the last entry is the one added nearest to this server,
// while earlier ones may be whatever the client sent: "a, b" gives "b". Without `confiar_proxy`
// the list is ignored and the connection's address is used.
std::string Servicio::Impl::direccion_cliente(const std::string& dir, const std::string& reenviado) {
  if (!a().confiar_proxy || reenviado.empty()) return dir;
  auto coma = reenviado.rfind(',');
  return recortar(coma == std::string::npos ? reenviado : reenviado.substr(coma + 1));
}

// ---- throttling -------------------------------------------------------------------------------

Servicio::Impl::Intento Servicio::Impl::intento(const std::string& cuenta, const std::string& dir) {
  // For account 7 the keys are "c:#7|dir", "c:#7" and "d:dir"; the prefixes keep them apart from
  // the "o:", "oc:" and "v:" keys in the same `freno`. The time is taken once, because `acertado`
  // finds the entries to undo by that exact value.
  return {"c:" + cuenta + "|" + dir, "c:" + cuenta, "d:" + dir, ahora()};
}

bool Servicio::Impl::frenado(const Intento& i) {
  int v = a().ventana_intentos;
  // One full counter is enough to hold the attempt back. The pair stops repeated guessing from one
  // address, the account total guessing spread over many addresses, and the address total one
  // address trying many accounts.
  return freno.frenado(i.par, a().intentos_cuenta, i.t, v) ||
         freno.frenado(i.cuenta, a().intentos_cuenta_total, i.t, v) ||
         freno.frenado(i.direccion, a().intentos_direccion, i.t, v);
}

// Counted before the password is checked, so that guesses sent together cannot all pass the test
// while the first ones are still being hashed; `acertado` takes the count back.
void Servicio::Impl::contar(const Intento& i) {
  freno.fallo(i.par, i.t);
  freno.fallo(i.cuenta, i.t);
  freno.fallo(i.direccion, i.t);
}

// A success forgets the failures of this account from this address, but takes only its own entry
// out of the two totals. With 12 failures on the account, `contar` makes 13 and this returns it to
// 12, so a sign-in doesn't wipe out guesses made elsewhere.
void Servicio::Impl::acertado(const Intento& i) {
  freno.limpiar(i.par);
  freno.deshacer(i.cuenta, i.t);
  freno.deshacer(i.direccion, i.t);
}

// ---- account record ------------------------------------------------------------------------

std::string Servicio::Impl::codigo_amigo_nuevo() {
  // 24 letters and 8 digits, without I, O, 0 and 1, which are easily confused. The 32 passed to
  // `random_below` must match this length. Five places give about 33.5 million codes, and a taken
  // one is drawn again.
  static const char* ALFA = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  for (;;) {
    std::string c;
    for (int i = 0; i < 5; ++i) c += ALFA[crypto::random_below(32)];
    if (!db().cuenta_por_codigo(c)) return c;
  }
}

// Builds the account as its owner sees it. It reads storage several times, so it is called once
// the changes are saved; the password hash itself is not included.
Json Servicio::Impl::registro(const CuentaFila& c) {
  std::int64_t t = ahora();
  Json r = Json::object();
  r["id"] = c.id;
  r["nombre"] = c.nombre;
  r["correo"] = c.correo.empty() ? Json(nullptr) : Json(c.correo);
  r["correo_verificado"] = c.correo_verificado;
  r["verificado"] = verificado(c);
  Json prov = Json::array();
  // An address alone is no way to sign in, since it may be there without a password; both are
  // required.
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
      {"titulo", {{"meta", META_TITULO}, {"logrado", db().tiene_hito(c.id, "titulo")}, {"nombre", NOMBRE_TITULO_HITO}}},
      {"dorso", {{"meta", META_DORSO}, {"logrado", db().tiene_hito(c.id, "dorso")}, {"nombre", NOMBRE_DORSO_HITO}}}};
  Json por = nullptr;
  // 0 means nobody invited this account. If the inviter's account no longer exists, the field
  // stays null.
  if (c.referido_por)
    if (auto r2 = db().cuenta(c.referido_por)) por = r2->nombre;
  r["referido_por"] = por;
  r["progreso_referido"] = {{"premiado", c.premiado}, {"partidas", c.partidas}, {"meta", META_PARTIDAS}};
  // Whole days, rounded down: 1.9 days count as 1. The code can be used while this is below
  // `DIAS_CODIGO`, so the days left are at least 1 whenever `puede` is true and 0 otherwise.
  std::int64_t edad_dias = (t - c.creada) / 86400;
  bool puede = c.referido_por == 0 && edad_dias < DIAS_CODIGO;
  r["puede_usar_codigo"] = puede;
  r["dias_para_codigo"] = puede ? std::int64_t(DIAS_CODIGO - edad_dias) : std::int64_t(0);
  Json aliados = Json::array();
  // Each ally costs a profile read, hence the cap of 100; the totals in `referidos` still count
  // all of them.
  for (size_t i = 0; i < refs.size() && i < 100; ++i) {
    const auto& x = refs[i];
    std::string avatar;
    // A missing or unreadable profile leaves the avatar empty and the rest of the list intact.
    if (auto p = db().perfil(x.id))
      if (auto j = pj::parse(*p->datos, 64)) avatar = pj::get_str(*j, "avatar");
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

// ---- mail -------------------------------------------------------------------------------------

std::string Servicio::Impl::base_publica() {
  // Callers append a path that begins with a slash, so the public address should not end in one.
  if (!a().url_publica.empty()) return a().url_publica;
  return "http://" + a().escuchar + ":" + std::to_string(a().puerto);
}

// Does nothing for an account without an address or with a confirmed one, so callers needn't check
// first.
void Servicio::Impl::enviar_verificacion(const CuentaFila& c) {
  if (c.correo.empty() || c.correo_verificado) return;
  std::string secreto = crypto::random_hex(64);
  // The ficha keeps the secret's digest, while the mail carries the secret. The address is stored
  // alongside, which records the one this link was sent to.
  db().crear_ficha({crypto::sha256_hex(secreto), "verificar", c.id, ahora() + VIDA_ENLACE_CORREO, c.correo});
  db().encolar_correo(c.correo, "Confirma tu correo de Lumarest",
                      "Hola, " + c.nombre + ".\n\nConfirma tu correo con este enlace:\n" + base_publica() +
                          "/verificar?t=" + secreto + "\n\nSi no creaste una cuenta en Lumarest, ignora este correo.\n",
                      ahora());
}

// ---- routes ---------------------------------------------------------------------------------

asio::awaitable<Resultado> Servicio::Impl::r_registro(Json d) {
  std::string nombre, correo, clave;
  if (!leer_texto(d, "nombre", nombre, 200) || !leer_texto(d, "correo", correo, 300) ||
      !leer_texto(d, "clave", clave, 1000))
    co_return fallo(400, MSG_DATOS);
  if (!nombre_valido(nombre)) co_return fallo(400, MSG_NOMBRE);
  correo = normalizar_correo(correo);
  if (!correo_valido(correo)) co_return fallo(400, "Escribe un correo válido.");
  if (auto e = validar_clave(clave); !e.empty()) co_return fallo(400, e);
  // These two lookups spare the hashing and give an exact message, but they don't reserve
  // anything; the transaction below decides.
  if (db().cuenta_por_nombre(clave_nombre(nombre))) co_return fallo(409, "Ese nombre de jugador ya está en uso.");
  if (db().cuenta_por_correo(correo)) co_return fallo(409, "Ese correo ya tiene una cuenta.");
  std::string hash = co_await hash_clave(std::move(clave));
  if (hash.empty()) co_return fallo(500, MSG_ALMACEN);
  CuentaFila c;
  c.nombre = nombre;
  c.nombre_clave = clave_nombre(nombre);
  c.correo = correo;
  c.clave_hash = hash;
  c.creada = c.ultima = ahora();
  std::string token;
  // The friend code, account, mail and session belong to one transaction, so a sign-up without an
  // id or a token counts as failed. `c.id` must be set before the mail and the session, which both
  // refer to it.
  bool ok = db().transaccion([&] {
    c.codigo_amigo = codigo_amigo_nuevo();
    c.id = db().crear_cuenta(c);
    if (!c.id) return false;
    enviar_verificacion(c);
    token = nueva_sesion(c.id);
    return !token.empty();
  });
  // The name or address may have been taken while the password was hashed.
  if (!ok) co_return rechazo_o_almacen(409, "Ese nombre de jugador o correo ya está en uso.");
  platform::log("[cuentas] ", "Cuenta nueva #" + std::to_string(c.id) + ".");
  co_return ok_con({{"msg", "¡Cuenta creada!"}, {"token", token}, {"cuenta", registro(c)}, {"nueva", true}});
}

asio::awaitable<Resultado> Servicio::Impl::r_entrar(Json d, std::string dir) {
  std::string usuario, clave;
  if (!leer_texto(d, "usuario", usuario, 300) || !leer_texto(d, "clave", clave, 1000))
    co_return fallo(400, MSG_DATOS);
  std::string u = recortar(usuario);
  auto c = db().cuenta_por_nombre(clave_nombre(u));
  // A valid name can't contain an @, so a typed address doesn't match somebody's name by chance.
  if (!c) c = db().cuenta_por_correo(normalizar_correo(u));
  // An account is counted once, whatever it was typed as; a name without an account by its text.
  Intento i = intento(c ? "#" + std::to_string(c->id) : clave_nombre(u), dir);
  if (frenado(i)) co_return fallo(429, MSG_FRENO);
  contar(i);
  // (Arguments of an awaited call are named values: g++ 12 mishandles temporaries there.)
  std::string guardado = c ? c->clave_hash : std::string();
  // `clave` is copied, not moved, because the rehash below may still need it.
  bool bien = co_await clave_correcta(std::move(guardado), clave);
  // The same reply for an unknown account and a wrong password.
  if (!c || !bien) co_return fallo(401, MSG_CREDENCIALES);
  acertado(i);
  // The account as it is now: it may have changed while the password was checked.
  auto fresca = db().cuenta(c->id);
  if (!fresca) co_return fallo(401, MSG_CREDENCIALES);
  // The password was checked against `c->clave_hash`; if the stored hash has changed since, it
  // must not be replaced by one made from this password.
  if (fresca->clave_hash == c->clave_hash &&
      crypto_pwhash_str_needs_rehash(fresca->clave_hash.c_str(), ops(), mem()) != 0) {
    std::string h = co_await hash_clave(std::move(clave));
    // Hashing waited again, so the row is read and compared once more: otherwise a password
    // changed meanwhile would be overwritten by the old one. If saving fails, the sign-in goes on
    // with the old hash.
    auto otra = db().cuenta(c->id);
    if (!h.empty() && otra && otra->clave_hash == c->clave_hash) {
      otra->clave_hash = h;
      if (db().guardar_cuenta(*otra)) fresca = otra;
    }
  }
  std::string token = nueva_sesion(fresca->id);
  if (token.empty()) co_return fallo(500, MSG_ALMACEN);
  std::int64_t t = ahora();
  db().tocar_cuenta(fresca->id, t);
  fresca->ultima = std::max(fresca->ultima, t);
  co_return ok_con({{"token", token}, {"cuenta", registro(*fresca)}});
}

Resultado Servicio::Impl::r_olvide(const Json& d, const std::string& dir) {
  // The mail text says one hour, so both must change together.
  constexpr std::int64_t VIDA_ENLACE_CLAVE = 3600;
  std::string correo;
  if (!leer_texto(d, "correo", correo, 300)) return fallo(400, MSG_DATOS);
  correo = normalizar_correo(correo);
  std::int64_t t = ahora();
  // Asked before counting: with a limit of 3, the first three requests for an address within the
  // hour find 0, 1 and 2 entries and pass, and the fourth finds 3. Held-back requests are counted
  // too, so insisting prolongs the wait.
  bool frenado = freno.frenado("o:" + dir, 10, t, 3600) || freno.frenado("oc:" + correo, 3, t, 3600);
  freno.fallo("o:" + dir, t);
  freno.fallo("oc:" + correo, t);
  auto c = db().cuenta_por_correo(correo);
  if (c && !frenado) {
    std::string secreto = crypto::random_hex(64);
    // The ficha and its mail go in together, since a link is of no use without its ficha. The
    // comma expression makes the result depend on `crear_ficha` alone.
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

Resultado Servicio::Impl::r_estado() {
  Json p = Json::object();
  for (const char* id : {"google", "discord"}) {
    auto it = a().proveedores.find(id);
    // A provider missing from the settings is reported as false, so both keys are present in the
    // reply.
    p[id] = it != a().proveedores.end() && it->second.configurado();
  }
  return ok_con({{"proveedores", p}});
}

Resultado Servicio::Impl::r_nombre(CuentaFila c, const Json& d) {
  std::string nombre;
  if (!leer_texto(d, "nombre", nombre, 200)) return fallo(400, MSG_DATOS);
  if (!nombre_valido(nombre)) return fallo(400, MSG_NOMBRE);
  auto otro = db().cuenta_por_nombre(clave_nombre(nombre));
  // A match on the own account is allowed, so "Ana" can become "ANA", though both fold to "ana".
  if (otro && otro->id != c.id) return fallo(409, "Ese nombre de jugador ya está en uso.");
  c.nombre = nombre;
  // Must change together with `nombre`: lookups and the uniqueness check go by this key.
  c.nombre_clave = clave_nombre(nombre);
  if (!db().transaccion([&] { return db().guardar_cuenta(c); }))
    return rechazo_o_almacen(409, "Ese nombre de jugador ya está en uso.");
  return ok_con({{"msg", "Nombre guardado."}, {"cuenta", registro(c)}});
}

// An account with a password must prove it before its address changes. One without, created
// through a provider, chooses its first password here, and `hash_nuevo` carries it to the
// transaction.
asio::awaitable<Resultado> Servicio::Impl::r_correo(CuentaFila c, Json d, std::string dir) {
  std::string correo, clave;
  if (!leer_texto(d, "correo", correo, 300) || !leer_texto(d, "clave", clave, 1000))
    co_return fallo(400, MSG_DATOS);
  correo = normalizar_correo(correo);
  if (!correo_valido(correo)) co_return fallo(400, "Escribe un correo válido.");
  std::string hash_nuevo;
  if (!c.clave_hash.empty()) {
    // The same key that `r_entrar` uses for a known account, so wrong passwords on either route
    // add up.
    Intento i = intento("#" + std::to_string(c.id), dir);
    if (frenado(i)) co_return fallo(429, MSG_FRENO);
    contar(i);
    bool bien = co_await clave_correcta(c.clave_hash, clave);
    if (!bien) co_return fallo(403, "La contraseña no es correcta.");
    acertado(i);
  } else {
    if (auto e = validar_clave(clave); !e.empty()) co_return fallo(400, e);
    hash_nuevo = co_await hash_clave(clave);
    if (hash_nuevo.empty()) co_return fallo(500, MSG_ALMACEN);
  }
  auto otro = db().cuenta_por_correo(correo);
  if (otro && otro->id != c.id) co_return fallo(409, "Ese correo ya tiene una cuenta.");
  CuentaFila nueva;
  bool ok = db().transaccion([&] {
    auto f = db().cuenta(c.id);  // as it is now, after the wait
    if (!f) return false;
    if (!hash_nuevo.empty()) f->clave_hash = hash_nuevo;
    // Giving the current address again keeps its confirmation; a new one starts unconfirmed. This
    // must precede `enviar_verificacion`, which skips confirmed addresses.
    if (correo != f->correo) {
      f->correo = correo;
      f->correo_verificado = false;
    }
    if (!db().guardar_cuenta(*f)) return false;
    enviar_verificacion(*f);
    nueva = *f;
    return true;
  });
  if (!ok) co_return rechazo_o_almacen(409, "Ese correo ya tiene una cuenta.");
  co_return ok_con({{"msg", "Te enviamos un correo para confirmar tu dirección."}, {"cuenta", registro(nueva)}});
}

asio::awaitable<Resultado> Servicio::Impl::r_clave(CuentaFila c, Json d, std::string digest, std::string dir) {
  std::string actual, nueva;
  if (!leer_texto(d, "clave_actual", actual, 1000) || !leer_texto(d, "clave", nueva, 1000))
    co_return fallo(400, MSG_DATOS);
  Intento i = intento("#" + std::to_string(c.id), dir);
  if (frenado(i)) co_return fallo(429, MSG_FRENO);
  contar(i);
  // An account without a password has an empty hash and ends in the 403; its first password is set
  // through `r_correo`.
  bool bien = co_await clave_correcta(c.clave_hash, std::move(actual));
  if (!bien) co_return fallo(403, "La contraseña no es correcta.");
  acertado(i);
  // Checked after the attempt was taken back, so an unacceptable new password doesn't count as a
  // wrong guess.
  if (auto e = validar_clave(nueva); !e.empty()) co_return fallo(400, e);
  std::string hash = co_await hash_clave(std::move(nueva));
  if (hash.empty()) co_return fallo(500, MSG_ALMACEN);
  bool ok = db().transaccion([&] {
    // Read again instead of saving `c`, which dates from before two waits and could undo changes
    // made meanwhile.
    auto f = db().cuenta(c.id);
    if (!f) return false;
    f->clave_hash = hash;
    if (!db().guardar_cuenta(*f)) return false;
    // `digest` names the session this request came with, so that it can be told from the account's
    // others.
    db().borrar_sesiones(c.id, digest);
    return true;
  });
  if (!ok) co_return fallo(500, MSG_ALMACEN);
  co_return ok_con({{"msg", "Contraseña cambiada."}});
}

Resultado Servicio::Impl::r_reenviar(const CuentaFila& c) {
  if (c.correo.empty()) return fallo(400, "Tu cuenta no tiene correo.");
  if (c.correo_verificado) return fallo(400, "Tu correo ya está confirmado.");
  std::int64_t t = ahora();
  std::string k = "v:" + std::to_string(c.id);
  // Three mails an hour for each account. The refusals above come first and aren't counted.
  if (freno.frenado(k, 3, t, 3600)) return fallo(429, "Ya te enviamos varios correos. Espera un rato.");
  freno.fallo(k, t);
  enviar_verificacion(c);
  return ok_con({{"msg", "Te enviamos el correo de nuevo."}});
}

}  // namespace cuentas
