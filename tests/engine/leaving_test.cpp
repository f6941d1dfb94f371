// Cards that leave the field in the middle of an effect: whatever the effect still had to give
// them must not stick to them in the hand or the graveyard, where nothing clears it.
#include "../engine_abilities/mesa.h"

using namespace engine;
using namespace engine::prueba;

namespace {

// One card in each deck, so that neither seat runs out of cards when a state check looks.
void reservas(Mesa& m) {
  m.mazo(0, "peon");
  m.mazo(1, "peon");
}

// A card whose strength is already 0 when its combat effect starts (damage dealt earlier in the
// same pass): the sacrifice the effect makes runs a state check that defeats it.
int caida(Mesa& m, const char* id) {
  reservas(m);
  int c = m.campo(0, id);
  m.k(c).damage = 3;
  m.combate(0, {{c, 0, 0, false}});
  return c;
}

}  // namespace

TEST(EngineLeaving, SourceDefeatedByItsOwnSacrificeGainsNothing) {
  const Paso CMB = [](Mesa& m, int c) { sync(m.g.resolve_cmb(c)); };
  std::vector<Fila> filas = {
      {"azuril", "no Dominante for an Azuril in the graveyard",
       [](Mesa& m) {
         int az = caida(m, "azuril");
         m.c[0].cards = {m.campo(0, "peon")};
         return az;
       },
       {"Azuril sacrifica a Peon."},
       [](Mesa& m, int az) {
         EXPECT_TRUE(m.in(m.pl(0).grave, az));
         EXPECT_FALSE(m.k(az).kw_perm.has(Kw::Dominante));
         EXPECT_FALSE(m.logged("Azuril obtiene Dominante."));
       }},
      {"veh", "no strength for a Veh in the graveyard",
       [](Mesa& m) {
         int veh = caida(m, "veh");
         m.c[0].cards = {m.mano(0, "muro")};
         return veh;
       },
       {"Ana sacrifica Muro."},
       [](Mesa& m, int veh) {
         EXPECT_TRUE(m.in(m.pl(0).grave, veh));
         EXPECT_EQ(m.k(veh).temp_turn, 0);
         EXPECT_FALSE(m.logged("Veh sacrifica Muro y obtiene +5 de Fuerza este turno."));
       }},
      {"nelieri", "no copy for a Nelieri in the graveyard",
       [](Mesa& m) {
         int nel = caida(m, "nelieri");
         m.c[0].cards = {m.mano(0, "embera")};
         return nel;
       },
       {"Ana sacrifica Embera."},
       [](Mesa& m, int nel) {
         EXPECT_TRUE(m.in(m.pl(0).grave, nel));
         EXPECT_EQ(m.k(nel).copy_data, nullptr);
         // Revived later, it is a plain Nelieri again.
         m.g.turn_count += 2;
         sync(m.g.enter_field(0, nel));
         EXPECT_EQ(m.k(nel).effect_types(), std::vector<EffType>{EffType::CMB});
       }},
  };
  correr(filas, CMB);
}

TEST(EngineLeaving, DomainsSkipAnAttackerSentBackToTheHand) {
  // Bahía de Thalessa in the left zone plays Bati from the deck; Bati sends the right-hand
  // attacker back to the hand before the right zone's Eolith applies.
  Mesa m;
  int izq = m.campo(0, "peon"), der = m.campo(0, "muro");
  m.dominio(0, 0, "bahia_de_thalessa");
  m.dominio(0, 1, "eolith");
  m.mazo(0, "bati");
  m.mazo(1, "peon");
  m.c[0].cards = {der};
  sync(m.g.do_attack(0, {izq, der}, {0, 1}));
  ASSERT_TRUE(m.in(m.pl(0).hand, der)) << m.log_text();
  EXPECT_EQ(m.k(der).doms.n, 0);
  EXPECT_EQ(m.k(der).temp_turn, 0);
  EXPECT_FALSE(m.logged("Eolith: Muro +1 de Fuerza.")) << m.log_text();
  EXPECT_EQ(m.pl(1).life, START_LIFE - 1);  // only the left attacker hits
}

TEST(EngineLeaving, IshibuBattleKeepsEachCardsRole) {
  // Ana's Muro beats Bruno's Peon, then Bruno's Ishibu enters against it: in that second battle
  // Muro is still Ana's attacker.
  {
    // Under Ana's Puerto de Vorgath both fall; the fallen Muro's Puerto still rolls for Ana and
    // sends Bruno's exhausted cards to the graveyard.
    Mesa m;
    reservas(m);
    int muro = m.campo(0, "muro"), peon = m.campo(1, "peon");
    int ishibu = m.campo(1, "ishibu");
    m.dominio(0, 0, "puerto_de_vorgath");
    int suyo = m.nueva(0, "peon", false), ajeno = m.nueva(1, "peon", false);
    m.k(suyo).exhaust_return_round = m.k(ajeno).exhaust_return_round = 9;
    m.g.players[0].exhausted.push_back(suyo);
    m.g.players[1].exhausted.push_back(ajeno);
    m.c[1].defensores = {{peon}};
    m.dados({1, 3});  // the first battle's roll fails, the Ishibu battle's succeeds
    sync(m.g.do_attack(0, {muro}, {0}));
    ASSERT_TRUE(m.logged("Batalla: Ishibu (3) vs Muro (3)")) << m.log_text();
    EXPECT_FALSE(m.g.is_on_field(muro));
    EXPECT_FALSE(m.g.is_on_field(ishibu));
    EXPECT_TRUE(m.logged("Puerto de Vorgath: se derrotan 1 cartas Agotadas de Bruno.")) << m.log_text();
    EXPECT_TRUE(m.in(m.pl(1).grave, ajeno));
    EXPECT_TRUE(m.in(m.pl(0).exhausted, suyo));
  }
  {
    // A Hanterra Muro beside Ana's own Campanario de Velmora that also beats the Ishibu never
    // defended, so Ana gains no life.
    Mesa m;
    reservas(m);
    int muro = m.campo(0, "muro"), peon = m.campo(1, "peon");
    m.campo(1, "ishibu");
    m.k(muro).lugar_perm = Region::Hanterra;
    m.k(muro).bonus_perm = 2;
    m.dominio(0, 0, "campanario_de_velmora");
    m.c[1].defensores = {{peon}};
    sync(m.g.do_attack(0, {muro}, {0}));
    ASSERT_TRUE(m.logged("Batalla: Ishibu (3) vs Muro (5)")) << m.log_text();
    EXPECT_TRUE(m.g.is_on_field(muro));
    EXPECT_EQ(m.pl(0).life, START_LIFE) << m.log_text();
  }
}

TEST(EngineLeaving, CardTakenOverMidCombatStopsFighting) {
  // Bruno's Lena falls defending against Muro and takes the other attacker, Peon: Peon no longer
  // hits Bruno for Ana.
  Mesa m;
  reservas(m);
  int muro = m.campo(0, "muro"), peon = m.campo(0, "peon");
  int lena = m.campo(1, "lena");
  m.c[1].defensores = {{lena, 0}};
  m.c[1].cards = {peon};
  sync(m.g.do_attack(0, {muro, peon}, {0, 1}));
  ASSERT_TRUE(m.logged("Lena: Bruno toma el control de Peon.")) << m.log_text();
  EXPECT_TRUE(m.in(m.pl(1).field, peon));
  EXPECT_EQ(m.pl(1).life, START_LIFE) << m.log_text();
}
