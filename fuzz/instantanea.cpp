// What a client does with the match messages a server sends: snapshots ("estado") applied to the
// display copy of the match and packets decoded against it, on any JSON. The input is one message
// or an array of them, applied in order to one display copy, which must stay sound after each:
// every card it lists exists, seats and counters stay in range, and the card cache stays bounded.
#include "red/instantanea.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/card_data.h"
#include "engine/game.h"
#include "engine/mazos.h"
#include "fuzz.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

using engine::Game;
using platform::Json;
using red::Estado;

namespace {

std::shared_ptr<engine::CardDb> db;

void check_sound(const Game& d) {
  // The display copy has its two players from the first snapshot that lists them.
  if (d.players.empty()) return;
  LMR_FUZZ_CHECK(d.players.size() == 2);
  LMR_FUZZ_CHECK(d.pool.size() <= Estado::MAX_CACHE + 8);
  LMR_FUZZ_CHECK(d.current >= 0 && d.current <= 1 && d.first >= 0 && d.first <= 1);
  LMR_FUZZ_CHECK(d.winner >= -1 && d.winner <= 2 && d.last_roll >= 0 && d.last_roll <= 6);
  for (int k = 0; k < 2; ++k) {
    const auto& p = d.players[k];
    LMR_FUZZ_CHECK(p.idx == k);
    for (const auto* l : {&p.deck, &p.hand, &p.field, &p.grave, &p.exhausted}) {
      LMR_FUZZ_CHECK(l->size() <= Estado::MAX_LISTA);
      for (int u : *l) LMR_FUZZ_CHECK(d.valid(u));
    }
    for (int u : p.dominios) LMR_FUZZ_CHECK(!u || d.valid(u));
    for (int u : {p.last_entered, p.last_destroyed_battle}) LMR_FUZZ_CHECK(!u || d.valid(u));
    for (int u : p.field) d.strength(u);
  }
  for (const auto& c : d.pool) {
    LMR_FUZZ_CHECK(c.data != nullptr);
    LMR_FUZZ_CHECK(c.owner >= 0 && c.owner <= 1 && c.controller >= 0 && c.controller <= 1);
    LMR_FUZZ_CHECK(!c.kazi_objetivo || d.valid(c.kazi_objetivo));
  }
  if (d.combat.active) {
    LMR_FUZZ_CHECK(d.combat.n >= 0 && d.combat.n <= 2);
    for (const auto& s : d.combat) LMR_FUZZ_CHECK(d.valid(s.a) && (!s.d || d.valid(s.d)) && s.zone >= 0 && s.zone <= 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::set_log_quiet(true);
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  Mazos::cargar();
  auto text = platform::paths::read_resource(Mazos::ARCHIVO);
  auto file = text ? platform::json::parse(*text) : std::nullopt;
  db = std::make_shared<engine::CardDb>();
  LMR_FUZZ_CHECK(file && db->load_json(*file));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto j = platform::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), 64);
  if (!j) return 0;
  Game d;
  d.load_db(db, std::make_shared<engine::DeckMap>());
  Estado c(0, size % 2 == 1);
  Json messages = j->is_array() ? *j : Json::array({*j});
  for (const Json& m : messages) {
    c.aplicar(d, m);
    check_sound(d);
    Json v = c.leer_paquete(d, m);
    check_sound(d);
    c.codificar_respuesta(v);
  }
  return 0;
}
