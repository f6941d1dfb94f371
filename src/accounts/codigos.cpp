// Redeemable codes (made by the operator), friends' referral codes and the alliance programme
// they feed, and the matches that count for it.
#include <algorithm>

#include "accounts/interno.h"
#include "platform/core/clock.h"

namespace cuentas {

namespace pj = platform::json;

namespace {

constexpr const char* TITULO_HITO = "Forjador de Alianzas";  // titles are kept by their text
constexpr const char* DORSO_HITO = "alianzas";

}  // namespace

// Gives the packs when an invited friend has played enough and both accounts are verified.
void Servicio::Impl::revisar_referido(std::int64_t invitado_id) {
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

void Servicio::Impl::revisar_referidos_de(std::int64_t id) {
  revisar_referido(id);
  for (auto& x : db().referidos_de(id)) revisar_referido(x.id);
}

bool Servicio::Impl::sumar_partida(std::int64_t id) {
  auto c = db().cuenta(id);
  if (!c) return false;
  c->partidas += 1;
  if (!db().guardar_cuenta(*c)) return false;
  revisar_referido(id);
  return true;
}

Resultado Servicio::Impl::r_canjear(const CuentaFila& c, const Json& d) {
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
      if (pj::get_str(p, "tipo") == "sobre") cc->sobres_lanzamiento += std::max<std::int64_t>(1, pj::get_int(p, "n", 1));
      al_buzon(c.id, p, "codigo:" + codigo, "");
    }
    return db().guardar_cuenta(*cc);
  });
  if (!ok) return db().fallo_de_almacen() || msg.empty() ? fallo(500, MSG_ALMACEN) : fallo(409, msg);
  auto cc = db().cuenta(c.id);
  return ok_con({{"msg", "¡Código canjeado!"},
                 {"cuenta", registro(cc ? *cc : c)},
                 {"buzon", buzon_json(c.id)},
                 {"premios_datos", premios}});
}

Resultado Servicio::Impl::r_referido(const CuentaFila& c, const Json& d) {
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
  if (!ok) return rechazo_o_almacen(409, "Ya pusiste el código de un amigo.");
  auto cc = db().cuenta(c.id);
  return ok_con({{"msg", "¡Ya son aliados!"}, {"cuenta", registro(cc ? *cc : c)}});
}

Resultado Servicio::Impl::r_partida(const CuentaFila& c, const Json& d) {
  std::string tipo;
  std::int64_t rondas = 0;
  if (!leer_texto(d, "tipo", tipo, 40) || !leer_entero(d, "rondas", rondas)) return fallo(400, MSG_DATOS);
  if (tipo != "torre") return fallo(400, "Tipo de partida desconocido.");
  if (!db().transaccion([&] { return sumar_partida(c.id); })) return fallo(500, MSG_ALMACEN);
  auto cc = db().cuenta(c.id);
  return ok_con({{"cuenta", registro(cc ? *cc : c)}});
}

bool Servicio::crear_codigo(const std::string& codigo, const Json& premios, std::int64_t usos, std::int64_t hasta,
                            std::string& error) {
  std::string c = mayusculas(recortar(codigo));
  if (c.empty() || c.size() > 30 || c.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") != std::string::npos) {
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
  if (!db_->crear_codigo({c, pj::dump(premios), std::max<std::int64_t>(0, usos), 0, std::max<std::int64_t>(0, hasta)})) {
    error = "Ese código ya existe.";
    return false;
  }
  return true;
}

}  // namespace cuentas
