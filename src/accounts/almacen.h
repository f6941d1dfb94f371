// Storage of the accounts service. Everything the service keeps goes through this interface, so
// that another database can stand behind it; the service itself never writes SQL.
//
// Multi-step changes run inside `transaccion`: the function's changes are kept only when it
// returns true. Tokens, reset links and provider states are kept only as digests.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cuentas {

struct CuentaFila {
  std::int64_t id = 0;
  std::string nombre;
  std::string nombre_clave;  // name folded for unique comparison
  std::string correo;        // empty without an address
  bool correo_verificado = false;
  std::string clave_hash;  // Argon2id string, empty for accounts that sign in only by provider
  std::int64_t creada = 0;
  std::string codigo_amigo;
  std::int64_t referido_por = 0;
  std::int64_t partidas = 0;  // online and tower matches, for the alliance programme
  bool premiado = false;      // the invited friend's pack was given
  std::int64_t sobres_lanzamiento = 0;
  std::int64_t sobres_alianza = 0;
  std::int64_t ultima = 0;  // last activity
  std::string google_id;
  std::string discord_id;
};

struct BuzonFila {
  std::int64_t id = 0;
  std::int64_t cuenta_id = 0;
  std::string premio;  // JSON text
  std::string motivo;
  std::string texto;
  std::int64_t creado = 0;
  bool entregado = false;
};

struct CodigoFila {
  std::string codigo;
  std::string premios;        // JSON array text
  std::int64_t usos_max = 0;  // 0 = unlimited
  std::int64_t usos = 0;
  std::int64_t hasta = 0;  // 0 = never expires
};

// Single-use links (password reset, e-mail confirmation), found by the digest of their secret.
struct FichaFila {
  std::string digest;
  std::string tipo;
  std::int64_t cuenta_id = 0;
  std::int64_t expira = 0;
  std::string dato;
};

// A browser sign-in in progress, found by the digest the browser carries or by the nonce the
// provider echoes back.
struct OauthFila {
  std::string digest;
  std::string nonce;
  std::string proveedor;
  std::int64_t vincular = 0;  // account to link, 0 to sign in
  std::int64_t creado = 0;
  std::string estado;          // "nuevo", "esperando", "listo", "error"
  std::int64_t resultado = 0;  // account signed in or linked
  std::string msg;
};

struct CorreoFila {
  std::int64_t id = 0;
  std::string para;
  std::string asunto;
  std::string cuerpo;
};

struct TorneoFila {
  std::int64_t inicio = 0;
  std::int64_t fin = 0;
  std::string adalid;
  std::string nombre_adalid;
  std::string fechas;
  bool cerrado = false;
  std::string podio;  // JSON array text
};

struct JugadorReto {
  std::int64_t cuenta_id = 0;
  std::string nombre;
  std::int64_t puntos = 0;
  std::int64_t victorias = 0;
  std::int64_t racha = 0;
};

class Almacen {
 public:
  virtual ~Almacen() = default;

  virtual bool transaccion(const std::function<bool()>& fn) = 0;
  // Whether the last failure since the current (or last) transaction began was the storage's own
  // (disk full, an I/O error) rather than a refused change (a unique field taken): callers report
  // the first as a failure to save, never as a conflict.
  virtual bool fallo_de_almacen() const = 0;

  // Accounts.
  virtual std::optional<CuentaFila> cuenta(std::int64_t id) = 0;
  virtual std::optional<CuentaFila> cuenta_por_nombre(const std::string& nombre_clave) = 0;
  virtual std::optional<CuentaFila> cuenta_por_correo(const std::string& correo) = 0;
  virtual std::optional<CuentaFila> cuenta_por_codigo(const std::string& codigo_amigo) = 0;
  virtual std::optional<CuentaFila> cuenta_por_proveedor(const std::string& proveedor, const std::string& id) = 0;
  // The new id, or 0 when a unique field (name, e-mail, friend code, provider id) is taken.
  virtual std::int64_t crear_cuenta(const CuentaFila& c) = 0;
  // False when a unique field is taken by another account.
  virtual bool guardar_cuenta(const CuentaFila& c) = 0;
  virtual void tocar_cuenta(std::int64_t id, std::int64_t ahora) = 0;
  virtual std::vector<CuentaFila> referidos_de(std::int64_t id) = 0;

  // Sessions, by token digest.
  virtual bool crear_sesion(const std::string& digest, std::int64_t cuenta_id, std::int64_t ahora) = 0;
  virtual std::int64_t sesion(const std::string& digest) = 0;  // account id, 0 when unknown
  virtual void borrar_sesion(const std::string& digest) = 0;
  virtual void borrar_sesiones(std::int64_t cuenta_id, const std::string& salvo_digest) = 0;

  // Cloud save: its revision and its JSON text (shared, not copied: saves are large).
  struct Guardado {
    std::int64_t rev = 0;
    std::shared_ptr<const std::string> datos;
  };
  virtual std::optional<Guardado> perfil(std::int64_t cuenta_id) = 0;
  virtual bool guardar_perfil(std::int64_t cuenta_id, std::int64_t rev, const std::string& datos,
                              std::int64_t ahora) = 0;

  // Mailbox.
  virtual std::int64_t agregar_buzon(const BuzonFila& b) = 0;
  virtual std::vector<BuzonFila> buzon_pendiente(std::int64_t cuenta_id) = 0;
  virtual std::optional<BuzonFila> buzon_item(std::int64_t id) = 0;
  virtual void marcar_entregado(std::int64_t cuenta_id, std::int64_t id) = 0;

  // Codes.
  virtual std::optional<CodigoFila> codigo(const std::string& codigo) = 0;
  virtual bool crear_codigo(const CodigoFila& c) = 0;
  virtual bool canjeado(const std::string& codigo, std::int64_t cuenta_id) = 0;
  virtual bool registrar_canje(const std::string& codigo, std::int64_t cuenta_id, std::int64_t ahora) = 0;

  // Single-use links and the outgoing mail.
  virtual bool crear_ficha(const FichaFila& f) = 0;
  virtual std::optional<FichaFila> ficha(const std::string& digest, const std::string& tipo) = 0;
  virtual void borrar_ficha(const std::string& digest) = 0;
  virtual void encolar_correo(const std::string& para, const std::string& asunto, const std::string& cuerpo,
                              std::int64_t ahora) = 0;
  virtual std::vector<CorreoFila> correos_pendientes(int limite) = 0;
  // Marks a mail sent and forgets its text (it holds a single-use link).
  virtual void correo_enviado(std::int64_t id) = 0;

  // Browser sign-in.
  virtual bool crear_oauth(const OauthFila& o) = 0;
  virtual std::optional<OauthFila> oauth(const std::string& digest) = 0;
  virtual std::optional<OauthFila> oauth_por_nonce(const std::string& nonce) = 0;
  virtual void guardar_oauth(const OauthFila& o) = 0;
  virtual void borrar_oauth(const std::string& digest) = 0;
  virtual void purgar(std::int64_t antes) = 0;  // expired sign-ins and links

  // Friends.
  virtual std::vector<std::int64_t> amigos(std::int64_t id) = 0;
  virtual bool son_amigos(std::int64_t a, std::int64_t b) = 0;
  virtual std::vector<std::int64_t> solicitudes_recibidas(std::int64_t id) = 0;
  virtual std::vector<std::int64_t> solicitudes_enviadas(std::int64_t id) = 0;
  virtual bool hay_solicitud(std::int64_t de, std::int64_t para) = 0;
  virtual void crear_solicitud(std::int64_t de, std::int64_t para, std::int64_t ahora) = 0;
  virtual void borrar_solicitud(std::int64_t de, std::int64_t para) = 0;
  virtual void hacer_amigos(std::int64_t a, std::int64_t b, std::int64_t ahora) = 0;
  virtual void borrar_amistad(std::int64_t a, std::int64_t b) = 0;

  // Alliance programme.
  virtual std::int64_t premios_referidor_desde(std::int64_t referidor, std::int64_t desde) = 0;
  virtual void registrar_premio_referidor(std::int64_t referidor, std::int64_t referido, std::int64_t ahora) = 0;
  virtual bool tiene_hito(std::int64_t id, const std::string& cual) = 0;
  virtual void marcar_hito(std::int64_t id, const std::string& cual, std::int64_t ahora) = 0;

  // Weekend challenge.
  virtual void asegurar_torneo(const TorneoFila& t) = 0;
  virtual std::vector<TorneoFila> torneos_por_cerrar(std::int64_t ahora) = 0;
  virtual void cerrar_torneo(std::int64_t inicio, const std::string& podio) = 0;
  virtual std::optional<TorneoFila> ultimo_cerrado() = 0;
  virtual JugadorReto jugador_reto(std::int64_t inicio, std::int64_t cuenta_id) = 0;
  virtual void guardar_jugador_reto(std::int64_t inicio, const JugadorReto& j) = 0;
  virtual std::string letras_bloque(std::int64_t inicio, std::int64_t bloque, std::int64_t cuenta_id) = 0;
  virtual void guardar_letras_bloque(std::int64_t inicio, std::int64_t bloque, std::int64_t cuenta_id,
                                     const std::string& letras) = 0;
  // Players with points, best first (points, then wins, then the earliest to join).
  virtual std::vector<JugadorReto> tabla_reto(std::int64_t inicio, int limite) = 0;
  virtual std::int64_t participantes_reto(std::int64_t inicio) = 0;
  virtual std::int64_t puesto_reto(std::int64_t inicio, std::int64_t cuenta_id) = 0;  // 0 without points
  virtual void guardar_origen(std::int64_t cuenta_id, const std::string& carta, const std::string& lugar) = 0;
  virtual std::string origen(std::int64_t cuenta_id, const std::string& carta) = 0;
};

// The SQLite store: one file "cuentas.db" in the folder, created and migrated on opening. The
// folder, the database and its journal files are readable by the owner only. Null when the folder
// or the database cannot be opened.
std::unique_ptr<Almacen> abrir_sqlite(const std::string& carpeta);

}  // namespace cuentas
