/*
 * Issues graded cards, moves them between owners and answers the players' requests about them.
 * `atender` dispatches on the request's "t" and changes `datos_` in memory; its `hecho` step then
 * saves, or puts the earlier copy back. `premio` follows the same copy, change, save or restore
 * order for prize cards. Both answer through `publica`, the view that leaves out the owner digest
 * and the gift digest. The constructor loads the file, so the object is ready for use once built.
 */
#include "red/stores/registro_cartas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/crypto.h"
#include "platform/core/text.h"

namespace red::tiendas {

using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_num;
using platform::json::get_str;

// A requested card must name one of these versions. Those also listed in `ALTERNATIVAS` are graded
// from `NOTAS_ALT`, the rest from `NOTAS`.
const std::vector<std::string> RegistroCartas::VERSIONES = {"b", "e", "ef", "d", "a", "alt", "alt_f", "m", "t"};
const std::vector<std::string> RegistroCartas::ALTERNATIVAS = {"alt", "alt_f", "m", "t"};
const std::vector<std::pair<double, double>> RegistroCartas::NOTAS = {
    {1.0, 1.0}, {1.5, 1.2}, {2.0, 1.6}, {2.5, 2.2}, {3.0, 3.0}, {3.5, 4.0}, {4.0, 5.2},
    {4.5, 6.4}, {5.0, 7.6}, {5.5, 8.6}, {6.0, 9.2}, {6.5, 9.2}, {7.0, 8.6}, {7.5, 7.4},
    {8.0, 6.0}, {8.5, 4.4}, {9.0, 2.8}, {9.5, 1.4}, {10.0, 0.5}};
// These weights add up to 100, so each reads as a percentage; the lowest grade possible here is
// 7.5.
const std::vector<std::pair<double, double>> RegistroCartas::NOTAS_ALT = {{7.5, 30.0}, {8.0, 25.0}, {8.5, 19.0},
                                                                          {9.0, 14.0}, {9.5, 8.5},  {10.0, 3.5}};

namespace {
bool en(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}
std::string nombre_de(const Json& m) {
  std::string n = get_str(m, "nombre", "Jugador");
  return recortar(n, 20);
}
}  // namespace

// `reloj` is copied into `archivo_` so that it can still be tested for `reloj_`; `cargar` runs
// once both are set.
RegistroCartas::RegistroCartas(std::string ruta, Reloj reloj)
    : archivo_(std::move(ruta), reloj), reloj_(reloj ? reloj : reloj_del_sistema()) {
  cargar();
}

void RegistroCartas::cargar() {
  datos_ = archivo_.cargar([](const Json& d) { return d.contains("cartas") && d["cartas"].is_object(); });
  // The empty object given for a missing or set-aside file has not passed the check above, so the
  // section is added here. Later code indexes it without testing.
  if (!datos_.contains("cartas")) datos_["cartas"] = Json::object();
  // A malformed "avisos" costs only the notices, not the whole registry. It may be absent
  // afterwards: "cal_canjear" creates it on demand.
  if (datos_.contains("avisos") && !datos_["avisos"].is_object()) datos_.erase("avisos");
}

bool RegistroCartas::guardar() {
  return archivo_.guardar(datos_);
}

std::string RegistroCartas::dueno_de(const std::string& llave) {
  return platform::crypto::sha256_hex(llave);
}

// Takes `u` as a point along the summed weights and subtracts each weight until it reaches zero.
// With `NOTAS_ALT` and u = 0.6, x goes 60, 30, 5, -14, which gives 8.5. The table must not be
// empty.
double RegistroCartas::nota_de_tabla(const std::vector<std::pair<double, double>>& tabla, double u) {
  double suma = 0;
  for (const auto& [n, w] : tabla) suma += w;
  double x = u * suma;
  for (const auto& [n, w] : tabla) {
    x -= w;
    if (x <= 0) return n;
  }
  // Reached only if rounding leaves x a hair above zero after the last weight.
  return tabla.back().first;
}

double RegistroCartas::nota(const std::string& version) const {
  return nota_de_tabla(en(ALTERNATIVAS, version) ? NOTAS_ALT : NOTAS, azar_seguro());
}

std::string RegistroCartas::codigo_nuevo() const {
  std::string c;
  // Draws again while the code is taken, so an existing card is never overwritten.
  do c = codigo_seguro("LMR", LETRAS);
  while (datos_["cartas"].contains(c));
  return c;
}

Json RegistroCartas::publica(const std::string& codigo, const std::string& llave) const {
  const Json& cartas = datos_["cartas"];
  auto it = cartas.find(codigo);
  // An unknown code gives an empty object, not an error.
  if (it == cartas.end() || !it->is_object()) return Json::object();
  const Json& r = *it;
  // Without a key nobody is the owner, so the plain public view has `mia` false.
  bool mia = !llave.empty() && get_str(r, "dueno") == dueno_de(llave);
  Json p = Json::object();
  p["codigo"] = codigo;
  p["carta"] = get_str(r, "carta");
  p["version"] = get_str(r, "version");
  p["nota"] = get_num(r, "nota");
  p["nombre"] = get_str(r, "nombre");
  p["fecha"] = get_str(r, "fecha");
  // Whether a card is up for giving is its owner's business: others see it as any other card.
  std::string estado = get_str(r, "estado", "activa");
  p["estado"] = (estado == "regalo" && !mia) ? std::string("activa") : estado;
  p["promo"] = get_str(r, "promo");
  p["lugar"] = get_str(r, "lugar");
  p["campeon"] = get_bool(r, "campeon");
  p["mia"] = mia;
  return p;
}

Json RegistroCartas::cartas_de(const std::string& llave) const {
  Json v = Json::array();
  std::string d = dueno_de(llave);
  // Walks the whole registry, since cards are keyed by code and there is no index by owner.
  for (const auto& [codigo, r] : datos_["cartas"].items())
    if (get_str(r, "dueno") == d) v.push_back(publica(codigo, llave));
  return v;
}

Json RegistroCartas::con_pid(const Json& m, Json r) const {
  r["pid"] = get_int(m, "pid");
  return r;
}

Json RegistroCartas::error(const Json& m, const std::string& msg) const {
  Json r = Json::object();
  r["t"] = "cal_error";
  r["msg"] = msg;
  return con_pid(m, std::move(r));
}

// Refusals return before `datos_` is touched, so only `hecho` needs to roll back. The long `llave`
// is required for everything except checking a card by its code.
Json RegistroCartas::atender(const Json& m) {
  std::string llave = get_str(m, "llave");
  std::string t = get_str(m, "t");
  if (t != "cal_verificar" && llave.size() < MIN_LLAVE) return error(m, "Perfil sin llave de cuenta.");
  std::string dueno = dueno_de(llave);
  std::int64_t hoy = reloj_();
  // Restored when a change cannot be written (reads need no copy).
  Json antes = (t == "cal_verificar" || t == "cal_mias") ? Json() : datos_;
  // Runs at most once per request, as it moves `antes` away on failure. The restore also
  // invalidates `cartas`, so callers return its result straight away.
  auto hecho = [&](const char* tipo, const std::string& codigo, const std::string& regalo = "") {
    if (!guardar()) {
      datos_ = std::move(antes);
      return error(m, "No se pudo guardar el cambio: inténtalo de nuevo.");
    }
    Json r = Json::object();
    r["t"] = tipo;
    r["c"] = publica(codigo, llave);
    if (!regalo.empty()) r["regalo"] = regalo;
    return con_pid(m, std::move(r));
  };
  Json& cartas = datos_["cartas"];
  std::string codigo = normalizar_codigo(get_str(m, "codigo"));

  if (t == "cal_pedir") {
    // Trimmed before the cut, so outer spaces do not use up the 40 code points and a name of
    // spaces alone is refused as empty.
    std::string carta = recortar(platform::trim(get_str(m, "carta")), 40);
    std::string version = get_str(m, "version");
    if (carta.empty() || !en(VERSIONES, version)) return error(m, "Carta inválida.");
    // The limit is per owner, card and version. With 40 copies held the next request is refused,
    // while another version of the same card may still be graded.
    int n = 0;
    for (const auto& [c, r] : cartas.items())
      if (get_str(r, "dueno") == dueno && get_str(r, "carta") == carta && get_str(r, "version") == version) ++n;
    if (n >= MAX_POR_VERSION) return error(m, "Llegaste al máximo de copias calificadas de esta carta.");
    std::string nuevo = codigo_nuevo();
    Json r = Json::object();
    r["carta"] = carta;
    r["version"] = version;
    r["nota"] = nota(version);
    r["dueno"] = dueno;
    r["nombre"] = nombre_de(m);
    r["fecha"] = fecha_utc(hoy);
    r["estado"] = "activa";
    std::string lugar = get_str(m, "lugar");
    if (!lugar.empty()) r["lugar"] = recortar(lugar, 48);
    cartas[nuevo] = std::move(r);
    return hecho("cal_hecha", nuevo);
  }
  if (t == "cal_mias") {
    Json avisos = Json::array();
    // With no notices waiting nothing is written. If the write fails, this reply still carries
    // them and they also go back into memory.
    if (datos_.contains("avisos") && datos_["avisos"].contains(dueno)) {
      avisos = datos_["avisos"][dueno];
      datos_["avisos"].erase(dueno);
      // Notices not taken off the disk are handed out again next time rather than lost.
      if (!guardar()) datos_["avisos"][dueno] = avisos;
    }
    Json r = Json::object();
    r["t"] = "cal_lista";
    r["cartas"] = cartas_de(llave);
    r["avisos"] = avisos.is_array() ? avisos : Json::array();
    return con_pid(m, std::move(r));
  }
  if (t == "cal_regalar" || t == "cal_retener") {
    // The code is tested with `contains` first because indexing a missing one would insert an
    // empty record. Unknown codes and other people's cards get the same answer.
    if (!cartas.contains(codigo) || get_str(cartas[codigo], "dueno") != dueno) return error(m, "Esa carta no es tuya.");
    Json& c = cartas[codigo];
    if (t == "cal_retener") {
      c["estado"] = "activa";
      c.erase("regalo");  // the gift code given out no longer works
      return hecho("cal_hecha", codigo);
    }
    // Each giving makes a new one-time code, shown to the giver only; the last one stops working.
    std::string clave = codigo_regalo("LMR", LETRAS);
    c["estado"] = "regalo";
    // Only the digest is stored; the code itself exists in this reply alone and cannot be shown
    // again later.
    c["regalo"] = digesto_regalo(clave);
    return hecho("cal_hecha", codigo, clave);
  }
  if (t == "cal_canjear") {
    // A card is claimed with the gift code its owner was given, never with its public code,
    // which slabs show to anyone.
    std::string de_regalo = dado_con(cartas, codigo, "regalo");
    if (de_regalo.empty()) {
      // No offered card matched, so the typed text is tried as a public code, just to choose the
      // most helpful refusal.
      if (!cartas.contains(codigo)) return error(m, platform::fmt("No existe una carta con el código %s.", {codigo}));
      if (get_str(cartas[codigo], "dueno") == dueno) return error(m, "Esa carta ya es tuya.");
      return error(m, "Para recibir una carta hace falta el código de regalo que te dio su dueño.");
    }
    // From here `codigo` is the card's public code, not the gift code that was typed.
    codigo = de_regalo;
    const Json r = cartas[codigo];
    std::string previo = get_str(r, "dueno");
    // An owner using their own gift code changes nothing: the card stays up for giving and the
    // code still works.
    if (previo == dueno) return error(m, "Esa carta ya es tuya.");
    std::string nombre = nombre_de(m);
    Json aviso = Json::object();
    aviso["carta"] = get_str(r, "carta");
    aviso["version"] = get_str(r, "version");
    aviso["nota"] = get_num(r, "nota");
    aviso["codigo"] = codigo;
    aviso["para"] = nombre;
    aviso["fecha"] = fecha_utc(hoy);
    if (!datos_.contains("avisos")) datos_["avisos"] = Json::object();
    // The notice is filed under the previous owner's digest and waits for that owner's next
    // "cal_mias". Beyond 30 the oldest go first.
    Json& lista = datos_["avisos"][previo];
    if (!lista.is_array()) lista = Json::array();
    lista.push_back(std::move(aviso));
    while (lista.size() > static_cast<std::size_t>(MAX_AVISOS)) lista.erase(lista.begin());
    // Looked up again after "avisos" may have been added to the document, instead of relying on
    // the earlier reference.
    Json& rr = datos_["cartas"][codigo];
    rr["dueno"] = dueno;
    rr["nombre"] = nombre;
    rr["estado"] = "activa";
    // Together with the state going back to "activa", this uses up the gift code: a second claim
    // finds no match.
    rr.erase("regalo");
    rr["fecha_cambio"] = fecha_utc(hoy);
    return hecho("cal_recibida", codigo);
  }
  if (t == "cal_verificar") {
    if (!cartas.contains(codigo)) return error(m, platform::fmt("No existe una carta con el código %s.", {codigo}));
    Json r = Json::object();
    r["t"] = "cal_info";
    r["c"] = publica(codigo, llave);
    return con_pid(m, std::move(r));
  }
  return error(m, "Pedido desconocido.");
}

Json RegistroCartas::premio(const std::string& llave, const std::string& nombre, const Json& p,
                            const std::string& origen) {
  // A repeated call with the same origin returns the card made the first time, so a retry cannot
  // mint a second one. If that card has since been given away, `mia` comes back false.
  for (const auto& [codigo, r] : datos_["cartas"].items())
    if (get_str(r, "origen") == origen) return publica(codigo, llave);
  const std::string pedida = get_str(p, "version", "e");
  // An unknown version falls back to "e" rather than failing the prize.
  const std::string version = en(VERSIONES, pedida) ? pedida : std::string(1, 'e');
  std::string tipo = get_str(p, "tipo");
  bool campeon = tipo == "campeon";
  // Prizes get this grade unless their type is "sellada", which takes the given grade or rolls
  // one.
  double n = NOTA_S;
  if (tipo == "sellada") {
    const Json& v = platform::json::at(p, "nota");
    if (v.is_number()) {
      // Rounds to the nearest half, then limits the range: 8.3 becomes 16.6, 17 and finally 8.5,
      // while 12 ends as 10.
      n = std::round(v.get<double>() * 2.0) / 2.0;
      n = std::clamp(n, 1.0, 10.0);
    } else {
      n = nota(version);
    }
  }
  Json antes = datos_;
  std::string codigo = codigo_nuevo();
  Json r = Json::object();
  r["carta"] = recortar(get_str(p, "carta"), 40);
  r["version"] = version;
  r["nota"] = n;
  r["dueno"] = dueno_de(llave);
  r["nombre"] = recortar(nombre, 20);
  r["fecha"] = fecha_utc(reloj_());
  r["estado"] = "activa";
  r["origen"] = origen;
  // Sealed prizes stop at 10.0, below `NOTA_S`, so they never carry a promo text, and neither does
  // a champion card.
  r["promo"] = (n >= NOTA_S && !campeon) ? recortar(get_str(p, "promo"), 24) : std::string();
  std::string lugar = get_str(p, "lugar");
  if (!lugar.empty()) r["lugar"] = recortar(lugar, 48);
  if (campeon) r["campeon"] = true;
  datos_["cartas"][codigo] = std::move(r);
  if (!guardar()) {
    // The caller can tell a failed write by the empty object and may call again with the same
    // origin.
    datos_ = std::move(antes);
    return Json::object();
  }
  return publica(codigo, llave);
}

}  // namespace red::tiendas
