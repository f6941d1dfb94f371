// Sealed products: the roll rules of packs (odds, two pity counters, god packs), bundles, boxes and
// cases, run by the game server with each owner's counters and by the client for test packs with
// local counters in the profile; and the client's cache of the products the server says it owns.
//
// Requests to the game server go through one interface (`Pedidor`): the graded-copy client installs
// the real one; until then every request answers "cal_error".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/rng.h"
#include "platform/core/task.h"

namespace Sobres {

using platform::Json;

extern const std::vector<std::pair<std::string, double>> PROB;  // special-slot odds, percent
extern const std::vector<std::string> ALT;
inline constexpr int GARANTIA_ADALID = 10;
inline constexpr int GARANTIA_FULL = 60;
inline constexpr double GOD_PACK = 0.005;
inline constexpr double FIRMADA_EN_ALT = 0.025;
inline constexpr double FIRMADA_EN_CASE = 0.1;
inline constexpr double CAJA_DOBLE = 0.25;
inline constexpr const char* EDICION_ACTUAL = "Quelmora";
inline constexpr const char* ETAPA_ACTUAL = "Beta";
std::string NOMBRE(const std::string& rareza);
std::string COLOR(const std::string& rareza);  // "#rrggbb"
std::string NOMBRE_PRODUCTO(const std::string& tipo);
bool es_alt(const std::string& rareza);

// ---- Rolls. `e` is the owner's counter record, updated in place.
Json estado_vacio();
std::string rareza_especial(const Json& e, platform::Rng& rng);  // with pity
std::string rareza_libre(platform::Rng& rng);                    // the odds alone
Json tirar(Json& e, const std::string& forzar = "", double firma = FIRMADA_EN_ALT,
           platform::Rng& rng = platform::global_rng());
// With a null `e` these use the local test counters and save the profile.
Json abrir_bundle(Json* e = nullptr, platform::Rng& rng = platform::global_rng());
Json abrir_caja(bool doble = false, Json* e = nullptr, platform::Rng& rng = platform::global_rng());
Json abrir_case(platform::Rng& rng = platform::global_rng());
// Specials of a pack: {alternate arts, Adalids}.
std::pair<int, int> contar_especiales(const Json& sobre);

// ---- Local test packs
Json& estado();
Json abrir(const std::string& forzar = "", double firma = FIRMADA_EN_ALT);
bool reiniciar_prueba();

// ---- Owned products
using Pedidor = std::function<platform::Task<Json>(Json)>;
void poner_pedidor(Pedidor p);
platform::Task<Json> pedir(Json req);
Json& productos();
Json mis_sobres();
void aplicar(const Json& p);  // the cache rule for one product record of a reply
platform::Task<Json> refrescar();
platform::Task<Json> abrir_producto(std::string codigo);
platform::Task<Json> dar(std::string codigo, bool si);
platform::Task<Json> canjear(std::string codigo);

// ---- Codes and texts
bool es_codigo_producto(const std::string& codigo);
std::string codigo_oculto(const std::string& c);
std::vector<std::string> texto_origen(const Json& it, bool revelar = false);

}  // namespace Sobres
