// The board animator headless: what a rebuild turns into board events (compared as text), where
// each card is said to come from, the rect cache and generations of rebuilds that come together,
// and the spacers that hold a dying card's place in its row.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "match/card_view.h"

using engine::PlayerState;
using V = std::vector<std::string>;

namespace {
// Adds a shorthand for reading cached rects to the shared set-up. Hands, fields and graves start
// empty, but the decks keep what the match's setup dealt, which the draw checks rely on. As a
// struct its helpers are public, so the case lambdas below can call them through a TableroTest
// reference.
struct TableroTest : EfxTest {
  // The cached rect of a key, as the events print it.
  std::string donde(const std::string& key) { return rect(efx->_live_rect(key)); }
};
}  // namespace

// The match is moved to round 3, turn 5, at night before the first refrescar, so that rebuild has
// no earlier table to compare with. It must record the state as it stands: no events, no banner
// and no card hidden to wait for a flight.
TEST_F(TableroTest, FirstRebuildIsABaselineEvenMidMatch) {
  g().round_num = 3;
  g().turn_count = 5;
  g().is_day = false;
  g().current = 1;
  g().first = 0;
  int a = poner("elara", 0, &PlayerState::field);
  poner("marina", 1, &PlayerState::hand);
  refrescar();
  EXPECT_TRUE(eventos().empty());
  EXPECT_FALSE(efx->banner_hold());
  EXPECT_FALSE(efx->oculta("field:" + std::to_string(a)));
  // Night without the sweep, the medallions as the match stands: night, the second player's turn.
  EXPECT_FLOAT_EQ(efx->day_v(), 0.f);
  EXPECT_EQ(efx->ciclo_dia(), 0);
  EXPECT_EQ(efx->ciclo_lado(), 1);
  // A silent baseline still has to fill the rect cache, because the next rebuild looks up there
  // where a moved card came from.
  EXPECT_TRUE(efx->tiene_rect("field:" + std::to_string(a)));
}

// Runs each case in two stages: the outer lambda places cards, the test rebuilds once as a
// baseline, then the returned lambda changes the match and gives the events the second rebuild
// must produce. The lists are compared whole, so both the text and the order of events count.
TEST_F(TableroTest, GoldenDiffs) {
  struct Caso {
    const char* nombre;
    // Builds the table before the baseline, returns the change to make after it.
    std::function<std::function<V()>(TableroTest&)> preparar;
  };
  // Builds a cache key from a place and a uid, so k("hand", 12) is "hand:12". The returned lambdas
  // outlive the call that makes them, so they capture k and the uids by value; the fixture
  // outlives them and goes by reference.
  auto k = [](const char* l, int u) { return std::string(l) + ":" + std::to_string(u); };
  std::vector<Caso> casos = {
      {"a rival's hand card played: entry with a flip, from its hand slot",
       [k](TableroTest& t) {
         int c = t.poner("marina", 1, &PlayerState::hand);
         return std::function<V()>([&t, c, k] {
           // The origin must be read before the second rebuild, while the cache still holds the
           // slot the card had in the baseline.
           std::string de = t.donde(k("hand", c));
           quitar(t.g().players[1].hand, c);
           t.g().players[1].field.push_back(c);
           return V{platform::fmt("enter c=%d p=1 flip from=%s key=field:%d", {c, de, c})};
         });
       }},
      {"own hand card played: no flip",
       [k](TableroTest& t) {
         int c = t.poner("elara", 0, &PlayerState::hand);
         return std::function<V()>([&t, c, k] {
           std::string de = t.donde(k("hand", c));
           quitar(t.g().players[0].hand, c);
           t.g().players[0].field.push_back(c);
           return V{platform::fmt("enter c=%d p=0 from=%s key=field:%d", {c, de, c})};
         });
       }},
      {"field card back to its owner's hand: a draw from its field slot and no departure",
       [k](TableroTest& t) {
         int c = t.poner("elara", 0, &PlayerState::field);
         return std::function<V()>([&t, c, k] {
           std::string de = t.donde(k("field", c));
           quitar(t.g().players[0].field, c);
           t.g().players[0].hand.push_back(c);
           // The same uid is found in a new place, so the move is told as one draw, numbered 0 of
           // a burst of 1, instead of a departure followed by an arrival.
           return V{platform::fmt("draw c=%d p=0 i=0 n=1 from=%s key=hand:%d", {c, de, c})};
         });
       }},
      {"a card taken over: entry on the new side only",
       [k](TableroTest& t) {
         int c = t.poner("marina", 1, &PlayerState::field);
         return std::function<V()>([&t, c, k] {
           std::string de = t.donde(k("field", c));
           quitar(t.g().players[1].field, c);
           t.g().players[0].field.push_back(c);
           // The key "field:<uid>" says nothing of the side, so it is the same before and after.
           // The entry has to come from the change of seat, not from a new key.
           t.g().card(c).controller = 0;
           return V{platform::fmt("enter c=%d p=0 from=%s key=field:%d", {c, de, c})};
         });
       }},
      {"three cards from the deck: one burst, each with its index",
       [](TableroTest& t) {
         return std::function<V()>([&t] {
           // These cards have no cached rect, as they first appear after the baseline, so their
           // origin is the deck pile, measured straight from its node.
           std::string pila = rect(t.efx->_node_rect(t.m->deck_piles[0]));
           V v;
           for (int i = 0; i < 3; ++i) {
             int c = t.poner("elara", 0, &PlayerState::hand);
             v.push_back(platform::fmt("draw c=%d p=0 flip i=%d n=3 mazo from=%s key=hand:%d", {c, i, pila, c}));
           }
           return v;
         });
       }},
      {"numbers: damage red, curse purple with its effect, a healed card green, a bonus ending nothing",
       [](TableroTest& t) {
         int golpe = t.poner("marina", 0, &PlayerState::field);
         int maldita = t.poner("marina", 0, &PlayerState::field);
         int curada = t.poner("marina", 0, &PlayerState::field);
         int bono = t.poner("marina", 0, &PlayerState::field);
         // Damage and bonus are set before the baseline so that the change can lower them: damage
         // 2 to 1 reads as +1 in green, while a temporary bonus falling from 2 to 0 must give no
         // event at all.
         t.g().card(curada).damage = 2;
         t.g().card(bono).temp_turn = 2;
         return std::function<V()>([&t, golpe, maldita, curada, bono] {
           t.g().card(golpe).damage = 2;
           t.g().card(maldita).curse = 1;
           t.g().card(curada).damage = 1;
           t.g().card(bono).temp_turn = 0;
           // Events follow the order of the cards in the field, and the curse comes before its own
           // number.
           return V{platform::fmt("num c=%d -2 #ff5a4a", {golpe}), platform::fmt("curse c=%d", {maldita}),
                    platform::fmt("num c=%d -1 #c77dff", {maldita}), platform::fmt("num c=%d +1 #7dff8a", {curada})};
         });
       }},
      {"two own cards stronger at once make one wave; a card on each side one gain each",
       [](TableroTest& t) {
         int a = t.poner("marina", 0, &PlayerState::field);
         int b = t.poner("elara", 0, &PlayerState::field);
         int r = t.poner("kraivus", 1, &PlayerState::field);
         return std::function<V()>([&t, a, b, r] {
           t.g().card(a).bonus_perm = 2;
           t.g().card(b).bonus_perm = 1;
           t.g().card(r).bonus_perm = 1;
           // Gains are grouped by side: two cards of seat 0 rising at once share a wave that lists
           // +2 and +1, while the single card of seat 1 gets a plain gain of 1.
           return V{platform::fmt("wave p=0 %d:+2 %d:+1", {a, b}), platform::fmt("gain c=%d d=1", {r})};
         });
       }},
      {"a new keyword and blindness on a card that stays",
       [](TableroTest& t) {
         int c = t.poner("marina", 1, &PlayerState::field);
         return std::function<V()>([&t, c] {
           t.g().card(c).blind = 2;
           t.g().card(c).kw_turn.add(engine::Kw::Furia);
           t.g().card(c).kw_turn.add(engine::Kw::Letal);
           return V{platform::fmt("ciega c=%d", {c}), platform::fmt("kw c=%d Furia Letal", {c})};
         });
       }},
      {"a new round and turn, and a life lost",
       [](TableroTest& t) {
         return std::function<V()>([&t] {
           t.g().round_num = 2;
           t.g().is_day = false;
           t.g().turn_count = 3;
           t.g().current = 1;
           t.g().players[1].life = 9;
           // Round, turn and life are reported in that order, whatever order the fields were
           // written in. The life event carries both the difference and the new total, here 10 - 1
           // = 9.
           return V{"day round=2 night", "turn cur=1", "life p=1 d=-1 vida=9"};
         });
       }},
  };
  for (auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // gtest has already run SetUp once, so each case first closes the current match and then opens
    // a fresh one. The last SetUp is paired with gtest's own TearDown.
    TearDown();
    SetUp();
    auto cambio = caso.preparar(*this);
    refrescar();
    ASSERT_TRUE(eventos().empty());
    V esperado = cambio();
    refrescar();
    EXPECT_EQ(eventos(), esperado);
    for (const auto& e : efx->ultimos_eventos()) {
      if (e.t == match_fx::EventoTablero::Enter || e.t == match_fx::EventoTablero::Draw) {
        EXPECT_TRUE(efx->oculta(e.key)) << e.key << " stays hidden until its flight lands";
      }
    }
    // None of these changes is a death. A card that leaves its row for a hand or for the other
    // side must not hold a gap there.
    EXPECT_TRUE(efx->huecos().empty());
  }
}

// Follows one rival card from hand to field through its whole reveal, with an extra rebuild on the
// way. The view is looked up by key each time, since a rebuild replaces the view object but keeps
// the key.
TEST_F(TableroTest, HiddenViewsShowWhenTheirFlightsLand) {
  int c = poner("marina", 1, &PlayerState::hand);
  refrescar();
  quitar(g().players[1].hand, c);
  g().players[1].field.push_back(c);
  refrescar();
  std::string key = "field:" + std::to_string(c);
  ASSERT_TRUE(efx->oculta(key));
  ASSERT_NE(efx->vista(key), nullptr);
  EXPECT_EQ(efx->vista(key)->modulate.a, 0.f);
  // A rebuild during the flight makes a new view under the same key: it starts hidden too.
  refrescar();
  EXPECT_EQ(efx->vista(key)->modulate.a, 0.f);
  // The rival's reveal holds the pacer while the card shows in the middle.
  EXPECT_EQ(efx->retener(), 1);
  // 1.6 s is 96 frames, enough for the card to rise, be held in the middle and land. Landing must
  // both show the view and release the pacer.
  durante(1.6);
  EXPECT_FALSE(efx->oculta(key));
  EXPECT_EQ(efx->vista(key)->modulate.a, 1.f);
  EXPECT_EQ(efx->retener(), 0);
}

// Checks where an entering card is said to come from, in order of preference: a recent drop, then
// its cached rect, then the deck pile.
TEST_F(TableroTest, OriginPriorityAndTheAgeOfDroppedStills) {
  int deck_uid = g().players[0].deck.back();
  int suelta = poner("elara", 0, &PlayerState::hand);
  int vieja = poner("marina", 0, &PlayerState::hand);
  // Created but put in no place, so the baseline does not draw it and no rect is cached for it.
  // That forces the last choice, the pile.
  int sin_rect = g().new_card("solenar", 0, false);
  g().card(sin_rect).controller = 0;
  refrescar();
  efx->marcar_soltada(suelta, {800, 500});
  efx->marcar_soltada(vieja, {300, 500});
  ASSERT_EQ(efx->soltadas().size(), 2u);
  std::string mano_vieja = rect(efx->_live_rect("hand:" + std::to_string(vieja)));
  reloj += 4001;  // the second still is over four seconds old when it is looked up...
  efx->marcar_soltada(suelta, {800, 500});  // ...the first was dropped again just now
  for (int c : {suelta, vieja}) quitar(g().players[0].hand, c);
  g().players[0].field = {suelta, vieja, sin_rect};
  g().players[0].deck.pop_back();
  g().players[0].hand.push_back(deck_uid);
  refrescar();
  std::string pila = rect(efx->_node_rect(m->deck_piles[0]));
  // The dropped card starts from a rect centred on the drop point (800, 500). With a size of
  // 118x165 its corner is 800 - 59 = 741 and 500 - 82.5 = 417.5, which rounds to 418. The stale
  // drop at (300, 500) is passed over for the hand slot.
  EXPECT_EQ(eventos(), (V{platform::fmt("enter c=%d p=0 soltada from=741,418,118x165 key=field:%d", {suelta, suelta}),
                          platform::fmt("enter c=%d p=0 from=%s key=field:%d", {vieja, mano_vieja, vieja}),
                          platform::fmt("enter c=%d p=0 flip from=%s key=field:%d", {sin_rect, pila, sin_rect}),
                          platform::fmt("draw c=%d p=0 flip i=0 n=1 mazo from=%s key=hand:%d", {deck_uid, pila, deck_uid})}));
  EXPECT_TRUE(efx->soltadas().empty()) << "both stills are consumed, the stale one too";
}

// Two rebuilds with no frame between them: the second compares against the first, so it finds no
// change and replaces the event list with an empty one. That is why the first list is copied, and
// why the pending entry must survive a rebuild that reports nothing.
TEST_F(TableroTest, TwoRebuildsInOneFrame) {
  int c = poner("elara", 0, &PlayerState::hand);
  refrescar();
  quitar(g().players[0].hand, c);
  g().players[0].field.push_back(c);
  int gen = efx->gen_refresco();
  m->_refresh();
  auto primeros = eventos();
  m->_refresh();
  EXPECT_EQ(primeros.size(), 1u);
  EXPECT_TRUE(eventos().empty()) << "nothing changed between the two";
  EXPECT_EQ(efx->gen_refresco(), gen + 2);
  frame(3);
  // The first call's entry still plays, against the view of the second rebuild.
  auto* vista = efx->vista("field:" + std::to_string(c));
  ASSERT_NE(vista, nullptr);
  EXPECT_EQ(vista->modulate.a, 0.f);
  EXPECT_GE(contar<match_fx::Volador>(*efx), 1);
  durante(0.6);
  EXPECT_EQ(vista->modulate.a, 1.f);
  // After the landing the cache must agree with the real view, or the card's next move would start
  // from the wrong place.
  EXPECT_EQ(rect(efx->_live_rect("field:" + std::to_string(c))), rect(efx->_node_rect(vista)));
}

TEST_F(TableroTest, OneSpacerPerGapUntilTheDissolveEnds) {
  int a = poner("elara", 0, &PlayerState::field);
  int b = poner("marina", 0, &PlayerState::field);
  int c = poner("kraivus", 0, &PlayerState::field);
  refrescar();
  // Counts live spacer nodes in the row, leaving out those already queued for deletion. It is
  // checked beside huecos(), the effects layer's own record, so that the two cannot drift apart.
  auto espacios = [this] { return contar_nombre(*m->my_field_row, "Hueco"); };
  quitar(g().players[0].field, a);
  g().players[0].grave.push_back(a);
  refrescar();
  EXPECT_EQ(efx->huecos().size(), 1u);
  EXPECT_EQ(espacios(), 1);
  // A second card dies half a second later: each gap keeps exactly one spacer in the new row.
  durante(0.5);
  quitar(g().players[0].field, c);
  g().players[0].grave.push_back(c);
  refrescar();
  EXPECT_EQ(efx->huecos().size(), 2u);
  EXPECT_EQ(espacios(), 2);
  // The first gap sits before the card that was right of it.
  auto& fila = *m->my_field_row;
  int i_hueco = -1, i_b = -1;
  // Finds the first live spacer and the survivor's view. The count of 2 above ensures a spacer is
  // found, and a missing view would leave i_b at -1 and fail the comparison.
  for (int i = 0; i < fila.child_count(); ++i) {
    if (fila.child(i)->is_queued_for_deletion()) continue;
    if (fila.child(i)->name == "Hueco" && i_hueco < 0) i_hueco = i;
    if (auto* v = dynamic_cast<match::CardView*>(fila.child(i)); v && v->uid() == b) i_b = i;
  }
  EXPECT_LT(i_hueco, i_b);
  // Once both dissolves have ended the row holds only the survivor.
  durante(1.5);
  EXPECT_TRUE(efx->huecos().empty());
  EXPECT_EQ(espacios(), 0);
}

TEST_F(TableroTest, DyingFromABattleZoneLeavesNoGapAndDepartsFromTheZone) {
  int a = poner("elara", 0, &PlayerState::field);
  int d = poner("marina", 1, &PlayerState::field);
  g().combat.active = true;
  g().combat.n = 1;
  g().combat.slots[0] = {a, d, 0, false};
  refrescar();
  // A card in combat is cached under "zone:" although its uid is still in the field list, so its
  // departure has to start from there.
  std::string zona = rect(efx->_live_rect("zone:" + std::to_string(d)));
  quitar(g().players[1].field, d);
  g().players[1].grave.push_back(d);
  g().combat = {};
  refrescar();
  // Ending the combat also sends the surviving card from its zone back to the row, and that return
  // must not appear as an event.
  EXPECT_EQ(eventos(), V{platform::fmt("leave c=%d owner=1 grave from=%s", {d, zona})});
  EXPECT_TRUE(efx->huecos().empty());
}

// Each case gives the distance between the remembered place and the real one. 2 px is too little
// to slide, 40 px slides, 700 px is too far, and 40 px across with 10 px down does not count as
// horizontal.
TEST_F(TableroTest, SlidesOnlyForSmallHorizontalMoves) {
  struct Caso {
    Vec2 desde;
    bool desliza;
  } casos[] = {{{2, 0}, false}, {{40, 0}, true}, {{700, 0}, false}, {{40, 10}, false}};
  int a = poner("elara", 0, &PlayerState::field);
  int b = poner("marina", 0, &PlayerState::field);
  (void)a;
  for (auto& caso : casos) {
    refrescar();
    // The cache says the card stood elsewhere before this rebuild.
    std::string key = "field:" + std::to_string(b);
    auto* vieja = efx->vista(key);
    ASSERT_NE(vieja, nullptr);
    efx->_cache_rects();
    m->_refresh();
    frame(1);
    auto* v = efx->vista(key);
    ASSERT_NE(v, nullptr);
    // Nudge the remembered rect, then let the pending call slide.
    efx->rects_para_pruebas()[key].pos =
        efx->_node_rect(v).pos + caso.desde;
    frame(2);
    ASSERT_GT(v->child_count(), 0);
    auto* hijo = v->child(0)->as_control();
    // The slide shifts the view's first child, so the offset is read there. It must be back at
    // zero 0.4 s later, which also leaves the table settled for the next case.
    EXPECT_EQ(hijo->position() != Vec2(0, 0), caso.desliza) << caso.desde.x << "," << caso.desde.y;
    durante(0.4);
    EXPECT_EQ(hijo->position(), Vec2(0, 0));
  }
}

TEST_F(TableroTest, ARebuildTheFrameAfterStillLandsTheFlightOnItsCard) {
  // Two rival tokens first, so that the new one's place is not at its row's start.
  poner("elara", 1, &PlayerState::field);
  poner("lyra", 1, &PlayerState::field);
  int c = poner("marina", 0, &PlayerState::hand);
  refrescar();
  quitar(g().players[0].hand, c);
  g().players[0].field.push_back(c);
  m->_refresh();
  frame(1);
  m->_refresh();
  Rect ultimo;
  // Keeps the last place where a flying card was seen alive. Once the flight ends its node is
  // gone, so this last sighting stands for the landing point, compared with the view to within 2
  // px.
  for (int i = 0; i < 60; ++i) {
    frame(1);
    for (auto& ch : efx->children())
      if (auto* x = dynamic_cast<match_fx::Volador*>(ch.get()); x && !x->is_queued_for_deletion())
        ultimo = {x->position(), x->size()};
  }
  ASSERT_GT(ultimo.size.x, 0.f) << "the card flew";
  Rect vista = efx->_node_rect(efx->vista("field:" + std::to_string(c)));
  EXPECT_NEAR(ultimo.center().x, vista.center().x, 2.f);
  EXPECT_NEAR(ultimo.center().y, vista.center().y, 2.f);
}

TEST_F(TableroTest, TheLandingTextStaysOverTheCardThroughARebuildAroundItsLanding) {
  // The table is rebuilt a frame before, at and after the haste card lands (it lands 25 frames
  // after its play): fresh views sit at their row's start until they lay out, and neither the text
  // nor its follower may go there.
  poner("elara", 0, &PlayerState::field);
  // The passes share one match and each leaves its card on the field, so the row grows from two
  // cards to five.
  for (int rebuild : {24, 25, 26, 28}) {
    SCOPED_TRACE(rebuild);
    int c = poner("liryuun", 0, &PlayerState::hand, true);
    refrescar();
    quitar(g().players[0].hand, c);
    g().players[0].field.push_back(c);
    m->_refresh();
    bool visto = false;
    for (int i = 0; i < 40; ++i) {
      frame(1);
      Rect v = efx->_node_rect(efx->vista("field:" + std::to_string(c)));
      // Searches the whole effects layer, since the text may sit at any depth; a std::function
      // lets the lambda call itself. The text's centre may stray at most half a card's width from
      // the card's centre, so it stays over the card.
      std::function<void(ui::Node&)> revisar = [&](ui::Node& n) {
        for (auto& ch : n.children()) {
          if (auto* t = dynamic_cast<match_fx::Texto*>(ch.get()); t && t->text() == "¡VELOZ!") {
            visto = true;
            EXPECT_NEAR(efx->_node_rect(t).center().x, v.center().x, 0.5f * v.size.x) << "frame " << i;
          }
          revisar(*ch);
        }
      };
      revisar(*efx);
      // The rebuild comes after this frame's check, so its fresh views are first examined in the
      // next pass of the loop.
      if (i == rebuild) m->_refresh();
    }
    // Without this the test would pass even if the text had not appeared at all.
    EXPECT_TRUE(visto);
    durante(2);
  }
}
