/*
 * Takes one registry request at a time and turns it into one JSON answer. After the rate limit,
 * requests whose type starts with "cal_prod_" go to the product registry, prize claims go first to
 * the accounts service and then to the card registry, and the rest go to the card registry. The
 * sender's known name replaces the one in the message on the way. Both registries live in the same
 * folder, are created on first use and then stay for the life of the object.
 */
#include "red/stores/registros.h"

#include <chrono>
#include <cmath>

#include "platform/core/text.h"

namespace red::tiendas {

using platform::json::get_int;
using platform::json::get_num;
using platform::json::get_str;

namespace {
std::int64_t ms_monotonos() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
Json error(const Json& m, const std::string& msg) {
  return {{"t", "cal_error"}, {"pid", get_int(m, "pid")}, {"msg", msg}};
}
// An empty folder gives the bare file name, and a trailing slash is not doubled: "datos" and
// "datos/" both give "datos/productos.json".
std::string unir(const std::string& carpeta, const std::string& nombre) {
  if (carpeta.empty()) return nombre;
  return carpeta.back() == '/' ? carpeta + nombre : carpeta + "/" + nombre;
}
}  // namespace

// The S test comes first, so a whole number at or above the threshold still reads "S". Below it,
// 8.0 gives "8" and 8.5 gives "8.5".
std::string texto_nota(double n) {
  if (n >= RegistroCartas::NOTA_S) return "S";
  if (n == std::floor(n)) return std::to_string(static_cast<int>(n));
  char b[16];
  std::snprintf(b, sizeof b, "%.1f", n);
  return b;
}

Registros::Registros(Config c) : cfg_(std::move(c)) {
  // An empty std::function throws when called, so missing clocks are replaced here, before the
  // first request can use them.
  if (!cfg_.ahora_ms) cfg_.ahora_ms = ms_monotonos;
  if (!cfg_.reloj) cfg_.reloj = reloj_del_sistema();
}

RegistroCartas& Registros::cartas() {
  if (!cartas_) cartas_ = std::make_unique<RegistroCartas>(unir(cfg_.carpeta, "calificadas.json"), cfg_.reloj);
  return *cartas_;
}

RegistroProductos& Registros::productos() {
  if (!productos_) productos_ = std::make_unique<RegistroProductos>(unir(cfg_.carpeta, "productos.json"), cfg_.reloj);
  return *productos_;
}

bool Registros::admitir(int conexion) {
  // An existing window is left as it is; the limits passed here matter only on a connection's
  // first request.
  auto it = pedidos_.try_emplace(conexion, MAX_PEDIDOS, VENTANA_MS).first;
  return it->second.admitir(cfg_.ahora_ms());
}

void Registros::olvidar(int conexion) {
  pedidos_.erase(conexion);
}

platform::Task<Json> Registros::atender(Remitente r, Json m) {
  // Without a callback the connection counts as open. The captured r is a by-value parameter kept
  // in the coroutine frame, so the reference holds across each co_await.
  auto vivo = [&] { return !r.vivo || r.vivo(); };
  if (!m.is_object()) co_return Json();
  if (cfg_.limitar && !admitir(r.id)) co_return error(m, "Demasiados pedidos: espera un momento.");
  cartas();
  std::string t = get_str(m, "t");
  if (t.rfind("cal_prod_", 0) == 0) {
    m["nombre"] = r.nombre;
    Json a = productos().atender(m, cfg_.productos_prueba);
    std::string ta = get_str(a, "t");
    // The prefix "cal_prod_" has 9 characters, so "cal_prod_abierto" is logged as "abierto".
    if (ta == "cal_prod_abierto" || ta == "cal_prod_recibido" || ta == "cal_prod_cartas")
      log_servidor(
          platform::fmt("Producto %s: %s.", {ta.substr(9), get_str(platform::json::at(a, "p"), "codigo", "?")}));
    co_return a;
  }
  if (t == "cal_premio") {
    std::string llave = get_str(m, "llave");
    if (!cfg_.cuentas || llave.size() < RegistroCartas::MIN_LLAVE)
      co_return error(m, "Las cartas selladas solo se entregan en el servidor oficial.");
    std::int64_t buzon = get_int(m, "buzon");
    Json cuerpo = Json::object();
    cuerpo["token"] = get_str(m, "cuenta");
    cuerpo["buzon"] = buzon;
    Json resp = co_await cfg_.cuentas("interno/sello", std::move(cuerpo));
    if (!vivo()) co_return Json();
    if (!platform::json::get_bool(resp, "ok"))
      co_return error(m, get_str(resp, "msg", "No se pudo entregar la carta sellada."));
    Json c = cartas().premio(llave, get_str(resp, "nombre", r.nombre), platform::json::get_obj(resp, "premio"),
                             "buzon:" + std::to_string(buzon));
    if (c.empty()) co_return error(m, "No se pudo entregar la carta sellada.");
    log_servidor(platform::fmt(
        "Carta sellada de premio %s: %s (%s) nota %s.",
        {get_str(c, "codigo"), get_str(c, "carta"), get_str(c, "version"), texto_nota(get_num(c, "nota"))}));
    co_return Json{{"t", "cal_hecha"}, {"pid", get_int(m, "pid")}, {"c", c}};
  }
  // A card's place comes only from the accounts service, and its owner's name is the one the
  // connection was identified with, not one the request makes up.
  m.erase("lugar");
  m["nombre"] = r.nombre;
  if (t == "cal_pedir" && get_str(m, "version") == "t" && cfg_.cuentas) {
    // The confirmed token wins; the one in the message is used only for a sender without it.
    std::string token = !r.token.empty() ? r.token : get_str(m, "cuenta");
    if (!token.empty()) {
      Json cuerpo = Json::object();
      cuerpo["token"] = token;
      cuerpo["carta"] = get_str(m, "carta");
      cuerpo["version"] = "t";
      Json o = co_await cfg_.cuentas("interno/origen", std::move(cuerpo));
      if (!vivo()) co_return Json();
      std::string lugar = get_str(o, "lugar");
      // With no place in the reply the request still goes on, but without "lugar", because the
      // sender's own value was erased above.
      if (!lugar.empty()) m["lugar"] = lugar;
    }
  }
  Json a = cartas().atender(m);
  std::string ta = get_str(a, "t");
  // Gifts and withholdings stay out of this log even when their answer has one of these two types.
  if ((ta == "cal_hecha" || ta == "cal_recibida") && t != "cal_regalar" && t != "cal_retener") {
    const Json& c = platform::json::at(a, "c");
    log_servidor(platform::fmt(
        "Carta calificada %s: %s (%s) nota %s.",
        {get_str(c, "codigo"), get_str(c, "carta"), get_str(c, "version"), texto_nota(get_num(c, "nota"))}));
  }
  co_return a;
}

}  // namespace red::tiendas
