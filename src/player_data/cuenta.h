// The accounts-service client: sign-in (password or a provider in the browser), the account token
// and record in cuenta.json, the cloud save kept in step with the profile, mailbox prizes, codes,
// referral codes and tower matches. Every call goes through `pedir`.
//
// The account node lives for the whole run once `iniciar` is called: while signed in it uploads a
// changed profile every 8 s and refreshes the account and mailbox every 240 s.
//
// The token is a credential: it is kept in cuenta.json (owner-only), sent to the service and to
// the game server, and never shown or logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"

namespace Cuenta {

using platform::Json;
using platform::Task;

inline constexpr double ESPERA_OAUTH = 180.0;
inline constexpr double TIEMPO_PEDIDO = 25.0;
inline constexpr double CADA_SUBIDA = 8.0;
inline constexpr double CADA_BUZON = 240.0;
inline constexpr int MAX_APLICADOS = 300;
extern const std::vector<std::pair<std::string, std::string>> PROVEEDORES;  // id, display name

// The accounts base in effect: "--api" (trailing "/" removed; a plain-http address is accepted only
// on loopback) or the built-in address.
std::string api();
void fijar_api(const std::string& base);  // tests

// Envelope: always an object with `ok`; `_http` with the status when an answer came, `_red` true
// when none came. A 401 on a tokened call signs out locally.
Task<Json> pedir(std::string ruta, Json datos = Json::object(), bool con_token = true);

// ---- Account state
void iniciar();  // loads cuenta.json and starts the account node (once per run)
std::string token();
bool conectada();
Json info();
std::string nombre();
std::string id();
std::int64_t sobres_lanzamiento();
std::string estado_nube();  // "", "guardando", "guardado", "error"
std::int64_t ultimo_guardado();
platform::Signal<>& cambio();

// ---- Sign-in and account
Task<Json> registrar(std::string nombre_j, std::string correo, std::string clave);
Task<Json> entrar(std::string usuario, std::string clave);
Task<Json> olvide(std::string correo);
Task<Json> oauth(std::string prov, bool vincular = false);
void cancelar_oauth();
Task<Json> elegir(std::string cual, Json nube, std::int64_t rev);
Task<Json> salir();
Task<Json> cambiar_nombre(std::string nuevo);
Task<Json> agregar_correo(std::string correo, std::string clave);
Task<Json> reenviar_verificacion();
Task<Json> canjear(std::string codigo);
Task<Json> usar_codigo_amigo(std::string codigo);
Task<Json> reportar_torre(int rondas);

// ---- Cloud save and mailbox
Task<Json> subir(bool forzar = false);
Task<Json> sincronizar();
Task<Json> refrescar();
bool sucio();
Task<void> aplicar_buzon(Json lista);
std::string texto_premio(const Json& p);
std::string texto_aviso(const Json& it);
std::vector<std::string> tomar_premios();

// Closing the window: uploads a changed profile and waits for it at most `max_segundos`.
Task<void> al_cerrar(double max_segundos = 3.0);

// ---- Hooks set by the layers above
// Opens an address in the system browser.
extern std::function<bool(const std::string&)> abrir_url;
// Asks the game server for a sealed mailbox prize ({"t": "cal_premio", "cuenta", "buzon"}) and
// gives its answer ("cal_hecha" with the card `c`, or another type). Unset: such prizes wait.
extern std::function<Task<Json>(Json pedido)> pedir_calificada;
// Stores a graded copy that the game server made.
extern std::function<void(const Json& carta)> guardar_calificada;

// Tests: forget the state read from cuenta.json and stop the node.
void reiniciar_para_pruebas();

}  // namespace Cuenta
