// Operator settings of the accounts service: command line, an optional JSON settings file and the
// environment. The shared secret of the game server is never built in: it comes from
// "LUMAREST_SECRETO" or from the file named by "--secreto-archivo".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cuentas {

struct Proveedor {
  std::string client_id;
  std::string client_secret;
  std::string autorizar;  // authorisation page of the provider
  std::string token;      // code exchange endpoint
  std::string usuario;    // user information endpoint
  std::string alcance;    // scopes
  bool configurado() const {
    return !client_id.empty() && !client_secret.empty() && !autorizar.empty() && !token.empty() && !usuario.empty();
  }
};

// Outgoing mail through an SMTP relay; without `url` mails stay in the database's spool.
struct AjustesSmtp {
  std::string url;  // "smtps://host:465" or "smtp://host:587" (STARTTLS required)
  std::string usuario;
  std::string clave;
  std::string remitente;  // address in MAIL FROM and From
  bool configurado() const { return !url.empty() && !remitente.empty(); }
};

struct AjustesReto {
  int dia_inicio = 5;  // ISO weekday: 1 Monday .. 7 Sunday
  int hora_inicio = 0;
  int duracion_horas = 72;
  int horas_bloque = 4;
  int por_bloque = 10;
  int zona_minutos = -180;                                    // the schedule's local time minus UTC
  std::vector<std::pair<std::string, std::string>> adalides;  // card id, display name
};

struct Ajustes {
  std::string datos = "datos_cuentas";
  std::string escuchar = "127.0.0.1";
  int puerto = 8088;
  std::string secreto;
  std::string url_publica;     // address of the service as the browser sees it (links, provider return)
  std::string web;             // the game's web host, for the pages shown after a browser step
  bool confiar_proxy = false;  // take the client address from X-Forwarded-For
  std::map<std::string, Proveedor> proveedores;
  AjustesReto reto;
  AjustesSmtp smtp;
  std::uint64_t argon_ops = 0;  // 0: libsodium's interactive limits (the minimum accepted)
  std::size_t argon_mem = 0;
  int intentos_cuenta = 5;         // failed sign-ins per account from one address in the window
  int intentos_cuenta_total = 50;  // failed sign-ins per account from every address in the window
  int intentos_direccion = 30;     // failed sign-ins per address in the window
  int ventana_intentos = 900;   // seconds
  int max_referidos_mes = 10;
};

// Fills the settings from the JSON file named by "--config" (when given), then the command line
// and the environment. Returns false with a message when something given is unusable.
bool cargar_ajustes(Ajustes& a, std::string& error);

// Default provider endpoints; the operator supplies the client id and secret.
Proveedor proveedor_por_defecto(const std::string& id);

}  // namespace cuentas
