// Friends: requests, acceptance and removal, and the friends record every answer carries.
#include "accounts/interno.h"

namespace cuentas {

namespace pj = platform::json;

Resultado Servicio::Impl::amigos(std::int64_t id, const std::string& msg) {
  Json am = Json::array(), rec = Json::array(), env = Json::array();
  for (auto f : db().amigos(id))
    if (auto c = db().cuenta(f)) am.push_back({{"id", c->id}, {"nombre", c->nombre}, {"ultima", c->ultima}});
  for (auto f : db().solicitudes_recibidas(id))
    if (auto c = db().cuenta(f)) rec.push_back({{"id", c->id}, {"nombre", c->nombre}});
  for (auto f : db().solicitudes_enviadas(id))
    if (auto c = db().cuenta(f)) env.push_back({{"id", c->id}, {"nombre", c->nombre}});
  return ok_con({{"msg", msg}, {"amigos", am}, {"recibidas", rec}, {"enviadas", env}});
}

Resultado Servicio::Impl::r_agregar(const CuentaFila& c, const Json& d) {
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

Resultado Servicio::Impl::r_responder(const CuentaFila& c, const Json& d) {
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

Resultado Servicio::Impl::r_eliminar(const CuentaFila& c, const Json& d) {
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

}  // namespace cuentas
