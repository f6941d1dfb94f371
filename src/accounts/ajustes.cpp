/*
 * Builds the service's settings in layers, each able to override the one before: values already in
 * the struct, the JSON file, the command line, and for secrets the environment. Readers get the
 * current value as their fallback, so a source that lacks a key leaves the earlier answer
 * standing. That makes the order of the steps in cargar_ajustes the order of priority. Checks on
 * the port and the challenge come after the sources that can set them.
 */
#include "accounts/ajustes.h"

#include "platform/core/json.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"

namespace cuentas {

using platform::Json;
namespace pj = platform::json;
namespace opt = platform::options;

namespace {

// Lets a secret kept in a text file match although an editor ended it with a newline: "abc \r\n"
// becomes "abc". Blanks at the start or inside are kept.
std::string sin_blancos_finales(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

const std::pair<const char*, const char*> ADALIDES[] = {
    {"marglotar", "Marglotar"}, {"rokar", "Rokar"},       {"valkar", "Valkar"},   {"pyroclast", "Pyroclast"},
    {"thalyria", "Thalyria"},   {"viperion", "Viperion"}, {"glaciar", "Glaciar"}, {"gorak", "Gorak"}};

}  // namespace

// An id other than these two gets empty endpoints, so configurado() stays false until the settings
// file supplies them.
Proveedor proveedor_por_defecto(const std::string& id) {
  Proveedor p;
  if (id == "google") {
    p.autorizar = "https://accounts.google.com/o/oauth2/v2/auth";
    p.token = "https://oauth2.googleapis.com/token";
    p.usuario = "https://openidconnect.googleapis.com/v1/userinfo";
    p.alcance = "openid email profile";
  } else if (id == "discord") {
    p.autorizar = "https://discord.com/oauth2/authorize";
    p.token = "https://discord.com/api/oauth2/token";
    p.usuario = "https://discord.com/api/users/@me";
    p.alcance = "identify email";
  }
  return p;
}

// On false, `error` holds the message and `a` may already carry values from the steps that ran
// before the failure.
bool cargar_ajustes(Ajustes& a, std::string& error) {
  if (a.reto.adalides.empty())
    for (auto& [id, n] : ADALIDES) a.reto.adalides.emplace_back(id, n);
  // The count test keeps a provider the caller has already filled in.
  for (const char* id : {"google", "discord"})
    if (!a.proveedores.count(id)) a.proveedores[id] = proveedor_por_defecto(id);

  std::string config = opt::value("--config");
  if (!config.empty()) {
    auto j = pj::read_file(config);
    if (!j || !j->is_object()) {
      error = "No se pudo leer el archivo de ajustes " + config + ".";
      return false;
    }
    a.datos = pj::get_str(*j, "datos", a.datos);
    a.escuchar = pj::get_str(*j, "escuchar", a.escuchar);
    a.puerto = int(pj::get_int(*j, "puerto", a.puerto));
    a.url_publica = pj::get_str(*j, "url_publica", a.url_publica);
    a.web = pj::get_str(*j, "web", a.web);
    a.confiar_proxy = pj::get_bool(*j, "confiar_proxy", a.confiar_proxy);
    a.argon_ops = std::uint64_t(pj::get_int(*j, "argon_ops", std::int64_t(a.argon_ops)));
    a.argon_mem = std::size_t(pj::get_int(*j, "argon_mem", std::int64_t(a.argon_mem)));
    a.intentos_cuenta = int(pj::get_int(*j, "intentos_cuenta", a.intentos_cuenta));
    a.intentos_cuenta_total = int(pj::get_int(*j, "intentos_cuenta_total", a.intentos_cuenta_total));
    a.intentos_direccion = int(pj::get_int(*j, "intentos_direccion", a.intentos_direccion));
    a.ventana_intentos = int(pj::get_int(*j, "ventana_intentos", a.ventana_intentos));
    a.max_referidos_mes = int(pj::get_int(*j, "max_referidos_mes", a.max_referidos_mes));
    const Json& provs = pj::get_obj(*j, "proveedores");
    // Indexing creates an entry for an id not seen before, so the file can add providers of its
    // own.
    for (auto it = provs.begin(); it != provs.end(); ++it) {
      Proveedor& p = a.proveedores[it.key()];
      // Replaces the whole entry, so it has to run before the client id and secret are read into
      // it.
      if (p.autorizar.empty()) p = proveedor_por_defecto(it.key());
      const Json& v = it.value();
      p.client_id = pj::get_str(v, "client_id", p.client_id);
      p.client_secret = pj::get_str(v, "client_secret", p.client_secret);
      p.autorizar = pj::get_str(v, "autorizar", p.autorizar);
      p.token = pj::get_str(v, "token", p.token);
      p.usuario = pj::get_str(v, "usuario", p.usuario);
      p.alcance = pj::get_str(v, "alcance", p.alcance);
    }
    const Json& m = pj::get_obj(*j, "smtp");
    a.smtp.url = pj::get_str(m, "url", a.smtp.url);
    a.smtp.usuario = pj::get_str(m, "usuario", a.smtp.usuario);
    a.smtp.clave = pj::get_str(m, "clave", a.smtp.clave);
    a.smtp.remitente = pj::get_str(m, "remitente", a.smtp.remitente);
    const Json& r = pj::get_obj(*j, "reto");
    a.reto.dia_inicio = int(pj::get_int(r, "dia_inicio", a.reto.dia_inicio));
    a.reto.hora_inicio = int(pj::get_int(r, "hora_inicio", a.reto.hora_inicio));
    a.reto.duracion_horas = int(pj::get_int(r, "duracion_horas", a.reto.duracion_horas));
    a.reto.horas_bloque = int(pj::get_int(r, "horas_bloque", a.reto.horas_bloque));
    a.reto.por_bloque = int(pj::get_int(r, "por_bloque", a.reto.por_bloque));
    a.reto.zona_minutos = int(pj::get_int(r, "zona_minutos", a.reto.zona_minutos));
    const Json& ad = pj::get_arr(r, "adalides");
    // A list in the file replaces the built-in one instead of extending it; an absent or empty
    // list keeps it.
    if (!ad.empty()) {
      a.reto.adalides.clear();
      for (auto& e : ad) {
        // A bare string gives an id with no display name. Elements that are neither string nor
        // object are skipped, and if that leaves nothing the last check refuses the settings.
        if (e.is_string())
          a.reto.adalides.emplace_back(e.get<std::string>(), "");
        else if (e.is_object())
          a.reto.adalides.emplace_back(pj::get_str(e, "id"), pj::get_str(e, "nombre"));
      }
    }
  }
  a.datos = opt::value("--datos", a.datos);
  a.escuchar = opt::value("--escuchar", a.escuchar);
  a.puerto = int(opt::int_value("--puerto", a.puerto));
  a.url_publica = opt::value("--url-publica", a.url_publica);
  while (!a.url_publica.empty() && a.url_publica.back() == '/') a.url_publica.pop_back();
  // Checked once the file and the command line have both had their say; 0 is accepted.
  if (a.puerto < 0 || a.puerto > 65535) {
    error = "Puerto inválido.";
    return false;
  }
  for (const char* id : {"google", "discord"}) {
    // The first letter is enough to tell the two ids of this loop apart; a third id would need its
    // own case.
    std::string var = std::string("LUMAREST_") + (id[0] == 'g' ? "GOOGLE" : "DISCORD") + "_SECRETO";
    // A variable that is set but empty counts as not given, so it can't wipe a secret from the
    // file.
    if (auto v = platform::env(var.c_str()); v && !v->empty()) a.proveedores[id].client_secret = *v;
  }
  if (auto v = platform::env("LUMAREST_SMTP_CLAVE"); v && !v->empty()) a.smtp.clave = *v;
  std::string archivo = opt::value("--secreto-archivo");
  if (!archivo.empty()) {
    // Read before the environment is looked at: an unreadable file stops loading even when
    // LUMAREST_SECRETO is set.
    auto s = platform::paths::read_file(archivo);
    if (!s) {
      error = "No se pudo leer el archivo del secreto.";
      return false;
    }
    a.secreto = sin_blancos_finales(*s);
  }
  // Wins over the secret file, and is trimmed the same way so both sources give the same text.
  if (auto v = platform::env("LUMAREST_SECRETO"); v && !v->empty()) a.secreto = sin_blancos_finales(*v);
  if (a.reto.por_bloque < 1 || a.reto.horas_bloque < 1 || a.reto.duracion_horas < 1 || a.reto.adalides.empty()) {
    error = "Ajustes del Reto inválidos.";
    return false;
  }
  return true;
}

}  // namespace cuentas
