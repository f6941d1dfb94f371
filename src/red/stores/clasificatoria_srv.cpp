/*
 * Keeps the ladder records in `jugadores_` and applies the rules of `Clasificatoria` to them.
 * Mutating paths go through `estado`, which creates, completes and moves a record to the current
 * season before anyone reads it. `cargar` has to run first, since the season number is counted
 * from `inicio_`. Only `cargar`, `aplicar` and `reintentar` lead to a write here; a record touched
 * by a "rango" request waits in memory for the next one. `resultado_torneo` stands apart and uses
 * no store state.
 */
#include "red/stores/clasificatoria_srv.h"

#include <algorithm>

#include "platform/core/text.h"
#include "player_data/clasificatoria.h"

namespace red::tiendas {

namespace C = Clasificatoria;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_num;
using platform::json::get_str;

// `reloj` is copied into `archivo_`, not moved, because the next initializer still reads it.
TiendaClasif::TiendaClasif(std::string ruta, Reloj reloj)
    : archivo_(std::move(ruta), reloj), reloj_(reloj ? reloj : reloj_del_sistema()) {}

void TiendaClasif::cargar() {
  // A document whose "jugadores" is null passes as well as one with an object; any other type
  // makes the archive set the file aside.
  Json d = archivo_.cargar([](const Json& doc) {
    const Json& j = platform::json::at(doc, "jugadores");
    return j.is_null() || j.is_object();
  });
  jugadores_ = platform::json::get_obj(d, "jugadores");
  inicio_ = get_int(d, "inicio");
  // With no usable start date the season clock begins now. It is saved at once, or each restart
  // would begin Season 1 again.
  if (inicio_ <= 0) {
    inicio_ = reloj_();
    guardar();
  }
  log_servidor(platform::fmt("Clasificatoria: %d jugadores, Temporada %d.",
                             {static_cast<long long>(jugadores_.size()), temporada()}));
}

bool TiendaClasif::guardar() {
  Json d = Json::object();
  d["inicio"] = inicio_;
  d["jugadores"] = jugadores_;
  return archivo_.guardar(d);
}

bool TiendaClasif::reintentar() {
  // With nothing pending this reports success without writing.
  return archivo_.pendiente() ? guardar() : true;
}

int TiendaClasif::temporada() const {
  return C::temporada_de(inicio_, reloj_());
}

// Returns a reference into `jugadores_`, so callers change the record in place and must call
// `guardar` themselves.
Json& TiendaClasif::estado(std::int64_t cuenta, const std::string& nombre) {
  std::string clave = std::to_string(cuenta);
  Json& r = jugadores_[clave];
  if (!r.is_object()) r = Json::object();
  const Json fresco = C::nuevo();
  // Only absent fields are filled in, so a record stored with fewer fields keeps its values. This
  // comes before `cambiar_temporada`, which then works on a complete record.
  for (const auto& [k, v] : fresco.items())
    if (!r.contains(k)) r[k] = v;
  r["nombre"] = nombre;
  C::cambiar_temporada(r, temporada());
  return r;
}

int TiendaClasif::division(std::int64_t cuenta, const std::string& nombre) {
  // Guests leave before `estado`, which would otherwise create a record under their number.
  if (cuenta <= 0) return 0;
  return static_cast<int>(get_int(estado(cuenta, nombre), "div"));
}

int TiendaClasif::division(std::int64_t cuenta) {
  if (cuenta <= 0) return 0;
  // `estado` overwrites the stored name with the one it is given, so the current name is read
  // first and handed back.
  std::string nombre = get_str(platform::json::get_obj(jugadores_, std::to_string(cuenta)), "nombre");
  return division(cuenta, nombre);
}

namespace {
// Grand Masters of the current season, most points first.
std::vector<std::pair<std::string, const Json*>> grandes(const Json& jugadores, int temporada) {
  std::vector<std::pair<std::string, const Json*>> v;
  // Records still marked with another season are left out: this walk is read-only and cannot bring
  // them up to date. The pointers stay good only while `jugadores` is unchanged.
  for (const auto& [k, r] : jugadores.items())
    if (get_int(r, "div") >= C::GRAN_MAESTRO && get_int(r, "temporada") == temporada) v.emplace_back(k, &r);
  // The sort is stable, so equal points keep the order of the records: 120, 90 and 90 points take
  // places 1, 2 and 3.
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return get_int(*a.second, "gm_pts") > get_int(*b.second, "gm_pts");
  });
  return v;
}
}  // namespace

// Places count from 1; 0 means the account is not a Grand Master of the current season.
int TiendaClasif::posicion_gm(std::int64_t cuenta) const {
  auto v = grandes(jugadores_, temporada());
  std::string clave = std::to_string(cuenta);
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i].first == clave) return static_cast<int>(i + 1);
  return 0;
}

Json TiendaClasif::rango(std::int64_t cuenta, const std::string& nombre, bool abierta, const Json& resultado) {
  // A copy is enough for the message, and `estado` has already applied any season change to it.
  const Json r = estado(cuenta, nombre);
  int div = static_cast<int>(get_int(r, "div"));
  int t = temporada();
  Json m = Json::object();
  m["t"] = "rango";
  m["div"] = div;
  m["pts"] = get_int(r, "pts");
  m["req"] = C::requisito(div);
  m["racha"] = get_int(r, "racha");
  m["proteccion"] = get_bool(r, "proteccion");
  m["gm_pts"] = get_int(r, "gm_pts");
  m["ganadas"] = get_int(r, "ganadas");
  m["perdidas"] = get_int(r, "perdidas");
  m["temporada"] = t;
  m["fin_temporada"] = C::fin_temporada(inicio_, t);
  m["titulos"] = platform::json::get_arr(r, "titulos");
  m["historial"] = platform::json::get_arr(r, "historial");
  m["abierta"] = abierta;
  if (div >= C::GRAN_MAESTRO) m["posicion"] = posicion_gm(cuenta);
  if (resultado.is_object()) m["resultado"] = resultado;
  return m;
}

Json TiendaClasif::ranking() const {
  Json lista = Json::array();
  for (const auto& [k, r] : grandes(jugadores_, temporada())) {
    if (lista.size() >= MAX_RANKING) break;
    lista.push_back({{"nombre", get_str(*r, "nombre", "?")}, {"pts", get_int(*r, "gm_pts")}});
  }
  return {{"t", "ranking"}, {"temporada", temporada()}, {"lista", std::move(lista)}};
}

std::optional<Json> TiendaClasif::atender(std::int64_t cuenta, const std::string& nombre, const Json& m, bool abierta) {
  std::string t = get_str(m, "t");
  if (t == "ranking") return ranking();
  if (t == "rango" && cuenta > 0) return rango(cuenta, nombre, abierta);
  return std::nullopt;
}

std::vector<std::optional<Json>> TiendaClasif::aplicar(const std::vector<Asiento>& asientos, int ganador,
                                                       bool abierta) {
  std::vector<std::optional<Json>> salida(asientos.size());
  for (std::size_t i = 0; i < asientos.size(); ++i) {
    const Asiento& a = asientos[i];
    // Empty seats, bots and guests have no record to change; their entry in `salida` stays empty,
    // so indexes still match the seats. A player who beats a bot still gets the win.
    if (!a.presente || a.es_bot || a.cuenta <= 0) continue;
    Json& r = estado(a.cuenta, a.nombre);
    // Read before `ganar` or `perder`, which change the record in place.
    int antes = static_cast<int>(get_int(r, "div"));
    bool gana = static_cast<int>(i) == ganador;
    C::Resultado res = gana ? C::ganar(r) : C::perder(r);
    Json rj = res.a_json();
    rj["antes"] = antes;
    log_servidor(platform::fmt("Clasificatoria: %s %s (%+d) → %s.", {a.nombre, gana ? "gana" : "pierde", res.delta,
                                                                     C::nombre(static_cast<int>(get_int(r, "div")))}));
    salida[i] = rango(a.cuenta, a.nombre, abierta, rj);
  }
  // A failed write does not undo the results: the archive stays pending and `reintentar` can write
  // them later.
  guardar();
  return salida;
}

// The parameters are taken by value because the coroutine suspends at the service call and needs
// them after the caller's own variables may be gone.
platform::Task<std::optional<Json>> resultado_torneo(LlamadaCuentas cuentas, std::string token, std::string nombre,
                                                     bool gano, std::string motivo, int rondas) {
  std::optional<Json> salida;
  if (!cuentas || token.empty()) co_return salida;
  Json cuerpo = {{"token", token}, {"gano", gano}, {"motivo", motivo}, {"rondas", rondas}};
  Json r = co_await cuentas("interno/torneo", std::move(cuerpo));
  bool contada = get_bool(r, "contada");
  // The log shows "+3" for a counted result worth 3 points, otherwise the service's message, or
  // "no cuenta" when it sent none.
  std::string veredicto;
  if (contada)
    veredicto = "+" + std::to_string(get_int(r, "puntos"));
  else if (!get_str(r, "msg").empty())
    veredicto = get_str(r, "msg");
  else
    veredicto = "no cuenta";
  log_servidor(platform::fmt("Reto: %s %s (%s) → %s.", {nombre, gano ? "gana" : "pierde", motivo, veredicto}));
  // A reply without `contada` has been logged above but yields no message for the player.
  if (r.is_object() && r.contains("contada")) {
    Json m = Json::object();
    m["t"] = "torneo_res";
    m["contada"] = contada;
    m["puntos"] = get_int(r, "puntos");
    m["en_bloque"] = get_int(r, "en_bloque");
    m["por_bloque"] = get_int(r, "por_bloque", 10);
    m["racha"] = get_int(r, "racha");
    m["msg"] = get_str(r, "msg");
    salida = std::move(m);
  }
  co_return salida;
}

}  // namespace red::tiendas
