// Inside the accounts service: the state every route shares (`Servicio::Impl`) and the small
// helpers of its replies and checks. The routes live one concern per file, as member functions of
// `Impl`:
//   servicio.cpp      dispatch, the JSON envelope, names and addresses
//   sesiones.cpp      accounts and sessions: sign-up, sign-in, passwords, the account record
//   guardado.cpp      cloud saves and the mailbox
//   codigos.cpp       redeemable codes, referrals and the alliance programme
//   amigos.cpp        friends
//   reto_rutas.cpp    the weekend challenge
//   internas.cpp      the routes only the game server may call
//   paginas.cpp       the browser: provider sign-in and the pages of mailed links
//
// Everything runs on the service's I/O thread except password hashing, which runs on a small
// worker pool (`en_trabajo`) so that a sign-in never stalls the other requests.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "accounts/reto.h"
#include "accounts/servicio.h"

namespace cuentas {

namespace asio = boost::asio;

inline constexpr const char* MSG_DATOS = "Faltan datos o tienen un tipo inválido.";
inline constexpr const char* MSG_SESION = "Tu sesión terminó. Vuelve a entrar.";
inline constexpr const char* MSG_CREDENCIALES = "Usuario o contraseña incorrectos.";
inline constexpr const char* MSG_FRENO = "Demasiados intentos fallidos. Espera unos minutos e inténtalo de nuevo.";
inline constexpr const char* MSG_INTERNO = "Acceso denegado.";
inline constexpr const char* MSG_ALMACEN = "No se pudo guardar. Inténtalo más tarde.";

// The alliance programme, shown in the account record and applied by the referral rules.
inline constexpr int META_PARTIDAS = 5;  // matches an invited friend plays
inline constexpr int DIAS_CODIGO = 7;    // days a new account may enter a friend's code
inline constexpr int META_TITULO = 5;
inline constexpr int META_DORSO = 10;
inline constexpr const char* NOMBRE_TITULO_HITO = "Forjador de Alianzas";
inline constexpr const char* NOMBRE_DORSO_HITO = "Dorso de la Alianza";

using Resultado = Servicio::Resultado;

std::int64_t ahora();
Resultado ok_con(Json j = Json::object());
Resultado fallo(int estado, const std::string& msg, Json extra = Json::object());
Respuesta json_resp(Resultado r);

// A required text field: present, a string, at most max bytes.
bool leer_texto(const Json& d, const char* k, std::string& out, std::size_t max = 1000);
bool leer_entero(const Json& d, const char* k, std::int64_t& out);

std::string recortar(const std::string& s);
std::string mayusculas(std::string s);
// Decodes UTF-8 into code points; false on malformed input.
bool utf8(const std::string& s, std::vector<char32_t>& out);
void poner_utf8(std::string& o, char32_t cp);
bool letra_nombre(char32_t c);
bool correo_valido(const std::string& c);
// The refusal text of a new password, empty when it is acceptable.
std::string validar_clave(const std::string& clave);
bool verificado(const CuentaFila& c);

std::string html_escapar(const std::string& s);
Respuesta pagina(int estado, const std::string& titulo, const std::string& cuerpo_html);

// Failed attempts in a sliding window, kept in memory.
class Freno {
 public:
  bool frenado(const std::string& k, int limite, std::int64_t t, int ventana);
  void fallo(const std::string& k, std::int64_t t);
  // Takes back one attempt counted at t (an attempt counted before its answer that succeeded).
  void deshacer(const std::string& k, std::int64_t t);
  void limpiar(const std::string& k) { m_.erase(k); }

 private:
  std::unordered_map<std::string, std::deque<std::int64_t>> m_;
};

struct Servicio::Impl {
  Servicio& s;
  Freno freno;
  asio::thread_pool trabajo;
  std::once_flag ficticio_hecho;
  std::string hash_ficticio;  // verified against when no account matches, so timing tells nothing

  explicit Impl(Servicio& sv);
  ~Impl();
  Almacen& db() { return *s.db_; }
  const Ajustes& a() { return s.a_; }

  // Runs f on the worker pool; the caller resumes on its own thread once f has returned. f must
  // touch nothing but what it was given (its results go to the caller's own variables).
  asio::awaitable<void> en_trabajo(std::function<void()> f);

  // Dispatch (servicio.cpp).
  asio::awaitable<Resultado> despachar(std::string r, Json d, std::string dir);
  asio::awaitable<Respuesta> atender_directo(std::string r, Peticion p);
  // A change that failed: a failure to save when the store itself failed, else the refusal given.
  Resultado rechazo_o_almacen(int estado, const std::string& msg);

  // ---- accounts and sessions (sesiones.cpp) ----
  std::uint64_t ops();
  std::size_t mem();
  asio::awaitable<std::string> hash_clave(std::string clave);
  asio::awaitable<bool> clave_correcta(std::string hash, std::string clave);
  std::string nueva_sesion(std::int64_t id);
  std::optional<CuentaFila> autenticar(const Json& d, std::string* digest = nullptr);
  std::string direccion_cliente(const std::string& dir, const std::string& reenviado);
  std::string codigo_amigo_nuevo();
  Json registro(const CuentaFila& c);
  std::string base_publica();
  void enviar_verificacion(const CuentaFila& c);
  // Throttling of password checks: per account and address, per account alone (a higher ceiling,
  // so that a stranger's failures do not lock the owner out) and per address.
  struct Intento {
    std::string par, cuenta, direccion;
    std::int64_t t = 0;
  };
  Intento intento(const std::string& cuenta, const std::string& dir);
  bool frenado(const Intento& i);
  void contar(const Intento& i);
  void acertado(const Intento& i);
  asio::awaitable<Resultado> r_registro(Json d);
  asio::awaitable<Resultado> r_entrar(Json d, std::string dir);
  Resultado r_olvide(const Json& d, const std::string& dir);
  Resultado r_estado();
  Resultado r_nombre(CuentaFila c, const Json& d);
  asio::awaitable<Resultado> r_correo(CuentaFila c, Json d, std::string dir);
  asio::awaitable<Resultado> r_clave(CuentaFila c, Json d, std::string digest, std::string dir);
  Resultado r_reenviar(const CuentaFila& c);

  // ---- saves and mailbox (guardado.cpp) ----
  Json buzon_json(std::int64_t id);
  void al_buzon(std::int64_t id, const Json& premio, const std::string& motivo, const std::string& texto);
  Resultado r_perfil_bajar(const CuentaFila& c);
  Resultado r_perfil_subir(const CuentaFila& c, const Json& d);
  Resultado r_yo(const CuentaFila& c);
  Resultado r_confirmar(const CuentaFila& c, const Json& d);

  // ---- codes and referrals (codigos.cpp) ----
  void revisar_referido(std::int64_t invitado_id);
  void revisar_referidos_de(std::int64_t id);
  bool sumar_partida(std::int64_t id);
  Resultado r_canjear(const CuentaFila& c, const Json& d);
  Resultado r_referido(const CuentaFila& c, const Json& d);
  Resultado r_partida(const CuentaFila& c, const Json& d);

  // ---- friends (amigos.cpp) ----
  Resultado amigos(std::int64_t id, const std::string& msg = "");
  Resultado r_agregar(const CuentaFila& c, const Json& d);
  Resultado r_responder(const CuentaFila& c, const Json& d);
  Resultado r_eliminar(const CuentaFila& c, const Json& d);

  // ---- the weekend challenge (reto_rutas.cpp) ----
  void cerrar_retos();
  void asegurar_reto(const Calendario& k);
  Resultado r_torneo(const Json& d);
  Resultado r_interno_torneo(const Json& d);

  // ---- server-internal routes (internas.cpp) ----
  bool secreto_valido(const Json& d);
  Resultado interno(const std::string& r, const Json& d);
  Resultado r_sello(const Json& d);
  Resultado r_origen(const Json& d);
  Resultado r_son_amigos(const Json& d);
  Resultado r_interno_partida(const Json& d);

  // ---- the browser (paginas.cpp) ----
  const Proveedor* proveedor(const std::string& id);
  static std::string nombre_proveedor(const std::string& id);
  Resultado r_vincular(const CuentaFila& c, const Json& d);
  Resultado r_resultado(const Json& d);
  Respuesta p_inicio(const std::string& prov, const Peticion& p);
  void fallar_oauth(OauthFila& o, const std::string& msg);
  asio::awaitable<Respuesta> p_vuelta(std::string prov, Peticion p);
  static Respuesta pagina_mal();
  bool vuelta_preparar(const std::string& prov, const Peticion& p, const Proveedor*& pv, std::optional<OauthFila>& o,
                       std::string& nonce, std::string& code);
  std::string formulario_token(const Proveedor& pv, const std::string& prov, const std::string& code);
  static std::string token_acceso(const RespuestaHttp& rt);
  Respuesta vuelta_terminar(const std::string& prov, const std::string& nonce, const std::string& acceso,
                            const RespuestaHttp& ru);
  static void poner_proveedor(CuentaFila& c, const std::string& prov, const std::string& pid);
  bool enlazar(OauthFila& o, const std::string& prov, const std::string& pid, const std::string& correo,
               const std::string& nombre, std::string& msg);
  std::string nombre_libre(const std::string& visto);
  Respuesta p_verificar(const Peticion& p);
  asio::awaitable<Respuesta> p_restablecer(Peticion p);
};

}  // namespace cuentas
