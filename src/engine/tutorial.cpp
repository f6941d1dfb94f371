// The guided first match: fixed cards, the scripted opponent and the lesson texts.
#include "engine/tutorial.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "platform/core/text.h"

namespace engine::tutorial {

namespace {

// Replaces the cards dealt to a two-seat match with fixed lists, so that both opening hands and
// the player's first five draws are known in advance. The opponent works through two queues, one
// of actions and one of blocks, and falls back on the base AI when the queue it needs is empty.
// The lesson tables are plain data written for exactly those hands, draws and queued moves. A
// change to a card list, to the script or to a text therefore has to be checked against the other
// two.
struct Fija {
  std::string_view id;
  // Handed to new_card with the id. One id can appear in both forms: mire is a fixed draw without
  // the flag and sits in the rest of the deck with it.
  bool elite = false;
};

// Seat 0.
constexpr Fija MANO_JUGADOR[] = {{"ealdred"}, {"kael"}, {"anaira"}, {"orbrok"}, {"granvar", true}};
// Drawn in this order, from the top of the deck.
constexpr Fija ROBOS_JUGADOR[] = {{"elara"}, {"mire"}, {"marina"}, {"templo_de_luminaria"}, {"leonhart"}};
// These seven lie shuffled under the five fixed draws, so the player's deck is unpredictable from
// the sixth draw on.
constexpr Fija RESTO_JUGADOR[] = {{"enater"},       {"ishibu", true}, {"kaelor", true}, {"mire", true},
                                  {"anaira", true}, {"kraivus"},      {"dainiso", true}};
// Seat 1.
constexpr Fija MANO_RIVAL[] = {{"lyra"}, {"floots"}, {"thalron"}, {"willow"}, {"mix"}};
// Shuffled as a whole, so the script can count only on the five cards of the rival's opening hand.
constexpr Fija MAZO_RIVAL[] = {{"solarion"}, {"yunhae"},     {"ashira"}, {"aerinthos", true}, {"nairus", true},
                               {"grimor"},   {"volt", true}, {"azuril"}, {"glimrick", true},  {"thalron", true}};

// Returns the uid of the first match in the vector's order, or 0 when there is none, which callers
// test as false. Only the id is compared, so the two forms of thalron are not told apart.
int primera_con_id(const Game& g, const std::vector<int>& v, std::string_view id) {
  for (int u : v)
    if (g.card(u).id() == id) return u;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- the scripted opponent

Task<Action> ScriptedAI::choose_action(Game& g, int p) {
  // An entry leaves the queue before it is tested, so one that cannot be carried out is dropped,
  // not retried, and the next is tried in the same call. If lyra is not playable, floots is
  // attempted at once.
  while (!actions.empty()) {
    const Jugada j = actions.front();
    actions.pop_front();
    if (j.type == "play") {
      const int c = primera_con_id(g, g.players[p].hand, j.id);
      // The test of c comes first so that card() is not asked for uid 0. An entry naming a Dominio
      // is discarded like one whose card is not in hand.
      if (c && !g.card(c).is_dominio() && g.can_play(p, c)) {
        Action a;
        a.type = ActionType::Play;
        a.card = c;
        co_return a;
      }
    } else if (j.type == "attack") {
      if (const int c = primera_con_id(g, g.available_attackers(p), j.id)) {
        Action a;
        a.type = ActionType::Attack;
        a.cards = {c};
        // Parallel to cards, one zone for the one attacker. Only 1 selects zone 1; another number
        // in the script becomes 0.
        a.zones = {j.zone == 1 ? 1 : 0};
        co_return a;
      }
    }
  }
  co_return co_await AI::choose_action(g, p);
}

// Each call uses up one entry of the queue, whether or not its blocks turn out to be possible. The
// result runs parallel to attackers, with 0 for one left unblocked: the entry {"floots"} against
// two attackers gives Floots' uid, then 0.
Task<std::vector<int>> ScriptedAI::choose_defenders(Game& g, int p, const std::vector<int>& attackers) {
  if (defenses.empty()) co_return co_await AI::choose_defenders(g, p, attackers);
  // Moved into a local first, because pop_front destroys the element.
  const std::vector<std::string> lista = std::move(defenses.front());
  defenses.pop_front();
  std::vector<int> out, usados;
  for (std::size_t i = 0; i < attackers.size(); ++i) {
    int d = 0;
    if (i < lista.size()) {
      std::vector<int> elegibles = g.eligible_defenders(p, attackers[i]);
      // Eligibility is asked again for each attacker, so cards already assigned have to be taken
      // out here. Without this, {"lyra", "lyra"} with a single Lyra would name her twice; with it
      // the second attacker gets 0.
      std::erase_if(elegibles, [&](int u) { return std::find(usados.begin(), usados.end(), u) != usados.end(); });
      d = primera_con_id(g, elegibles, lista[i]);
    }
    if (d) usados.push_back(d);
    out.push_back(d);
  }
  co_return out;
}

// The new opponent has empty queues and so follows the base rules from its first decision; the
// script is filled in by make_ai alone.
std::unique_ptr<AI> ScriptedAI::nuevo_oponente(std::uint64_t semilla) const {
  return std::make_unique<ScriptedAI>(semilla);
}

std::unique_ptr<ScriptedAI> make_ai() {
  auto ai = std::make_unique<ScriptedAI>();
  // Thalron has to be played before the entry that attacks with it, since attackers are looked up
  // among those available at that moment.
  ai->actions = {{"play", "lyra", 0}, {"play", "floots", 0}, {"play", "thalron", 0}, {"attack", "thalron", 0}};
  // The first block answers Ealdred's attack and the second Granvar's, the two battles the notes
  // describe.
  ai->defenses = {{"lyra"}, {"floots"}};
  return ai;
}

// ---------------------------------------------------------------- the fixed start

bool setup_game(Game& g) {
  // This and the lookup of every listed card come before the first change, which is what lets a
  // false result leave the match as it was.
  if (g.players.size() != 2 || !g.db) return false;
  using Lista = std::span<const Fija>;
  for (Lista lista :
       {Lista(MANO_JUGADOR), Lista(ROBOS_JUGADOR), Lista(RESTO_JUGADOR), Lista(MANO_RIVAL), Lista(MAZO_RIVAL)})
    for (const Fija& f : lista)
      if (!g.db->find(f.id)) return false;
  // The cards the set-up dealt are replaced by new ones: nothing else refers to them yet.
  g.pool.clear();
  g._uid = 0;
  // These lists hold uids of the discarded pool, so each has to be emptied before new cards go in.
  for (auto& pl : g.players) {
    pl.hand.clear();
    pl.deck.clear();
    pl.field.clear();
    pl.grave.clear();
    pl.exhausted.clear();
    pl.dominios = {0, 0};
    pl.life = START_LIFE;
  }
  auto hacer = [&](const Fija& f, int seat) { return g.new_card(f.id, seat, f.elite); };
  PlayerState& yo = g.players[0];
  PlayerState& rival = g.players[1];
  for (const Fija& f : MANO_JUGADOR) yo.hand.push_back(hacer(f, 0));
  for (const Fija& f : RESTO_JUGADOR) yo.deck.push_back(hacer(f, 0));
  // Must run before the fixed draws are added, or they would be mixed in. Afterwards the deck ends
  // with leonhart, templo_de_luminaria, marina, mire, elara, so elara is drawn first and leonhart
  // fifth.
  g._shuffle(yo.deck);
  // The top of a deck is its end: the fixed draws go there in reverse order.
  for (auto it = std::rbegin(ROBOS_JUGADOR); it != std::rend(ROBOS_JUGADOR); ++it) yo.deck.push_back(hacer(*it, 0));
  for (const Fija& f : MANO_RIVAL) rival.hand.push_back(hacer(f, 1));
  for (const Fija& f : MAZO_RIVAL) rival.deck.push_back(hacer(f, 1));
  g._shuffle(rival.deck);
  g.skip_intro = true;
  g.preset_first = 0;
  return true;
}

// ---------------------------------------------------------------- the lessons

const std::vector<std::string> INTRO = {
    "[b]¡Bienvenido a Lumarest![/b]\n\nEn esta partida guiada juegas con el mazo [b]Alba[/b] contra la "
    "computadora. Tu objetivo: llevar la [color=#ff6b6b][b]Vida[/b][/color] de tu rival de [b]10[/b] a "
    "[b]0[/b].",
    "[b]La mesa[/b]\n\nArriba están la mano y el Campo de tu rival. En el centro, la [b]Zona de Batalla[/b], "
    "con su lado [b]izquierdo[/b] y su lado [b]derecho[/b]. Abajo, tu Campo (como mucho [b]7 cartas[/b]) y tu "
    "mano. A un costado verás la carta ampliada y el registro de la partida.",
    "[b]Cómo leer una carta[/b]\n\nEl orbe muestra su [color=#ffd75e][b]Fuerza[/b][/color]: es su ataque y su "
    "vida a la vez. El color dice su [b]Ideal[/b] y el ícono, la habilidad de una Élite. Sus efectos tienen "
    "cinco tipos: [b]AUTO[/b] al entrar, [b]PSV[/b] mientras está en juego, [b]CMB[/b] en batalla, [b]VIC[/b] "
    "al ganar una batalla y [b]DER[/b] al ser derrotada.",
    "[b]Rondas y turnos[/b]\n\nEl [b]Día[/b] y la [b]Noche[/b] se alternan en cada ronda. En tu turno robas "
    "una carta y haces [b]una acción[/b]. Tu mazo de juego tiene [b]16 cartas[/b]: las [b]Básicas[/b] se "
    "juegan desde la ronda 1, las [b]Élites[/b] desde la 2, el [b]Dominio[/b] desde la 4 y el [b]Adalid[/b] "
    "desde la 5.",
};

// In the order of play. Round 4 has two records because placing the Dominio leaves the action
// unspent, and its hint relies on the temple being the fourth fixed draw.
const std::vector<Paso> ACTIONS = {
    {"play", "ealdred", "r1_ealdred",
     "[b]Ronda 1 · Día.[/b] Ya robaste tu carta. En la primera ronda solo se juegan [b]Básicas[/b]: por eso "
     "Granvar, que es Élite, todavía no puede salir. Juega a [b]Ealdred[/b] (Fuerza 7)."},
    {"attack", "ealdred", "r2_atacar",
     "[b]Ronda 2 · Noche.[/b] Tu rival jugó a [b]Lyra[/b] (5). Ataca con [b]Ealdred[/b]: pulsa el botón de "
     "ataque, elige la carta, confirma y elige un lado. Un atacante sin defensor le quita [b]1 de Vida[/b] al "
     "rival; si lo defienden, las cartas batallan."},
    {"play", "granvar", "r3_granvar",
     "[b]Ronda 3 · Día.[/b] Desde la ronda 2 ya puedes jugar [b]Élites[/b]. Juega a [b]Granvar[/b] Élite: con "
     "[b]Veloz[/b] ataca en cuanto entra, y su efecto [b]CMB[/b] le da [b]+5 de Fuerza[/b] si batalla desde "
     "la zona izquierda."},
    {"dominio", "", "r4_dominio",
     "[b]Ronda 4 · Noche.[/b] Desde esta ronda se juegan los [b]Dominios[/b], y colocar uno [b]no gasta tu "
     "acción[/b]. Coloca [b]Templo de Luminaria[/b], que acabas de robar, en un lado: tu carta que batalle en "
     "ese lado recibirá sus efectos."},
    {"play", "kael", "r4_kael",
     "Ahora sí, gasta tu acción: juega a [b]Kael[/b]. Su efecto [b]PSV[/b] hace que solo puedan defenderla "
     "cartas con [b]5 o más[/b] de Fuerza."},
    {"end", "", "", "La parte guiada termina aquí."},
};

// Covers the attack that can follow the third step, whose own record asks only for the play.
const std::string VELOZ_MSG =
    "¡Granvar es [b]Veloz[/b] y puede atacar ahora mismo! Elige la zona [b]izquierda[/b] para que su efecto "
    "le dé [b]+5 de Fuerza[/b].";

// Goes with the last scripted action. Ealdred is at 7 here only because the change of cycle has
// healed the damage from Lyra.
const std::string DEFEND_MSG =
    "Tu rival ataca con [b]Thalron[/b] (6). Defiende con [b]Ealdred[/b] (7), que es más fuerte. Si no "
    "defiendes, pierdes [b]1 de Vida[/b].";

const std::vector<std::pair<std::string, std::string>> NUDOS_NOTAS = {
    {"Lyra es derrotada", "nota_lyra"},
    {"Amanece:", "nota_amanece"},
    {"Granvar entra desde la zona izquierda", "nota_granvar"},
    {"Floots es derrotada", "nota_floots"},
    {"Thalron silencia", "nota_thalron_silencia"},
    {"Thalron es derrotada", "nota_thalron"},
};

// Uses the same six fragments as NUDOS_NOTAS, so edit both together. The figures are written by
// hand: Ealdred's 2 is 7 less Lyra's 5.
const std::vector<std::pair<std::string, std::string>> NOTES = {
    {"Lyra es derrotada",
     "[b]Así se batalla:[/b] gana la carta con más Fuerza; si empatan, caen las dos. La ganadora recibe daño "
     "igual a la Fuerza de la perdedora: Ealdred queda con [b]2[/b] de Fuerza hasta que cambie el ciclo."},
    {"Amanece:",
     "[b]Cambio de ciclo:[/b] cuando la Noche da paso al Día (o el Día a la Noche), las cartas recuperan su "
     "daño no permanente. Ealdred vuelve a tener [b]7[/b]."},
    {"Granvar entra desde la zona izquierda",
     "[b]Efecto CMB:[/b] Granvar batalla desde la zona izquierda y obtiene +5. Batalla con 3 + 5 = "
     "[b]8[/b]."},
    {"Floots es derrotada",
     "Granvar ganó, pero recibió [b]3 de daño[/b]. Cuando termine su bonificación le quedará [b]1[/b] de "
     "Fuerza hasta el próximo cambio de ciclo."},
    {"Thalron silencia",
     "El efecto [b]CMB[/b] de Thalron silencia a la carta con la que batalla mientras dura esa batalla. Aun "
     "así, Ealdred sigue siendo más fuerte."},
    {"Thalron es derrotada",
     "[b]Bien defendido:[/b] defender con una carta más fuerte te ahorra Vida y elimina la carta rival."},
};

const std::string END_TEXT =
    "[b]¡Terminaste la parte guiada![/b]\n\nAcabas de robar a [b]Leonhart[/b], tu Adalid: desde esta ronda 5 "
    "ya puedes jugarlo. Las demás palabras clave ([b]Desafío[/b], [b]Sigilo[/b], [b]Furia[/b], [b]Letal[/b], "
    "[b]Aguante[/b] y [b]Dominante[/b]) se explican en cada carta. Recuerda: ganas cuando la "
    "[color=#ff6b6b][b]Vida[/b][/color] de tu rival llega a [b]0[/b].";

// A plain, case-sensitive substring search, so the fragment may stand anywhere in the line. An
// empty fragment would match every line.
bool dispara(const std::string& linea, const std::string& disparo) {
  return linea.find(disparo) != std::string::npos || linea.find(platform::tr(disparo)) != std::string::npos;
}

const std::string HISTORIA = "data/historias/tutorial.json";

}  // namespace engine::tutorial
