// Card triggers (start of turn, entry, discard, state check, seen deck cards, Ferrus from the
// hand), the effects after a battle and after a defeat, the savings of the defeat procedure,
// passive strength, and the framework every resolver shares (optional effects, effect values,
// effective ids, silenced cards).
#include "mesa.h"

using namespace engine;
using namespace engine::prueba;

namespace {

// The int each step receives is the card returned by the row's setup. The start of turn belongs to
// the player and not to one card, so it is ignored here and Ana's whole turn opening runs. sync
// drives the resolver to its end, so the checks see the finished state.
const Paso INICIO = [](Mesa& m, int) { sync(m.g._inicio_turno(0)); };
// The card under test is in Ana's hand and enters her field.
const Paso ENTRA = [](Mesa& m, int c) { sync(m.g.enter_field(0, c)); };
const Paso ESTADO = [](Mesa& m, int) { sync(m.g.check_state()); };
// The card under test won a battle against `perdedor` with the domains it holds.
const Paso VICTORIA = [](Mesa& m, int c) {
  // The loser and its strength come from the table and not from a real battle. A row whose effect
  // looks at the beaten card has to set m.perdedor in its setup, as the C.A.T Labs row does.
  sync(m.g._tras_victoria(c, m.perdedor, m.fuerza_perdedor, m.k(c).doms));
};
// Here m.perdedor is reused to hold the result of defeat and not a card: 0 means the card was
// saved, nonzero that it fell. The second argument follows the combat state, so a row becomes a
// defeat in battle by calling combate in its setup.
const Paso DERROTA = [](Mesa& m, int c) { m.perdedor = sync(m.g.defeat(c, m.g.combat.active)); };

// Builds the list of domains a card holds. Assigning the result to a card's doms replaces what the
// card held before, so a row names every domain it needs in one call.
DomList doms(Mesa& m, std::initializer_list<const char*> ids) {
  DomList d;
  for (const char* id : ids) d.add(m.dom(id));
  return d;
}

}  // namespace

// A row gives the card id, the case, the setup that returns the card under test, the expected log
// lines, a check and, optionally, its own step. That last step takes the place of the one handed
// to correr. An empty list of lines does not claim that the log stayed empty; a row that needs
// silence checks history, prompts or events itself.
std::vector<Fila> filas_inicio_turno() {
  return {
      {"joni", "alone on its field, a 6 wins the match",
       [](Mesa& m) {
         m.dados({6});
         return m.campo(0, "joni");
       },
       {"¡Joni: sale 6 y Ana gana la partida!"},
       [](Mesa& m, int) {
         EXPECT_EQ(m.g.winner, 0);
         EXPECT_EQ(m.pl(1).life, 0);
       }},
      {"joni", "with an ally: no roll",
       [](Mesa& m) {
         // The winning 6 is queued here too, so a roll made by mistake would end the match and
         // show up in the check. Only the ally on Ana's own field blocks the roll; the Muro across
         // is there as the rival's card.
         m.dados({6});
         m.campo(0, "peon");
         m.campo(1, "muro");
         return m.campo(0, "joni");
       },
       {},
       [](Mesa& m, int) {
         EXPECT_EQ(m.g.winner, -1);
         EXPECT_TRUE(m.g.history.empty());
       }},
      {"varkhan", "a Sacerdote on either field costs the rival a life",
       [](Mesa& m) {
         // The Sacerdote stands on the rival's side, which proves that the search covers both
         // fields and not just the controller's. Life goes from the usual 10 to 9.
         m.campo(1, "sacerdote");
         return m.campo(0, "varkhan");
       },
       {"Bruno pierde 1 de Vida (Varkhan). Vida: 9"}},
      {"valkar", "the offer at the start of the turn, once per turn",
       [](Mesa& m) {
         m.dados({3});
         m.mano(0, "muro");
         m.c[0].cards = {m.mano(0, "peon")};
         // The second yes is there for an offer that must not come. Ana starts with two cards, the
         // first offer discards Peon and leaves one, and its two prompts are the question and the
         // choice of card. A repeated offer would raise the prompt count.
         m.c[0].yes_no = {true, true};
         return m.campo(0, "valkar");
       },
       {"Ana descarta Peon.", "Bruno pierde 1 de Vida (Val'kar). Vida: 9"},
       [](Mesa& m, int c) {
         // Calls the resolver again without ending the turn, so the once-per-turn mark on the card
         // is the only thing that can stop it.
         sync(m.g._valkar(c));
         EXPECT_EQ(m.pl(0).hand.size(), 1u) << "a second offer in the same turn";
         EXPECT_EQ(m.c[0].prompts.size(), 2u);
       }},
      {"valkar", "declined: unspent",
       [](Mesa& m) {
         // No answer is scripted, and the player at the table then declines. Other rows rely on
         // the same default when they test a refusal.
         m.mano(0, "peon");
         return m.campo(0, "valkar");
       },
       {},
       [](Mesa& m, int c) {
         // The mark still reads -1, its unused value, so a refusal does not cost the card its use
         // for this turn.
         EXPECT_EQ(m.k(c).flags.valkar_t, -1);
         EXPECT_EQ(m.pl(0).hand.size(), 1u);
       }},
      {"valkar", "a card not in the hand: unspent",
       [](Mesa& m) {
         m.mano(0, "peon");
         m.c[0].yes_no = {true};
         // The scripted answer is a card on Bruno's field, which is not a legal discard. The
         // resolver has to check the answer against Ana's hand before it pays the cost, spends the
         // use or takes a life.
         m.c[0].cards = {m.campo(1, "muro")};
         return m.campo(0, "valkar");
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.k(c).flags.valkar_t, -1);
         EXPECT_EQ(m.pl(0).hand.size(), 1u);
         EXPECT_EQ(m.pl(1).life, 10);
       }},
  };
}

std::vector<Fila> filas_entrada() {
  return {
      {"irian", "every other Irian gains 2",
       [](Mesa& m) {
         m.campo(0, "irian");
         m.campo(1, "irian");
         return m.mano(0, "peon");
       },
       {"Irian obtiene +2 de Fuerza (entró Peon)."},
       [](Mesa& m, int) {
         // Both Irians grow, whichever side they are on: the effect looks at the entry itself and
         // not at who controls the entering card.
         EXPECT_EQ(m.k(m.pl(0).field[0]).bonus_perm, 2);
         EXPECT_EQ(m.k(m.pl(1).field[0]).bonus_perm, 2);
       }},
      {"marc", "an entering Elenaria card gains Desafío",
       [](Mesa& m) {
         m.campo(0, "marc");
         int c = m.mano(0, "peon");
         // Overrides the region of a plain Peon, so the row tests the region condition alone and
         // needs no real Elenaria card with effects of its own. The other region rows use the same
         // device.
         m.k(c).lugar_perm = Region::Elenaria;
         return c;
       },
       {"Marc: Peon obtiene Desafío permanente."},
       [](Mesa& m, int c) { EXPECT_TRUE(m.k(c).kw_perm.has(Kw::Desafio)); }},
      {"minva", "an entering Aleria card gains 1; not from the rival's Minva",
       [](Mesa& m) {
         // With a Minva on each side, a bonus of 1 shows that only the one beside the entering
         // card counted. If the rival's also applied, the Peon would end with 2.
         m.campo(0, "minva");
         m.campo(1, "minva");
         int c = m.mano(0, "peon");
         m.k(c).lugar_perm = Region::Aleria;
         return c;
       },
       {"Minva: Peon obtiene +1 de Fuerza permanente."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).bonus_perm, 1); }},
      {"pyroclast", "exhausts and marks the strongest targetable enemy",
       [](Mesa& m) {
         m.campo(1, "peon");
         m.campo(1, "muro");
         // Gorak is raised to 9 so that it is clearly the strongest enemy, yet it cannot be
         // targeted. The choice must filter out untargetable cards before comparing strength,
         // which leaves Muro ahead of Peon.
         m.k(m.campo(1, "gorak")).base = 9;
         return m.mano(0, "pyroclast");
       },
       {"Pyroclast agota a Muro mientras siga en juego."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(1).exhausted.size(), 1u);
         EXPECT_TRUE(m.k(m.pl(1).exhausted[0]).flags.pyro);
       }},
      {"elara", "a full field sends the card to the graveyard and uses no grant",
       [](Mesa& m) {
         // Fills every place before the entry, so enter_field has no room and must send the card
         // to the graveyard. The pending grant for the next ally is set to cover the case where
         // one is waiting when an entry fails.
         for (int i = 0; i < MAX_FIELD; ++i) m.campo(0, "peon");
         m.g.players[0].next_ally_veloz = true;
         return m.mano(0, "elara");
       },
       {"El Campo de Ana está lleno: Elara va al Cementerio."},
       [](Mesa& m, int c) { EXPECT_TRUE(m.in(m.pl(0).grave, c)); }},
      {"rokar", "a discard of the rival feeds every Rokar across",
       [](Mesa& m) {
         // One Rokar stands on each side while Bruno discards. Only Ana's may grow, since for the
         // other one the discard came from its own controller and not from its rival.
         m.campo(0, "rokar");
         m.campo(1, "rokar");
         return m.mano(1, "peon");
       },
       {"Bruno descarta Peon.", "Rokar obtiene +1 de Fuerza (su rival descartó)."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.k(m.pl(0).field[0]).bonus_perm, 1);
         EXPECT_EQ(m.k(m.pl(1).field[0]).bonus_perm, 0);
       },
       [](Mesa& m, int c) { sync(m.g.discard(1, c)); }},
      {"ferrus", "played from the hand into the battle zone",
       [](Mesa& m) {
         // The row's own step replaces the entry, because this card leaves the hand through a
         // separate offer. That call returns the card it played, which the step keeps in
         // m.perdedor so the check can compare it with the card under test.
         m.c[0].yes_no = {true};
         return m.mano(0, "ferrus");
       },
       {"Ana juega Ferrus desde la mano a la Zona de Batalla."},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].asked("¿Ferrus?"));
         EXPECT_TRUE(m.in(m.pl(0).field, c));
         EXPECT_EQ(m.perdedor, c);
       },
       [](Mesa& m, int) { m.perdedor = sync(m.g._ferrus_desde_mano(0, "¿Ferrus?")); }},
      {"ferrus", "barred this turn: not offered",
       [](Mesa& m) {
         // A yes is ready, so any offer would be accepted and Ferrus would leave the hand. An
         // empty prompt list therefore proves that the bar is checked before the player is asked,
         // not after the answer.
         m.c[0].yes_no = {true};
         int c = m.mano(0, "ferrus");
         // The bar is stored as a turn number and holds only while it equals the current turn
         // count, so nothing has to clear it later.
         m.k(c).no_play_turn = m.g.turn_count;
         return c;
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].prompts.empty());
         EXPECT_TRUE(m.in(m.pl(0).hand, c));
       },
       [](Mesa& m, int) { m.perdedor = sync(m.g._ferrus_desde_mano(0, "¿Ferrus?")); }},
      {"mielena", "deck cards seen by Yiel gain Sigilo for the turn only",
       [](Mesa& m) {
         // The deck holds just two cards while Yiel looks at three, so the row also covers a deck
         // shorter than the number of cards to see. The log line keeps the fixed 3.
         m.campo(0, "mielena");
         m.mazo(0, "peon");
         m.mazo(0, "muro");
         return m.mano(0, "yiel");
       },
       {"Mielena: las cartas vistas de tu mazo obtienen Sigilo este turno.",
        "Yiel ordena las 3 primeras cartas de tu mazo."},
       [](Mesa& m, int) {
         // The back of the deck vector is the top card and the front is the bottom. The top is
         // read after the entry, because Yiel may have reordered the deck.
         int top = m.pl(0).deck.back();
         EXPECT_TRUE(m.g.has_kw(top, Kw::Sigilo));
         // The turn has to end before the draw. The keyword was given to a card still in the deck,
         // so the clean-up at the end of the turn must reach deck cards as well; if it covered
         // only the fields, the card would arrive in the hand with Sigilo.
         sync(m.g._end_turn(0));
         m.g.draw(0, 1);
         EXPECT_FALSE(m.g.has_kw(top, Kw::Sigilo)) << "drawn on a later turn";
       }},
  };
}

std::vector<Fila> filas_estado() {
  return {
      {"meleste", "asks once while a Guardián and a Guerrero are out, again when it comes back",
       [](Mesa& m) {
         m.campo(0, "guardian");
         m.campo(1, "guerrero");
         m.mazo(1, "peon");  // Bruno keeps a card when his Guerrero leaves
         m.mazo(0, "peon");
         m.cementerio(0, "muro");
         m.cementerio(0, "muro");
         // The yes answers the first question and the no answers the one asked after the Guerrero
         // returns.
         m.c[0].yes_no = {true, false};
         return m.campo(0, "meleste");
       },
       {"Meleste: Ana intercambia su mazo con su Cementerio."},
       [](Mesa& m, int) {
         // The numbers in the prompt are the sizes before the exchange: 1 card in the deck and 2
         // in the graveyard. After the yes the deck holds 2.
         EXPECT_TRUE(m.c[0].asked(
             "Meleste: hay un Guardián y un Guerrero en el Campo de Batalla. ¿Intercambias tu mazo (1) con tu "
             "Cementerio (2)?"));
         EXPECT_EQ(m.pl(0).deck.size(), 2u);
         // The pair is still on the fields and nothing has changed, so this repeated check must
         // stay quiet and the prompt count stays at 1.
         sync(m.g.check_state());
         EXPECT_EQ(m.c[0].prompts.size(), 1u);
         int g = m.pl(1).field[0];
         m.g._to_grave(g);
         // This check runs while the Guerrero is away, which lets the state check see the
         // condition broken. Once that has been seen, a new Guerrero counts as a new occasion and
         // the question comes a second time.
         sync(m.g.check_state());
         m.campo(1, "guerrero");
         sync(m.g.check_state());
         EXPECT_EQ(m.c[0].prompts.size(), 2u);
         EXPECT_TRUE(m.logged("Meleste: Ana decide no intercambiar."));
       }},
      {"voltharax", "Furia while two Dragons are on the fields",
       [](Mesa& m) {
         // One Dragon on the rival's side is not enough, and Voltharax does not make up the
         // second. The check adds one to Ana's side, so the two are counted across both fields.
         m.campo(1, "dragon");
         return m.campo(0, "voltharax");
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_FALSE(m.g.has_kw(c, Kw::Furia));
         m.campo(0, "dragon");
         // Furia is granted by the state check, so it has to run after the Dragon is put down and
         // before the keyword is read.
         sync(m.g.check_state());
         EXPECT_TRUE(m.g.has_kw(c, Kw::Furia));
       }},
  };
}

// Most rows use the default step, where the card under test has just won. The rows about the end
// of a battle, which also concerns draws and defenders, bring their own step and set up a real
// combat slot to take the defender from.
std::vector<Fila> filas_tras_batalla() {
  return {
      {"gorak", "a winning Gorak gains 1",
       [](Mesa& m) { return m.campo(0, "gorak"); },
       {"Gorak obtiene +1 de Fuerza permanente."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).bonus_perm, 1); }},
      {"taorka", "2 damage to every enemy; logged on an empty field too",
       [](Mesa& m) { return m.campo(0, "taorka"); },
       {"Taorka inflige 2 de daño a todas las cartas del Campo de Bruno."}},
      {"taorka", "Gorak takes none",
       [](Mesa& m) {
         // The two enemies are read by position in the check: Muro at 0 takes the 2 damage, Gorak
         // at 1 stays untouched. The effect is not cancelled by meeting a card it cannot affect.
         m.campo(1, "muro");
         m.campo(1, "gorak");
         return m.campo(0, "taorka");
       },
       {},
       [](Mesa& m, int) {
         EXPECT_EQ(m.k(m.pl(1).field[0]).damage, 2);
         EXPECT_EQ(m.k(m.pl(1).field[1]).damage, 0);
       }},
      {"monolitos_de_aurion", "the rival's top card to the bottom",
       [](Mesa& m) {
         // Each mazo call puts its card on top of the previous one, so Muro is the top card here
         // and must end at the front of the vector.
         m.mazo(1, "peon");
         m.mazo(1, "muro");
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"monolitos_de_aurion"});
         return c;
       },
       {"Monolitos de Aurion: la primera carta del mazo de Bruno va al fondo."},
       [](Mesa& m, int) { EXPECT_EQ(m.k(m.pl(1).deck.front()).id(), "muro"); }},
      {"garganta_de_kharzun", "a Cahl'ama winner blinds the strongest enemy",
       [](Mesa& m) {
         m.campo(1, "peon");
         m.campo(1, "muro");
         int c = m.campo(0, "peon");
         m.k(c).lugar_perm = Region::Cahlama;
         m.k(c).doms = doms(m, {"garganta_de_kharzun"});
         return c;
       },
       {"Garganta de Kharzun: ciega al enemigo con mayor Fuerza.", "Muro queda Ciega: no podrá atacar en su próximo turno."}},
      {"fosa_de_los_mil_custodios", "of the top two, the chosen one to the bottom",
       [](Mesa& m) {
         // From the bottom up the deck is Gigante, Peon, Muro, so the two cards seen are Muro and
         // Peon. Sending Peon down gives Peon, Gigante, Muro: the unseen Gigante moves up one
         // place and Muro stays on top.
         m.mazo(0, "gigante");
         int a = m.mazo(0, "peon");
         m.mazo(0, "muro");
         m.c[0].cards = {a};
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"fosa_de_los_mil_custodios"});
         return c;
       },
       {},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked(
             "Fosa de los Mil Custodios: elige la carta que va al fondo de tu mazo (la otra queda arriba)."));
         std::vector<std::string> ids;
         for (int u : m.pl(0).deck) ids.emplace_back(m.k(u).id());
         EXPECT_EQ(ids, (std::vector<std::string>{"peon", "gigante", "muro"}));
       }},
      {"cat_labs", "a Volkris winner takes the rival's last graveyard card",
       [](Mesa& m) {
         m.cementerio(1, "peon");
         // Muro is added last, so it is the one taken, while Peon stays behind. The card changes
         // graveyard but not owner: it lies in Ana's and its owner is still 1.
         int x = m.cementerio(1, "muro");
         int c = m.campo(0, "peon");
         m.k(c).lugar_perm = Region::Volkris;
         m.k(c).doms = doms(m, {"cat_labs"});
         m.perdedor = x;
         return c;
       },
       {"C.A.T Labs: la última carta del Cementerio de Bruno pasa al tuyo."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).grave.size(), 1u);
         EXPECT_EQ(m.k(m.pl(0).grave[0]).owner, 1);
       }},
      {"puerto_de_vorgath", "a 3 sends the rival's exhausted cards to the graveyard",
       [](Mesa& m) {
         m.dados({3});
         m.g.exhaust(m.campo(1, "muro"));
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"puerto_de_vorgath"});
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Puerto de Vorgath: se derrotan 1 cartas Agotadas de Bruno."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.pl(1).exhausted.empty());
         // The exhausted card leaves for the graveyard without a defeat event, although the log
         // speaks of a defeat. Effects and counts that listen for that event must not react to it.
         EXPECT_EQ(m.count(EventType::derrota), 0);
       },
       [](Mesa& m, int c) {
         int d = m.g.combat.slots[0].d;
         // The last argument is 0 here, because the roll does not depend on who came out of the
         // battle. The Campanario row passes the surviving defender there and the Estandartes row
         // the attacker.
         sync(m.g._dominios_fin_batalla(c, d, m.k(c).doms, m.k(d).doms, 0));
       }},
      {"campanario_de_velmora", "a surviving Hanterra defender gains its side 1 life",
       [](Mesa& m) {
         // Attacker and defender hold the same domain and share the region, so the role in the
         // battle is all that tells them apart. Bruno goes from 10 to 11 and Ana stays at 10.
         int d = m.campo(1, "muro");
         m.k(d).lugar_perm = Region::Hanterra;
         m.k(d).doms = doms(m, {"campanario_de_velmora"});
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"campanario_de_velmora"});
         m.k(c).lugar_perm = Region::Hanterra;
         m.combate(0, {{c, d, 0}});
         return c;
       },
       {"Campanario de Velmora: Muro sobrevive a la defensa y Bruno gana 1 de Vida."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.pl(1).life, 11);
         EXPECT_EQ(m.pl(0).life, 10) << "only the defender";
       },
       [](Mesa& m, int c) {
         int d = m.g.combat.slots[0].d;
         sync(m.g._dominios_fin_batalla(c, d, m.k(c).doms, m.k(d).doms, d));
       }},
      {"estandartes_del_alba", "a battler becomes of Elenaria",
       [](Mesa& m) {
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"estandartes_del_alba"});
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Estandartes del Alba: Peon pasa a ser de Elenaria."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).region(), Region::Elenaria); },
       [](Mesa& m, int c) {
         int d = m.g.combat.slots[0].d;
         sync(m.g._dominios_fin_batalla(c, d, m.k(c).doms, m.k(d).doms, c));
       }},
  };
}

// These rows run the whole defeat procedure, so the expected lines also show where each effect
// comes relative to the line announcing the defeat.
std::vector<Fila> filas_tras_derrota() {
  return {
      {"yggrael", "an Aleria card falls: the rival loses 1",
       [](Mesa& m) {
         m.campo(0, "yggrael");
         int c = m.campo(0, "peon");
         m.k(c).lugar_perm = Region::Aleria;
         return c;
       },
       {"Peon es derrotada.", "Bruno pierde 1 de Vida (Yggrael). Vida: 9"}},
      {"veyrhaal", "its holder falls: an enemy of its side's choice is exhausted",
       [](Mesa& m) {
         // The scripted choice belongs to Ana, who controlled the fallen card. She still gets to
         // choose after her card has left, and the target is on the other field.
         m.c[0].cards = {m.campo(1, "muro")};
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"veyrhaal"});
         return c;
       },
       {"Muro queda Agotada: vuelve en la próxima Día."},
       [](Mesa& m, int) { EXPECT_TRUE(m.c[0].asked("Veyrhaal: agota una carta enemiga a tu elección.")); }},
      {"shenaru", "in battle by day: the strongest enemy falls",
       [](Mesa& m) {
         // Gigante stays out of the combat, which has Muro as defender. The search must cover the
         // whole enemy field and not just the opponent in the slot.
         m.campo(1, "gigante");
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"shenaru"});
         m.combate(0, {{c, m.campo(1, "muro"), 0}});
         return c;
       },
       {"Shen'Aru: derrota a Gigante (la de mayor Fuerza).", "Gigante es derrotada."}},
      {"shenaru", "by night: nothing",
       [](Mesa& m) {
         // The table starts by day, so only this row has to change the time. The rest matches the
         // row above, and both enemies must still be on the field afterwards.
         m.g.is_day = false;
         m.campo(1, "gigante");
         int c = m.campo(0, "peon");
         m.k(c).doms = doms(m, {"shenaru"});
         m.combate(0, {{c, m.campo(1, "muro"), 0}});
         return c;
       },
       {},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(1).field.size(), 2u); }},
  };
}

// The order of the savings matters, since an earlier one must not spend a later one. Where a card
// stays, the check reads the stored result as 0 or looks for it on the field.
std::vector<Fila> filas_salvadas() {
  return {
      {"maelith", "strength exactly 1 under an enemy Maelith: stays, keeps its Aguante",
       [](Mesa& m) {
         m.campo(1, "maelith");
         // The Élite copy of Durable carries Aguante, so two savings could apply. Maelith comes
         // first and leaves Aguante unspent, and it protects a card across the field from it. The
         // event names the Maelith responsible in its f field.
         int c = m.campo(0, "durable", true);
         m.k(c).base = 1;
         return c;
       },
       {"Maelith: Durable (Élite) tiene 1 de Fuerza y no puede ser derrotada."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.perdedor, 0);
         EXPECT_FALSE(m.k(c).aguante_used);
         ASSERT_EQ(m.count(EventType::salvada), 1);
         EXPECT_EQ(m.eventos.back().f, m.pl(1).field[0]);
       }},
      {"maelith", "strength 0: falls",
       [](Mesa& m) {
         m.campo(0, "maelith");
         int c = m.campo(0, "peon");
         // Peon has 2 of strength, so 2 damage brings it to 0. Maelith's rule wants exactly 1 and
         // must not be read as "1 or less".
         m.k(c).damage = 2;
         return c;
       },
       {"Peon es derrotada."}},
      {"durable", "Aguante: stays at 1, curse and damage gone; a second defeat falls",
       [](Mesa& m) {
         int c = m.campo(0, "durable", true);
         m.k(c).curse = 1;
         m.k(c).damage = 1;
         // The bonus of 5 would lift the card well over 1 if strength were still summed after the
         // saving. The expected 1 shows that Aguante caps the result and does not just clear the
         // curse and the damage.
         m.k(c).bonus_perm = 5;
         return c;
       },
       {"Durable (Élite) resiste con Aguante: queda con 1 de Fuerza permanente."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.perdedor, 0);
         EXPECT_EQ(m.g.strength(c), 1);
         EXPECT_EQ(m.k(c).curse + m.k(c).damage, 0);
         // Aguante is already spent, so this defeat goes through. The card then enters again, and
         // the next defeat is stopped, because the use is renewed by coming back into play.
         EXPECT_TRUE(sync(m.g.defeat(c, false)));
         m.mazo(0, "peon");
         ASSERT_TRUE(sync(m.g.enter_field(0, c)));
         EXPECT_FALSE(sync(m.g.defeat(c, false))) << "back in play, its Aguante is whole again";
       }},
      {"embera", "Aguante counts as a defeat for its DER",
       [](Mesa& m) {
         int c = m.campo(0, "embera");
         // The card survives and stays on the field, yet its DER still pays the life. The effect
         // hangs on the defeat being suffered and not on the move to the graveyard.
         m.k(c).kw_perm.add(Kw::Aguante);
         return c;
       },
       {"Embera resiste con Aguante: queda con 1 de Fuerza permanente.", "Embera: Ana gana 1 de Vida."},
       [](Mesa& m, int c) { EXPECT_TRUE(m.in(m.pl(0).field, c)); }},
      {"char", "in battle, sacrificed so that the ally stays at 1",
       [](Mesa& m) {
         m.campo(0, "char");
         int c = m.campo(0, "muro");
         m.k(c).damage = 2;
         m.c[0].yes_no = {true};
         // Here Bruno attacks with Gigante and Ana's Muro defends: the first argument is the
         // attacking player, and each slot lists the attacker, the defender and the zone. Char may
         // save a defender as well as an attacker.
         m.combate(1, {{m.campo(1, "gigante"), c, 0}});
         return c;
       },
       {"Ana sacrifica Char.", "Char se sacrifica: Muro sobrevive con 1 de Fuerza."},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].asked("Char: ¿lo sacrificas para que Muro sobreviva con 1 de Fuerza?"));
         EXPECT_EQ(m.g.strength(c), 1);
         // Neither card counts as defeated: Muro was saved, and Char's sacrifice is not reported
         // as a defeat.
         EXPECT_EQ(m.count(EventType::derrota), 0);
       }},
      {"char", "declined: only the first Char is asked",
       [](Mesa& m) {
         // Two Chars could make the offer and no answer is scripted, so the first question is
         // declined. One prompt means that a refusal closes the matter for this defeat.
         m.campo(0, "char");
         m.campo(0, "char");
         int c = m.campo(0, "muro");
         m.combate(1, {{m.campo(1, "gigante"), c, 0}});
         return c;
       },
       {"Muro es derrotada."},
       [](Mesa& m, int) { EXPECT_EQ(m.c[0].prompts.size(), 1u); }},
      {"char", "outside a battle: not asked",
       [](Mesa& m) {
         m.campo(0, "char");
         return m.campo(0, "muro");
       },
       {"Muro es derrotada."},
       [](Mesa& m, int) { EXPECT_TRUE(m.c[0].prompts.empty()); }},
      {"vaini", "even: holds the zone of its slot at 1",
       [](Mesa& m) {
         m.dados({2});
         int c = m.campo(0, "vaini");
         // Vaini defends in the second slot, zone 1, so the zone it keeps must come from its own
         // slot and not from the first one found. A 0 in a slot stands for no defender.
         m.combate(1, {{m.campo(1, "peon"), 0, 0}, {m.campo(1, "gigante"), c, 1}});
         return c;
       },
       {"Vaini: sale par, queda con 1 de Fuerza en la Zona de Batalla (derecha) hasta que la derroten. No vuelve al "
        "Campo: ocupa ese espacio y solo puede atacar desde ahí."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.k(c).en_zona, 1);
         EXPECT_TRUE(m.k(c).aguante_cap);
         // Only one roll was queued and it has been used. A card already holding a zone must fall
         // at once, without rolling for another saving.
         EXPECT_TRUE(sync(m.g.defeat(c, true))) << "a Vaini holding a zone gets no roll";
       }},
      {"vaini", "a Nelieri copying Vaini this turn is saved the same way",
       [](Mesa& m) {
         m.dados({4});
         int c = m.campo(0, "nelieri");
         m.k(c).copy_data = m.dom("vaini");
         // A copy is valid only while its turn equals the current one. There is no combat in this
         // row, and without a slot to read Vaini's saving takes zone 0, the left one.
         m.k(c).copy_turn = m.g.turn_count;
         return c;
       },
       {"Vaini: sale par, queda con 1 de Fuerza en la Zona de Batalla (izquierda) hasta que la derroten. No vuelve al "
        "Campo: ocupa ese espacio y solo puede atacar desde ahí."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).en_zona, 0); }},
      {"vaini", "odd: falls",
       [](Mesa& m) {
         m.dados({1});
         return m.campo(0, "vaini");
       },
       {"Vaini es derrotada."}},
      {"thalyria", "even: simply stays",
       [](Mesa& m) {
         m.dados({6});
         int c = m.campo(0, "thalyria");
         // Unlike Vaini, Thalyria comes back in full: the 5 damage is wiped, and en_zona stays at
         // -1, which means that it holds no zone.
         m.k(c).damage = 5;
         return c;
       },
       {"Thalyria: sale par, vuelve al Campo de Batalla."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.k(c).damage, 0);
         EXPECT_EQ(m.k(c).en_zona, -1);
       }},
      {"marglotar", "beside Mar'glotar in battle: to the bottom of the deck, DER still acts",
       [](Mesa& m) {
         m.c[0].cards = {m.campo(1, "peon")};
         int c = m.campo(0, "melthok");
         // Mar'glotar attacks in the other slot, so it is in the same battle as Melthok without
         // being its opponent. The DER runs after the move to the deck, and the card is still
         // recorded as the last one destroyed in battle, so changing its destination does not hide
         // the defeat.
         m.combate(0, {{c, m.campo(1, "gigante"), 0}, {m.campo(0, "marglotar"), 0, 1}});
         return c;
       },
       {"Mar'glotar: Melthok va al fondo del mazo en lugar del Cementerio.", "Melthok derrota a Peon."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.pl(0).deck.front(), c);
         EXPECT_EQ(m.pl(0).last_destroyed_battle, c);
       }},
      {"melthok", "silenced: its DER does not act",
       [](Mesa& m) {
         m.campo(1, "peon");
         int c = m.campo(0, "melthok");
         // Silencing is announced before the defeat line, whereas the flag of the next row
         // suppresses the effect without a word. The two lead to the same outcome but must keep
         // their different logs.
         m.k(c).silenced_battle = true;
         return c;
       },
       {"Melthok está silenciada: su efecto DER no se activa.", "Melthok es derrotada."},
       [](Mesa& m, int) { EXPECT_TRUE(m.c[0].prompts.empty()); }},
      {"melthok", "no DER for this combat: nothing said",
       [](Mesa& m) {
         m.campo(1, "peon");
         int c = m.campo(0, "melthok");
         m.k(c).no_der_battle = true;
         return c;
       },
       {"Melthok es derrotada."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].prompts.empty());
         EXPECT_EQ(m.count(EventType::habilidad), 0);
       }},
  };
}

// Nothing is resolved here: the step is empty and the checks read strength directly. Each card has
// 3 of its own, so the expected values are 3 plus the bonus, or 3 doubled for Liryuun.
std::vector<Fila> filas_pasivas() {
  const Paso nada = [](Mesa&, int) {};
  return {
      {"leonhart", "+2 for each other Elenaria card of its field",
       [](Mesa& m) {
         int c = m.campo(0, "leonhart");
         m.k(m.campo(0, "peon")).lugar_perm = Region::Elenaria;
         // The Elenaria card on Bruno's side must not count, and neither must Leonhart itself. One
         // ally gives 3 + 2 = 5; counting the rival's would give 7.
         m.k(m.campo(1, "peon")).lugar_perm = Region::Elenaria;
         return c;
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.g.strength(c), 5); }, nada},
      {"orbrok", "+2 in its controller's turns",
       [](Mesa& m) { return m.campo(0, "orbrok"); },
       {},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.g.strength(c), 5);
         // Only the current player changes and no step runs in between, yet the next reading drops
         // to 3. Passive strength is worked out when it is asked for and not stored on the card.
         m.g.current = 1;
         EXPECT_EQ(m.g.strength(c), 3);
       },
       nada},
      {"varkhan", "+4 while a Sacerdote is out",
       [](Mesa& m) {
         m.campo(1, "sacerdote");
         return m.campo(0, "varkhan");
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.g.strength(c), 7); }, nada},
      {"verdanthys", "+3 by day",
       [](Mesa& m) { return m.campo(0, "verdanthys"); },
       {},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.g.strength(c), 6);
         m.g.is_day = false;
         EXPECT_EQ(m.g.strength(c), 3);
       },
       nada},
      {"tuyara", "+4 at exactly 1 life",
       [](Mesa& m) {
         m.g.players[0].life = 1;
         return m.campo(0, "tuyara");
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.g.strength(c), 7); }, nada},
      {"viperion", "+ the rival's graveyard size",
       [](Mesa& m) {
         m.cementerio(1, "peon");
         m.cementerio(1, "peon");
         return m.campo(0, "viperion");
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.g.strength(c), 5); }, nada},
      {"liryuun", "doubled in its controller's turns",
       [](Mesa& m) { return m.campo(0, "liryuun"); },
       {},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.g.strength(c), 6);
         m.g.current = 1;
         EXPECT_EQ(m.g.strength(c), 3);
       },
       nada},
      {"gorak", "not a target of enemy effects while active",
       [](Mesa& m) { return m.campo(1, "gorak"); },
       {},
       [](Mesa& m, int c) {
         EXPECT_FALSE(m.g.targetable_by_enemy(c));
         // The protection is an effect of the card itself, so silencing Gorak takes it away at
         // once.
         m.k(c).silenced_battle = true;
         EXPECT_TRUE(m.g.targetable_by_enemy(c));
       },
       nada},
  };
}

// The framework: optional effects, effect values, effective ids, silenced cards.
std::vector<Fila> filas_marco() {
  return {
      {"drakar", "Tamarra's bonus: effect values +1 this turn",
       [](Mesa& m) {
         // The bonus is stored as the turn in which it applies. Drakar's curse of 2 becomes 3
         // while that turn is the current one.
         m.g.players[0].plus1_turn = m.g.turn_count;
         m.c[0].cards = {m.campo(1, "gigante")};
         return m.campo(0, "drakar");
       },
       {"Gigante es Maldecida con -3 de Fuerza permanente."},
       [](Mesa&, int) {},
       [](Mesa& m, int c) { sync(m.g.resolve_auto(c)); }},
      {"mandibula_de_korthuul", "an Aleria card holding Mandíbula doubles its effect values",
       [](Mesa& m) {
         m.c[0].cards = {m.campo(1, "gigante")};
         int c = m.campo(0, "drakar");
         m.k(c).lugar_perm = Region::Aleria;
         m.k(c).doms = doms(m, {"mandibula_de_korthuul"});
         // Both changes are active, which fixes their order: the bonus is added first and the
         // result doubled, (2 + 1) x 2 = 6. Doubling first would give 5.
         m.g.players[0].plus1_turn = m.g.turn_count;
         return c;
       },
       {"Gigante es Maldecida con -6 de Fuerza permanente."},
       [](Mesa&, int) {},
       [](Mesa& m, int c) { sync(m.g.resolve_auto(c)); }},
      {"nelieri", "a copy resolves by the copied id this turn only",
       [](Mesa& m) {
         int c = m.campo(0, "nelieri");
         m.k(c).copy_data = m.dom("nyssara");
         // The copy is dated one turn back, so the first resolution must find nothing to run. The
         // check then moves the date to the current turn and resolves again, and the same card
         // acts as Nyssara.
         m.k(c).copy_turn = m.g.turn_count - 1;
         return c;
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_FALSE(m.k(c).kw_turn.has(Kw::Sigilo)) << "a copy of an earlier turn";
         m.k(c).copy_turn = m.g.turn_count;
         sync(m.g.resolve_auto(c));
         EXPECT_TRUE(m.logged("Nyssara obtiene Sigilo hasta el final del turno."));
       },
       [](Mesa& m, int c) { sync(m.g.resolve_auto(c)); }},
      {"nyssara", "a card without effects runs no AUTO on entry",
       [](Mesa& m) {
         int c = m.mano(0, "nyssara");
         // The block has to cover the announcement as well as the effect: the card enters, gains
         // no Sigilo and emits no ability event.
         m.k(c).no_effects = true;
         return c;
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_FALSE(m.k(c).kw_turn.has(Kw::Sigilo));
         EXPECT_EQ(m.count(EventType::habilidad), 0);
       },
       ENTRA},
      {"nyssara", "an entering card announces its AUTO",
       [](Mesa& m) { return m.mano(0, "nyssara"); },
       {"Nyssara obtiene Sigilo hasta el final del turno."},
       [](Mesa& m, int c) {
         // Exactly one event may come out of an entry, carrying the card, the kind of effect and
         // the player who controls it. Whoever listens to events relies on these three fields.
         ASSERT_EQ(m.count(EventType::habilidad), 1);
         const Event& e = m.eventos.back();
         EXPECT_EQ(e.c, c);
         EXPECT_EQ(e.tipo, EffType::AUTO);
         EXPECT_EQ(e.p, 0);
       },
       ENTRA},
  };
}

TEST(EngineAbilities, StartOfTurnRows) {
  correr(filas_inicio_turno(), INICIO);
}
TEST(EngineAbilities, EntryDiscardAndSeenCardRows) {
  correr(filas_entrada(), ENTRA);
}
TEST(EngineAbilities, StateCheckRows) {
  correr(filas_estado(), ESTADO);
}
TEST(EngineAbilities, AfterBattleRows) {
  correr(filas_tras_batalla(), VICTORIA);
}
TEST(EngineAbilities, AfterDefeatRows) {
  correr(filas_tras_derrota(), DERROTA);
}
TEST(EngineAbilities, DefeatSavingsRows) {
  correr(filas_salvadas(), DERROTA);
}
TEST(EngineAbilities, PassiveRows) {
  // There is no default step because each row brings its own. A row added to this table without
  // one would have nothing to run.
  correr(filas_pasivas(), nullptr);
}
TEST(EngineAbilities, FrameworkRows) {
  correr(filas_marco(), nullptr);
}

// Optional effects: a text that reads as optional is asked; Kraivus and Kora ask their own
// question and are never asked by the text rule.
TEST(EngineAbilities, OptionalEffectsAreAskedAndMayBeDeclined) {
  struct Caso {
    const char* id;
    const char* texto;
    bool yes;
    bool asked;
  };
  // The rule looks at whole words and ignores capitals and leading blanks: "Puedes" and "PUEDE"
  // match, "Pueden" does not. The mark "(opcional)" counts even at the end of the text. Kraivus
  // and Kora hold a matching text and are still left out.
  const Caso casos[] = {
      {"embera", "Puedes ganar 1 de Vida.", false, true}, {"embera", "  PUEDE ganar 1 de Vida.", true, true},
      {"embera", "Gana 1 de Vida (opcional).", true, true}, {"embera", "Pueden ganar 1 de Vida.", true, false},
      {"kraivus", "Puedes perder 1 de Vida.", true, false}, {"kora", "Puedes descartar una carta.", true, false},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.id) + " / " + k.texto);
    // Each case gets a table of its own, built on card data where only this card's text is
    // replaced, so the wording is the sole difference between the cases.
    Mesa m(base_de_prueba(con_texto(k.id, k.texto)));
    int c = m.campo(0, k.id);
    m.c[0].yes_no = {k.yes};
    EffType tipo = std::string(k.id) == "embera" ? EffType::DER : EffType::AUTO;
    EXPECT_EQ(m.g.is_optional_effect(c, tipo), k.asked);
    bool ran = sync(m.g.wants_effect(c, tipo, 0));
    // The prompt quotes the text exactly as the record has it, including the leading blanks of the
    // second case. Any trimming done to classify the text must not reach the player.
    std::string prompt = std::string(m.k(c).nombre()) + " [" + std::string(eff_name(tipo)) + "]: «" + k.texto +
                         "»\n¿Quieres activar este efecto?";
    EXPECT_EQ(m.c[0].asked(prompt), k.asked);
    // An effect that is not asked runs whatever the script says; one that is asked follows the
    // answer. The ability event goes with it, so a declined effect is logged as skipped and not
    // announced.
    EXPECT_EQ(ran, !k.asked || k.yes);
    EXPECT_EQ(m.count(EventType::habilidad), ran ? 1 : 0);
    if (!ran) {
      EXPECT_TRUE(m.logged("Ana omite su efecto " + std::string(eff_name(tipo)) + "."));
    }
  }
  // Declined in a real defeat: the card falls and its row does nothing.
  Mesa m(base_de_prueba(con_texto("embera", "Puedes ganar 1 de Vida.")));
  // The same refusal inside the full procedure, again with no answer scripted. Declining the
  // effect does not save the card, and life stays at 10.
  int c = m.campo(0, "embera");
  EXPECT_TRUE(sync(m.g.defeat(c, false)));
  EXPECT_TRUE(m.logged("Ana omite su efecto DER."));
  EXPECT_EQ(m.pl(0).life, 10);
}

// Attacks and battles: which cards the CMB pass reaches, and which winners get their VIC.
TEST(EngineAbilities, AttackPassAndBattleWinners) {
  {
    SCOPED_TRACE("Barnabus Croak swapping from the left zone");
    Mesa m;
    // The 5 is for the first roll and the 1 for the second. Barnabus starts in the left zone,
    // swaps with Granvar and is found again when the pass reaches the right zone, so it rolls
    // twice. Granvar now stands in a zone already visited and gets no CMB.
    m.dados({5, 1});
    m.c[0].yes_no = {true};
    int b = m.campo(0, "barnabus_croak"), gv = m.campo(0, "granvar");
    m.campo(1, "peon");
    m.mazo(1, "muro");
    m.c[1].defensores = {{m.pl(1).field[0], 0}};
    sync(m.g.do_attack(0, {b, gv}, {0, 1}));
    int rolls = 0;
    // rfind with position 0 tests whether the line begins with that text, and each match adds 1.
    // Rolls by other cards or for other reasons are left out of the count.
    for (const auto& l : m.g.history) rolls += l.rfind("Dado: Ana lanza el dado (Barnabus Croak)", 0) == 0;
    EXPECT_EQ(rolls, 2) << m.log_text();
    EXPECT_TRUE(m.logged("Barnabus Croak reordena tus cartas en la Zona de Batalla."));
    EXPECT_FALSE(m.logged("Granvar entra desde la zona izquierda: +5 de Fuerza.")) << "the moved card's CMB";
  }
  {
    SCOPED_TRACE("unblocked attackers: Diana's row runs without a CMB effect in its record, Granvar's does not");
    Mesa m(base_de_prueba([](platform::Json& j) {
      // Gives Diana a single effect with an empty kind, so her record no longer lists any CMB. Her
      // row must still run when she attacks unblocked, which shows that it is chosen by id and not
      // by the listed kinds.
      for (auto& c : j["cartas"])
        if (c["id"] == "diana") c["efectos"] = platform::Json::parse(R"([{"tipo": "", "habilidad": "", "texto": "x"}])");
    }));
    int x = m.cementerio(0, "muro");
    m.c[0].cards = {x};
    int d = m.campo(0, "diana"), gv = m.campo(0, "granvar");
    m.mazo(1, "muro");
    // Both attackers get through to the player, so Bruno starts well above the usual 10.
    m.g.players[1].life = 20;
    sync(m.g.do_attack(0, {d, gv}, {0, 1}));
    EXPECT_TRUE(m.logged("Diana devuelve Muro a la mano.")) << m.log_text();
    EXPECT_FALSE(m.logged("Granvar entra desde la zona izquierda: +5 de Fuerza."));
  }
  struct Caso {
    const char* caso;
    const char* a;
    const char* d;
    bool d_elite;
    bool vic;  // the winner's VIC runs
  };
  // Winning the comparison is not enough: in the first case Durable survives through Aguante, so
  // no VIC may follow. The second case separates the announcement from the effect, since Muro has
  // nothing to resolve but still emits the event.
  const Caso casos[] = {
      {"a loser saved by Aguante gives no VIC", "kaelmar", "durable", true, false},
      {"a winner with no VIC effect still announces its VIC", "muro", "peon", false, true},
      {"a winner beating a card of 2 gets its VIC", "kaelmar", "peon", false, true},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.caso);
    Mesa m;
    m.mazo(0, "peon");
    m.mazo(1, "peon");
    int a = m.campo(0, k.a), d = m.campo(1, k.d, k.d_elite);
    m.combate(0, {{a, d, 0}});
    sync(m.g.battle(a, d));
    int vic = 0;
    // Counts only VIC announcements made by the attacker, because the same battle can also emit
    // events for the loser's DER or for other kinds of effect.
    for (const auto& e : m.eventos) vic += e.type == EventType::habilidad && e.c == a && e.tipo == EffType::VIC;
    EXPECT_EQ(vic, k.vic ? 1 : 0) << m.log_text();
    if (std::string(k.a) == "kaelmar") {
      // Kaelmar's own effect gives 2, so the bonus confirms that the event and the effect go
      // together: 2 when it ran, 0 when the loser was saved.
      EXPECT_EQ(m.k(a).bonus_perm, k.vic ? 2 : 0);
    }
  }
}

// Tamarra's bonus raises every effect value of its player's cards by 1 and leaves the fixed
// numbers alone: each row runs with the bonus on.
TEST(EngineAbilities, EffectValuesScaleAndFixedNumbersDoNot) {
  const Paso auto_ = [](Mesa& m, int c) { sync(m.g.resolve_auto(c)); };
  const Paso cmb = [](Mesa& m, int c) { sync(m.g.resolve_cmb(c)); };
  const Paso vic = [](Mesa& m, int c) { sync(m.g.resolve_vic(c, m.perdedor, m.fuerza_perdedor)); };
  const Paso der = [](Mesa& m, int c) { sync(m.g.defeat(c, m.g.combat.active)); };
  // Wraps a row's setup so that the bonus is already on when the cards are placed. The function is
  // captured by value, because the returned lambda is kept in the table and used after this call
  // has ended.
  auto con_bono = [](std::function<int(Mesa&)> f) {
    return [f](Mesa& m) {
      m.g.players[0].plus1_turn = m.g.turn_count;
      return f(m);
    };
  };
  // In the case names, a number in braces is an effect value and must come out one higher, while a
  // fixed number must stay as it is. A new card needs the right one of the two in its resolver,
  // and this table tells them apart.
  std::vector<Fila> filas = {
      {"solenar", "{1} and {1}", con_bono([](Mesa& m) { return m.campo(0, "solenar"); }),
       {"Solenar: tus cartas obtienen +2 de Fuerza y ganas 2 de Vida."}, [](Mesa&, int) {}, auto_},
      {"elowyn", "{1}", con_bono([](Mesa& m) {
         m.mazo(0, "peon");
         return m.campo(0, "elowyn");
       }),
       {"Elowyn: las 1 cartas de tu mazo obtienen +2 de Fuerza permanente."}, [](Mesa&, int) {}, auto_},
      {"pipwick", "a fixed 2 draws", con_bono([](Mesa& m) {
         // Four cards are in the deck, so a third draw would be possible. Ending with exactly 2 in
         // hand shows that the bonus was not added, and not that the deck ran out.
         for (int i = 0; i < 4; ++i) m.mazo(0, "peon");
         return m.campo(0, "pipwick");
       }),
       {"Pipwick: Ana roba 2 cartas."}, [](Mesa& m, int) { EXPECT_EQ(m.pl(0).hand.size(), 2u); }, auto_},
      {"granvar", "a fixed +5", con_bono([](Mesa& m) {
         int c = m.campo(0, "granvar");
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       }),
       {"Granvar entra desde la zona izquierda: +5 de Fuerza."}, [](Mesa&, int) {}, cmb},
      {"pandrel", "{5}", con_bono([](Mesa& m) {
         int c = m.campo(0, "pandrel");
         // With a base of 1 Pandrel is weaker than the Peon's 2, which is the condition for the
         // effect. The value 5 then becomes 6.
         m.k(c).base = 1;
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       }),
       {"Pandrel tiene menos Fuerza que los enemigos: +6 hasta el final de la batalla."}, [](Mesa&, int) {}, cmb},
      {"valris", "{3}", con_bono([](Mesa& m) {
         int c = m.campo(0, "valris");
         m.combate(1, {{m.campo(1, "peon"), c, 0}});
         return c;
       }),
       {}, [](Mesa& m, int) {
         // The CMB only prepares the payment, so the row expects no line from its step. Ana has to
         // lose life first and the combat has to end after that; only then does Valris pay 3 + 1 =
         // 4.
         m.g.damage_player(0, 1, "prueba");
         m.g._end_combat();
         EXPECT_TRUE(m.logged("Valris: Ana perdió Vida en la batalla y gana 4.")) << m.log_text();
       },
       cmb},
      {"kaelmar", "{2}", con_bono([](Mesa& m) { return m.campo(0, "kaelmar"); }),
       {"Kaelmar obtiene +3 de Fuerza permanente."}, [](Mesa&, int) {}, vic},
      {"kazi", "a fixed +2", con_bono([](Mesa& m) {
         int c = m.campo(0, "kazi");
         m.perdedor = m.cementerio(1, "peon");
         // The bonus depends on the beaten card being the marked one, so the loser and the target
         // must be the same card for the fixed 2 to apply.
         m.k(c).kazi_objetivo = m.perdedor;
         return c;
       }),
       {}, [](Mesa& m, int c) { EXPECT_EQ(m.k(c).bonus_perm, 2); }, vic},
      {"valkar", "{2}", con_bono([](Mesa& m) { return m.campo(0, "valkar"); }), {"Val'kar: Ana gana 3 de Vida."},
       [](Mesa&, int) {}, vic},
      {"embera", "{1}", con_bono([](Mesa& m) { return m.campo(0, "embera"); }), {"Embera: Ana gana 2 de Vida."},
       [](Mesa&, int) {}, der},
      {"araxis", "{1}", con_bono([](Mesa& m) {
         m.mazo(0, "peon");
         m.mazo(0, "peon");
         return m.campo(0, "araxis");
       }),
       {"Araxis: Ana roba 2 carta(s)."}, [](Mesa&, int) {}, der},
      {"dr_flamigato", "a fixed 5", con_bono([](Mesa& m) {
         m.c[0].cards = {m.campo(1, "gigante")};
         return m.campo(0, "dr_flamigato");
       }),
       {"Gigante es Maldecida con -5 de Fuerza permanente."}, [](Mesa&, int) {}, der},
      {"lena", "{6}", con_bono([](Mesa& m) {
         m.c[0].cards = {m.campo(1, "gigante")};
         // The limit of 6 is itself an effect value, so the bonus raises it to 7. Gigante is set
         // to exactly 7, which is within reach only if the limit was raised.
         m.k(m.pl(1).field[0]).base = 7;
         return m.campo(0, "lena");
       }),
       {"Lena: Ana toma el control de Gigante."}, [](Mesa& m, int) {
         EXPECT_EQ(m.count(EventType::habilidad), 1) << "a taken card does not enter";
       },
       der},
      {"varkhan", "{1}", con_bono([](Mesa& m) {
         m.campo(1, "sacerdote");
         return m.campo(0, "varkhan");
       }),
       {"Bruno pierde 2 de Vida (Varkhan). Vida: 8"}, [](Mesa&, int) {}, INICIO},
      {"gorak", "{1}", con_bono([](Mesa& m) { return m.campo(0, "gorak"); }),
       {"Gorak obtiene +2 de Fuerza permanente."}, [](Mesa&, int) {}, VICTORIA},
  };
  correr(filas, nullptr);
}
