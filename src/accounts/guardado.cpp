// Cloud saves with their revisions, and the mailbox of prizes.
#include "accounts/interno.h"

namespace cuentas {

namespace pj = platform::json;

Json Servicio::Impl::buzon_json(std::int64_t id) {
  Json b = Json::array();
  for (auto& it : db().buzon_pendiente(id)) {
    Json premio = pj::parse(it.premio, 32).value_or(Json::object());
    b.push_back({{"id", it.id}, {"premio", premio}, {"motivo", it.motivo}, {"texto", it.texto}});
  }
  return b;
}

void Servicio::Impl::al_buzon(std::int64_t id, const Json& premio, const std::string& motivo,
                              const std::string& texto) {
  BuzonFila b;
  b.cuenta_id = id;
  b.premio = pj::dump(premio);
  b.motivo = motivo;
  b.texto = texto;
  b.creado = ahora();
  db().agregar_buzon(b);
}

namespace {

// A save as it was stored: the text this service wrote from a JSON object.
bool es_objeto_guardado(const std::string& t) {
  return t.size() >= 2 && t.front() == '{' && t.back() == '}';
}

}  // namespace

Resultado Servicio::Impl::r_perfil_bajar(const CuentaFila& c) {
  auto p = db().perfil(c.id);
  if (!p) return ok_con({{"perfil", nullptr}, {"rev", 0}});
  // The stored text goes out as it is: a save is the largest reply of the service and the most
  // frequent read, and parsing it only to write it again would be most of the work.
  const std::string& texto = *p->datos;
  std::string rev = std::to_string(p->rev);
  Resultado r;
  r.crudo.reserve(texto.size() + 48);
  r.crudo += R"({"ok":true,"msg":"","perfil":)";
  r.crudo += es_objeto_guardado(texto) ? texto : std::string("null");
  r.crudo += R"(,"rev":)";
  r.crudo += rev;
  r.crudo += '}';
  return r;
}

Resultado Servicio::Impl::r_perfil_subir(const CuentaFila& c, const Json& d) {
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
    actual = p ? p->rev : 0;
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

Resultado Servicio::Impl::r_yo(const CuentaFila& c) {
  return ok_con({{"cuenta", registro(c)}, {"buzon", buzon_json(c.id)}});
}

Resultado Servicio::Impl::r_confirmar(const CuentaFila& c, const Json& d) {
  const Json& ids = pj::at(d, "ids");
  if (!ids.is_array() || ids.size() > 500) return fallo(400, MSG_DATOS);
  if (!db().transaccion([&] {
        for (auto& v : ids)
          if (v.is_number_integer()) db().marcar_entregado(c.id, pj::as_int(v));
        return true;
      }))
    return fallo(500, MSG_ALMACEN);
  return ok_con();
}

}  // namespace cuentas
