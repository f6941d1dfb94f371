// The match screen headless on the manual clock, with a seeded match of the starter decks whose
// table the tests arrange card by card, and an effects layer that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../match/fixture.h"
#include "match/entrega.h"
#include "match/main_screen.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "player_data/torres.h"

namespace prueba {

using namespace match;
namespace ui = platform::ui;

// A screen that builds its table and starts no mode.
class Quieta : public Main {
 public:
  void ready() override { preparar(); }
};

// An effects layer that plays nothing and remembers the calls the screen makes.
class EfectosFalsos : public CapaEfectos {
 public:
  bool encendida = true;
  int retenidos = 0;
  bool banner = false;
  std::vector<std::string> avisos;
  std::vector<std::vector<int>> objetivos;
  int soltadas = 0;
  bool on() const override { return encendida; }
  bool banner_hold() const override { return banner; }
  int retener() const override { return retenidos; }
  void aviso_efecto(int, const std::string& t, const std::vector<int>& o) override {
    avisos.push_back(t);
    objetivos.push_back(o);
  }
  void marcar_soltada(int, ui::Vec2) override { ++soltadas; }
};

class Pantalla2 : public MesaTest {
 protected:
  void SetUp() override {
    MesaTest::SetUp();
    m = &ui::tree().root().add<Quieta>();
    frame(2);
  }
  void TearDown() override {
    partida_.clear();
    MainMenu::chosen_deck.clear();
    MainMenu::rival_deck = platform::Json();
    MainMenu::rival_nombre.clear();
    MainMenu::tutorial_mode = false;
    MainMenu::abrir_torres = false;
    Torres::activa.clear();
    platform::features::clear_forced();
    MesaTest::TearDown();
  }
  // A fresh match of "Alba" against "Crepúsculo", set up but not run, shown by the screen.
  engine::Game& mesa(std::int64_t semilla = 5) {
    auto g = std::make_unique<engine::Game>();
    EXPECT_TRUE(Main::_cargar_catalogo(*g));
    EXPECT_TRUE(g->setup("Alba", "Crepúsculo", "Tú", "IA", semilla));
    m->game_owner = std::move(g);
    m->game = m->game_owner.get();
    m->game->round_num = 5;
    m->game->current = 0;
    m->game->turn_count = 9;
    return *m->game;
  }
  // A new card of the catalogue put straight on a seat's field (or in its hand).
  int al_campo(int seat, const std::string& id, bool elite = false, int zona = -1) {
    engine::Game& g = *m->game;
    int uid = g.new_card(id, seat, elite);
    EXPECT_GT(uid, 0) << id;
    g.card(uid).controller = seat;
    g.card(uid).en_zona = zona;
    g.players[std::size_t(seat)].field.push_back(uid);
    return uid;
  }
  int a_la_mano(int seat, const std::string& id, bool elite = false) {
    engine::Game& g = *m->game;
    int uid = g.new_card(id, seat, elite);
    EXPECT_GT(uid, 0) << id;
    g.card(uid).controller = seat;
    g.players[std::size_t(seat)].hand.push_back(uid);
    return uid;
  }
  // A private resource root with the given pictures and the real game data.
  void raiz_con_datos(const std::vector<std::string>& imagenes) {
    raiz_con(imagenes);
    fs::create_directories(base_ / "res" / "data");
    for (const char* f : {"cartas.json", "torres.json"})
      fs::copy_file(fs::path(LMR_SOURCE_ROOT) / "data" / f, base_ / "res" / "data" / f, fs::copy_options::overwrite_existing);
  }
  // An attack of the rival in progress (defined with the tests that use it).
  std::array<int, 3> ataque_rival(int z1, int z2);
  // Installs a recording effects layer on the screen.
  EfectosFalsos& efectos() {
    auto e = std::make_unique<EfectosFalsos>();
    auto* p = e.get();
    m->add_child(std::move(e));
    m->efx = p;
    return *p;
  }
  // Starts a coroutine of the screen the way its modes run, kept until the test ends.
  template <typename T>
  void lanzar(T tarea) {
    partida_.spawn(std::move(tarea));
  }
  // The dialog's buttons, in order.
  std::vector<ui::Button*> botones() const {
    std::vector<ui::Button*> r;
    std::function<void(const ui::Node&)> ir = [&](const ui::Node& n) {
      for (auto& ch : n.children()) {
        if (ch->is_queued_for_deletion()) continue;
        if (auto* b = dynamic_cast<ui::Button*>(ch.get())) r.push_back(b);
        ir(*ch);
      }
    };
    ir(*m->modal_box);
    return r;
  }
  std::vector<std::string> textos_botones() const {
    std::vector<std::string> r;
    for (auto* b : botones()) r.push_back(b->text());
    return r;
  }
  Main* m = nullptr;
  platform::TaskScope partida_;
};

}  // namespace prueba
