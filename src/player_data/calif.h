// Graded copies on the client: the account key that proves ownership to the game server's
// registries, the one request path (`pedir`) of every "cal_" request (graded copies, sealed
// products, mailbox prizes), the local list of own graded copies in the profile, grading for
// Auras, giving, claiming and verifying codes, the notices of given copies that someone claimed,
// grade and version names, colours and prices, and which graded copy a card shows in play.
//
// The server is reached through `Enlace`, which the client node implements; until one is given
// every request answers "cal_error". The key is a credential: it is never shown or logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"

namespace Calif {

using platform::Json;
using platform::Task;

inline constexpr double NOTA_S = 11.0;
inline constexpr double ESPERA = 10.0;        // seconds to get a connection
inline constexpr double ESPERA_TOTAL = 15.0;  // seconds for the reply, the connection included
extern const std::vector<std::pair<std::string, int>> PRECIOS;

// The game-server connection as the requests need it.
class Enlace {
 public:
  virtual ~Enlace() = default;
  // False while a freshly made node is not yet in the tree (the request waits one frame).
  virtual bool en_arbol() const { return true; }
  // Connects to the address unless already open or connecting there.
  virtual void observar(const std::string& direccion) = 0;
  virtual std::string estado() const = 0;  // "nada", "conectando", "abierto", "cerrado"
  virtual void enviar(const Json& m) = 0;
  virtual platform::Signal<Json>& mensaje() = 0;
};
// `obtener` gives the client node (made on first use); `servidor` is the official game server's
// address, empty when there is none. Also routes here the product requests of the pack store and
// the sealed mailbox prizes of the accounts client.
void poner_enlace(std::function<Enlace*()> obtener, std::string servidor);
// The account token sent with a grading request; the accounts client's by default.
void poner_token(std::function<std::string()> token);

// ---- Identity
std::string llave();
std::string id_publico();

// ---- Display
std::string nombre_nota(double n);
std::string texto_nota(double n);
std::string color_nota(double n);
std::string nombre_version(const std::string& v);
int precio(const std::string& version);
bool es_promo(const Json& c);
bool ver_codigos();
bool poner_ver_codigos(bool si);
std::string codigo_visible(const std::string& cod, bool forzar = false);
// The picture of a card version (a resource path; empty when nothing is packaged).
std::string textura(const std::string& carta, const std::string& version);
// The version a chosen alternate-art key stands for; `suf` when there is none.
std::string version_de(const std::string& suf, const std::string& arte = "");

// ---- Own list
Json mias();
Json mias_de(const std::string& carta, const std::string& version = "");
Json mejor(const std::string& carta, const std::string& version);  // null when none
bool _poner(const Json& c);

// ---- In play
bool en_uso(const Json& c);
std::vector<std::string> codigos_en_uso();
Json notas_en_uso();

// ---- Requests (each waits on the game server and returns the reply)
Task<Json> pedir(Json m);
Task<Json> calificar(std::string carta, std::string version);
Task<Json> sincronizar();
Task<Json> regalar(std::string codigo, bool si);
Task<Json> canjear(std::string codigo);
Task<Json> verificar(std::string codigo);

// ---- Notices
Json tomar_avisos();
std::string texto_aviso(const Json& a);

// Tests: the request counter starts again at 1 and the connection is forgotten.
void reiniciar_para_pruebas();

}  // namespace Calif
