// The routes only the game server may call, each carrying the shared secret.
#include "accounts/interno.h"
#include "platform/core/crypto.h"

namespace cuentas {

namespace pj = platform::json;

// With no secret configured every request is refused, so the internal routes stay shut until one
// is set.
bool Servicio::Impl::secreto_valido(const Json& d) {
  const Json& v = pj::at(d, "secreto");
  if (a().secreto.empty() || !v.is_string()) return false;
  return platform::crypto::constant_time_equal(v.get<std::string>(), a().secreto);
}

// The secret is checked before the route, so without it even an unknown route answers 403 and not
// 404. A new internal route belongs below that check.
Resultado Servicio::Impl::interno(const std::string& r, const Json& d) {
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

// The prize must belong to the account of the session, and a missing prize and someone else's give
// the same 404. A stored prize that does not parse becomes an empty object, whose type matches
// none of the three, so it ends in a 400.
Resultado Servicio::Impl::r_sello(const Json& d) {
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
  // Marked only after the checks have passed, so a refused request leaves the prize pending in the
  // mailbox.
  db().marcar_entregado(c->id, id);
  return ok_con({{"nombre", c->nombre}, {"premio", premio}});
}

// Only version "t" is looked up; another version still answers ok with an empty lugar. A recorded
// origin wins, and the save is parsed only when there is none: a value above 0 at torres, carta,
// completa names the tower.
Resultado Servicio::Impl::r_origen(const Json& d) {
  auto c = autenticar(d);
  if (!c) return fallo(401, MSG_SESION);
  std::string carta, version;
  if (!leer_texto(d, "carta", carta, 80) || !leer_texto(d, "version", version, 10)) return fallo(400, MSG_DATOS);
  std::string lugar;
  if (version == "t") {
    lugar = db().origen(c->id, carta);
    if (lugar.empty())
      if (auto p = db().perfil(c->id))
        if (auto j = pj::parse(*p->datos, 256))
          if (pj::get_int(pj::get_obj(pj::get_obj(*j, "torres"), carta), "completa") > 0)
            lugar = "Torre de " + nombre_adalid(a().reto, carta);
  }
  return ok_con({{"lugar", lugar}});
}

Resultado Servicio::Impl::r_son_amigos(const Json& d) {
  std::int64_t x = 0, y = 0;
  if (!leer_entero(d, "a", x) || !leer_entero(d, "b", y)) return fallo(400, MSG_DATOS);
  // Equal ids answer false without a query, so an account is never its own friend.
  return ok_con({{"amigos", x != y && db().son_amigos(x, y)}});
}

// Counts one match for both players or for neither. A motivo other than "partida" answers contada
// false before the tokens are looked at, and so do two sessions of the same account, so nobody
// advances by playing against themselves.
Resultado Servicio::Impl::r_interno_partida(const Json& d) {
  const Json& tk = pj::at(d, "tokens");
  std::string motivo;
  if (!tk.is_array() || tk.size() != 2 || !leer_texto(d, "motivo", motivo, 40)) return fallo(400, MSG_DATOS);
  if (motivo != "partida") return ok_con({{"contada", false}});
  auto a0 = autenticar(Json{{"token", tk[0]}});
  auto a1 = autenticar(Json{{"token", tk[1]}});
  if (!a0 || !a1) return fallo(401, MSG_SESION);
  if (a0->id == a1->id) return ok_con({{"contada", false}});
  // One transaction holds both counts: if the first fails the second is not tried, the lambda
  // returns false and the caller gets a 500.
  bool ok = db().transaccion([&] { return sumar_partida(a0->id) && sumar_partida(a1->id); });
  if (!ok) return fallo(500, MSG_ALMACEN);
  return ok_con({{"contada", true}});
}

}  // namespace cuentas
