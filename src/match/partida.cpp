// The match's flow on this machine: a match against the computer or a tower floor, the tutorial
// with its steps, notes and panel, the pacer's pause, and the log line rewritten for the player.
#include <algorithm>
#include <cstring>

#include "engine/mazos.h"
#include "engine/personas.h"
#include "match/entrega.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "match/main_screen.h"
#include "player_data/calif.h"
#include "player_data/perfil.h"
#include "player_data/torres.h"
#include "ui_kit/movil.h"
#include "ui_kit/sonido.h"
#include "ui_kit/transicion.h"

namespace match {

using platform::fmt;
using platform::tr;
using platform::trf;
namespace pj = platform::json;
namespace options = platform::options;

namespace {
// The match scene is known by its path, so that playing again builds a fresh screen.
const bool escena_registrada = [] {
  // Runs during static initialisation, before any screen can ask for the path. The factory makes a
  // new `Main` for each request, so no state of a finished match carries over in the screen
  // object.
  ui::register_scene("scenes/Main", [] { return std::make_unique<Main>(); });
  return true;
}();

// Searching backwards from position 0 can match nowhere else, which makes this a prefix test.
bool empieza(const std::string& s, std::string_view p) {
  return s.rfind(p, 0) == 0;
}

// The search goes on after the inserted text, so a replacement that contains `de` is not replaced
// again. `de` must not be empty, or the loop would find a match at each position without end.
std::string reemplazar(std::string t, std::string_view de, std::string_view a) {
  for (std::size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + a.size())) t.replace(i, de.size(), a);
  return t;
}
}  // namespace

void Main::_al_menu() {
  transicion::ir(&ui::tree(), "scenes/MainMenu");
}

void Main::_recargar() {
  (void)escena_registrada;
  ui::tree().change_scene_to("scenes/Main");
}

// ---- a match against the computer or a tower floor ----

Task<void> Main::_start_game(std::string deck) {
  // The handed-over rival: a catalogue deck's name, or a whole deck record, or nothing (random).
  std::string other;
  // From here on a non-empty `torre` is what marks a tower match; `_fin_torre` also works from
  // this copy.
  torre = Torres::activa;
  mazo_rival = Json::object();
  if (MainMenu::rival_deck.is_string()) other = MainMenu::rival_deck.get<std::string>();
  if (MainMenu::rival_deck.is_object() && !MainMenu::rival_deck.empty()) {
    mazo_rival = MainMenu::rival_deck;
    // Decks are looked up by name in the engine's table, so a rival deck named like the player's
    // would share its entry. "Alba" against "Alba" becomes "Alba (IA)".
    other = pj::get_str(mazo_rival, "nombre", "Mazo");
    while (other == deck) other += " (IA)";
    mazo_rival["nombre"] = other;
  }
  // Copied before the handover fields are cleared further down.
  std::string rival_nombre = MainMenu::rival_nombre;
  Mazos::cargar();
  // A tower comes before any handed-over rival: its deck, name and avatar replace what was read
  // above.
  if (!torre.empty()) {
    piso_torre = int(pj::get_int(Torres::estado(torre), "piso", 1));
    mazo_rival = Torres::mazo_ia(torre);
    other = pj::get_str(mazo_rival, "nombre");
    rival_nombre = bots::nombre();
    rival_avatar = pj::get_str(bots::perfil(), "avatar");
  } else if (other.empty() && mazo_rival.empty()) {
    mazo_rival = Mazos::aleatorio();
    other = pj::get_str(mazo_rival, "nombre", "Mazo");
    // True when the player owns a deck under the rival's current name with the same contents apart
    // from that name. The lookup uses `other` as it grows: if "X" matches, "X (IA)" is tried next,
    // and so on until one does not.
    auto igual_propio = [&] {
      Json p = Perfil::mazo_propio(other);
      if (!p.is_object() || p.empty()) return false;
      Json a = mazo_rival, b = p;
      a.erase("nombre");
      b.erase("nombre");
      return a == b;
    };
    while (other == deck || igual_propio()) other += " (IA)";
    mazo_rival["nombre"] = other;
  }
  if (rival_nombre.empty()) rival_nombre = Perfil::nombre_ia();
  // The handover serves one match. Once cleared, playing again meets a random rival unless the
  // menu sets a new one.
  MainMenu::rival_deck = Json();
  MainMenu::rival_nombre.clear();

  // `game_owner` owns the match; `game` is a plain pointer to it for the rest of the screen.
  game_owner = std::make_unique<engine::Game>();
  game = game_owner.get();
  if (!_cargar_catalogo(*game)) {
    platform::log("[partida] ", "no se pudo leer data/cartas.json");
    co_return;
  }
  auto& mazos = *game->decks;
  Json propio = Perfil::mazo_propio(deck);
  // The player's own deck replaces a catalogue deck of the same name, but only when it is valid.
  // Otherwise the catalogue one is played, or "Alba" when the name is in neither.
  if (propio.is_object() && !propio.empty() && Mazos::valido(propio))
    mazos[deck] = engine::DeckRecord::from_json(Mazos::para_motor(propio), deck);
  if (!mazos.count(deck)) deck = "Alba";
  // A deck record, when there is one, is entered under the rival's name. With just a name, it must
  // already be in the table, or "Crepúsculo" takes its place.
  if (mazo_rival.is_object() && !mazo_rival.empty())
    mazos[other] = engine::DeckRecord::from_json(Mazos::para_motor(mazo_rival), other);
  else if (!mazos.count(other))
    other = "Crepúsculo";
  // The player's alternate arts and graded copies dress the player's own copies only: when the
  // rival plays the same deck, it takes an undressed record of its own.
  Json artes = Perfil::artes_en_uso(), notas = Calif::notas_en_uso();
  if (!artes.empty() || !notas.empty()) {
    if (other == deck) {
      // Arts and grades are written into the record under `deck`, so a rival using that same
      // record would wear them too. It gets a copy under another name first.
      std::string aparte = other + " (IA)";
      mazos[aparte] = mazos[other];
      mazos[aparte].nombre = aparte;
      other = aparte;
    }
    // This record is just a way to parse the two fields. Each is copied only when the player has
    // some, so an empty one does not wipe what the deck already carries.
    engine::DeckRecord vestido = engine::DeckRecord::from_json(Json{{"artes", artes}, {"notas", notas}});
    auto& mio = mazos[deck];
    if (!artes.empty()) mio.artes = vestido.artes;
    if (!notas.empty()) mio.notas = vestido.notas;
  }
  if (!game->setup(deck, other, tr("Tú"), rival_nombre, -1)) {
    platform::log("[partida] ", "no se pudo preparar la partida");
    co_return;
  }
  ias_.clear();
  ias_.push_back(std::make_unique<engine::AI>());
  if (!torre.empty()) {
    // Done after `setup` has prepared the seats and before `run`, so the match starts with the
    // floor's level and life.
    ias_[0]->nivel = Torres::nivel(piso_torre);
    game->players[1].life = Torres::vida_ia(piso_torre);
  }
  // Seat 0 is played by this screen and seat 1 by the computer. The game gets a plain pointer to
  // the AI, so `ias_` must keep it alive while the match runs.
  game->controllers = {this, ias_[0].get()};
  partida_real = true;
  seguimiento = std::make_unique<Seguimiento>(*game, human);
  _instalar(*game);
  if (reac) reac->preparar_ia(mazos.count(other) ? mazos[other].adalid : std::string());
  // The mat follows the start of the deck's name, so "Alba (IA)" still gets "alba". Other decks
  // draw one of the four; the bound passed to `below` must match the length of the list.
  std::string pm = empieza(other, "Alba")   ? "alba"
                   : empieza(other, "Crep") ? "crepusculo"
                                            : std::vector<std::string>{"clasico", "alba", "crepusculo",
                                                                       "quelm"}[platform::global_rng().below(4)];
  poner_playmat_rival(platform::gfx::texture_cache::get(Perfil::tex_playmat(pm)));
  _refresh();
  add_timer().start(0.15, [] { Sonido::play("shuffle"); });
  // Returns when the match is over; the screen acts as a controller meanwhile.
  co_await game->run();
  _refresh();
  if (!torre.empty()) {
    co_await _fin_torre();
    co_return;
  }
  // Any answer but 1 leads back to the menu.
  int r = co_await _end_screen(tr("Jugar otra vez"));
  if (r == 1)
    _recargar();
  else
    _al_menu();
}

// Three outcomes share one button: a win below the top floor offers the next one, a win on the top
// floor a new climb, and anything else another try.
Task<void> Main::_fin_torre() {
  bool gano = game && game->winner == human;
  std::string texto = gano && piso_torre < Torres::PISOS ? tr("Siguiente piso")
                      : gano                             ? tr("Subir de nuevo")
                                                         : tr("Volver a intentarlo");
  int r = co_await _end_screen(texto);
  if (r == 1) {
    // When the climb is no longer under way, a new one starts with the chosen deck. The active
    // tower is set before reloading because the new screen reads it to know it is a tower match.
    if (!Torres::en_curso(torre)) Torres::empezar(torre, MainMenu::chosen_deck);
    Torres::activa = torre;
    _recargar();
  } else {
    // Cleared so that the next match is not taken for a tower one.
    Torres::activa.clear();
    MainMenu::abrir_torres = true;
    _al_menu();
  }
}

// ---- the tutorial ----

Task<void> Main::_start_tutorial() {
  tutorial = true;
  game_owner = std::make_unique<engine::Game>();
  game = game_owner.get();
  // The order matters and the first failure stops the chain: the catalogue gives the cards,
  // `setup` builds the match from them, and the tutorial then arranges that match.
  if (!_cargar_catalogo(*game) || !game->setup("Alba", "Crepúsculo", tr("Tú"), tr("IA"), -1) ||
      !engine::tutorial::setup_game(*game)) {
    platform::log("[partida] ", "no se pudo preparar el tutorial");
    co_return;
  }
  ias_.clear();
  ias_.push_back(engine::tutorial::make_ai());
  game->controllers = {this, ias_[0].get()};
  _instalar(*game);
  // Working copies: steps are taken off the front of `tut_actions` as they are closed, while the
  // engine's lists stay whole for another run.
  tut_actions = engine::tutorial::ACTIONS;
  tut_notes = engine::tutorial::NOTES;
  // One flag per note, at the same index as in `tut_notes`.
  tut_notas_dadas.assign(tut_notes.size(), false);
  _refresh();
  co_await _tut_ink_crear();
  // The story box is used when it loaded; otherwise the same introduction is shown as plain pages,
  // each waiting for its button.
  if (tut_ink) {
    co_await tut_ink->reproducir("intro");
  } else {
    for (const auto& pagina : engine::tutorial::INTRO) co_await tutor_page(tr(pagina));
  }
  co_await game->run();
  _refresh();
  _tut_ocultar();
  int r = co_await _end_screen(tr("Jugar una partida"));
  if (r == 1)
    _recargar();
  else
    _al_menu();
}

Task<void> Main::_tut_ink_crear() {
  auto& fab = fabricas();
  // Without a factory for the box `tut_ink` is left unset, and the tutorial speaks through its
  // plain panel.
  if (!fab.dialogo_ink) co_return;
  auto capa = std::make_unique<ui::CanvasLayer>(40, "CapaTutorial");
  auto caja = fab.dialogo_ink();
  // The layer takes ownership of the box below, so this pointer is what remains to reach it.
  CajaTutorial* c = caja.get();
  caja->buscar_rect = [this](const std::string& a) { return _tut_rect(a); };
  capa->add_child(std::move(caja));
  _tut_capa = static_cast<ui::CanvasLayer*>(&add_child(std::move(capa)));
  // Loading can outlast the screen. If the layer is gone afterwards the coroutine leaves before
  // touching any member, as the screen itself may have been destroyed.
  ui::Weak<ui::Node> viva(_tut_capa);
  bool cargada = co_await c->cargar(engine::tutorial::HISTORIA);
  if (!viva.valid()) co_return;
  if (cargada) {
    // Set only once the story has loaded, so elsewhere a non-null `tut_ink` means a box that can
    // play.
    tut_ink = c;
    tut_ink->poner_variable("movil", Movil::activo());
  } else {
    _tut_capa->queue_free();
    _tut_capa = nullptr;
  }
}

Task<void> Main::tutor_page(std::string texto) {
  // Without a panel the page is skipped rather than waited for, since no button could end the
  // wait.
  if (!tut_panel) co_return;
  tut_text->set_text(texto);
  tut_btn->show();
  tut_panel->set_size({tut_panel->size().x, 0});  // fits the new text, never a longer page's height
  tut_panel->show();
  co_await tutor_next.next();
  tut_btn->hide();
  tut_panel->hide();
}

// Shows a step's text without a button and returns at once; it stays until something hides it or
// writes over it, while the player makes the move.
void Main::tutor_hint(const std::string& texto) {
  if (!tut_panel) return;
  tut_text->set_text(texto);
  tut_btn->hide();
  tut_panel->set_size({tut_panel->size().x, 0});
  tut_panel->show();
}

void Main::_tut_ocultar() {
  if (tut_panel) tut_panel->hide();
  if (tut_ink) tut_ink->soltar();
}

Task<void> Main::_tut_anunciar() {
  // The closing step is not announced here; `_tut_fin` has its own text and choice.
  if (tut_expect.expect.empty() || tut_expect.expect == "end") co_return;
  if (tut_ink && !tut_expect.nudo.empty())
    co_await tut_ink->reproducir(tut_expect.nudo);
  else
    tutor_hint(tr(tut_expect.msg));
}

void Main::_tut_cerrar_paso() {
  // A non-empty `expect` means a step is open. Closing twice therefore does nothing the second
  // time, and the following action is not lost from the list.
  if (tut_expect.expect.empty()) return;
  if (!tut_actions.empty()) tut_actions.erase(tut_actions.begin());
  tut_expect = {};
  _tut_ocultar();
}

// Ends the guided part and tells whether the player left: true after going to the menu, false when
// the match goes on without the tutorial.
Task<bool> Main::_tut_fin() {
  if (!tut_actions.empty()) tut_actions.erase(tut_actions.begin());
  tut_expect = {};
  if (tut_panel) tut_panel->hide();
  int eleccion = 1;
  if (tut_ink) {
    co_await tut_ink->reproducir("fin");
    // 1 keeps playing and 2 leaves; 1 is also the fallback when the story gives no number.
    eleccion = int(pj::as_int(tut_ink->variable("eleccion_fin"), 1));
  } else {
    Botones b{{tr("Seguir jugando"), 1}, {tr("Volver al menú"), 2}};
    Json v = co_await ask(tr(engine::tutorial::END_TEXT), {}, std::move(b));
    eleccion = int(pj::as_int(v, 1));
  }
  // From here `_tut_allows_card` lets any card through and `pause` shows no more notes, so the
  // rest of the match is played freely.
  tutorial = false;
  if (eleccion != 2) co_return false;
  // Detached before the scene changes, so the engine does not go on calling `pause` on a screen
  // that is closing.
  if (game) game->pacer = nullptr;
  _al_menu();
  co_await platform::loop().next_frame();
  co_return true;
}

// With no step open every card is allowed. "play" accepts the named card unless it is a Dominio,
// "dominio" accepts any Dominio, and any other expectation blocks all cards.
bool Main::_tut_allows_card(int c) const {
  if (!tutorial || tut_expect.expect.empty()) return true;
  if (!game || !game->valid(c)) return false;
  const engine::CardInst& k = game->card(c);
  if (tut_expect.expect == "play") return k.id() == tut_expect.id && !k.is_dominio();
  if (tut_expect.expect == "dominio") return k.is_dominio();
  return false;
}

// Looks in the player's hand, then the player's field, then the rival's, and gives the first
// match. Views already queued for deletion are passed over, as they can still sit in a row beside
// their replacement.
CardView* Main::_tut_vista(const std::string& id) const {
  for (ui::Control* fila : {my_hand_row, static_cast<ui::Control*>(my_field_row), static_cast<ui::Control*>(opp_field_row)}) {
    if (!fila) continue;
    for (auto& ch : fila->children()) {
      auto* v = dynamic_cast<CardView*>(ch.get());
      if (v && !v->is_queued_for_deletion() && v->has_card() && v->card().id() == id) return v;
    }
  }
  return nullptr;
}

platform::gfx::Rect Main::_tut_rect(const std::string& area) const {
  // A missing row or card gives an empty rectangle, so callers need no null check.
  auto de = [](const ui::Control* c) { return c ? c->global_rect() : platform::gfx::Rect{}; };
  if (area == "mano") return de(my_hand_row);
  if (area == "campo") return de(my_field_row);
  if (area == "rival") return de(opp_field_row);
  if (area == "zona") return de(battle_zone_panel);
  if (area == "ideal") return de(_tut_vista("ealdred"));
  if (area == "fuerza") {
    CardView* v = _tut_vista("ealdred");
    if (!v) return {};
    platform::gfx::Rect r = v->global_rect();
    // The square is placed by fractions of the card's size, so it follows any scale. On a 200 x
    // 300 card at the origin the centre is (173, 200.4) and the half side 34, giving a 68 x 68
    // square.
    Vec2 c = r.pos + Vec2(0.865f * r.size.x, 0.668f * r.size.y);
    float m = 0.17f * r.size.x;
    return {c - Vec2(m, m), {2 * m, 2 * m}};
  }
  if (empieza(area, "carta:")) return de(_tut_vista(area.substr(6)));
  return {};
}

// ---- the pacer's pause ----

Task<void> Main::pause(engine::Game& g, double t) {
  // The table is brought up to date first, so that notes and waits are seen over the current
  // state.
  _refresh();
  while (tutorial && !tut_pending.empty()) {
    std::string cual = tut_pending.front();
    // Taken off the queue before it is shown: a note added during the wait is found by the next
    // turn of the loop, and this one is not repeated.
    tut_pending.pop_front();
    if (tut_ink) {
      // A note can interrupt a step that is waiting for the player. Whether the box was waiting is
      // read beforehand, so the step's text can be put back afterwards.
      bool esperaba = tut_ink->esperando;
      co_await tut_ink->reproducir(cual);
      if (esperaba) co_await tut_ink->reponer();
    } else {
      // The same for the plain panel: `tutor_page` overwrites its text and hides it, so a hint
      // that was showing is kept here and shown again.
      std::string antes = tut_text ? tut_text->text() : std::string();
      bool visible = tut_panel && tut_panel->visible();
      co_await tutor_page(cual);
      if (visible) tutor_hint(antes);
    }
  }
  // Captures are taken during combat, at most three: the first from round 6, the second from round
  // 9, the third from round 12.
  if (options::has("--shot") && g.round_num >= 6 + 3 * _shots && !g.combat.empty() && _shots < 3) {
    // Counted before the wait, so another pause during those two frames does not take the same
    // capture again.
    ++_shots;
    co_await platform::loop().next_frame(2);
    std::string ruta = platform::paths::user(fmt("shot_%d.png", {_shots}));
    if (ui::save_screenshot(ruta)) platform::log("[partida] ", "captura " + ruta);
  }
  if (efx && efx->on()) {
    // Two frames let effects just started show themselves before they are asked about. The wait
    // that follows ends after about 4 s even if a banner stays up, and when the screen leaves the
    // tree.
    co_await platform::loop().next_frame(2);
    double esperado = 0;
    while ((efx->banner_hold() || efx->retener() > 0) && esperado < 4.0 && is_inside_tree()) {
      co_await platform::loop().next_frame();
      esperado += platform::loop().last_dt();
    }
  }
  // `anim_speed` multiplies the time, so a larger value means a longer pause: 0.5 s at 2 lasts 1
  // s.
  if (t > 0) co_await platform::loop().seconds(t * anim_speed);
}

// ---- the log, in the second person ----

namespace {
// Whether byte i of a line starts a sentence or a part of one that starts in capitals: the line's
// start, or after ": ", ". ", "! " or a die's "· " ("Harlequet · Tú robó una carta").
bool al_empezar(std::string_view t, std::size_t i) {
  if (i == 0) return true;
  for (std::string_view antes : {": ", ". ", "! ", "· "})
    if (i >= antes.size() && t.substr(i - antes.size(), antes.size()) == antes) return true;
  return false;
}
// After a comma or an "and" inside a sentence ("Con 5 o 6, Tú pierde 1 de Vida", "sale par, Tú
// roba", "sale 6 y Tú gana la partida"): the player is the subject there too, written small.
bool tras_coma(std::string_view t, std::size_t i) {
  for (std::string_view antes : {", ", " y ", " and "})
    if (i >= antes.size() && t.substr(i - antes.size(), antes.size()) == antes) return true;
  return false;
}
void minuscula(std::string& t, std::size_t i) {
  // Lowers plain A to Z only; an initial with an accent takes more than one byte and is left as it
  // is.
  if (i < t.size() && t[i] >= 'A' && t[i] <= 'Z') t[i] = char(t[i] - 'A' + 'a');
}

// The verb that follows the player as subject, spoken to them: "roba" -> "robas", "podrá" -> "podrás".
std::string tuteo(const std::string& v) {
  // Checked first, because the ending rule below would leave these as they are or, for "se", give
  // "ses". The match is on the whole word.
  static const std::pair<const char*, const char*> IRREGULARES[] = {
      {"es", "eres"}, {"se", "te"}, {"perdió", "perdiste"}, {"quedó", "quedaste"}, {"robó", "robaste"},
      {"podrá", "podrás"}, {"está", "estás"}};
  for (auto [de, a] : IRREGULARES)
    if (v == de) return a;
  // "roba" gives "robas" and "pierde" gives "pierdes"; a word with another ending is returned
  // unchanged.
  if (!v.empty() && (v.back() == 'a' || v.back() == 'e')) return v + "s";
  return v;
}

// Every sentence whose subject is the player ("Tú roba 2 cartas.", "Solarion: Tú mezcla su mano (2) en
// su mazo y roba 3.") speaks to them: its verbs in the second person, its "su" their own.
std::string sujeto_tu(std::string t) {
  for (std::size_t i = t.find("Tú "); i != std::string::npos; i = t.find("Tú ", i + 1)) {
    bool mayuscula = al_empezar(t, i);
    // Where "Tú" is not the subject, as in "la mano de Tú", it is left for the table in
    // `_second_person`.
    if (!mayuscula && !tras_coma(t, i)) continue;
    // The sentence runs to the next full stop followed by a space, or to the end of the line, so
    // changes do not spill into a later sentence about someone else.
    std::size_t fin = t.find(". ", i);
    if (fin == std::string::npos) fin = t.size();
    std::string frase = t.substr(i + std::string_view("Tú ").size(), fin - i - std::string_view("Tú ").size());
    // "no podrá", "se quedó": the verb is the second word.
    std::size_t a = 0;
    for (const char* previo : {"no ", "se "})
      if (frase.compare(0, 3, previo) == 0) a = 3;
    std::size_t b = frase.find_first_of(" .:,", a);
    if (b == std::string::npos) b = frase.size();
    frase = frase.substr(0, a) + tuteo(frase.substr(a, b - a)) + frase.substr(b);
    // "no" passes through `tuteo` unchanged and "se" becomes "te": "Tú se quedó" ends as "Te
    // quedaste".
    if (a == 3) frase = tuteo(frase.substr(0, 2)) + frase.substr(2);
    // Someone else's hand named in the sentence makes "su mazo" theirs (Talina).
    if (frase.find("mano de ") == std::string::npos) {
      frase = reemplazar(std::move(frase), " su ", " tu ");
      frase = reemplazar(std::move(frase), " sus ", " tus ");
    }
    for (auto [de, a2] : {std::pair{" y roba ", " y robas "}, {" y pasa", " y pasas"}, {" y lo baraja", " y lo barajas"},
                          {": pierde ", ": pierdes "}})
      frase = reemplazar(std::move(frase), de, a2);
    // The pronoun is dropped, so at a start the verb takes the capital: "Tú roba 2 cartas."
    // becomes "Robas 2 cartas.". After a comma it stays small: "Con 5 o 6, pierdes 1 de Vida".
    if (mayuscula && !frase.empty() && frase[0] >= 'a' && frase[0] <= 'z') frase[0] = char(frase[0] - 'a' + 'A');
    t.replace(i, fin - i, frase);
  }
  return t;
}
// The same in English, where the rules write the player's seat as "You": "You draws a card." and
// "You's turn." read "You draw a card." and "Your turn.".
std::string you_en(std::string t) {
  for (std::size_t i = t.find("You's "); i != std::string::npos; i = t.find("You's ", i + 1))
    t.replace(i, 6, al_empezar(t, i) ? "Your " : "your ");
  for (std::size_t i = t.find("You "); i != std::string::npos; i = t.find("You ", i + 1)) {
    // After a comma or "and" the pronoun is made small and its verb still corrected; anywhere else
    // inside a sentence it is not a subject and is skipped.
    if (tras_coma(t, i)) minuscula(t, i);
    else if (!al_empezar(t, i)) continue;
    std::size_t a = i + 4, b = t.find_first_of(" .:,!", a);
    if (b == std::string::npos) b = t.size();
    std::string v = t.substr(a, b - a), base = v;
    auto acaba = [&](std::string_view fin) { return v.size() > fin.size() && v.compare(v.size() - fin.size(), fin.size(), fin) == 0; };
    // Tried from the particular to the general: "carries" gives "carry", "watches" gives "watch",
    // "draws" gives "draw". The length test keeps "dies" out of the "y" rule, so it becomes "die",
    // and words in "ss" are kept whole.
    if (v == "has") base = "have";
    else if (v == "is") base = "are";
    else if (v == "was") base = "were";
    else if (v == "does" || v == "goes") base = v.substr(0, 2);
    else if (acaba("ies") && v.size() > 4) base = v.substr(0, v.size() - 3) + "y";
    else if (acaba("ches") || acaba("shes") || acaba("sses") || acaba("xes") || acaba("zes")) base = v.substr(0, v.size() - 2);
    else if (acaba("s") && !acaba("ss")) base = v.substr(0, v.size() - 1);
    t.replace(a, b - a, base);
  }
  return t;
}
// The same in Portuguese, where "Você" takes the verb as written and only what is the player's
// reads as theirs: "Turno de Você." is "Sua vez." as the banner says, "da mão de Você" "da sua mão".
std::string voce_pt(std::string t) {
  static const std::pair<const char*, const char*> SEU[] = {
      {"Turno de Você.", "Sua vez."},
      {"O Campo de Você", "O seu Campo"},
      {"Campo de Você", "seu Campo"},
      {"mão de Você", "sua mão"},
      {"baralho de Você", "seu baralho"},
      {"Cemitério de Você", "seu Cemitério"},
      {"a Vida de Você", "a sua Vida"},
      {"O tempo de Você", "O seu tempo"},
      {"Exaustas de Você", "Exaustas do seu lado"},
      {"efeitos de Você", "seus efeitos"},
      {"Resistência de Você", "sua Resistência"},
  };
  // These phrases are replaced before the pronoun is made small, since they are written with the
  // capital "Você" and would no longer match.
  for (auto [de, a] : SEU) t = reemplazar(std::move(t), de, a);
  // Within a sentence the pronoun is written small.
  for (std::size_t i = t.find("Você"); i != std::string::npos; i = t.find("Você", i + 1)) {
    // A dash also opens a part of the line. The dash takes three bytes and its space one, hence
    // the 4.
    bool inicio = al_empezar(t, i) || (i >= 4 && t.compare(i - 4, 4, "— ") == 0);
    if (!inicio) t[i] = 'v';
  }
  return t;
}
}  // namespace

std::string Main::_second_person(std::string t) {
  // Any language but English and Portuguese goes through the Spanish rules below.
  if (platform::tr_language() == "en") return you_en(std::move(t));
  if (platform::tr_language() == "pt") return voce_pt(std::move(t));
  // Sentences with the player as subject go first, as whole sentences; the table then catches the
  // remaining phrases, mostly those where something belongs to the player.
  t = sujeto_tu(std::move(t));
  // Order matters where one entry contains another: "la mano de Tú" must come before "mano de Tú",
  // or the line would read "la tu mano". The same holds for "El Campo de Tú" before "Campo de Tú".
  static const std::pair<const char*, const char*> YOU[] = {
      {"de la mano de Tú en su mazo", "de tu mano en tu mazo"},
      {"Tú se rinde.", "Te rindes."},
      {"Turno de Tú.", "Tu turno."},
      {"comienza Tú", "comienzas tú"},
      {"Comienza Tú", "Comienzas tú"},
      {"Tú juega ", "Juegas "},
      {"Tú ataca con ", "Atacas con "},
      {"Tú coloca ", "Colocas "},
      {"Tú pierde ", "Pierdes "},
      {"Tú no podrá jugar", "No podrás jugar"},
      {"Tú hace Mulligan", "Haces Mulligan"},
      {"Tú no puede ", "No puedes "},
      {"Tú no tiene ", "No tienes "},
      {"¡Tú gana la partida!", "¡Ganas la partida!"},
      {"Tú elige ", "Eliges "},
      {"Tú mezcla su mano", "Mezclas tu mano"},
      {"Tú roba ", "Robas "},
      {"Tú lanza el dado", "Lanzas el dado"},
      {"Tú añade ", "Añades "},
      {"Tú pone ", "Pones "},
      {"del mazo de Tú", "de tu mazo"},
      {"los efectos de Tú", "tus efectos"},
      {"la mano de Tú", "tu mano"},
      {"mano de Tú", "tu mano"},
      {"El Campo de Tú", "Tu Campo"},
      {"del Campo de Tú", "de tu Campo"},
      {"Campo de Tú", "tu Campo"},
      {"Agotadas de Tú", "Agotadas tuyas"},
      {"la Vida de Tú pasa a ser", "tu Vida pasa a ser"},
      {"el tiempo de Tú", "tu tiempo"},
  };
  // The player as subject within a sentence reads small ("Con 5 o 6, pierdes 1 de Vida").
  for (auto [de, a] : YOU)
    for (std::size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + std::strlen(a))) {
      t.replace(i, std::strlen(de), a);
      // Entries that begin with the pronoun are written for the start of a sentence. Inside one
      // the new initial is lowered: "si Tú roba 2" becomes "si robas 2".
      if (std::string_view(de).rfind("Tú ", 0) == 0 && !al_empezar(t, i)) minuscula(t, i);
    }
  // Meaf sets the player's life to the rival's.
  if (t.find("tu Vida pasa a ser") != std::string::npos) t = reemplazar(std::move(t), "la de su rival", "la de tu rival");
  return t;
}

}  // namespace match
