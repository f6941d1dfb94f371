// Card abilities, one table per resolver: each row lays out a small table, runs the resolver for
// the card under test and checks what the row's card does (state and log lines).
#include <set>

#include "mesa.h"

using namespace engine;
using namespace engine::prueba;

namespace {

// Cards placed with campo() go straight into the field list without passing through enter_field,
// so this call is what runs the entry effect. sync drives the coroutine to its end, with the Guion
// queues answering on the way, so the row's checks see a settled table.
const Paso AUTO = [](Mesa& m, int c) { sync(m.g.resolve_auto(c)); };
// Reads the combat as it stands, so a row's prepara has to call combate() with the card under test
// in one of the slots before this runs.
const Paso CMB = [](Mesa& m, int c) { sync(m.g.resolve_cmb(c)); };
// The loser and its strength are passed in, not worked out from a battle. A row that leaves them
// alone sends 0 for both, which suits abilities that ignore the beaten card; a row about the loser
// sets m.perdedor, m.fuerza_perdedor or both.
const Paso VIC = [](Mesa& m, int c) { sync(m.g.resolve_vic(c, m.perdedor, m.fuerza_perdedor)); };
// A defeat outside a battle (in one when a combat is laid out): the DER row runs from it.
const Paso DER = [](Mesa& m, int c) { EXPECT_TRUE(sync(m.g.defeat(c, m.g.combat.active))); };
// The seat is fixed at 0, so each row of this table has to put its card under test on Ana's side.
// Hand and field cards are both accepted, as the two Damila rows further down rely on.
const Paso SAC = [](Mesa& m, int c) { sync(m.g.sacrifice(0, c)); };

}  // namespace

// ---------------------------------------------------------------- AUTO

std::vector<Fila> filas_auto() {
  // Each row is filled by position: id, caso, prepara, lineas, comprueba. The sixth member, corre,
  // is left out, so the step given to correr() runs. The log lines are checked before comprueba is
  // called, so a line that is only produced inside comprueba must be checked there with logged()
  // and not listed in lineas. An empty list demands no line but does not prove that the log stayed
  // empty.
  std::vector<Fila> filas = {
      {"elara", "the next card to enter gains Veloz",
       [](Mesa& m) { return m.campo(0, "elara"); },
       {"Elara: el próximo aliado que entre a tu Campo obtiene Veloz."},
       [](Mesa& m, int) {
         // The grant from the step is still pending when this second Elara enters. She must
         // neither receive Veloz nor use the grant up, or the Peon that follows would come in
         // without it.
         int otra = m.mano(0, "elara");
         sync(m.g.enter_field(0, otra));
         EXPECT_FALSE(m.g.has_kw(otra, Kw::Veloz)) << "a later Elara does not use the grant";
         int u = m.mano(0, "peon");
         sync(m.g.enter_field(0, u));
         // The keyword is looked for in kw_perm, so it must outlast the turn, and the seat's flag
         // must be down afterwards so that a third card would not get it as well.
         EXPECT_TRUE(m.k(u).kw_perm.has(Kw::Veloz));
         EXPECT_FALSE(m.pl(0).next_ally_veloz);
       }},
      {"marina", "the top card enters",
       [](Mesa& m) {
         // mazo() pushes onto the back of the deck vector, and the back is the top. After these
         // two calls Muro lies at the bottom and Peon on top, so the id that enters tells which
         // end was used.
         m.mazo(0, "muro");
         m.mazo(0, "peon");
         return m.campo(0, "marina");
       },
       {"Marina: juega la primera carta del mazo (Peon)."},
       [](Mesa& m, int) {
         // The size is asserted before field[1] is read, because a missing card would make that
         // index invalid. Marina was placed first and holds index 0. A failed ASSERT leaves just
         // this lambda, so the remaining rows still run.
         ASSERT_EQ(m.pl(0).field.size(), 2u);
         EXPECT_EQ(m.k(m.pl(0).field[1]).id(), "peon");
       }},
      {"dainiso", "the bottom card enters",
       [](Mesa& m) {
         // The same deck as in Marina's row, with Muro at the front of the vector, which is the
         // bottom. Taking the wrong end would bring in Peon instead.
         m.mazo(0, "muro");
         m.mazo(0, "peon");
         return m.campo(0, "dainiso");
       },
       {"Dainiso: juega la última carta del mazo (Muro)."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).field.size(), 2u);
         EXPECT_EQ(m.k(m.pl(0).field[1]).id(), "muro");
       }},
      {"pipwick", "a hand card to the bottom, then two draws",
       [](Mesa& m) {
         int h = m.mano(0, "gigante");
         // With three Peones above it, the Gigante put at the bottom cannot be reached by the two
         // draws: the deck goes from 3 to 4 cards and then down to 2.
         for (int i = 0; i < 3; ++i) m.mazo(0, "peon");
         m.c[0].cards = {h};
         return m.campo(0, "pipwick");
       },
       {"Pipwick: Ana pone una carta al fondo del mazo.", "Pipwick: Ana roba 2 cartas."},
       [](Mesa& m, int) {
         // The front of the vector is the bottom of the deck. The hand starts at 1, loses the
         // Gigante and gains two draws, which makes 2.
         EXPECT_EQ(m.k(m.pl(0).deck.front()).id(), "gigante");
         EXPECT_EQ(m.pl(0).hand.size(), 2u);
       }},
      {"pipwick", "an invalid answer still draws",
       [](Mesa& m) {
         m.mano(0, "gigante");
         for (int i = 0; i < 3; ++i) m.mazo(0, "peon");
         // 9999 stands for an answer that is not among the options offered. Nothing is put back,
         // yet the draws must still happen, so the hand ends at 1 + 2 = 3.
         m.c[0].cards = {9999};
         return m.campo(0, "pipwick");
       },
       {"Pipwick: Ana roba 2 cartas."},
       [](Mesa& m, int) {
         EXPECT_FALSE(m.logged("Pipwick: Ana pone una carta al fondo del mazo."));
         EXPECT_EQ(m.pl(0).hand.size(), 3u);
       }},
      {"kraivus", "a life for Furia, Desafío and Aguante",
       [](Mesa& m) {
         m.c[0].yes_no = {true};
         // The life total starts at 10, so paying 1 gives the 9 in the expected log line.
         return m.campo(0, "kraivus");
       },
       {"Kraivus obtiene Furia, Desafío y Aguante.", "Ana pierde 1 de Vida (Kraivus). Vida: 9"},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].asked("Kraivus: ¿pierdes 1 de Vida para que obtenga Furia, Desafío y Aguante?"));
         for (Kw k : {Kw::Furia, Kw::Desafio, Kw::Aguante}) EXPECT_TRUE(m.k(c).kw_perm.has(k));
       }},
      {"kraivus", "not asked at 1 life",
       [](Mesa& m) {
         m.g.players[0].life = 1;
         // A "yes" is queued on purpose. If the question were asked at 1 life, the payment would
         // go through and bring Ana to 0; the empty prompts list shows that the offer is never
         // made.
         m.c[0].yes_no = {true};
         return m.campo(0, "kraivus");
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].prompts.empty());
         EXPECT_EQ(m.pl(0).life, 1);
         EXPECT_TRUE(m.k(c).kw_perm.empty());
       }},
      {"volt", "the rival's last entered card is exhausted",
       [](Mesa& m) {
         // last_entered has to be set by hand, since campo() only appends to the field and does
         // not record an entry.
         m.g.players[1].last_entered = m.campo(1, "peon");
         return m.campo(0, "volt");
       },
       {"Volt agota a Peon.", "Peon queda Agotada: vuelve en la próxima Día."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(1).exhausted.size(), 1u); }},
      {"glimrick", "swaps with a non-Adalid enemy; both lose their effects",
       [](Mesa& m) {
         // Leonhart is the Adalid of this row. He shares the field with Peon so that a single
         // option in the question proves he was filtered out.
         m.campo(1, "leonhart");
         int x = m.campo(1, "peon");
         // One point of damage is put on the enemy so that the check can tell a swap, which keeps
         // it, from a fresh entry, which would not.
         m.k(x).damage = 1;
         m.c[0].cards = {x};
         return m.campo(0, "glimrick");
       },
       {"Glimrick se intercambia por Peon. Ambas pierden sus efectos."},
       [](Mesa& m, int c) {
         // The uid under test is read back out of the recorded options, so there must be exactly
         // one recorded question before it is indexed.
         ASSERT_EQ(m.c[0].options.size(), 1u);
         EXPECT_EQ(m.c[0].options[0].size(), 1u) << "Adalides are not offered";
         int x = m.c[0].options[0][0];
         // Both the zone lists and the controller fields have to change together. A card listed on
         // one seat's field but controlled by the other would leave the two views of the table in
         // disagreement.
         EXPECT_TRUE(m.in(m.pl(0).field, x) && m.in(m.pl(1).field, c));
         EXPECT_EQ(m.k(x).controller, 0);
         EXPECT_EQ(m.k(c).controller, 1);
         EXPECT_TRUE(m.k(x).no_effects && m.k(c).no_effects);
         EXPECT_EQ(m.k(x).damage, 1);
         // Ana had Glimrick alone and now has Peon alone; Bruno keeps Leonhart and receives
         // Glimrick. The counts would show a card that was copied into the new field but not
         // removed from the old one.
         EXPECT_EQ(m.pl(0).field.size(), 1u);
         EXPECT_EQ(m.pl(1).field.size(), 2u);
       }},
      {"nyssara", "Sigilo for the turn",
       [](Mesa& m) { return m.campo(0, "nyssara"); },
       {"Nyssara obtiene Sigilo hasta el final del turno."},
       [](Mesa& m, int c) { EXPECT_TRUE(m.k(c).kw_turn.has(Kw::Sigilo)); }},
      {"bati", "an own field card back to the hand, reset",
       [](Mesa& m) {
         int x = m.campo(0, "peon");
         // The bonus is there to be lost: going back to the hand must clear permanent changes, so
         // it is expected to read 0 afterwards. Without it the check would pass on an untouched
         // card.
         m.k(x).bonus_perm = 4;
         m.c[0].cards = {x};
         return m.campo(0, "bati");
       },
       {"Bati devuelve Peon a la mano."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).hand.size(), 1u);
         EXPECT_EQ(m.k(m.pl(0).hand[0]).bonus_perm, 0);
         EXPECT_EQ(m.pl(0).field.size(), 1u);
       }},
      {"floots", "every domain to its owner's graveyard",
       [](Mesa& m) {
         // One domain per seat, in different zones, so that the effect has to visit both players
         // and both slots.
         m.dominio(0, 1, "dom_x");
         m.dominio(1, 0, "verdalen");
         return m.campo(0, "floots");
       },
       {"Floots destruye el Dominio Dom_x.", "Floots destruye el Dominio Verdalen."},
       [](Mesa& m, int) {
         for (int s = 0; s < 2; ++s) {
           // 0 marks an empty domain slot, so the sum covers both zones of the seat at once. Each
           // graveyard holding one card shows that a domain goes to its own owner and not to the
           // player of Floots.
           EXPECT_EQ(m.pl(s).dominios[0] + m.pl(s).dominios[1], 0);
           EXPECT_EQ(m.pl(s).grave.size(), 1u);
         }
       }},
      {"grimor", "revives the rival's last card destroyed in battle",
       [](Mesa& m) {
         int x = m.cementerio(1, "muro");
         // The memory of the last card destroyed in battle is filled in by hand, because
         // cementerio() puts the card in the graveyard without any battle.
         m.g.players[1].last_destroyed_battle = x;
         return m.campo(0, "grimor");
       },
       {"Grimor revive a Muro y lo juega en su Campo."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).field.size(), 2u);
         // The card came from Bruno's graveyard, so its controller has to move to Ana as it
         // enters. His last_destroyed_battle is expected to go back to 0, as the card it named is
         // no longer in his graveyard.
         EXPECT_EQ(m.k(m.pl(0).field[1]).controller, 0);
         EXPECT_TRUE(m.pl(1).grave.empty());
         EXPECT_EQ(m.pl(1).last_destroyed_battle, 0);
       }},
      {"aqualis", "the last graveyard card into the deck",
       [](Mesa& m) {
         // The order matters: Peon is pushed last and is therefore the card to be taken. Muro
         // stays behind, which is why one card is left in the graveyard.
         m.cementerio(0, "muro");
         m.cementerio(0, "peon");
         return m.campo(0, "aqualis");
       },
       {"Aqualis: Ana devuelve Peon de su Cementerio al mazo y lo baraja."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.pl(0).deck.size(), 1u);
         EXPECT_EQ(m.pl(0).grave.size(), 1u);
       }},
      {"kaira", "cursed cards back to their owners' hands; Gorak is spared",
       [](Mesa& m) {
         // Three cards carry a curse and one, Muro, does not. Gorak's curse is not counted, which
         // gives the 2 in the log: one Peon to each hand, while Gorak and Muro remain on Bruno's
         // field.
         m.k(m.campo(0, "peon")).curse = 1;
         m.k(m.campo(1, "peon")).curse = 2;
         m.k(m.campo(1, "gorak")).curse = 1;
         m.campo(1, "muro");
         return m.campo(0, "kaira");
       },
       {"Kaira: 2 carta(s) malditas vuelven a la mano."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.pl(0).hand.size(), 1u);
         EXPECT_EQ(m.pl(1).hand.size(), 1u);
         EXPECT_EQ(m.pl(1).field.size(), 2u);
         // The returned Peon had a curse of 2. Reading 0 shows that the curse does not follow the
         // card into the hand.
         EXPECT_EQ(m.k(m.pl(1).hand[0]).curse, 0);
       }},
      {"kaira", "logs its count with nothing cursed",
       [](Mesa& m) { return m.campo(0, "kaira"); },
       {"Kaira: 0 carta(s) malditas vuelven a la mano."}},
      {"drakar", "curses a chosen enemy by 2",
       [](Mesa& m) {
         m.c[0].cards = {m.campo(1, "muro")};
         return m.campo(0, "drakar");
       },
       {"Muro es Maldecida con -2 de Fuerza permanente."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked("Drakar: Maldice a un enemigo con -2 de Fuerza permanente."));
         // Muro has a strength of 5, so the permanent curse of 2 leaves 3.
         EXPECT_EQ(m.g.strength(m.pl(1).field[0]), 3);
       }},
      {"selene", "revives a unit of its graveyard",
       [](Mesa& m) {
         // The domain lies in the same graveyard as Muro, so the single option recorded shows that
         // domains are left out of the revival.
         m.cementerio(0, "dom_x");
         m.c[0].cards = {m.cementerio(0, "muro")};
         return m.campo(0, "selene");
       },
       {"Selene revive a Muro."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.c[0].options.at(0).size(), 1u) << "domains are not offered";
         EXPECT_EQ(m.pl(0).field.size(), 2u);
       }},
      {"meaf", "takes the rival's life",
       [](Mesa& m) {
         // Ana has 10 and Bruno 4, so the effect lowers her total here. It sets the value outright
         // and is not a gain limited to players who are behind.
         m.g.players[1].life = 4;
         return m.campo(0, "meaf");
       },
       {"Meaf: la Vida de Ana pasa a ser 4 (igual a la de su rival)."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(0).life, 4); }},
      {"barum", "defeats every card of 4 or less, itself included",
       [](Mesa& m) {
         m.campo(0, "peon");
         m.campo(1, "peon");
         m.campo(1, "muro");
         // Gorak is brought down to 1, well under the limit of 4, so strength cannot be the reason
         // he survives. Muro stays because it has 5, while both Peones and Barum, with 3, fall.
         m.k(m.campo(1, "gorak")).base = 1;
         return m.campo(0, "barum");
       },
       {"Barum derrota a Peon.", "Barum derrota a Barum."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.pl(0).field.empty());
         ASSERT_EQ(m.pl(1).field.size(), 2u);
         EXPECT_EQ(m.k(m.pl(1).field[0]).id(), "muro");
         EXPECT_EQ(m.k(m.pl(1).field[1]).id(), "gorak");
       }},
      {"bjorn", "allies gain the count of Nyvalis cards",
       [](Mesa& m) {
         // Fixture records have a region no rule knows, so the region is given per card through
         // lugar_perm. Peon and Bjorn make the count 2; Muro is left without it to show that the
         // bonus also reaches allies from elsewhere.
         m.k(m.campo(0, "peon")).lugar_perm = Region::Nyvalis;
         m.campo(0, "muro");
         int c = m.campo(0, "bjorn");
         m.k(c).lugar_perm = Region::Nyvalis;
         return c;
       },
       {"Bjorn: tus aliados obtienen +2 de Fuerza (cartas de Nyvalis)."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.k(m.pl(0).field[0]).bonus_perm, 2);
         EXPECT_EQ(m.k(m.pl(0).field[1]).bonus_perm, 2);
         // Bjorn counts towards the number but is not among the cards that gain it.
         EXPECT_EQ(m.k(c).bonus_perm, 0);
       }},
      {"talina", "a rival hand card into the rival's deck",
       [](Mesa& m) {
         // The choice over Bruno's hand is made by Ana, so the answer goes into her queue, not
         // his.
         m.c[0].cards = {m.mano(1, "peon")};
         return m.campo(0, "talina");
       },
       {"Talina: Ana pone una carta de la mano de Bruno en su mazo."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.pl(1).hand.empty());
         EXPECT_EQ(m.pl(1).deck.size(), 1u);
       }},
      {"kora", "a basic copy's first keyword defeats the enemies that share it",
       [](Mesa& m) {
         // The enemy is the élite copy, while the card discarded from the hand is a basic one.
         // Tao's row shows that a basic Sombra does not itself act as a Sigilo card, so Kora must
         // be reading the keyword from the discarded card's record. The Peon shares nothing and
         // stays.
         m.campo(1, "sombra", true);
         m.campo(1, "peon");
         m.c[0].cards = {m.mano(0, "sombra")};
         return m.campo(0, "kora");
       },
       {"Ana descarta Sombra.", "Kora derrota a Sombra (Élite) (comparte Sigilo)."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked(
             "Kora: ¿descartas una carta? Se derrotan los enemigos que compartan una habilidad con ella."));
         ASSERT_EQ(m.pl(1).field.size(), 1u);
         EXPECT_EQ(m.k(m.pl(1).field[0]).id(), "peon");
       }},
      {"astralion", "an ally gains 1",
       [](Mesa& m) {
         m.c[0].cards = {m.campo(0, "peon")};
         return m.campo(0, "astralion");
       },
       {"Astralion: Peon +1 de Fuerza permanente."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked("Astralion: elige un aliado que obtiene +1 de Fuerza permanente."));
         EXPECT_EQ(m.k(m.pl(0).field[0]).bonus_perm, 1);
       }},
      {"yiel", "the chosen card on top, the others to the bottom, the deepest lowest",
       [](Mesa& m) {
         // From bottom to top the deck is Peon, Muro, Gigante, Sombra, so the three cards looked
         // at are Sombra, Gigante and Muro, and the Peon underneath is not among them.
         int d1 = m.mazo(0, "peon"), d2 = m.mazo(0, "muro"), d3 = m.mazo(0, "gigante"), d4 = m.mazo(0, "sombra");
         (void)d1, (void)d3, (void)d4;
         // The deepest of the three is chosen. That moves every looked-at card, so the final order
         // tests both the pick and the way the rest are put back.
         m.c[0].cards = {d2};
         return m.campo(0, "yiel");
       },
       {"Yiel ordena las 3 primeras cartas de tu mazo."},
       [](Mesa& m, int) {
         std::vector<std::string> ids;
         for (int u : m.pl(0).deck) ids.emplace_back(m.k(u).id());
         // Listed from bottom to top. Muro goes on top; Gigante, deeper than Sombra, ends lowest;
         // and the Peon that was never looked at rises to third from the bottom.
         EXPECT_EQ(ids, (std::vector<std::string>{"gigante", "sombra", "peon", "muro"}));
       }},
      {"yiel", "two cards: still asks and logs",
       [](Mesa& m) {
         // No answer is queued, so the Guion returns 0, which matches no card. Muro was on top and
         // must remain there. The log line still speaks of 3 cards although the deck has 2.
         m.mazo(0, "peon");
         m.mazo(0, "muro");
         return m.campo(0, "yiel");
       },
       {"Yiel ordena las 3 primeras cartas de tu mazo."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.c[0].options.at(0).size(), 2u);
         EXPECT_EQ(m.k(m.pl(0).deck.back()).id(), "muro") << "an invalid answer keeps the top card";
       }},
      {"tamarra", "odd: effect values +1 this turn",
       [](Mesa& m) {
         // dados() picks a seed whose first rolls give the requested faces. The forced face
         // therefore holds for the next draw from the generator; anything that used the generator
         // earlier in the step would shift it.
         m.dados({3});
         return m.campo(0, "tamarra");
       },
       {"Tamarra: sale impar, tus efectos suman +1 a sus valores este turno.",
        "Dado: Ana lanza el dado (Tamarra): sale 3."},
       [](Mesa& m, int c) {
         // The boost is stored as the number of the turn it was gained in, so it stops matching
         // once turn_count moves on and needs no clean-up. With it in force the 2 asked for here
         // comes back as 3; the even row expects a plain 2.
         EXPECT_EQ(m.pl(0).plus1_turn, m.g.turn_count);
         EXPECT_EQ(m.g.nv(c, 2), 3);
       }},
      {"tamarra", "even: nothing",
       [](Mesa& m) {
         m.dados({4});
         return m.campo(0, "tamarra");
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.g.nv(c, 2), 2); }},
      {"elowyn", "every deck card gains 1",
       [](Mesa& m) {
         m.mazo(0, "peon");
         m.mazo(0, "muro");
         return m.campo(0, "elowyn");
       },
       {"Elowyn: las 2 cartas de tu mazo obtienen +1 de Fuerza permanente."},
       [](Mesa& m, int) {
         // The bonus has to stay on the cards while they are still in the deck, at any depth, and
         // not only on the one that is drawn next.
         for (int u : m.pl(0).deck) EXPECT_EQ(m.k(u).bonus_perm, 1);
       }},
      {"ibelun", "a shown hand card gains 3",
       [](Mesa& m) {
         // Showing the card does not play it: it is expected to be still in the hand with the
         // bonus on it.
         m.c[0].cards = {m.mano(0, "peon")};
         return m.campo(0, "ibelun");
       },
       {"Ibelun: Ana muestra Peon (+3 de Fuerza permanente)."},
       [](Mesa& m, int) { EXPECT_EQ(m.k(m.pl(0).hand[0]).bonus_perm, 3); }},
      {"skerrit", "draws 2 with the smaller hand",
       [](Mesa& m) {
         // Hands of 0 against 1: Skerrit herself is on the field and does not count. Three cards
         // in the deck let both draws succeed without emptying it.
         m.mano(1, "peon");
         for (int i = 0; i < 3; ++i) m.mazo(0, "peon");
         return m.campo(0, "skerrit");
       },
       {"Skerrit: Ana roba 2 cartas."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(0).hand.size(), 2u); }},
      {"skerrit", "nothing with an equal hand",
       [](Mesa& m) {
         // Both hands are empty, so neither is smaller. A card is left in the deck so that an
         // empty hand means no draw was made, not that there was nothing to draw.
         m.mazo(0, "peon");
         return m.campo(0, "skerrit");
       },
       {},
       [](Mesa& m, int) { EXPECT_TRUE(m.pl(0).hand.empty()); }},
      {"solenar", "every own card +1 and 1 life",
       [](Mesa& m) {
         m.campo(0, "peon");
         return m.campo(0, "solenar");
       },
       {"Solenar: tus cartas obtienen +1 de Fuerza y ganas 1 de Vida."},
       [](Mesa& m, int c) {
         // Life goes from 10 to 11. Solenar is among her own cards and gets the bonus too, unlike
         // Bjorn, whose bonus goes to the other cards.
         EXPECT_EQ(m.pl(0).life, 11);
         EXPECT_EQ(m.k(c).bonus_perm, 1);
         EXPECT_EQ(m.k(m.pl(0).field[0]).bonus_perm, 1);
       }},
      {"mortimer_vex", "even: draws 2",
       [](Mesa& m) {
         m.dados({2});
         for (int i = 0; i < 3; ++i) m.mazo(0, "peon");
         return m.campo(0, "mortimer_vex");
       },
       {"Mortimer Vex: sale par, Ana roba 2 cartas."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(0).hand.size(), 2u); }},
      {"mortimer_vex", "odd: discards, the first hand card by default",
       [](Mesa& m) {
         m.dados({5});
         m.mano(0, "peon");
         m.mano(0, "muro");
         // 777 is not the uid of a card in the hand. A discard is compulsory here, so an invalid
         // answer falls back to the first card, Peon, and does not cancel the effect.
         m.c[0].cards = {777};
         return m.campo(0, "mortimer_vex");
       },
       {"Ana descarta Peon."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked("Mortimer Vex: sale impar, descarta una carta."));
         EXPECT_EQ(m.pl(0).hand.size(), 1u);
       }},
      {"valkar", "the discard offer on entry; odd costs the rival a life",
       [](Mesa& m) {
         // The face is odd, which makes the rival pay: Bruno goes from 10 to 9. Ana must both
         // accept the offer and name the card, so one answer is queued for each question.
         m.dados({1});
         m.c[0].yes_no = {true};
         m.c[0].cards = {m.mano(0, "peon")};
         return m.campo(0, "valkar");
       },
       {"Ana descarta Peon.", "Bruno pierde 1 de Vida (Val'kar). Vida: 9"},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).flags.valkar_t, m.g.turn_count); }},
      {"glaciar", "the rival's last entered card to the bottom of its deck",
       [](Mesa& m) {
         // A card already in Bruno's deck makes the two ends differ. Without it the front and the
         // back would be the same card and the check on the bottom would prove nothing.
         m.mazo(1, "muro");
         int x = m.campo(1, "peon");
         // The bonus must be gone once the card is in the deck. The entry memory on the next line
         // is set by hand, as campo() does not keep it.
         m.k(x).bonus_perm = 2;
         m.g.players[1].last_entered = x;
         return m.campo(0, "glaciar");
       },
       {"Glaciar: Bruno pone Peon en el fondo de su mazo."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(1).deck.size(), 2u);
         EXPECT_EQ(m.k(m.pl(1).deck.front()).id(), "peon");
         EXPECT_EQ(m.k(m.pl(1).deck.front()).bonus_perm, 0);
       }},
  };
  return filas;
}

TEST(EngineAbilities, AutoRows) {
  // correr() builds a new Mesa for each row, so no card, life total, queue or seed carries over,
  // and the order of the rows does not matter. Its trace names the id and case of the row that
  // failed.
  correr(filas_auto(), AUTO);
}

// ---------------------------------------------------------------- CMB

std::vector<Fila> filas_cmb() {
  std::vector<Fila> filas = {
      {"granvar", "+5 from the left zone",
       [](Mesa& m) {
         int c = m.campo(0, "granvar");
         // A slot is {attacker, defender or 0, zone}, and zone 0 is the left one. The bonus takes
         // Granvar from 3 to 8.
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Granvar entra desde la zona izquierda: +5 de Fuerza."},
       [](Mesa& m, int c) { EXPECT_EQ(m.g.strength(c), 8); }},
      {"granvar", "nothing from the right zone",
       [](Mesa& m) {
         int c = m.campo(0, "granvar");
         m.combate(0, {{c, m.campo(1, "peon"), 1}});
         return c;
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.g.strength(c), 3); }},
      {"ealdred", "each combat ally +1",
       [](Mesa& m) {
         int c = m.campo(0, "ealdred");
         // The ally fills the second slot unblocked, with 0 as its defender. An empty defender
         // must not disturb an effect that walks over the slots.
         m.combate(0, {{c, m.campo(1, "peon"), 0}, {m.campo(0, "peon"), 0, 1}});
         return c;
       },
       {"Ealdred: Peon +1 de Fuerza hasta finalizar la batalla."},
       [](Mesa& m, int) { EXPECT_EQ(m.k(m.g.combat.slots[1].a).temp_battle, 1); }},
      {"solarion", "silences every combat enemy",
       [](Mesa& m) {
         int c = m.campo(0, "solarion");
         // The silence is checked through effects_active on the defender, so what counts is that
         // its effects stop, not which field records it. Solarion has a second ability with its
         // own row in the VIC table.
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Solarion silencia a Peon."},
       [](Mesa& m, int) { EXPECT_FALSE(m.g.effects_active(m.g.combat.slots[0].d)); }},
      {"thalron", "silences its rival; a rival with AUTO blinds every combat enemy",
       [](Mesa& m) {
         int c = m.campo(0, "thalron");
         // Two things happen in one row. Refuerzo, Thalron's direct rival, has the AUTO effect
         // that widens the blindness to the whole enemy side, so the Peon defending the other zone
         // is blinded although it never faces Thalron.
         m.combate(0, {{c, m.campo(1, "refuerzo"), 0}, {m.campo(0, "peon"), m.campo(1, "peon"), 1}});
         return c;
       },
       {"Thalron silencia a Refuerzo.", "Peon queda Ciega: no podrá atacar en su próximo turno."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.k(m.g.combat.slots[0].d).silenced_battle);
         EXPECT_EQ(m.k(m.g.combat.slots[0].d).blind, 1);
         EXPECT_EQ(m.k(m.g.combat.slots[1].d).blind, 1);
         // Ana's own attacker in the second slot must not be blinded: the effect covers the
         // combat's enemies, not every card in it.
         EXPECT_EQ(m.k(m.g.combat.slots[1].a).blind, 0);
       }},
      {"azuril", "sacrifices an ally out of combat; Dominante to itself",
       [](Mesa& m) {
         // One answer is enough. The Peon is outside the combat and is the sacrifice, and Azuril
         // is then the only card of her side in battle, so Dominante goes to her.
         m.c[0].cards = {m.campo(0, "peon")};
         int c = m.campo(0, "azuril");
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Azuril sacrifica a Peon.", "Ana sacrifica Peon.", "Azuril obtiene Dominante."},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.k(c).kw_perm.has(Kw::Dominante));
         EXPECT_EQ(m.pl(0).grave.size(), 1u);
       }},
      {"azuril", "Dominante to the chosen combat ally",
       [](Mesa& m) {
         int x = m.campo(0, "muro");
         int y = m.campo(0, "peon");
         // The queue is read in the order the questions come: first Muro as the sacrifice, then
         // the fighting Peon as the card that receives Dominante. Swapping the two would answer
         // each question with the wrong card.
         m.c[0].cards = {x, y};
         int c = m.campo(0, "azuril");
         m.combate(0, {{c, 0, 0}, {y, 0, 1}});
         return c;
       },
       {"Peon obtiene Dominante."},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].asked("Azuril: elige a qué aliado en batalla le otorgas Dominante."));
         EXPECT_FALSE(m.k(c).kw_perm.has(Kw::Dominante));
       }},
      {"valris", "gives back 3 at the end of a combat in which its player lost life",
       [](Mesa& m) {
         int c = m.campo(0, "valris");
         // Bruno is the attacking side and Valris defends, so the effect must also be set up from
         // the defender's place.
         m.combate(1, {{m.campo(1, "peon"), c, 0}});
         return c;
       },
       {},
       [](Mesa& m, int) {
         // The resolver only prepares the effect; it pays out when the combat closes. The order is
         // therefore damage, then _end_combat: 10 - 2 + 3 = 11. The log line appears during this
         // check, which is why the row's own list of lines is empty.
         m.g.damage_player(0, 2, "prueba");
         m.g._end_combat();
         EXPECT_TRUE(m.logged("Valris: Ana perdió Vida en la batalla y gana 3."));
         EXPECT_EQ(m.pl(0).life, 11);
       }},
      {"nelieri", "copies a CMB card and runs its row",
       [](Mesa& m) {
         // Granvar is sacrificed from the hand and copied, and his row then runs for Nelieri.
         // Because she fights in zone 0, she gets his left-zone bonus of 5.
         m.c[0].cards = {m.mano(0, "granvar")};
         int c = m.campo(0, "nelieri");
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Ana sacrifica Granvar.", "Nelieri copia el efecto de Granvar hasta el final del turno.",
        "Granvar entra desde la zona izquierda: +5 de Fuerza."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.g.eid(c), "granvar");
         EXPECT_EQ(m.k(c).temp_battle, 5);
         // The copy is tied to the turn number. Raising turn_count by one is enough for the card
         // to answer to its own id again, with no end-of-turn step run.
         m.g.turn_count++;
         EXPECT_EQ(m.g.eid(c), "nelieri");
       }},
      {"nelieri", "copies an AUTO card and runs its row; domains and Nelieri are not offered",
       [](Mesa& m) {
         // Of the four cards in the hand just Nyssara can be copied. The domain, the other Nelieri
         // and the Peon, which has no effect to copy, are there to be filtered out.
         m.mano(0, "dom_x");
         m.mano(0, "nelieri");
         m.mano(0, "peon");  // no effect type
         m.c[0].cards = {m.mano(0, "nyssara")};
         int c = m.campo(0, "nelieri");
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Nelieri copia el efecto de Nyssara hasta el final del turno.",
        "Nyssara obtiene Sigilo hasta el final del turno."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.c[0].options.at(0).size(), 1u);
         EXPECT_TRUE(m.k(c).kw_turn.has(Kw::Sigilo));
       }},
      {"diana", "an unblocked attacker takes a graveyard card back",
       [](Mesa& m) {
         m.c[0].cards = {m.cementerio(0, "muro")};
         int c = m.campo(0, "diana");
         // The defender is 0, meaning nobody blocks Diana, which is the condition for the card to
         // come back.
         m.combate(0, {{c, 0, 0}});
         return c;
       },
       {"Diana devuelve Muro a la mano."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(0).hand.size(), 1u); }},
      {"diana", "nothing as a defender",
       [](Mesa& m) {
         // A card waits in the graveyard, so the missing question is due to Diana defending and
         // not to a lack of targets. In this combat the side is 1 and Diana sits in the defender's
         // place.
         m.cementerio(0, "muro");
         int c = m.campo(0, "diana");
         m.combate(1, {{m.campo(1, "peon"), c, 0}});
         return c;
       },
       {},
       [](Mesa& m, int) { EXPECT_TRUE(m.c[0].prompts.empty()); }},
      {"rhea", "defeats a blind enemy",
       [](Mesa& m) {
         // The blind Peon is not part of the combat; the defender is Muro. The choice therefore
         // ranges over the enemy field and not just over the slots.
         int x = m.campo(1, "peon");
         m.k(x).blind = 1;
         m.c[0].cards = {x};
         int c = m.campo(0, "rhea");
         m.combate(0, {{c, m.campo(1, "muro"), 0}});
         return c;
       },
       {"Rhea derrota a Peon (Cegada).", "Peon es derrotada."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(1).grave.size(), 1u); }},
      {"veh", "sacrifices a hand card and gains its base plus permanent bonus",
       [](Mesa& m) {
         int h = m.mano(0, "muro");
         // The bonus shows that it counts along with the base: Muro's 5 plus 1 gives the 6 that
         // Veh gains for the turn.
         m.k(h).bonus_perm = 1;
         m.c[0].cards = {h};
         int c = m.campo(0, "veh");
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Ana sacrifica Muro.", "Veh sacrifica Muro y obtiene +6 de Fuerza este turno."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).temp_turn, 6); }},
      {"barnabus_croak", "4 or more: the two attackers change places",
       [](Mesa& m) {
         m.dados({5});
         m.c[0].yes_no = {true};
         int c = m.campo(0, "barnabus_croak");
         m.combate(0, {{c, m.campo(1, "peon"), 0}, {m.campo(0, "peon"), 0, 1}});
         return c;
       },
       {"Barnabus Croak reordena tus cartas en la Zona de Batalla."},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].asked("Barnabus Croak: sale 5. ¿Intercambias tus cartas en la Zona de Batalla?"));
         // Only the attackers are exchanged. The zones and the defenders stay with their slots, so
         // Barnabus is now the unblocked card in zone 1 and Ana's Peon faces the defender in zone
         // 0.
         EXPECT_EQ(m.g.combat.slots[1].a, c);
         EXPECT_EQ(m.g.combat.slots[1].zone, 1);
         EXPECT_EQ(m.g.combat.slots[1].d, 0);
         EXPECT_NE(m.g.combat.slots[0].d, 0);
       }},
      {"barnabus_croak", "below 4: not asked",
       [](Mesa& m) {
         m.dados({3});
         // A "yes" is ready in the queue, so an offer made on a 3 would go ahead and swap the
         // cards. An empty prompts list and an unchanged first slot rule that out.
         m.c[0].yes_no = {true};
         int c = m.campo(0, "barnabus_croak");
         m.combate(0, {{c, m.campo(1, "peon"), 0}, {m.campo(0, "peon"), 0, 1}});
         return c;
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].prompts.empty());
         EXPECT_EQ(m.g.combat.slots[0].a, c);
       }},
      {"saer", "each combat ally +1 for the round",
       [](Mesa& m) {
         int c = m.campo(0, "saer");
         m.combate(0, {{c, 0, 0}, {m.campo(0, "peon"), 0, 1}});
         return c;
       },
       {"Saer: Peon +1 de Fuerza hasta el final de la ronda."},
       [](Mesa& m, int) { EXPECT_EQ(m.k(m.g.combat.slots[1].a).temp_round, 1); }},
      {"dromba", "by night, 2 damage to every targetable combat enemy",
       [](Mesa& m) {
         // A new table starts by day, so the night has to be set by hand; the next Dromba row
         // leaves it alone to test the other case.
         m.g.is_day = false;
         int c = m.campo(0, "dromba");
         // Gorak defends the second zone because he cannot be targeted: the Peon takes 2 while his
         // damage stays at 0.
         m.combate(0, {{c, m.campo(1, "peon"), 0}, {m.campo(0, "peon"), m.campo(1, "gorak"), 1}});
         return c;
       },
       {"Dromba (de Noche): Peon recibe 2 de daño."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.k(m.g.combat.slots[0].d).damage, 2);
         EXPECT_EQ(m.k(m.g.combat.slots[1].d).damage, 0);
       }},
      {"dromba", "nothing by day",
       [](Mesa& m) {
         int c = m.campo(0, "dromba");
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {},
       [](Mesa& m, int) { EXPECT_EQ(m.k(m.g.combat.slots[0].d).damage, 0); }},
      {"kaldrogh", "twice its rival's strength costs the rival a life",
       [](Mesa& m) {
         int c = m.campo(0, "kaldrogh");
         // Peon's strength is 2, so a base of 4 is exactly double and tests the limit itself. With
         // the plain 3 the condition would not be met.
         m.k(c).base = 4;
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Bruno pierde 1 de Vida (Kaldrogh). Vida: 9"}},
      {"pandrel", "weaker than every enemy: +5",
       [](Mesa& m) {
         int c = m.campo(0, "pandrel");
         // With the record's 3 Pandrel would be stronger than the Peon's 2, so the base is lowered
         // to 1 to meet the condition.
         m.k(c).base = 1;
         m.combate(0, {{c, m.campo(1, "peon"), 0}});
         return c;
       },
       {"Pandrel tiene menos Fuerza que los enemigos: +5 hasta el final de la batalla."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).temp_battle, 5); }},
      {"thalyria", "defeats the weakest enemy on the field",
       [](Mesa& m) {
         // This Peon stands outside the combat. It falls instead of the defending Muro, which
         // shows that the whole enemy field is compared by strength, 2 against 5.
         m.campo(1, "peon");
         int c = m.campo(0, "thalyria");
         m.combate(0, {{c, m.campo(1, "muro"), 0}});
         return c;
       },
       {"Thalyria derrota a Peon (la de menor Fuerza).", "Peon es derrotada."}},
      {"viperion", "half its strength as damage to the other slot's defender",
       [](Mesa& m) {
         int c = m.campo(0, "viperion");
         // An odd base tests the rounding: half of 5 goes down to 2. The damage lands on Muro in
         // the other slot, and the Peon facing Viperion takes none.
         m.k(c).base = 5;
         m.combate(0, {{c, m.campo(1, "peon"), 0}, {m.campo(0, "peon"), m.campo(1, "muro"), 1}});
         return c;
       },
       {"Viperion inflige 2 de daño a Muro en la otra zona."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.k(m.g.combat.slots[1].d).damage, 2);
         EXPECT_EQ(m.k(m.g.combat.slots[0].d).damage, 0);
       }},
  };
  return filas;
}

TEST(EngineAbilities, CmbRows) {
  correr(filas_cmb(), CMB);
}

// ---------------------------------------------------------------- VIC

std::vector<Fila> filas_vic() {
  std::vector<Fila> filas = {
      {"anaira", "beat a weaker card: +1",
       [](Mesa& m) {
         int c = m.campo(0, "anaira");
         // The loser's 2 is compared with Anaira's strength without her damage, which is 3. The
         // point of damage she carries from the battle must not cost her the bonus.
         m.k(c).damage = 1;
         m.fuerza_perdedor = 2;
         return c;
       },
       {"Anaira obtiene +1 de Fuerza permanente."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).bonus_perm, 1); }},
      {"anaira", "an equal card: nothing",
       [](Mesa& m) {
         // The other side of the limit: 3 against 3 is not weaker, so the comparison is strict.
         m.fuerza_perdedor = 3;
         return m.campo(0, "anaira");
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).bonus_perm, 0); }},
      {"kazi", "the marked enemy: +2 and the event",
       [](Mesa& m) {
         int c = m.campo(0, "kazi");
         // The loser is placed in the graveyard because a victory is resolved once the beaten card
         // has gone there. The mark and the loser must hold the same uid for the bonus to apply.
         m.perdedor = m.cementerio(1, "peon");
         m.k(c).kazi_objetivo = m.perdedor;
         return c;
       },
       {"Kazi derrota al enemigo marcado: +2 de Fuerza."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.k(c).bonus_perm, 2);
         EXPECT_EQ(m.count(EventType::kazi), 1);
       }},
      {"lyra", "blinds the strongest enemy, Gorak too",
       [](Mesa& m) {
         m.campo(1, "peon");
         // At 6 Gorak is stronger than the Peon, so he is the one picked. No target is chosen
         // here, and his usual exemption does not shield him from the blindness.
         m.k(m.campo(1, "gorak")).base = 6;
         return m.campo(0, "lyra");
       },
       {"Lyra ciega al enemigo con mayor Fuerza.", "Gorak queda Ciega: no podrá atacar en su próximo turno."}},
      {"willow", "a deck card to the hand",
       [](Mesa& m) {
         m.c[0].cards = {m.mazo(0, "peon")};
         // Muro goes on top of the chosen Peon. Getting the Peon shows that the deck was searched,
         // since a plain draw would have given Muro.
         m.mazo(0, "muro");
         return m.campo(0, "willow");
       },
       {"Willow: Ana añade una carta a su mano."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).hand.size(), 1u);
         EXPECT_EQ(m.k(m.pl(0).hand[0]).id(), "peon");
       }},
      {"leonhart", "every own card +2",
       [](Mesa& m) {
         m.campo(0, "peon");
         return m.campo(0, "leonhart");
       },
       {"Leonhart: tus cartas en el Campo obtienen +2 de Fuerza permanente."},
       [](Mesa& m, int c) {
         EXPECT_EQ(m.k(c).bonus_perm, 2);
         EXPECT_EQ(m.k(m.pl(0).field[0]).bonus_perm, 2);
       }},
      {"solarion", "the rival shuffles its hand in and draws 3",
       [](Mesa& m) {
         m.mano(1, "peon");
         m.mano(1, "peon");
         for (int i = 0; i < 3; ++i) m.mazo(1, "muro");
         return m.campo(0, "solarion");
       },
       {"Solarion: Bruno mezcla su mano (2) en su mazo y roba 3."},
       [](Mesa& m, int) {
         // Bruno's 2 cards join the 3 in his deck, making 5; drawing 3 leaves 2. The number in the
         // log is the size of the hand before it was shuffled in.
         EXPECT_EQ(m.pl(1).hand.size(), 3u);
         EXPECT_EQ(m.pl(1).deck.size(), 2u);
       }},
      {"ashira", "every own curse is lifted",
       [](Mesa& m) {
         m.k(m.campo(0, "peon")).curse = 2;
         int c = m.campo(0, "ashira");
         // Ashira is cursed as well, so the loop in the check also covers the card that owns the
         // effect.
         m.k(c).curse = 1;
         return c;
       },
       {"Ashira elimina todas las Maldiciones de tus aliados."},
       [](Mesa& m, int) {
         for (int u : m.pl(0).field) EXPECT_EQ(m.k(u).curse, 0);
       }},
      {"nairus", "revives a DER unit from either graveyard",
       [](Mesa& m) {
         // The Peon has no DER effect, so it must not be offered even though it lies in Ana's own
         // graveyard. The one option left is Melthok in Bruno's.
         m.cementerio(0, "peon");
         m.c[0].cards = {m.cementerio(1, "melthok")};
         return m.campo(0, "nairus");
       },
       {"Nairus revive a Melthok."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.c[0].options.at(0).size(), 1u);
         ASSERT_EQ(m.pl(0).field.size(), 2u);
         // A card taken from the rival's graveyard has to change controller when it enters Ana's
         // field, as in Grimor's row.
         EXPECT_EQ(m.k(m.pl(0).field[1]).controller, 0);
         EXPECT_TRUE(m.pl(1).grave.empty());
       }},
      {"kaelmar", "a loser of 5 or less: +2",
       [](Mesa& m) {
         // 5 is the highest strength that still gives the bonus; the row after it uses 6, the
         // first that does not.
         m.fuerza_perdedor = 5;
         return m.campo(0, "kaelmar");
       },
       {"Kaelmar obtiene +2 de Fuerza permanente."}},
      {"kaelmar", "a loser of 6: nothing",
       [](Mesa& m) {
         m.fuerza_perdedor = 6;
         return m.campo(0, "kaelmar");
       },
       {},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).bonus_perm, 0); }},
      {"tao", "defeats the Sigilo enemies",
       [](Mesa& m) {
         // The élite Sombra has Sigilo and the basic one does not, so one of the two remains. The
         // keyword is judged on the copy in play and not by the card's id.
         m.campo(1, "sombra", true);
         m.campo(1, "sombra");
         return m.campo(0, "tao");
       },
       {"Tao derrota a Sombra (Élite) (Sigilo)."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(1).field.size(), 1u); }},
      {"xir_tre", "defeats a cursed card",
       [](Mesa& m) {
         int x = m.campo(1, "peon");
         m.k(x).curse = 1;
         m.campo(1, "muro");
         m.c[0].cards = {x};
         return m.campo(0, "xir_tre");
       },
       {"Xir-Tre derrota a Peon."},
       [](Mesa& m, int) { EXPECT_EQ(m.c[0].options.at(0).size(), 1u); }},
      {"hadus", "two Volkris cards: the rival discards one of its choice",
       [](Mesa& m) {
         // The region is set on both cards, since their records have none that counts. Hadus is
         // one of the two Volkris cards needed.
         m.k(m.campo(0, "peon")).lugar_perm = Region::Volkris;
         m.mano(1, "peon");
         // The player who discards is the one who chooses, so the answer is in Bruno's queue. Muro
         // is his second card, which separates a real choice from a fallback to the first.
         m.c[1].cards = {m.mano(1, "muro")};
         int c = m.campo(0, "hadus");
         m.k(c).lugar_perm = Region::Volkris;
         return c;
       },
       {"Bruno descarta Muro."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[1].asked("Hadus: descarta una carta de tu mano."));
         EXPECT_EQ(m.pl(1).hand.size(), 1u);
       }},
      {"celeste", "a Sacerdote and a Guerrero: the rival's deck and graveyard swap",
       [](Mesa& m) {
         m.campo(0, "sacerdote");
         m.campo(0, "guerrero");
         m.mazo(1, "peon");
         // The piles have different sizes, 1 and 2, so the exchange can be seen in the counts. The
         // prompt quotes them as they are before the swap.
         m.cementerio(1, "muro");
         m.cementerio(1, "muro");
         m.c[0].yes_no = {true};
         return m.campo(0, "celeste");
       },
       {"Celeste: Bruno intercambia su mazo con su Cementerio."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked("Celeste: ¿Bruno intercambia su mazo (1) con su Cementerio (2)?"));
         EXPECT_EQ(m.pl(1).deck.size(), 2u);
         EXPECT_EQ(m.pl(1).grave.size(), 1u);
         EXPECT_EQ(m.count(EventType::intercambio), 1);
       }},
      {"celeste", "declined",
       [](Mesa& m) {
         m.campo(0, "sacerdote");
         m.campo(0, "guerrero");
         // No answer is queued, and an empty queue means "no". The question is still put and the
         // refusal logged, although both of Bruno's piles are empty.
         return m.campo(0, "celeste");
       },
       {"Celeste: Ana decide no intercambiar el mazo rival."}},
      {"triz", "a graveyard card to the hand, a hand card to the bottom",
       [](Mesa& m) {
         int x = m.cementerio(0, "peon");
         int h = m.mano(0, "muro");
         // The graveyard card is asked for first and the hand card second. Reversed, neither
         // answer would fit its question.
         m.c[0].cards = {x, h};
         return m.campo(0, "triz");
       },
       {"Triz: Ana pone Peon en su mano."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).hand.size(), 1u);
         EXPECT_EQ(m.k(m.pl(0).hand[0]).id(), "peon");
         EXPECT_EQ(m.k(m.pl(0).deck.front()).id(), "muro");
       }},
      {"nephert", "a combat ally back to the hand, barred next turn",
       [](Mesa& m) {
         int c = m.campo(0, "nephert");
         int x = m.campo(0, "peon");
         m.combate(0, {{c, 0, 0}, {x, 0, 1}});
         m.c[0].cards = {x};
         return c;
       },
       {"Nephert devuelve Peon a la mano."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).hand.size(), 1u);
         // The bar is kept as a turn number: from turn 5 it names turn 7, because turn 6 belongs
         // to Bruno and 7 is Ana's next one.
         EXPECT_EQ(m.k(m.pl(0).hand[0]).no_play_turn, m.g.turn_count + 2);
       }},
      {"marglotar", "2 life, 5 cards: 2 random discards feed Rokar, then 2 draws",
       [](Mesa& m) {
         // Both conditions are met here, 2 life and a hand of 5. All five cards are alike, so the
         // result does not depend on which two the generator picks.
         m.g.players[1].life = 2;
         for (int i = 0; i < 5; ++i) m.mano(1, "peon");
         for (int i = 0; i < 3; ++i) m.mazo(1, "muro");
         m.campo(0, "rokar");
         return m.campo(0, "marglotar");
       },
       {"Mar'glotar: Bruno descarta 2 cartas al azar y roba 2.", "Rokar obtiene +1 de Fuerza (su rival descartó)."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.pl(1).grave.size(), 2u);
         // 5 - 2 + 2 gives 5 again, so the graveyard count is what shows that the discards took
         // place.
         EXPECT_EQ(m.pl(1).hand.size(), 5u);
         // Rokar gains 1 for each card discarded, hence 2. The usual line per discarded card must
         // be absent, because the effect writes a single line for the whole batch.
         EXPECT_EQ(m.k(m.pl(0).field[0]).bonus_perm, 2);
         EXPECT_FALSE(m.logged("Bruno descarta Peon."));
       }},
      {"rokar", "the rival discards one of its choice (and feeds Rokar)",
       [](Mesa& m) {
         // Rokar is himself on the field when his effect makes Bruno discard, so his own trigger
         // answers to it.
         m.c[1].cards = {m.mano(1, "peon")};
         return m.campo(0, "rokar");
       },
       {"Bruno descarta Peon.", "Rokar obtiene +1 de Fuerza (su rival descartó)."},
       [](Mesa& m, int) { EXPECT_TRUE(m.c[1].asked("Rokar: descarta una carta de tu mano.")); }},
      {"valkar", "2 life, then a unit revived",
       [](Mesa& m) {
         m.c[0].cards = {m.cementerio(0, "muro")};
         return m.campo(0, "valkar");
       },
       {"Val'kar: Ana gana 2 de Vida.", "Val'kar revive a Muro."},
       [](Mesa& m, int) {
         // Life goes from 10 to 12. The same id has an AUTO row with a different effect; the
         // resolver that is called decides which one runs.
         EXPECT_EQ(m.pl(0).life, 12);
         EXPECT_EQ(m.pl(0).field.size(), 2u);
       }},
      {"pyroclast", "the rival's exhausted cards to the graveyard, no defeat",
       [](Mesa& m) {
         int x = m.campo(1, "peon");
         // exhaust() moves the card from the field to Bruno's exhausted list, which is where the
         // effect looks for its cards.
         m.g.exhaust(x);
         return m.campo(0, "pyroclast");
       },
       {"Pyroclast derrota las 1 cartas Agotadas de Bruno."},
       [](Mesa& m, int) {
         EXPECT_EQ(m.pl(1).grave.size(), 1u);
         EXPECT_TRUE(m.pl(1).exhausted.empty());
         // The cards are moved without counting as defeated, so nothing that listens for a defeat
         // may be set off.
         EXPECT_EQ(m.count(EventType::derrota), 0);
       }},
      {"glaciar", "exhausts every targetable enemy",
       [](Mesa& m) {
         m.campo(1, "peon");
         m.campo(1, "gorak");
         return m.campo(0, "glaciar");
       },
       {"Glaciar agota todas las cartas del Campo de Bruno."},
       [](Mesa& m, int) {
         // The Peon is exhausted and Gorak stays on the field, since he cannot be targeted.
         EXPECT_EQ(m.pl(1).exhausted.size(), 1u);
         EXPECT_EQ(m.pl(1).field.size(), 1u);
       }},
      {"tiango", "even: the winner's VIC is void",
       [](Mesa& m) {
         m.dados({2});
         int c = m.campo(0, "kaelmar");
         // A loser of strength 1 would earn Kaelmar his +2, so a bonus of 0 can only come from
         // Tiango's die. Tiango is in the other slot and need not be the card that was beaten.
         m.fuerza_perdedor = 1;
         m.combate(0, {{c, 0, 0}, {m.campo(0, "peon"), m.campo(1, "tiango"), 1}});
         return c;
       },
       {"Tiango: sale par, el efecto VIC de Kaelmar no tiene efecto."},
       [](Mesa& m, int c) { EXPECT_EQ(m.k(c).bonus_perm, 0); }},
      {"tiango", "odd: the winner falls",
       [](Mesa& m) {
         m.dados({1});
         int c = m.campo(0, "kaelmar");
         m.combate(0, {{c, 0, 0}, {m.campo(0, "peon"), m.campo(1, "tiango"), 1}});
         return c;
       },
       {"Tiango: sale impar, Kaelmar es derrotada.", "Kaelmar es derrotada."},
       [](Mesa& m, int c) { EXPECT_TRUE(m.in(m.pl(0).grave, c)); }},
      {"tiango", "odd against an active Gorak: not defeated, VIC lost all the same",
       [](Mesa& m) {
         m.dados({1});
         // The winner is Gorak himself. The odd face would defeat any ordinary winner, as the row
         // before shows, but he must stay on the field and the line announcing his fall must not
         // be written.
         int c = m.campo(0, "gorak");
         m.combate(0, {{c, 0, 0}, {m.campo(0, "peon"), m.campo(1, "tiango"), 1}});
         return c;
       },
       {},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.in(m.pl(0).field, c));
         EXPECT_FALSE(m.logged("Tiango: sale impar, Gorak es derrotada."));
       }},
  };
  // Every winner announces its VIC, with or without a VIC effect in its record.
  for (auto& f : filas)
    f.comprueba = [prev = f.comprueba](Mesa& m, int c) {
      // The row's own check runs first. A row that gives none holds the empty default from Fila,
      // so prev can be called in every case. An ASSERT that fails inside it returns from prev
      // alone, and the search for the event still takes place.
      prev(m, c);
      bool found = false;
      // The event must name this card and the VIC type. The check also covers Tiango's rows, where
      // the ability is announced although the die then cancels it or defeats the winner.
      for (const auto& e : m.eventos) found |= e.type == EventType::habilidad && e.c == c && e.tipo == EffType::VIC;
      EXPECT_TRUE(found);
    };
  return filas;
}

TEST(EngineAbilities, VicRows) {
  correr(filas_vic(), VIC);
}

// ---------------------------------------------------------------- DER

std::vector<Fila> filas_der() {
  std::vector<Fila> filas = {
      {"aerinthos", "curses each kept combat enemy by 3",
       [](Mesa& m) {
         int c = m.campo(0, "aerinthos");
         // With a combat laid out, the DER step reports the defeat as one in battle. Aerinthos has
         // already left the field when the effect acts, so the enemy has to be found through the
         // combat slot.
         m.combate(0, {{c, m.campo(1, "muro"), 0}});
         return c;
       },
       {"Aerinthos es derrotada.", "Muro es Maldecida con -3 de Fuerza permanente."}},
      {"dr_flamigato", "curses a chosen enemy by 5",
       [](Mesa& m) {
         m.c[0].cards = {m.campo(1, "gigante")};
         return m.campo(0, "dr_flamigato");
       },
       {"Gigante es Maldecida con -5 de Fuerza permanente."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked("Dr. Flamigato: Maldice a un enemigo con -5 de Fuerza permanente."));
       }},
      {"mix", "a random rival hand card to its controller's hand",
       [](Mesa& m) {
         m.mano(1, "peon");
         return m.campo(0, "mix");
       },
       {"Mix roba una carta al azar de la mano de Bruno."},
       [](Mesa& m, int) {
         ASSERT_EQ(m.pl(0).hand.size(), 1u);
         // Taking a card into the hand does not make it Ana's property: the owner is still Bruno,
         // who would be the one to get it back.
         EXPECT_EQ(m.k(m.pl(0).hand[0]).owner, 1);
       }},
      {"embera", "1 life",
       [](Mesa& m) { return m.campo(0, "embera"); },
       {"Embera: Ana gana 1 de Vida."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(0).life, 11); }},
      {"melthok", "defeats a chosen enemy",
       [](Mesa& m) {
         m.c[0].cards = {m.campo(1, "muro")};
         return m.campo(0, "melthok");
       },
       {"Melthok derrota a Muro.", "Muro es derrotada."}},
      {"lena", "takes up to two enemies of 6 or less, without entering",
       [](Mesa& m) {
         int a = m.campo(1, "peon"), b = m.campo(1, "muro");
         m.campo(1, "gigante");
         // The damage is a marker. It is still 1 after the change of control, which shows that the
         // card was moved as it was and did not enter afresh.
         m.k(a).damage = 1;
         m.c[0].cards = {a, b};
         return m.campo(0, "lena");
       },
       {"Lena: Ana toma el control de Peon.", "Lena: Ana toma el control de Muro."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].asked("Lena: toma el control de una carta enemiga con 6 o menos de Fuerza (1 de 2)."));
         EXPECT_TRUE(m.c[0].asked("Lena: toma el control de una carta enemiga con 6 o menos de Fuerza (2 de 2)."));
         // Lena has been defeated and is gone, so Ana's field holds just the two cards taken. The
         // Gigante is over the limit of 6 and stays with Bruno.
         ASSERT_EQ(m.pl(0).field.size(), 2u);
         EXPECT_EQ(m.k(m.pl(0).field[0]).controller, 0);
         EXPECT_EQ(m.k(m.pl(0).field[0]).damage, 1);
         EXPECT_EQ(m.pl(1).field.size(), 1u);
       }},
      {"aereon", "defeats the enemies of 7 or more",
       [](Mesa& m) {
         m.campo(1, "gigante");
         // Muro, with 5, is under the limit of 7 and is the card expected to survive.
         m.campo(1, "muro");
         return m.campo(0, "aereon");
       },
       {"Aereon derrota a Gigante."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(1).field.size(), 1u); }},
      {"ralya", "an empty own field: every enemy falls",
       [](Mesa& m) {
         // Ana has nobody but Ralya. The effect is resolved after she leaves the field, so the
         // field counts as empty; the next row adds a Peon to break the condition.
         m.campo(1, "gigante");
         m.campo(1, "muro");
         return m.campo(0, "ralya");
       },
       {"Ralya derrota a Gigante.", "Ralya derrota a Muro."},
       [](Mesa& m, int) { EXPECT_TRUE(m.pl(1).field.empty()); }},
      {"ralya", "an ally left: nothing",
       [](Mesa& m) {
         m.campo(0, "peon");
         m.campo(1, "muro");
         return m.campo(0, "ralya");
       },
       {},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(1).field.size(), 1u); }},
      {"lit", "two random rival hand cards",
       [](Mesa& m) {
         for (int i = 0; i < 3; ++i) m.mano(1, "peon");
         return m.campo(0, "lit");
       },
       {"Lit toma cartas al azar de la mano de Bruno."},
       [](Mesa& m, int) {
         // Three cards make the limit of two visible: two change hands and one is left. They are
         // identical, so the random pick cannot alter the result.
         EXPECT_EQ(m.pl(0).hand.size(), 2u);
         EXPECT_EQ(m.pl(1).hand.size(), 1u);
       }},
      {"azrak", "3 damage to each kept combat enemy",
       [](Mesa& m) {
         int c = m.campo(0, "azrak");
         // Here Azrak defends, so the enemy to be damaged is the attacker of the slot. A Gigante
         // is used because it outlives 3 damage and can still be inspected on the field.
         m.combate(1, {{m.campo(1, "gigante"), c, 0}});
         return c;
       },
       {"Azrak inflige 3 de daño a Gigante."},
       [](Mesa& m, int) { EXPECT_EQ(m.k(m.pl(1).field[0]).damage, 3); }},
      {"venursh", "every card in play at most 1 this turn",
       [](Mesa& m) {
         m.campo(1, "gigante");
         return m.campo(0, "venursh");
       },
       {"Venursh: la Fuerza de todas las cartas en juego es 1 hasta el final del turno."},
       [](Mesa& m, int) {
         // The effect is kept on the match as a turn number and not written on each card, so it
         // lapses when the turn changes. While it holds, the Gigante's strength reads 1.
         EXPECT_EQ(m.g.venursh_turn, m.g.turn_count);
         EXPECT_EQ(m.g.strength(m.pl(1).field[0]), 1);
       }},
      {"cryvaelis", "on top of the rival's deck, owned by the rival",
       [](Mesa& m) {
         m.mazo(1, "muro");
         return m.campo(0, "cryvaelis");
       },
       {"Cryvaelis se pone en la parte superior del mazo de Bruno."},
       [](Mesa& m, int c) {
         // The back of the vector is the top of the deck. Ownership passes to Bruno together with
         // control, unlike Mix's stolen card, and Ana's graveyard stays empty because the card
         // goes to the deck instead.
         EXPECT_EQ(m.pl(1).deck.back(), c);
         EXPECT_EQ(m.k(c).owner, 1);
         EXPECT_EQ(m.k(c).controller, 1);
         EXPECT_TRUE(m.pl(0).grave.empty());
       }},
      {"araxis", "draws 1",
       [](Mesa& m) {
         m.mazo(0, "peon");
         return m.campo(0, "araxis");
       },
       {"Araxis: Ana roba 1 carta(s)."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(0).hand.size(), 1u); }},
  };
  return filas;
}

TEST(EngineAbilities, DerRows) {
  correr(filas_der(), DER);
}

// ---------------------------------------------------------------- SAC

std::vector<Fila> filas_sac() {
  std::vector<Fila> filas = {
      {"nasin", "the rival discards; an even base strength costs it a life",
       [](Mesa& m) {
         // Bruno picks the Peon, whose base of 2 is even, so he also loses a life, from 10 to 9.
         // Muro is left in his hand.
         m.c[1].cards = {m.mano(1, "peon")};
         m.mano(1, "muro");
         return m.campo(0, "nasin");
       },
       {"Ana sacrifica Nasin.", "Bruno descarta Peon.",
        "Bruno pierde 1 de Vida (Nasin: la carta descartada tenía Fuerza par). Vida: 9"},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[1].asked("Nasin: descarta una carta de tu mano."));
         EXPECT_EQ(m.count(EventType::habilidad), 0) << "SAC effects raise no event";
       }},
      {"nasin", "an odd base strength (the default first card) costs nothing",
       [](Mesa& m) {
         m.mano(1, "muro");
         m.mano(1, "peon");
         // An answer that matches no card falls back to the first in the hand, Muro. Its 5 is odd,
         // so the discard happens but Bruno stays at 10.
         m.c[1].cards = {4242};
         return m.campo(0, "nasin");
       },
       {"Bruno descarta Muro."},
       [](Mesa& m, int) { EXPECT_EQ(m.pl(1).life, 10); }},
      {"damila", "two graveyard cards to the bottom of the deck",
       [](Mesa& m) {
         int a = m.cementerio(0, "peon"), b = m.cementerio(0, "muro");
         m.c[0].cards = {a, b};
         return m.campo(0, "damila");
       },
       {"Damila pone Peon en el fondo del mazo.", "Damila pone Muro en el fondo del mazo."},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.c[0].asked(
             "Damila: elige una carta de tu Cementerio para ponerla en el fondo de tu mazo (2 de 2)."));
         ASSERT_EQ(m.pl(0).deck.size(), 2u);
         // Each card goes under the previous one: Peon is put at the bottom first and Muro then
         // goes below it, so Muro ends at the front.
         EXPECT_EQ(m.k(m.pl(0).deck.front()).id(), "muro");
         EXPECT_EQ(m.c[0].options.at(0).size(), 2u) << "Damila itself is not offered";
         EXPECT_TRUE(m.in(m.pl(0).grave, c));
       }},
      {"durable", "a sacrifice is not a defeat: no Aguante, no Maelith, no defeat event",
       [](Mesa& m) {
         // Maelith and the élite Durable are both set up to react to a defeat, with Durable at a
         // base of 1. Neither may step in here: the card goes to the graveyard, with one sacrifice
         // event and no defeat or rescue.
         m.campo(0, "maelith");
         int c = m.campo(0, "durable", true);
         m.k(c).base = 1;
         return c;
       },
       {"Ana sacrifica Durable (Élite)."},
       [](Mesa& m, int c) {
         EXPECT_TRUE(m.in(m.pl(0).grave, c));
         EXPECT_EQ(m.count(EventType::derrota) + m.count(EventType::salvada), 0);
         EXPECT_EQ(m.count(EventType::sacrificio), 1);
       }},
      {"damila", "from the hand its effect acts too",
       [](Mesa& m) {
         m.c[0].cards = {m.cementerio(0, "peon")};
         // The card is sacrificed straight from the hand, without ever having been in play, and
         // its effect still runs.
         return m.mano(0, "damila");
       },
       {"Ana sacrifica Damila.", "Damila pone Peon en el fondo del mazo."}},
      {"damila", "silenced on the field: no effect",
       [](Mesa& m) {
         int a = m.cementerio(0, "peon");
         m.c[0].cards = {a};
         int c = m.campo(0, "damila");
         // Silence does stop the effect for a card on the field. The Peon in the graveyard and the
         // queued answer make sure that the missing question is not due to a lack of targets.
         m.k(c).silenced_battle = true;
         return c;
       },
       {"Ana sacrifica Damila."},
       [](Mesa& m, int) {
         EXPECT_TRUE(m.c[0].prompts.empty());
         EXPECT_TRUE(m.pl(0).deck.empty());
       }},
  };
  return filas;
}

TEST(EngineAbilities, SacRows) {
  correr(filas_sac(), SAC);
}

// A sacrifice is not a defeat; Veh and Nelieri make their sacrificed card's SAC act.
TEST(EngineAbilities, SacrificesFromVehAndNelieriRunTheSacrificedCard) {
  for (const char* id : {"veh", "nelieri"}) {
    SCOPED_TRACE(id);
    Mesa m;
    // Nasin is the sacrificed card because his effect leaves a trace on the other side of the
    // table: Bruno discards a Peon of even strength and loses a life. The same line is expected
    // from both hosts.
    int n = m.mano(0, "nasin");
    m.c[0].cards = {n};
    m.c[1].cards = {m.mano(1, "peon")};
    int c = m.campo(0, id);
    m.combate(0, {{c, m.campo(1, "muro"), 0}});
    // The sacrifice is part of the host's CMB effect, so the SAC effect has to complete inside
    // this one call, including the question put to Bruno.
    sync(m.g.resolve_cmb(c));
    EXPECT_TRUE(m.logged("Bruno pierde 1 de Vida (Nasin: la carta descartada tenía Fuerza par). Vida: 9"))
        << m.log_text();
    EXPECT_EQ(m.count(EventType::sacrificio), 1);
    EXPECT_EQ(m.count(EventType::derrota), 0);
  }
}

// Every card id the rules code has a row in one of the tables, or is a rule of the match's core
// (legality, defence, battle start) that the engine's own tests exercise.
TEST(EngineAbilities, EveryCodedIdHasARow) {
  // These ids are exempt from needing a row. An id that gains a row may stay in the set, since
  // belonging to either one is enough.
  const std::set<std::string> core = {"harlequet", "seom", "krust", "kaelor", "vharuun", "mire", "enater", "quyen",
                                      "kael", "tyra", "ishibu", "templo_de_luminaria", "yunhae", "eolith",
                                      "bahia_de_thalessa", "orgathar", "vaelzhar", "gran_bazar_de_sahrazel",
                                      "nhar_kuun", "verdalen", "ilvareth"};
  std::set<std::string> rows;
  // The builders are only called to read the ids; no table is laid out and no step runs. A new
  // family of rows has to be added to this list, or its ids will be reported as missing.
  for (auto* tabla : {&filas_auto, &filas_cmb, &filas_vic, &filas_der, &filas_sac, &filas_inicio_turno,
                      &filas_entrada, &filas_estado, &filas_tras_batalla, &filas_tras_derrota, &filas_salvadas,
                      &filas_pasivas, &filas_marco})
    for (const auto& f : (*tabla)()) rows.insert(f.id);
  std::string missing;
  // Value 0 is skipped and Count ends the range, so a card added to Cid before Count is checked
  // without touching this test.
  for (int i = 1; i < int(Cid::Count); ++i) {
    std::string id(cid_id(Cid(i)));
    if (!rows.count(id) && !core.count(id)) missing += id + " ";
  }
  // The ids are gathered into one string so that a failure shows all the missing ones at once, and
  // not just the first.
  EXPECT_EQ(missing, "");
}
