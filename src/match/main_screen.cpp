// The match screen's start-up, its modes, the pacer and seat 0's questions.
#include "match/main_screen.h"

#include <cstdio>

#include "engine/mazos.h"
#include "match/entrega.h"
#include "match/ficha.h"
#include "match/online.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "player_data/perfil.h"
#include "ui_kit/movil.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::fmt;
using platform::tr;
namespace options = platform::options;

// Created on the first call and shared by every later one, so it can be filled during static
// initialisation whatever the order.
Fabricas& fabricas() {
  static Fabricas f;
  return f;
}

Main::Main() : ui::Control("Main") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  movil = Movil::activo();
}

Main::~Main() {
  // The match's coroutines go first: they hold references into the match and the table.
  conexiones_.clear();
  // The match keeps a raw pointer to this screen from `_instalar`; cleared so that it can't refer
  // to a destroyed pacer.
  if (game) game->pacer = nullptr;
}

// Each hand-off flag is cleared as it is taken, so the next match screen doesn't repeat the mode.
// "--autoplay" wins and leaves both flags untouched.
std::string Main::elegir_modo() {
  if (options::has("--autoplay")) return "autoplay";
  if (MainMenu::modo_red) {
    MainMenu::modo_red = false;
    return "red";
  }
  if (MainMenu::tutorial_mode) {
    MainMenu::tutorial_mode = false;
    return "tutorial";
  }
  return "partida";
}

void Main::ready() {
  preparar();
  arrancar(elegir_modo());
}

// The order matters: `_build_ui` creates the deck piles and the background material that the later
// steps fill in.
void Main::preparar() {
  Sonido::preparar();
  Movil::preparar(ui::tree());
  if (auto* w = ui::Window::current()) {
    // Back in full screen (and in the touch theme) whenever the application returns.
    foco_ = w->focus_gained.connect([] { Movil::preparar(ui::tree()); });
    vuelta_ = w->resumed.connect([] { Movil::preparar(ui::tree()); });
  }
  Sonido::play_music(Sonido::cancion_partida());
  _build_ui();
  postfx = postfx::poner(*this);
  if (postfx) postfx->usar_bloom(false);
  CardView::dorso_rival.clear();
  // The back of the deck handed over for this match (a tower climb plays the tower's deck).
  CardView::dorso_propio = Perfil::dorso_mazo(MainMenu::chosen_deck.empty() ? "Alba" : MainMenu::chosen_deck);
  if (deck_piles[human]) deck_piles[human]->dorso = CardView::back_texture(nullptr);
  resize_ = ui::tree().size_changed.connect([this] { on_resize(); });
  // The signal reports later changes only, so the first layout is done by hand.
  on_resize();
}

// Any name other than the three tested starts a normal match.
void Main::arrancar(const std::string& m) {
  if (m == "autoplay")
    modos_.spawn(_autoplay());
  else if (m == "red")
    modos_.spawn(_start_red());
  else if (m == "tutorial")
    modos_.spawn(_start_tutorial());
  else
    modos_.spawn(_start_game(MainMenu::chosen_deck.empty() ? "Alba" : MainMenu::chosen_deck));
}

void Main::exit_tree() {
  // Undoes the `usar_bloom(false)` of `preparar` when the screen leaves the tree.
  if (postfx) postfx->usar_bloom(true);
  Sonido::parar_ambiente(0.6);
}

void Main::on_resize() {
  Vec2 vs = ui::tree().viewport_size();
  if (bg_mat) bg_mat->set("aspect", vs.x / std::max(vs.y, 1.f));
  _centrar_mesa();
}

// The card file through the packaged resources (a mounted package may replace it).
bool Main::_cargar_catalogo(engine::Game& g) {
  auto bytes = platform::paths::read_resource("data/cartas.json");
  auto j = bytes ? platform::json::parse(*bytes) : std::nullopt;
  if (!j) return false;
  auto db = std::make_shared<engine::CardDb>();
  engine::DeckMap decks;
  // Cards and decks are read into locals and handed over together, so a failure leaves `g` as it
  // was.
  if (!db->load_json(*j, &decks)) return false;
  g.load_db(std::move(db), &decks);
  return true;
}

void Main::_instalar(engine::Game& g) {
  g.pacer = this;
  // Dropping the scoped connections disconnects the previous match before the new one is wired.
  conexiones_.clear();
  conexiones_.emplace_back(g.changed.connect([this] { _refresh(); }));
  conexiones_.emplace_back(g.evento.connect([this](const engine::Event& e) { _on_evento(e); }));
  conexiones_.emplace_back(g.logged.connect([this](const std::string& l) { _on_log(l); }));
  Ficha::empezar_partida(&g);
}

Task<void> Main::_autoplay() {
  anim_speed = 0.02;
  // The slider runs opposite to `anim_speed`: 2.2 - 0.02 is 2.18, clamped to 2.0, its fastest end.
  if (velocidad) velocidad->set_value(std::clamp(2.2 - anim_speed, 0.2, 2.0), true);
  game_owner = std::make_unique<engine::Game>();
  game = game_owner.get();
  if (!_cargar_catalogo(*game)) {
    platform::log("[partida] ", "no se pudo leer data/cartas.json");
    // With "--quit" the process ends with 1 when preparation fails and 0 after a finished match,
    // so a script can tell them apart.
    if (options::has("--quit")) platform::loop().quit(1);
    co_return;
  }
  bool promo = options::has("--promo");
  if (!game->setup("Alba", "Crepúsculo", promo ? tr("Tú") : "IA Alba", promo ? tr("IA") : "IA Crepúsculo", -1)) {
    platform::log("[partida] ", "no se pudo preparar la partida de prueba");
    if (options::has("--quit")) platform::loop().quit(1);
    co_return;
  }
  ias_.clear();
  ias_.push_back(std::make_unique<engine::AI>());
  ias_.push_back(std::make_unique<engine::AI>());
  // The match gets plain pointers; `ias_` owns both players and must stay unchanged while `run` is
  // in progress.
  game->controllers = {ias_[0].get(), ias_[1].get()};
  // Connected after `setup`, so the screen's handlers only hear what the match emits from here on.
  _instalar(*game);
  co_await game->run();
  _refresh();
  std::printf("AUTOPLAY FIN: ganador %d rondas %d\n", game->winner, game->round_num);
  // Flushed so that the result line is out before the quit request.
  std::fflush(stdout);
  if (options::has("--quit")) platform::loop().quit(0);
}

Task<void> Main::fx(engine::Game& g, const engine::Fx& f) {
  // Without an effects layer this finishes at once and the match goes on.
  if (efx) co_await efx->fx(g, f);
}

Task<void> Main::battle_fx(engine::Game& g, int a, int d) {
  // The rebuild happens even when the clash is skipped below, so the table is up to date in either
  // case.
  _refresh();
  // The autoplay's 0.02 is above this limit, so its battles are still staged if the layer is on.
  if (anim_speed <= 0.01 || !battle_zone_panel || !efx || !efx->on()) co_return;
  co_await efx->battle_fx(g, a, d);
}

}  // namespace match
