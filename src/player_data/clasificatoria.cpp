/*
 * Moves a player's ranked record up and down a ladder of numbered divisions. `tabla` flattens the
 * ranks into indices 0 to 28, and 29 stands for Grand Master, which has its own points and no
 * table row. `ganar` and `perder` edit the record in place and return what changed, while
 * `cambiar_temporada` closes a season. The pairing functions work from division indices alone.
 */
#include "player_data/clasificatoria.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/text.h"

namespace Clasificatoria {

using platform::json::get_arr;
using platform::json::get_int;

// The divisions must add up to `GRAN_MAESTRO`: 3+3+5+5+5+5+3 = 29. A loss of 0 means defeats cost
// no points in that rank.
const std::vector<Rango> RANGOS = {{"Aprendiz", 3, 100, 0}, {"Iniciado", 3, 100, 0}, {"Discípulo", 5, 150, 20},
                                   {"Adepto", 5, 150, 20},  {"Experto", 5, 150, 20}, {"Veterano", 5, 150, 20},
                                   {"Maestro", 3, 200, 20}};
const std::vector<std::string> ROMANOS = {"I", "II", "III", "IV", "V"};

const std::vector<Division>& tabla() {
  static const std::vector<Division> t = [] {
    std::vector<Division> v;
    for (int r = 0; r < static_cast<int>(RANGOS.size()); ++r)
      for (int n = RANGOS[r].divisiones; n >= 1; --n) v.push_back({r, n, RANGOS[r].requisito, RANGOS[r].perdida});
    v.back().requisito = REQ_GRAN_MAESTRO;
    return v;
  }();
  return t;
}

Json nuevo() {
  return {{"div", 0},
          {"pts", 0},
          {"racha", 0},
          {"proteccion", false},
          {"gm_pts", 0},
          {"temporada", 0},
          {"mejor", 0},
          {"ganadas", 0},
          {"perdidas", 0},
          {"historial", Json::array()},
          {"titulos", Json::array()}};
}

namespace {
int acotar(int div) {
  return std::clamp(div, 0, GRAN_MAESTRO);
}
int i(const Json& r, const char* k) {
  return static_cast<int>(get_int(r, k));
}
}  // namespace

// Grand Master gives 7, one past the end of `RANGOS`, so it must be handled before indexing by
// rank.
int rango(int div) {
  return div >= GRAN_MAESTRO ? 7 : tabla()[std::max(0, div)].rango;
}
int numero(int div) {
  return div >= GRAN_MAESTRO ? 0 : tabla()[std::max(0, div)].numero;
}
std::string nombre_rango(int div) {
  return div >= GRAN_MAESTRO ? "Gran Maestro" : RANGOS[rango(div)].nombre;
}
std::string nombre(int div) {
  if (div >= GRAN_MAESTRO) return "Gran Maestro";
  return platform::fmt("%s %s", {nombre_rango(div), ROMANOS[numero(div) - 1]});
}
std::string nombre_tr(int div) {
  if (div >= GRAN_MAESTRO) return platform::tr("Gran Maestro");
  return platform::fmt("%s %s", {platform::tr(nombre_rango(div)), ROMANOS[numero(div) - 1]});
}
int requisito(int div) {
  return div >= GRAN_MAESTRO ? 0 : tabla()[std::max(0, div)].requisito;
}
int perdida(int div) {
  return div >= GRAN_MAESTRO ? PERDIDA_GM : tabla()[std::max(0, div)].perdida;
}
// True for the lowest division of a rank that loses points, such as 6 (Discípulo V); the first two
// ranks have none.
bool division_base(int div) {
  if (div <= 0 || div >= GRAN_MAESTRO) return false;
  const Division& d = tabla()[div];
  return d.perdida > 0 && d.numero == RANGOS[d.rango].divisiones;
}
int puntos_por_victoria(int racha) {
  return racha <= 2 ? 25 : racha <= 4 ? 30 : 35;
}

Json Resultado::a_json() const {
  return {
      {"delta", delta},       {"ascenso", ascenso},      {"cambio_rango", cambio_rango}, {"gran_maestro", gran_maestro},
      {"descenso", descenso}, {"proteccion", proteccion}};
}

Resultado ganar(Json& r) {
  Resultado res;
  int antes = acotar(i(r, "div"));
  r["racha"] = i(r, "racha") + 1;
  r["ganadas"] = i(r, "ganadas") + 1;
  r["proteccion"] = false;
  // The streak was raised above, so the third win in a row already earns 30.
  int g = puntos_por_victoria(i(r, "racha"));
  int div = antes;
  if (div >= GRAN_MAESTRO) {
    r["gm_pts"] = i(r, "gm_pts") + g;
  } else {
    int pts = i(r, "pts") + g;
    // Points beyond the requirement carry over: 90 + 25 in division 0 gives division 1 with 15.
    while (div < GRAN_MAESTRO && pts >= requisito(div)) {
      pts -= requisito(div);
      ++div;
    }
    if (div >= GRAN_MAESTRO) {
      r["gm_pts"] = pts;
      pts = 0;
      res.gran_maestro = true;
    }
    r["pts"] = pts;
    r["div"] = div;
  }
  r["mejor"] = std::max(i(r, "mejor"), div);
  res.delta = g;
  res.ascenso = div > antes;
  res.cambio_rango = rango(div) != rango(antes);
  return res;
}

Resultado perder(Json& r) {
  Resultado res;
  int div = acotar(i(r, "div"));
  r["racha"] = 0;
  r["perdidas"] = i(r, "perdidas") + 1;
  if (div >= GRAN_MAESTRO) {
    // The loss is capped at the points held, so 12 points lose 12 and the total stops at zero.
    int p = std::min(PERDIDA_GM, std::max(0, i(r, "gm_pts")));
    r["gm_pts"] = i(r, "gm_pts") - p;
    res.delta = -p;
    return res;
  }
  int loss = perdida(div);
  if (loss == 0) return res;
  res.delta = -loss;
  auto bajar = [&] {
    int nueva = std::max(0, div - 1);
    r["div"] = nueva;
    // A demoted player starts halfway: from 7 to 6, which needs 150, gives 75 points.
    r["pts"] = requisito(nueva) / 2;
    res.descenso = true;
    res.cambio_rango = rango(nueva) != rango(div);
  };
  // The second step of protection: the first loss that empties a base division only sets the flag,
  // the next one demotes, and a win in between clears it.
  if (r.value("proteccion", false) == true) {
    r["proteccion"] = false;
    bajar();
    res.cambio_rango = true;
    return res;
  }
  int pts = i(r, "pts") - loss;
  if (pts > 0) {
    r["pts"] = pts;
  } else if (division_base(div)) {
    r["pts"] = 0;
    r["proteccion"] = true;
    res.proteccion = true;
  } else {
    bajar();
  }
  return res;
}

std::vector<int> rangos_permitidos(int div) {
  int r = rango(div);
  std::vector<int> v;
  if (div >= GRAN_MAESTRO) {
    v = {6, 7};
  } else {
    int n = numero(div);
    if (n == 3)
      v = {r - 1, r, r + 1};
    else if (n == 1)
      v = {r, r + 1};
    else if (n == 5)
      v = {r - 1, r};
    else
      v = {r};
  }
  // Drops ranks off the ladder: Aprendiz III yields {-1, 0, 1} and keeps {0, 1}.
  std::erase_if(v, [](int x) { return x < 0 || x > 7; });
  return v;
}

// Both sides must accept the other's rank.
bool pueden_jugar(int a, int b) {
  auto pa = rangos_permitidos(a), pb = rangos_permitidos(b);
  return std::count(pa.begin(), pa.end(), rango(b)) && std::count(pb.begin(), pb.end(), rango(a));
}

// Lower is better: 0 for the same division, 2 to 5 within a rank, and over 10 across ranks.
int prioridad(int a, int b) {
  if (a == b) return 0;
  int d = std::abs(a - b);
  return rango(a) == rango(b) ? 1 + d : 10 + d;
}

int temporada_de(std::int64_t inicio, std::int64_t ahora) {
  if (inicio <= 0 || ahora < inicio) return 1;
  // Seasons count from 1, and exactly 91 days after the start is already season 2.
  return 1 + static_cast<int>((ahora - inicio) / (static_cast<std::int64_t>(DIAS_TEMPORADA) * 86400));
}

std::int64_t fin_temporada(std::int64_t inicio, int temporada) {
  return inicio + static_cast<std::int64_t>(temporada) * DIAS_TEMPORADA * 86400;
}

void cambiar_temporada(Json& r, int actual) {
  int vieja = i(r, "temporada");
  if (vieja == actual) return;
  // A record with season 0 is only stamped, with no history entry or drop. Otherwise the drop is
  // applied once, however many seasons passed: 29 becomes 24.
  if (vieja > 0) {
    if (!r["historial"].is_array()) r["historial"] = Json::array();
    r["historial"].push_back({{"temporada", vieja}, {"mejor", i(r, "mejor")}});
    if (i(r, "mejor") >= GRAN_MAESTRO) {
      std::string t = platform::fmt("Gran Maestro · Temporada %d", {vieja});
      if (!r["titulos"].is_array()) r["titulos"] = Json::array();
      if (std::find(r["titulos"].begin(), r["titulos"].end(), Json(t)) == r["titulos"].end()) r["titulos"].push_back(t);
    }
    r["div"] = std::max(0, i(r, "div") - BAJA_TEMPORADA);
    r["pts"] = 0;
    r["racha"] = 0;
    r["gm_pts"] = 0;
    r["proteccion"] = false;
  }
  r["temporada"] = actual;
  r["mejor"] = i(r, "div");
}

int division_bot(int div, platform::Rng& rng) {
  // After 20 draws without a permitted pairing, the bot takes the player's own division.
  for (int k = 0; k < 20; ++k) {
    int d = acotar(div + rng.randi_range(-2, 2));
    if (pueden_jugar(div, d)) return d;
  }
  return div;
}

int nivel_bot(int div, platform::Rng& rng) {
  int r = rango(div);
  if (r <= 1) return 1;
  if (r <= 3) return rng.chance(0.4) ? 2 : 1;
  return 2;
}

}  // namespace Clasificatoria
