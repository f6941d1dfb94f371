// The weekend challenge: its status for players, the scoring of matches the game server reports,
// and the closing of a finished challenge with its prizes.
#include "accounts/interno.h"
#include "platform/core/log.h"

namespace cuentas {

namespace pj = platform::json;

// Gives the prizes of finished challenges. Both routes below call it before their own work, so a
// challenge is closed by the first request after its end. Each one has its own transaction, which
// keeps the prizes and the closing mark together.
void Servicio::Impl::cerrar_retos() {
  std::int64_t t = ahora();
  for (auto& tor : db().torneos_por_cerrar(t)) {
    db().transaccion([&] {
      Json podio = Json::array();
      // The limit of 3 matches the size of LUGARES, which is indexed by position; raising one
      // needs the other. With fewer players, fewer prizes are given.
      auto tabla = db().tabla_reto(tor.inicio, 3);
      static const char* LUGARES[] = {"1.er lugar", "2.º lugar", "3.er lugar"};
      for (size_t i = 0; i < tabla.size(); ++i) {
        const auto& j = tabla[i];
        std::string lugar = std::string(LUGARES[i]) + " · Reto " + tor.fechas;
        podio.push_back({{"puesto", i + 1}, {"nombre", j.nombre}});
        Json premio;
        if (i == 0)
          premio = {{"tipo", "campeon"}, {"carta", tor.adalid}, {"version", "t"}, {"lugar", lugar}};
        else if (i == 1)
          premio = {{"tipo", "sellada"}, {"carta", tor.adalid}, {"version", "t"}, {"nota", 10}, {"lugar", lugar}};
        else
          premio = {{"tipo", "carta"}, {"carta", tor.adalid}, {"version", "t"}, {"n", 1}};
        db().guardar_origen(j.cuenta_id, tor.adalid, lugar);
        al_buzon(j.cuenta_id, premio, "reto", "Premio del Reto del fin de semana: " + lugar);
      }
      // The podium is saved as JSON text, and r_torneo parses it back to show the previous
      // challenge.
      db().cerrar_torneo(tor.inicio, pj::dump(podio));
      platform::log("[cuentas] ",
                    "Reto " + tor.fechas + " cerrado con " + std::to_string(tabla.size()) + " premiados.");
      return true;
    });
  }
}

// Copies the calendar's current data into the stored challenge, which cerrar_retos later reads for
// the dates and the featured card. Called with the first scored match and again with later ones,
// so it must accept a row that already exists.
void Servicio::Impl::asegurar_reto(const Calendario& k) {
  db().asegurar_torneo({k.inicio, k.fin, k.adalid, k.nombre_adalid, k.fechas, false, "[]"});
}

// The session is optional: without a valid one the general status and the table are still sent,
// and "yo" is an empty object. Closing first lets a challenge that has just ended appear under
// "anterior" in the same answer.
Resultado Servicio::Impl::r_torneo(const Json& d) {
  cerrar_retos();
  std::int64_t t = ahora();
  Calendario k = calendario(a().reto, t);
  auto c = autenticar(d);
  Json r = {{"ahora", t},
            {"activo", k.activo},
            {"inicio", k.inicio},
            {"fin", k.fin},
            {"bloque_fin", k.bloque_fin},
            {"bloque_txt", k.activo ? k.bloque_txt : ""},
            {"fechas", k.fechas},
            {"adalid", k.adalid},
            {"nombre_adalid", k.nombre_adalid},
            {"por_bloque", a().reto.por_bloque}};
  r["participantes"] = db().participantes_reto(k.inicio);
  if (c) {
    auto j = db().jugador_reto(k.inicio, c->id);
    Json bloque = Json::array();
    if (k.activo)
      for (char l : db().letras_bloque(k.inicio, k.bloque, c->id)) bloque.push_back(std::string(1, l));
    r["yo"] = {{"puntos", j.puntos},
               {"puesto", db().puesto_reto(k.inicio, c->id)},
               {"racha", j.racha},
               {"bloque", bloque},
               {"nombre", c->nombre}};
  } else {
    r["yo"] = Json::object();
  }
  Json tabla = Json::array();
  int puesto = 0;
  for (auto& j : db().tabla_reto(k.inicio, 50))
    tabla.push_back({{"puesto", ++puesto}, {"nombre", j.nombre}, {"victorias", j.victorias}, {"puntos", j.puntos}});
  r["tabla"] = tabla;
  if (auto prev = db().ultimo_cerrado())
    r["anterior"] = {{"nombre_adalid", prev->nombre_adalid},
                     {"podio", pj::parse(prev->podio).value_or(Json::array())}};
  else
    r["anterior"] = Json::object();
  return ok_con(r);
}

// Scores one match for the player whose session comes in the request. Outside the challenge, or
// with the block's matches used up, it answers contada false and changes no score.
Resultado Servicio::Impl::r_interno_torneo(const Json& d) {
  auto c = autenticar(d);
  if (!c) return fallo(401, MSG_SESION);
  const Json& g = pj::at(d, "gano");
  std::string motivo;
  if (!g.is_boolean() || !leer_texto(d, "motivo", motivo, 40)) return fallo(400, MSG_DATOS);
  cerrar_retos();
  std::int64_t t = ahora();
  Calendario k = calendario(a().reto, t);
  int por = a().reto.por_bloque;
  if (!k.activo) return ok_con({{"contada", false}, {"msg", "El Reto no está activo."}, {"por_bloque", por}});
  Json r;
  db().transaccion([&] {
    asegurar_reto(k);
    auto j = db().jugador_reto(k.inicio, c->id);
    std::string letras = db().letras_bloque(k.inicio, k.bloque, c->id);
    // letras holds one letter per counted match of this block, so its length is the number already
    // played.
    if (int(letras.size()) >= por) {
      r = {{"contada", false},
           {"puntos", 0},
           {"en_bloque", letras.size()},
           {"por_bloque", por},
           {"racha", j.racha},
           {"msg", "Ya jugaste tus " + std::to_string(por) + " partidas de este bloque."}};
      return true;
    }
    int pts = 0;
    char letra;
    if (g.get<bool>()) {
      j.racha += 1;
      j.victorias += 1;
      // The third win in a row and those after it give 4 points, so three straight wins add 3 + 3
      // + 4 = 10. The streak is kept per challenge and carries over from one block to the next.
      pts = j.racha >= 3 ? 4 : 3;
      letra = 'v';
    } else if (motivo == "partida") {
      j.racha = 0;
      pts = 1;
      letra = 'd';
    } else {
      j.racha = 0;
      letra = 'a';
    }
    j.puntos += pts;
    // Added before the answer is built, so en_bloque already counts this match.
    letras += letra;
    db().guardar_jugador_reto(k.inicio, j);
    db().guardar_letras_bloque(k.inicio, k.bloque, c->id, letras);
    std::string msg(1, '+');
    msg += std::to_string(pts);
    msg += pts == 1 ? " punto" : " puntos";
    r = {{"contada", true},
         {"puntos", pts},
         {"en_bloque", letras.size()},
         {"por_bloque", por},
         {"racha", j.racha},
         {"msg", msg}};
    return true;
  });
  return ok_con(r);
}

}  // namespace cuentas
