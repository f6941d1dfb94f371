/*
 * `tirar` rolls a pack from card pools filtered out of the catalogue and moves the pity counters
 * in the record it is given. Bundles and boxes call it in a loop on one record and force a late
 * pack when the promised card has not come up. The product half sends coroutine requests through
 * the installed `Pedidor` and passes the records in replies to `aplicar`, which keeps the
 * in-memory list in step.
 */
#include "player_data/sobres.h"

#include <map>

#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "player_data/cartas.h"
#include "player_data/perfil.h"

namespace Sobres {

using platform::Rng;
using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_obj;
using platform::json::get_str;

// The values add up to 100, with running totals 70, 92, 99, 99.975 and 100. The names double as
// counter keys and select the pool in `pool_de`.
const std::vector<std::pair<std::string, double>> PROB = {
    {"elite_foil", 70}, {"dominio_foil", 22}, {"adalid_foil", 7}, {"alt", 0.975}, {"alt_firmada", 0.025}};
const std::vector<std::string> ALT = {"alt", "alt_firmada"};

namespace {
// The two `sin_` keys count packs since the last hit and drive pity. A rarity added to `PROB`
// needs its key here, or fresh records lack its counter.
const std::vector<const char*> CONTADORES = {"abiertos",    "sin_adalid", "sin_full",    "elite_foil", "dominio_foil",
                                             "adalid_foil", "alt",        "alt_firmada", "god_pack"};
std::string buscar(const std::map<std::string, std::string>& t, const std::string& k, const std::string& def) {
  auto it = t.find(k);
  return it == t.end() ? def : it->second;
}
void mas(Json& e, const char* k, std::int64_t n = 1) {
  e[k] = get_int(e, k) + n;
}

struct Pools {
  std::vector<Cartas::Entrada> basicas, elites, dominios, adalides, alts;
};
// Built once per catalogue (resource packages are mounted before any roll).
const Pools& pools() {
  // Keyed by the catalogue's generation: a new number rebuilds the pools in place, so entries must
  // be copied out, not held by reference.
  static Pools p;
  static std::uint64_t hecho = 0;
  if (hecho == Cartas::generacion()) return p;
  hecho = Cartas::generacion();
  p = Pools{};
  std::vector<std::string> vistos;
  for (const Cartas::Entrada& c : Cartas::catalogo()) {
    if (c.cat == "Básica") p.basicas.push_back(c);
    if (c.cat == "Élite") p.elites.push_back(c);
    if (c.cat == "Dominio") p.dominios.push_back(c);
    if (c.cat == "Adalid") p.adalides.push_back(c);
    // Only the first entry of an id may join `alts`, so repeated ids don't raise a card's odds.
    bool visto = std::find(vistos.begin(), vistos.end(), c.id) != vistos.end();
    if (!visto && platform::paths::resource_exists("assets/cards/alt/" + c.id + ".webp")) p.alts.push_back(c);
    vistos.push_back(c.id);
  }
  // With no alternate pictures at all, an alt roll draws from the whole catalogue.
  if (p.alts.empty()) p.alts = Cartas::catalogo();
  return p;
}
Cartas::Entrada elegir(const std::vector<Cartas::Entrada>& v, Rng& rng) {
  if (v.empty()) return {"", "", "b"};
  return v[rng.below(v.size())];
}
const std::vector<Cartas::Entrada>& pool_de(const Pools& p, const std::string& rareza) {
  if (rareza == "dominio_foil") return p.dominios;
  if (rareza == "adalid_foil") return p.adalides;
  if (es_alt(rareza)) return p.alts;
  return p.elites;
}
bool es_adalid(const std::string& id) {
  return Cartas::tipo(id) == "adalid";
}
Json carta(const Cartas::Entrada& c, const std::string& rareza, bool especial) {
  Json j = {{"id", c.id}, {"suf", c.suf}, {"rareza", rareza}, {"foil", especial}, {"especial", especial}};
  return j;
}

// Four cards roll on the bare odds and the fifth with pity. Rarity totals grow per card, but the
// pity counters move once, after the loop, so the fifth is judged on the counts from before this
// pack.
Json god_pack(Json& e, const Pools& p, Rng& rng) {
  Json sobre = Json::array();
  bool alt = false, adalid = false;
  for (int i = 0; i < 5; ++i) {
    std::string r = i < 4 ? rareza_libre(rng) : rareza_especial(e, rng);
    Cartas::Entrada c = elegir(pool_de(p, r), rng);
    Json j = carta(c, r, true);
    j["god"] = true;
    sobre.push_back(j);
    mas(e, r.c_str());
    alt = alt || es_alt(r);
    adalid = adalid || r == "adalid_foil" || (es_alt(r) && es_adalid(c.id));
  }
  mas(e, "abiertos");
  mas(e, "god_pack");
  e["sin_full"] = alt ? 0 : get_int(e, "sin_full") + 1;
  e["sin_adalid"] = adalid ? 0 : get_int(e, "sin_adalid") + 1;
  return sobre;
}
}  // namespace

std::string NOMBRE(const std::string& r) {
  static const std::map<std::string, std::string> t = {{"basica", "Básica"},
                                                       {"elite", "Élite"},
                                                       {"elite_foil", "Élite"},
                                                       {"dominio_foil", "Dominio"},
                                                       {"adalid_foil", "Adalid"},
                                                       {"alt", "Arte alternativo"},
                                                       {"alt_firmada", "Arte alternativo · Firmada"}};
  return buscar(t, r, r);
}
std::string COLOR(const std::string& r) {
  static const std::map<std::string, std::string> t = {
      {"basica", "#c9c3b0"},      {"elite", "#e7c33c"}, {"elite_foil", "#5fd4ff"}, {"dominio_foil", "#b07cff"},
      {"adalid_foil", "#ffd75e"}, {"alt", "#ff7ad9"},   {"alt_firmada", "#fff4c7"}};
  return buscar(t, r, "#c9c3b0");
}
std::string NOMBRE_PRODUCTO(const std::string& tipo) {
  static const std::map<std::string, std::string> t = {{"sobre", "Sobre"},
                                                       {"bundle", "Bundle de 6 sobres"},
                                                       {"caja", "Caja de 12 sobres"},
                                                       {"case", "Case de 12 cajas"}};
  return buscar(t, tipo, tipo);
}
bool es_alt(const std::string& r) {
  return r == "alt" || r == "alt_firmada";
}

Json estado_vacio() {
  Json e = Json::object();
  for (const char* k : CONTADORES) e[k] = 0;
  return e;
}

// Takes the first rarity whose running total exceeds the roll: 95 passes 70 and 92 and stops at
// 99, giving `adalid_foil`. The final return covers rounding in the sum.
std::string rareza_libre(Rng& rng) {
  double r = rng.randf() * 100.0, suma = 0;
  for (auto& [rareza, p] : PROB) {
    suma += p;
    if (suma > r) return rareza;
  }
  return "elite_foil";
}

std::string rareza_especial(const Json& e, Rng& rng) {
  // Full pity replaces the roll: with `sin_full` at 60 the special is an alt for certain, signed
  // 2.5% of the time.
  if (get_int(e, "sin_full") >= GARANTIA_FULL) return rng.chance(FIRMADA_EN_ALT) ? "alt_firmada" : "alt";
  std::string r = rareza_libre(rng);
  // A rolled alt outranks Adalid pity; if its card is no Adalid, `sin_adalid` keeps climbing and
  // the pity carries over to the next pack.
  if (get_int(e, "sin_adalid") >= GARANTIA_ADALID && !es_alt(r)) r = "adalid_foil";
  return r;
}

Json tirar(Json& e, const std::string& forzar, double firma, Rng& rng) {
  if (!e.is_object()) e = estado_vacio();
  const Pools& p = pools();
  // A forced pack skips the god pack chance, so the special slot below settles its promise.
  if (forzar.empty() && rng.chance(GOD_PACK)) return god_pack(e, p, rng);
  Json sobre = Json::array();
  for (int i = 0; i < 2; ++i) sobre.push_back(carta(elegir(p.basicas, rng), "basica", false));
  for (int i = 0; i < 2; ++i) sobre.push_back(carta(elegir(p.elites, rng), "elite", false));
  // Noted before the counters change, as the flag depends on the pity this pack began with.
  std::string garantia = get_int(e, "sin_full") >= GARANTIA_FULL       ? "full"
                         : get_int(e, "sin_adalid") >= GARANTIA_ADALID ? "adalid"
                                                                       : "";
  std::string r = rareza_especial(e, rng);
  // `firma` applies only to a pack lifted to alt here; a natural alt keeps its own signed share.
  if (forzar == "alt" && !es_alt(r)) r = rng.chance(firma) ? "alt_firmada" : "alt";
  if (forzar == "adalid" && r != "adalid_foil" && !es_alt(r)) r = "adalid_foil";
  Cartas::Entrada c = elegir(pool_de(p, r), rng);
  // An alt meets the promise only if its card is an Adalid. Otherwise it is redrawn among the
  // Adalid alts, or falls back to `adalid_foil` when there are none.
  if (forzar == "adalid" && es_alt(r) && !es_adalid(c.id)) {
    std::vector<Cartas::Entrada> alts_adalid;
    for (const auto& a : p.alts)
      if (es_adalid(a.id)) alts_adalid.push_back(a);
    if (!alts_adalid.empty()) {
      c = elegir(alts_adalid, rng);
    } else {
      r = "adalid_foil";
      c = elegir(p.adalides, rng);
    }
  }
  Json especial = carta(c, r, true);
  especial["garantia"] =
      !forzar.empty() || (garantia == "full" && es_alt(r)) || (garantia == "adalid" && r == "adalid_foil");
  mas(e, "abiertos");
  mas(e, r.c_str());
  // An alt ends the full drought, but the Adalid one only when its card is an Adalid;
  // `adalid_foil` ends just the Adalid drought.
  if (es_alt(r)) {
    e["sin_full"] = 0;
    e["sin_adalid"] = es_adalid(c.id) ? 0 : get_int(e, "sin_adalid") + 1;
  } else if (r == "adalid_foil") {
    e["sin_adalid"] = 0;
    mas(e, "sin_full");
  } else {
    mas(e, "sin_adalid");
    mas(e, "sin_full");
  }
  sobre.push_back(especial);
  return sobre;
}

std::pair<int, int> contar_especiales(const Json& sobre) {
  int alts = 0, adalides = 0;
  for (const Json& c : sobre) {
    if (!get_bool(c, "especial")) continue;
    std::string r = get_str(c, "rareza");
    alts += es_alt(r);
    // An Adalid in alternate art counts in both totals.
    adalides += r == "adalid_foil" || (es_alt(r) && es_adalid(get_str(c, "id")));
  }
  return {alts, adalides};
}

Json abrir_bundle(Json* e, Rng& rng) {
  Json& cont = e ? *e : estado();
  Json packs = Json::array();
  int adalides = 0;
  for (int i = 0; i < 6; ++i) {
    // Only the sixth pack can be forced, when the first five held no Adalid.
    Json s = tirar(cont, i == 5 && adalides == 0 ? "adalid" : "", FIRMADA_EN_ALT, rng);
    adalides += contar_especiales(s).second;
    packs.push_back(std::move(s));
  }
  if (!e) Perfil::guardar();
  return packs;
}

Json abrir_caja(bool doble, Json* e, Rng& rng) {
  Json& cont = e ? *e : estado();
  Json packs = Json::array();
  int minimo = doble ? 2 : 1, alts = 0;
  double firma = doble ? FIRMADA_EN_CASE : FIRMADA_EN_ALT;
  for (int i = 0; i < 12; ++i) {
    // Forces an alt once the packs left are no more than the alts still owed. A double box with
    // none so far is forced at `i` = 10 (2 >= 2) and again at 11 (1 >= 1).
    bool forzada = minimo - alts >= 12 - i;
    Json s = tirar(cont, forzada ? "alt" : "", firma, rng);
    alts += contar_especiales(s).first;
    packs.push_back(std::move(s));
  }
  if (!e) Perfil::guardar();
  return packs;
}

Json abrir_case(Rng& rng) {
  Json cajas = Json::array();
  bool alguna = false;
  for (int i = 0; i < 12; ++i) {
    bool doble = rng.chance(CAJA_DOBLE);
    alguna = alguna || doble;
    cajas.push_back({{"tipo", "caja"}, {"doble", doble}});
  }
  // All twelve chances miss about 3% of the time (0.75 to the 12th power); one random box is then
  // made double.
  if (!alguna) cajas[rng.below(12)]["doble"] = true;
  return cajas;
}

// ---- Local test packs

Json& estado() {
  Json& e = Perfil::datos()["sobres_prueba"];
  if (!e.is_object()) e = Json::object();
  // Moves the `adalid_full` count into `alt`; erasing the key stops it being added again on the
  // next call.
  if (e.contains("adalid_full")) {
    e["alt"] = get_int(e, "alt") + get_int(e, "adalid_full");
    e.erase("adalid_full");
  }
  // Indexing creates an absent key as null, so this repairs missing and non-integer counters
  // alike.
  for (const char* k : CONTADORES)
    if (!e[k].is_number_integer()) e[k] = 0;
  return e;
}

Json abrir(const std::string& forzar, double firma) {
  Json s = tirar(estado(), forzar, firma);
  Perfil::guardar();
  return s;
}

bool reiniciar_prueba() {
  return Perfil::s("sobres_prueba", estado_vacio());
}

// ---- Owned products

namespace {
Pedidor& pedidor() {
  static Pedidor p;
  return p;
}
}  // namespace

void poner_pedidor(Pedidor p) {
  pedidor() = std::move(p);
}

platform::Task<Json> pedir(Json req) {
  if (!pedidor()) {
    Json error = Json::object();
    error["t"] = "cal_error";
    error["msg"] = "No hay servidor oficial.";
    co_return error;
  }
  Json r = co_await pedidor()(std::move(req));
  co_return r;
}

// `aplicar` and `refrescar` change this list, so don't keep references to its elements across
// either.
Json& productos() {
  static Json lista = Json::array();
  return lista;
}

Json mis_sobres() {
  Json v = Json::array();
  for (const Json& p : productos())
    if (get_str(p, "tipo") == "sobre") v.push_back(p);
  return v;
}

// Matches by `codigo`. A record without `mio` counts as owned if the product is listed and as not
// owned if it isn't, so it can refresh an entry but never add one. Opened products are dropped.
void aplicar(const Json& p) {
  if (!p.is_object()) return;
  std::string codigo = get_str(p, "codigo");
  Json& lista = productos();
  bool abierto = get_str(p, "estado") == "abierto";
  for (auto it = lista.begin(); it != lista.end(); ++it) {
    if (get_str(*it, "codigo") != codigo) continue;
    if (abierto || !get_bool(p, "mio", true))
      lista.erase(it);
    else
      *it = p;
    return;
  }
  if (!abierto && get_bool(p, "mio", false)) lista.push_back(p);
}

namespace {
// One request about a product; the record `p` of the reply updates the cache.
platform::Task<Json> pedir_producto(std::string tipo, std::string codigo, bool abrir = false) {
  Json req = Json::object();
  req["t"] = tipo;
  if (!codigo.empty()) req["codigo"] = codigo;
  Json r = co_await pedir(std::move(req));
  if (r.is_object() && r.contains("p") && r["p"].is_object()) {
    Json p = r["p"];
    // Marked opened whatever the reply says, so `aplicar` drops the parent before its `hijos` are
    // applied. The edit is on a copy; the caller gets the reply unchanged.
    if (abrir) p["estado"] = "abierto";
    aplicar(p);
    if (abrir)
      for (const Json& h : platform::json::get_arr(r, "hijos")) aplicar(h);
  }
  co_return r;
}
}  // namespace

platform::Task<Json> refrescar() {
  Json r = co_await pedir_producto("cal_prod_mios", "");
  // Any other reply, errors included, leaves the cache alone, and its empty result looks like a
  // list without `avisos`.
  if (get_str(r, "t") != "cal_prod_lista") {
    Json nada = Json::array();
    co_return nada;
  }
  productos() = platform::json::get_arr(r, "productos");
  Json avisos = platform::json::get_arr(r, "avisos");
  co_return avisos;
}

platform::Task<Json> abrir_producto(std::string codigo) {
  return pedir_producto("cal_prod_abrir", std::move(codigo), true);
}

platform::Task<Json> dar(std::string codigo, bool si) {
  return pedir_producto(si ? "cal_prod_dar" : "cal_prod_retener", std::move(codigo));
}

platform::Task<Json> canjear(std::string codigo) {
  return pedir_producto("cal_prod_canjear", std::move(codigo));
}

// ---- Codes and texts

bool es_codigo_producto(const std::string& codigo) {
  std::string c = platform::utf8_upper(platform::trim(codigo));
  for (const char* p : {"SB-", "BN-", "CJ-", "CS-"})
    if (c.rfind(p, 0) == 0) return true;
  return false;
}

std::string codigo_oculto(const std::string& c) {
  auto guion = c.find('-');
  // SB-1234-5678 becomes SB-••••-••••; with nothing before a dash, the first two bytes are kept.
  std::string pre = (guion != std::string::npos && guion >= 1) ? c.substr(0, guion) : c.substr(0, 2);
  return pre + "-••••-••••";
}

std::vector<std::string> texto_origen(const Json& it, bool revelar) {
  const Json& o = get_obj(it, "origen");
  std::string tipo = get_str(o, "tipo");
  std::string padre = get_str(o, "codigo");
  // Masked up front, so the branches below can print `padre` as it is.
  if (!revelar) padre = codigo_oculto(padre);
  int n = static_cast<int>(get_int(o, "n")), de = static_cast<int>(get_int(o, "de"));
  if (tipo == "caja")
    return {platform::tr("SOBRE DE CAJA DE 12"), platform::trf("Caja %s  ·  sobre %d de %d", {padre, n, de})};
  if (tipo == "bundle")
    return {platform::tr("SOBRE DE BUNDLE"), platform::trf("Bundle %s  ·  sobre %d de %d", {padre, n, de})};
  if (tipo == "case") return {platform::tr("CAJA DE CASE"), platform::trf("Case %s  ·  caja %d de %d", {padre, n, de})};
  std::string propio = get_str(it, "codigo");
  return {platform::tr("SOBRE SUELTO"), revelar ? propio : codigo_oculto(propio)};
}

}  // namespace Sobres
