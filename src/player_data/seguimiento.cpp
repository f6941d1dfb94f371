/*
 * Follows one match from a single player's side and turns the engine's events into named counters
 * and flags. The constructor subscribes to the game; each event is reduced to a type name, its
 * details, the card involved and the player's life, and `evento` updates the running state from
 * these. When the match is over, `resumen` combines that state with facts only the caller knows,
 * such as the deck and the result, into one flat record. Events must arrive in play order, because
 * battles per turn and lowest life depend on it.
 */
#include "player_data/seguimiento.h"

#include <algorithm>

#include "engine/game.h"
#include "player_data/cartas.h"

using platform::json::get_bool;
using platform::json::get_int;

namespace {
bool tiene(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

// Builds the card description from the card tables by id, with the printed keywords, for use
// without a card instance from a running game.
Seguimiento::Carta Seguimiento::carta_de(const std::string& id, bool elite) {
  Carta c;
  c.id = id;
  c.unidad = Cartas::tipo(id) == "unidad";
  c.elite = elite;
  c.palabras = Cartas::palabras_impresas(id, elite);
  c.ideales = Cartas::ideales_de(id);
  return c;
}

Seguimiento::Seguimiento(engine::Game& g, int propio) : propio_(propio) {
  // The handler keeps `this` and a reference to the game, so both must stay alive at the same
  // address while the connection is active. `carta` lives only for one call, so `evento` must not
  // keep the pointer it gets.
  conexion_ = g.evento.connect([this, &g](const engine::Event& e) {
    Carta carta;
    const Carta* c = nullptr;
    if (const engine::CardInst* ci = g.ptr(e.c); ci && ci->data) {
      carta.id = std::string(ci->id());
      carta.unidad = ci->is_unit();
      carta.elite = ci->elite;
      for (engine::Kw k : {engine::Kw::Veloz, engine::Kw::Aguante, engine::Kw::Sigilo})
        if (ci->has_kw(k)) carta.palabras.emplace_back(engine::kw_name(k));
      carta.ideales = ci->data->ideales;
      c = &carta;
    }
    // -1 stands for an unknown life total when the player index is outside the game's list;
    // `evento` then keeps the last value seen.
    int vida = propio_ >= 0 && propio_ < static_cast<int>(g.players.size()) ? g.players[propio_].life : -1;
    evento(std::string(engine::event_name(e.type)), engine::event_details(e), c, vida);
  });
}

void Seguimiento::evento(const std::string& tipo, const Json& d, const Carta* carta, int vida_propia) {
  // Runs before the type checks so that a damage event compares the life that came with it, not
  // the one before, with the minimum.
  if (vida_propia >= 0) vida_ = vida_propia;
  // Events without a player give -1. The branches for the other side also ask for p >= 0, so such
  // an event is not credited as something that happened to the rival.
  int p = static_cast<int>(get_int(d, "p", -1));
  bool mio = p == propio_;
  if (tipo == "inicio") {
    dia_ = get_bool(d, "dia", true);
    first_ = static_cast<int>(get_int(d, "first", 0));
  } else if (tipo == "sorteo") {
    if (get_int(d, "first", -1) == propio_) sorteo_ = true;
  } else if (tipo == "turno") {
    // Reset on every turn, the rival's too, so battles in different turns are never added
    // together.
    batallas_turno_ = 0;
    if (mio) ++turnos_;
  } else if (tipo == "jugar" && mio) {
    sumar("cartas");
    if (carta) {
      if (carta->unidad) sumar(carta->elite ? "elites" : "basicas");
      for (const char* kw : {"Veloz", "Aguante", "Sigilo"})
        if (tiene(carta->palabras, kw)) sumar(std::string("kw_") + kw);
      for (const std::string& i : carta->ideales) sumar("ideal_" + i);
    }
  } else if (tipo == "ataque" && mio) {
    sumar("ataques");
    if (carta && tiene(carta->palabras, "Veloz")) sumar("ataques_veloz");
  } else if (tipo == "desafio" && mio) {
    sumar("desafios");
  } else if (tipo == "furia" && mio) {
    sumar("furias");
  } else if (tipo == "ciega" && !mio && p >= 0) {
    sumar("ciegas");
  } else if (tipo == "daño") {
    if (mio)
      vida_minima_ = std::min(vida_minima_, vida_);
    else if (p >= 0)
      sumar("daño", static_cast<int>(get_int(d, "n")));
  } else if (tipo == "derrota" && !mio && p >= 0) {
    sumar("derrotas");
  } else if (tipo == "kazi" && mio) {
    sumar("kazi");
  } else if (tipo == "batalla" && mio) {
    sumar("batallas");
    sumar(get_bool(d, "dia", true) ? "batallas_dia" : "batallas_noche");
    if (get_bool(d, "desafio")) sumar("desafios_ganados");
    if (get_bool(d, "letal")) sumar("letal");
    if (get_bool(d, "dominante")) sumar("dominante");
    // Raises the turn's count first and then compares, so the third battle of a turn makes the
    // best turn at least 3.
    mejor_turno_ = std::max(mejor_turno_, ++batallas_turno_);
  }
}

platform::Json Seguimiento::resumen(bool gano, const std::string& mazo, const std::vector<std::string>& ideales,
                                    const std::string& adalid, bool propio, int racha) const {
  Json r = Json::object();
  // A counter that was never raised has no key here, so readers must treat a missing key as zero.
  for (auto& [k, n] : cont_) r[k] = n;
  r["jugar"] = true;
  r["jugar_alba"] = mazo == "Alba";
  r["jugar_crepusculo"] = mazo == "Crepúsculo";
  r["batallas_turno2"] = mejor_turno_ >= 2;
  r["batallas_turno3"] = mejor_turno_ >= 3;
  if (sorteo_) r["sorteo"] = true;
  // Without a win the `ganar_` keys, `victorias`, the streak flags and `ideales_mazo` are absent
  // rather than false.
  if (!gano) return r;
  r["victorias"] = 1;
  for (const std::string& i : ideales) r["ganar_ideal_" + i] = true;
  r["ganar_inicio_dia"] = dia_;
  r["ganar_inicio_noche"] = !dia_;
  r["ganar_segundo"] = first_ != propio_;
  r["ganar_8turnos"] = turnos_ <= 8;
  // The life marks overlap: ending on 8 meets both `ganar_vida8` and `ganar_vida5`, ending on 3
  // meets only `ganar_vida3`. `ganar_vida_baja` looks at the lowest life recorded on damage, so
  // falling to 2 and finishing on 9 meets it too.
  r["ganar_vida8"] = vida_ >= 8;
  r["ganar_vida5"] = vida_ >= 5;
  r["ganar_vida3"] = vida_ <= 3;
  r["ganar_vida_baja"] = vida_minima_ <= 2;
  r["ganar_leonhart"] = adalid == "leonhart";
  r["ganar_solarion"] = adalid == "solarion";
  r["ganar_adalid_" + adalid] = true;
  // Relies on `elites` being absent until an elite unit is played, so that key must not be created
  // with zero beforehand.
  r["ganar_sin_elite"] = cont_.count("elites") == 0;
  r["ganar_propio"] = propio;
  r["racha2"] = racha >= 2;
  r["racha3"] = racha >= 3;
  r["ganar_alba"] = mazo == "Alba";
  r["ganar_crepusculo"] = mazo == "Crepúsculo";
  r["ideales_mazo"] = ideales;
  return r;
}
