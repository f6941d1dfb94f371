// A match screen with the effects installed, a match set up between the two starter decks (never
// run: the tests place cards themselves), full effects, and helpers to rebuild and read what the
// effects layer made of it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../match/fixture.h"
#include "match/main_screen.h"
#include "match_fx/efectos.h"
#include "match_fx/instalar.h"
#include "platform/core/loop.h"
#include "platform/ui/tree.h"
#include "player_data/ajustes.h"

namespace ui = platform::ui;
using match_fx::Efectos;
using platform::gfx::Rect;
using platform::gfx::Vec2;

// A screen that builds its table and starts no match.
class Pantalla : public match::Main {
 public:
  void ready() override { preparar(); }
};

struct EfxTest : MesaTest {
  Pantalla* m = nullptr;
  Efectos* efx = nullptr;
  static inline std::uint64_t reloj = 100000;

  void SetUp() override {
    MesaTest::SetUp();
    reloj = 100000;
    match_fx::reloj_ms = [] { return reloj; };
    match_fx::instalar();
    Ajustes::efectos_completos = true;
    Ajustes::temblor = true;
    ASSERT_TRUE(game_->setup("Alba", "Crepúsculo", "Tú", "Rival", 7));
    auto& g = *game_;
    for (auto& ps : g.players) ps.hand.clear(), ps.field.clear(), ps.grave.clear();
    g.round_num = 1;
    g.turn_count = 1;
    g.current = 0;
    g.first = 0;
    m = &ui::tree().root().add<Pantalla>();
    frame(2);
    efx = dynamic_cast<Efectos*>(m->efx);
    ASSERT_NE(efx, nullptr);
    m->anim_speed = 2.0;  // dk() = 1
    m->game = game_.get();
  }
  void TearDown() override {
    match::fabricas() = {};
    match_fx::reloj_ms = platform::ticks_ms;
    platform::loop().time_scale = 1;
    MesaTest::TearDown();
  }
  engine::Game& g() { return *game_; }
  // A new card of the catalogue for seat p, put at the end of one of its places.
  int poner(const std::string& id, int p, std::vector<int> engine::PlayerState::*lugar, bool elite = false) {
    int uid = g().new_card(id, p, elite);
    EXPECT_GT(uid, 0) << id;
    g().card(uid).controller = p;
    (g().players[std::size_t(p)].*lugar).push_back(uid);
    return uid;
  }
  static void quitar(std::vector<int>& v, int uid) { std::erase(v, uid); }
  // A rebuild of the table, then enough frames for its layout and the effects' start.
  void refrescar(int cuadros = 3) {
    m->_refresh();
    frame(cuadros);
  }
  std::vector<std::string> eventos() const {
    std::vector<std::string> v;
    for (const auto& e : efx->ultimos_eventos()) v.push_back(match_fx::describir(e));
    return v;
  }
  std::vector<std::string> tipos() const {
    std::vector<std::string> v;
    for (auto& s : eventos()) v.push_back(s.substr(0, s.find(' ')));
    return v;
  }
  static std::string rect(const Rect& r) {
    return platform::fmt("%d,%d,%dx%d", {int(std::lround(r.pos.x)), int(std::lround(r.pos.y)),
                                          int(std::lround(r.size.x)), int(std::lround(r.size.y))});
  }
  // Advances the manual clock by t seconds in frames of 1/60 s.
  static void durante(double t) { frame(int(std::ceil(t * 60.0 - 1e-6))); }
  static int contar_nombre(ui::Node& n, const std::string& nombre) {
    int k = 0;
    for (auto& ch : n.children())
      if (ch->name == nombre && !ch->is_queued_for_deletion()) ++k;
    return k;
  }
  template <typename T>
  int contar(ui::Node& n) const {
    int k = 0;
    for (auto& ch : n.children())
      if (dynamic_cast<T*>(ch.get()) && !ch->is_queued_for_deletion()) ++k;
    return k;
  }
};
