// The match screen's start-up, its modes, the pacer and seat 0's questions.
#include "match/main_screen.h"

#include <cstdio>

#include "engine/mazos.h"
#include "match/entrega.h"
#include "match/ficha.h"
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
  if (game) game->pacer = nullptr;
}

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
  on_resize();
}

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
  if (postfx) postfx->usar_bloom(true);
  Sonido::parar_ambiente(0.6);
}

void Main::on_resize() {
  Vec2 vs = ui::tree().viewport_size();
  if (bg_mat) bg_mat->set("aspect", vs.x / std::max(vs.y, 1.f));
  _centrar_mesa();
}

namespace {
// The card file through the packaged resources (a mounted package may replace it).
bool cargar_catalogo(engine::Game& g) {
  auto bytes = platform::paths::read_resource("data/cartas.json");
  auto j = bytes ? platform::json::parse(*bytes) : std::nullopt;
  if (!j) return false;
  auto db = std::make_shared<engine::CardDb>();
  engine::DeckMap decks;
  if (!db->load_json(*j, &decks)) return false;
  g.load_db(std::move(db), &decks);
  return true;
}
}  // namespace

void Main::_instalar(engine::Game& g) {
  g.pacer = this;
  conexiones_.clear();
  conexiones_.emplace_back(g.changed.connect([this] { _refresh(); }));
  conexiones_.emplace_back(g.evento.connect([this](const engine::Event& e) { _on_evento(e); }));
  conexiones_.emplace_back(g.logged.connect([this](const std::string& l) { _on_log(l); }));
  Ficha::empezar_partida(&g);
}

Task<void> Main::_autoplay() {
  anim_speed = 0.02;
  if (velocidad) velocidad->set_value(std::clamp(2.2 - anim_speed, 0.2, 2.0), true);
  game_owner = std::make_unique<engine::Game>();
  game = game_owner.get();
  if (!cargar_catalogo(*game)) {
    platform::log("[partida] ", "no se pudo leer data/cartas.json");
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
  game->controllers = {ias_[0].get(), ias_[1].get()};
  _instalar(*game);
  co_await game->run();
  _refresh();
  std::printf("AUTOPLAY FIN: ganador %d rondas %d\n", game->winner, game->round_num);
  std::fflush(stdout);
  if (options::has("--quit")) platform::loop().quit(0);
}

Task<void> Main::_start_game(std::string deck) {
  game_owner = std::make_unique<engine::Game>();
  game = game_owner.get();
  if (!cargar_catalogo(*game)) {
    platform::log("[partida] ", "no se pudo leer data/cartas.json");
    co_return;
  }
  // The player's deck: an own complete deck, else a catalogue deck, else "Alba".
  Mazos::cargar();
  platform::Json propio = Perfil::mazo_propio(deck);
  if (propio.is_object() && !propio.empty() && Mazos::valido(propio)) {
    (*game->decks)[deck] = engine::DeckRecord::from_json(Mazos::para_motor(propio), deck);
  } else if (!game->decks->count(deck)) {
    deck = "Alba";
  }
  // The rival: the handed-over deck, else one drawn at random.
  platform::Json rival = MainMenu::rival_deck;
  std::string rival_nombre = MainMenu::rival_nombre;
  MainMenu::rival_deck = nullptr;
  MainMenu::rival_nombre.clear();
  if (!rival.is_object() || rival.empty()) rival = Mazos::aleatorio();
  std::string rival_deck = platform::json::get_str(rival, "nombre", "IA");
  while (rival_deck == deck) rival_deck += " (IA)";
  (*game->decks)[rival_deck] = engine::DeckRecord::from_json(Mazos::para_motor(rival), rival_deck);
  if (rival_nombre.empty()) rival_nombre = Perfil::nombre_ia();
  if (!game->setup(deck, rival_deck, tr("Tú"), rival_nombre, -1)) {
    platform::log("[partida] ", "no se pudo preparar la partida");
    co_return;
  }
  ias_.clear();
  ias_.push_back(std::make_unique<engine::AI>(engine::AI::NORMAL));
  ias_.push_back(std::make_unique<engine::AI>(engine::AI::NORMAL));
  sustituto_ = ias_[0].get();
  game->controllers = {this, ias_[1].get()};
  _instalar(*game);
  std::string pm = rival_deck.rfind("Alba", 0) == 0   ? "alba"
                   : rival_deck.rfind("Crep", 0) == 0 ? "crepusculo"
                                                      : std::vector<std::string>{"clasico", "alba", "crepusculo", "quelm"}
                                                            [platform::global_rng().below(4)];
  poner_playmat_rival(platform::gfx::texture_cache::get("assets/mesa/playmats/" + pm + ".webp"));
  co_await game->run();
  _refresh();
}

Task<void> Main::_start_tutorial() {
  // Until the tutorial's flow is on the table, the tutorial's fixed match plays as a watched match.
  game_owner = std::make_unique<engine::Game>();
  game = game_owner.get();
  if (!cargar_catalogo(*game) || !game->setup("Alba", "Crepúsculo", tr("Tú"), tr("IA"), -1) ||
      !engine::tutorial::setup_game(*game))
    co_return;
  ias_.clear();
  ias_.push_back(std::make_unique<engine::AI>());
  auto guion = engine::tutorial::make_ai();
  sustituto_ = ias_[0].get();
  ias_.push_back(std::move(guion));
  game->controllers = {this, ias_[1].get()};
  _instalar(*game);
  co_await game->run();
  _refresh();
}

Task<void> Main::_start_red() {
  // The online client drives a display copy of the match from the server's messages.
  co_return;
}

// ---- the pacer ----

Task<void> Main::pause(engine::Game& g, double t) {
  _refresh();
  if (options::has("--shot") && g.round_num >= 6 + 3 * _shots && !g.combat.empty() && _shots < 3) {
    ++_shots;
    co_await platform::loop().next_frame(2);
    std::string ruta = platform::paths::user(fmt("shot_%d.png", {_shots}));
    if (ui::save_screenshot(ruta)) platform::log("[partida] ", "captura " + ruta);
  }
  if (efx && efx->on()) {
    co_await platform::loop().next_frame(2);
    double esperado = 0;
    while ((efx->banner_hold() || efx->retener() > 0) && esperado < 4.0 && is_inside_tree()) {
      co_await platform::loop().next_frame();
      esperado += platform::loop().last_dt();
    }
  }
  if (t > 0) co_await platform::loop().seconds(t * anim_speed);
}

Task<void> Main::fx(engine::Game& g, const engine::Fx& f) {
  if (efx) co_await efx->fx(g, f);
}

Task<void> Main::battle_fx(engine::Game& g, int a, int d) {
  _refresh();
  if (anim_speed <= 0.01 || !battle_zone_panel || !efx || !efx->on()) co_return;
  co_await efx->battle_fx(g, a, d);
}

// ---- seat 0: a computer opponent answers until the table input answers ----

Task<bool> Main::choose_parity(engine::Game& g, int p) {
  co_return co_await sustituto_->choose_parity(g, p);
}
Task<bool> Main::choose_cycle(engine::Game& g, int p) {
  co_return co_await sustituto_->choose_cycle(g, p);
}
Task<engine::Action> Main::choose_action(engine::Game& g, int p) {
  co_return co_await sustituto_->choose_action(g, p);
}
Task<int> Main::choose_veloz_attack(engine::Game& g, int p, int card) {
  co_return co_await sustituto_->choose_veloz_attack(g, p, card);
}
Task<std::vector<int>> Main::choose_defenders(engine::Game& g, int p, const std::vector<int>& attackers) {
  co_return co_await sustituto_->choose_defenders(g, p, attackers);
}
Task<int> Main::choose_card(engine::Game& g, int p, const std::string& prompt, const std::vector<int>& options_,
                            bool can_skip, engine::ChoiceKind kind, int source) {
  co_return co_await sustituto_->choose_card(g, p, prompt, options_, can_skip, kind, source);
}
Task<bool> Main::choose_yes_no(engine::Game& g, int p, const std::string& prompt, int source) {
  co_return co_await sustituto_->choose_yes_no(g, p, prompt, source);
}

// ---- events and log lines ----

void Main::_on_evento(const engine::Event& e) {
  if (e.type == engine::EventType::jugar && e.p == 1 - human) {
    ultima_carta = e.c;
    ultima_t = double(platform::ticks_ms()) / 1000.0;
  }
  if (!efx) return;
  if (e.type == engine::EventType::habilidad) efx->habilidad(e.c, e.tipo);
  if (e.type == engine::EventType::intercambio) efx->intercambio_mazo(e.p);
  if (e.type == engine::EventType::salvada) efx->escudo(e.c, e.f);
}

void Main::_on_log(const std::string& t) {
  std::string color = t.rfind("— Ronda", 0) == 0                                                  ? "#ffd75e"
                      : t.rfind("Batalla:", 0) == 0                                               ? "#ff9a7a"
                      : t.find("pierde") != std::string::npos && t.find("Vida") != std::string::npos ? "#ff6b6b"
                      : t.rfind("Turno", 0) == 0                                                  ? "#9fd3ff"
                                                                                                  : "#e8e2d0";
  // Log lines carry player names: they are shown exactly as written, never read as markup.
  if (log_text) log_text->append_text(fmt("[color=%s]%s[/color]\n", {color, ui::escape_bbcode(t)}));
  _mini_log(t, color);
}

void Main::_mini_log(const std::string& line, const std::string& color) {
  if (!mini_log) return;
  auto& l = mini_log->add<ui::Label>(line);
  l.font_size = 11;
  l.color = Color::hex(color);
  l.autowrap = true;
  l.max_lines = 2;
  l.ellipsis = true;
  l.set_custom_minimum_size({184, 0});
  int vivos = 0;
  for (auto& ch : mini_log->children())
    if (!ch->is_queued_for_deletion()) ++vivos;
  for (auto& ch : mini_log->children()) {
    if (vivos <= MINI_LOG_MAX) break;
    if (ch->is_queued_for_deletion()) continue;
    ch->queue_free();
    --vivos;
  }
  mini_log_sep->show();
  mini_log_tit->show();
}

}  // namespace match
