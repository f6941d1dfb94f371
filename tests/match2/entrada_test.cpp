// Table input: the attack fit rule, drops on the battle zones, the confirmation of an attack,
// drag and drop driven by pointer events (click threshold, valid destinations, domains), and the
// long press on phones.
#include "fixture2.h"

using namespace prueba;
using platform::Json;
using platform::tr;
using ui::InputEvent;
using ui::MouseButton;

namespace {

// llego says whether an answer came at all; the Action alone cannot, because an unanswered one
// already holds a type.
struct Accion {
  bool llego = false;
  engine::Action a;
};

}  // namespace

class Entrada : public Pantalla2 {
 protected:
  // Waits for the player's action as the match does.
  Accion& esperar_accion() {
    auto pedir = [](Main* s, Accion* out) -> platform::Task<void> {
      out->a = co_await s->choose_action(*s->game, 0);
      out->llego = true;
    };
    // acc_ is shared by all the waits of a test: a reference from an earlier call names the same
    // object and is cleared here, so check the first answer before waiting for the next.
    acc_ = {};
    lanzar(pedir(m, &acc_));
    frame(2);
    return acc_;
  }
  // Looks at the direct children of the row and gives null when the card has no view there. Views
  // queued for deletion are passed over, since a redrawn row may still hold the old one of the
  // same card.
  CardView* vista_de(ui::Control* fila, int uid) {
    for (auto& ch : fila->children())
      if (auto* v = dynamic_cast<CardView*>(ch.get()); v && !v->is_queued_for_deletion() && v->uid() == uid) return v;
    return nullptr;
  }
  void presionar(Vec2 p) { ui::tree().push_input(InputEvent::mouse_button(p, MouseButton::Left, true, 1)); }
  void mover(Vec2 p) { ui::tree().push_input(InputEvent::mouse_motion(p, {0, 0}, 1)); }
  void soltar(Vec2 p) { ui::tree().push_input(InputEvent::mouse_button(p, MouseButton::Left, false, 0)); }
  // Six moves with a frame after each one, the last exactly on the target. Over a path of 120 a
  // move covers 20, so the first one is already past the 12 px at which a drag starts.
  void arrastrar(Vec2 de, Vec2 a) {
    presionar(de);
    for (int i = 1; i <= 6; ++i) {
      mover(de + (a - de) * (float(i) / 6.f));
      frame();
    }
    soltar(a);
    frame();
  }
  Accion acc_;
};

TEST_F(Entrada, TheAttackFitRuleCountsTheZonesHeldByStandingCards) {
  // An own card standing in a zone holds it: the others share the zones that are left.
  struct Caso {
    std::vector<int> de_pie;  // zones of the own standing cards
    std::vector<bool> elegidas_de_pie;  // the cards chosen so far: standing (true) or not
    bool nueva_de_pie;
    // A card that stands in a zone needs no further room; the others share 2 minus the zones held.
    // In {{0}, {false}, false, false} one zone is left and a chosen card has it, so the new one is
    // refused; as a standing card it would fit.
    bool cabe;
  } casos[] = {
      {{}, {}, false, true},
      {{}, {false}, false, true},
      {{}, {false, false}, false, false},
      {{0}, {}, false, true},
      {{0}, {false}, false, false},
      {{0}, {false}, true, true},
      {{0}, {true}, false, true},
      {{0, 1}, {}, false, false},
      {{0, 1}, {true}, true, true},
  };
  for (const auto& c : casos) {
    engine::Game& g = mesa();
    g.players[0].field.clear();
    std::vector<int> de_pie;
    for (int z : c.de_pie) de_pie.push_back(al_campo(0, "kael", false, z));
    // attack_sel belongs to the screen and not to the match, so mesa() does not empty it between
    // rows.
    m->attack_sel.clear();
    // Counts the standing cards already used: the chosen ones take them from the front, the new
    // one takes the next. In the last row the chosen card is de_pie[0] and the new one de_pie[1].
    std::size_t usadas = 0;
    for (bool pie : c.elegidas_de_pie) m->attack_sel.push_back(pie ? de_pie.at(usadas++) : al_campo(0, "lyra"));
    int nueva = c.nueva_de_pie ? de_pie.at(usadas) : al_campo(0, "floots");
    EXPECT_EQ(m->_puede_sumar_atacante(nueva), c.cabe)
        << "standing " << c.de_pie.size() << ", chosen " << c.elegidas_de_pie.size() << ", new standing " << c.nueva_de_pie;
  }
}

TEST_F(Entrada, TheSecondDropTakesTheZoneAndMovesTheFirstAttackerAcross) {
  engine::Game& g = mesa();
  g.players[0].field.clear();
  int a = al_campo(0, "ealdred"), b = al_campo(0, "kael");
  Accion& acc = esperar_accion();
  ASSERT_EQ(m->mode, "action");
  m->_soltar_en(a, "zona1");
  EXPECT_EQ(m->mode, "select_attack");
  EXPECT_EQ(m->attack_zona.at(a), 1);
  m->_soltar_en(b, "zona1");
  EXPECT_EQ(m->attack_zona.at(b), 1);
  EXPECT_EQ(m->attack_zona.at(a), 0) << "the first attacker moves to the other zone";
  EXPECT_EQ(m->_estado_listo().subtitulo, tr("Atacar"));
  m->_on_listo_pressed();
  ASSERT_TRUE(acc.llego);
  EXPECT_EQ(acc.a.type, engine::ActionType::Attack);
  // cards and zones run in parallel, in the order of choosing: a came first and ended in zone 0, b
  // in zone 1.
  EXPECT_EQ(acc.a.cards, (std::vector<int>{a, b}));
  EXPECT_EQ(acc.a.zones, (std::vector<int>{0, 1}));
}

TEST_F(Entrada, ConfirmingAttackersWithoutSidesAsksTheSideOrTakesTheFreeZone) {
  engine::Game& g = mesa();
  g.players[0].field.clear();
  int a = al_campo(0, "ealdred"), b = al_campo(0, "kael");
  Accion& acc = esperar_accion();
  m->_on_card_clicked(a);
  m->_on_card_clicked(b);
  ASSERT_EQ(m->attack_sel, (std::vector<int>{a, b}));
  m->_on_confirm_pressed();
  frame();
  ASSERT_TRUE(m->modal->visible()) << "the side of the first card is asked";
  botones().back()->pressed.emit();  // Cancelar
  EXPECT_EQ(m->mode, "select_attack");
  EXPECT_FALSE(acc.llego);
  m->_on_confirm_pressed();
  frame();
  // The answer is for a, the first card; b takes the zone that is left, hence {1, 0}.
  botones()[1]->pressed.emit();  // Derecha
  ASSERT_TRUE(acc.llego);
  EXPECT_EQ(acc.a.zones, (std::vector<int>{1, 0}));
  // With a zone held by a standing card, the chosen cards take the other one without a question.
  g.players[0].field.clear();
  al_campo(0, "lyra", false, 1);
  int c = al_campo(0, "floots");
  Accion& otra = esperar_accion();
  m->_on_card_clicked(c);
  m->_on_confirm_pressed();
  ASSERT_TRUE(otra.llego);
  EXPECT_FALSE(m->modal->visible());
  EXPECT_EQ(otra.a.zones, (std::vector<int>{0}));
}

TEST_F(Entrada, RemovingTheLastAttackerReturnsToTheActionOutsideTheTutorial) {
  engine::Game& g = mesa();
  g.players[0].field.clear();
  int a = al_campo(0, "ealdred");
  esperar_accion();
  m->_on_card_clicked(a);
  ASSERT_EQ(m->mode, "select_attack");
  m->_on_card_clicked(a);
  EXPECT_EQ(m->mode, "action");
  EXPECT_EQ(m->prompt->text().rfind(tr("Tu turno:"), 0), 0u);
  m->tutorial = true;
  m->mode = "select_attack";
  // The tutorial state is set by hand, with one attacker chosen, so that the click takes the last
  // one away under the other rule.
  m->attack_sel = {a};
  m->_on_card_clicked(a);
  EXPECT_EQ(m->mode, "select_attack") << "the tutorial keeps the empty selection";
  EXPECT_TRUE(m->attack_sel.empty());
  m->tutorial = false;
  m->_on_pass_pressed();
  m->mode = "action";
  m->_on_pass_pressed();
}

TEST_F(Entrada, APressWithoutMovingPlaysTheCardAndADragDropsItOnTheField) {
  engine::Game& g = mesa();
  g.players[0].hand.clear();
  g.players[0].field.clear();
  int u = a_la_mano(0, "lyra");
  a_la_mano(0, "kael");
  Accion& acc = esperar_accion();
  CardView* v = vista_de(m->my_hand_row, u);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->opciones().drag);
  Vec2 c = v->global_rect().center();
  presionar(c);
  // The pointer is 7.8 px from the press (6 and 5 at right angles), under the limit of 12.
  mover(c + Vec2(6, 5));
  frame();
  EXPECT_FALSE(m->drag_activo) << "less than 12 px is no drag";
  soltar(c + Vec2(6, 5));
  ASSERT_TRUE(acc.llego) << "a press and release counts as a click";
  EXPECT_EQ(acc.a.type, engine::ActionType::Play);
  EXPECT_EQ(acc.a.card, u);

  auto& efx = efectos();
  Accion& otra = esperar_accion();
  // The row may have been redrawn, so the view is looked up again. The card is still in the hand
  // because no engine run carries out the answer.
  v = vista_de(m->my_hand_row, u);
  ASSERT_NE(v, nullptr);
  c = v->global_rect().center();
  presionar(c);
  mover(c + Vec2(0, -40));
  frame();
  ASSERT_TRUE(m->drag_activo);
  EXPECT_NE(m->drag_fantasma.get(), nullptr) << "the ghost follows the pointer";
  // A unit from the hand has the field as its target; the zones are for attackers and dom0 is for
  // domains.
  EXPECT_TRUE(m->brillos.at("campo")->visible());
  EXPECT_FALSE(m->brillos.at("zona0")->visible());
  EXPECT_FALSE(m->brillos.at("dom0")->visible());
  Vec2 campo = m->brillos.at("campo")->global_rect().center();
  mover(campo);
  frame();
  EXPECT_EQ(m->_drag_dest, "campo");
  EXPECT_EQ(m->brillos.at("campo")->foco, 1.f);
  soltar(campo);
  ASSERT_TRUE(otra.llego);
  EXPECT_EQ(otra.a.type, engine::ActionType::Play);
  EXPECT_EQ(efx.soltadas, 1) << "the effects learn where the card was let go";
  EXPECT_EQ(m->drag_fantasma.get(), nullptr);
  EXPECT_FALSE(m->brillos.at("campo")->visible());
}

TEST_F(Entrada, ADomainLightsOnlyTheEmptySlotsAndOnlyThereItIsPlaced) {
  engine::Game& g = mesa();
  g.players[0].hand.clear();
  // 0 marks an empty slot: the domain in play holds slot 0 and slot 1 is free.
  g.players[0].dominios = {g.new_card("templo_de_luminaria", 0, false), 0};
  int d = a_la_mano(0, "templo_de_luminaria");
  // Checked first, so that a refused drop later is due to the target and not to a domain that
  // could not be played.
  ASSERT_TRUE(g.can_play(0, d));
  Accion& acc = esperar_accion();
  m->drag_card = d;
  EXPECT_EQ(m->_destinos_validos(d), (std::vector<std::string>{"dom1"}));
  // Cleared again so that the pointer drag below starts with nothing being dragged.
  m->drag_card = 0;
  CardView* v = vista_de(m->my_hand_row, d);
  ASSERT_NE(v, nullptr);
  arrastrar(v->global_rect().center(), m->brillos.at("campo")->global_rect().center());
  EXPECT_FALSE(acc.llego) << "a domain let go over the field goes back to the hand";
  v = vista_de(m->my_hand_row, d);
  ASSERT_NE(v, nullptr);
  arrastrar(v->global_rect().center(), m->brillos.at("dom1")->global_rect().center());
  ASSERT_TRUE(acc.llego);
  EXPECT_EQ(acc.a.type, engine::ActionType::Dominio);
  EXPECT_EQ(acc.a.zone, 1);
}

TEST_F(Entrada, AFieldCardDraggedToAZoneStartsTheAttack) {
  engine::Game& g = mesa();
  g.players[0].field.clear();
  int a = al_campo(0, "ealdred");
  esperar_accion();
  CardView* v = vista_de(m->my_field_row, a);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->opciones().drag);
  arrastrar(v->global_rect().center(), m->brillos.at("zona0")->global_rect().center());
  EXPECT_EQ(m->mode, "select_attack");
  EXPECT_EQ(m->attack_sel, (std::vector<int>{a}));
  EXPECT_EQ(m->attack_zona.at(a), 0);
  EXPECT_EQ(vista_de(m->my_field_row, a), nullptr) << "the chosen attacker waits in its zone";
  EXPECT_NE(vista_de(m->zone_boxes[0][1], a), nullptr);
  // Let go outside every target, a drag puts the card back.
  CardView* w = vista_de(m->zone_boxes[0][1], a);
  (void)w;
  m->_on_cancel_pressed();
  v = vista_de(m->my_field_row, a);
  ASSERT_NE(v, nullptr);
  arrastrar(v->global_rect().center(), v->global_rect().center() + Vec2(0, 140));
  EXPECT_EQ(m->mode, "action");
  EXPECT_NE(vista_de(m->my_field_row, a), nullptr);
  m->_on_pass_pressed();
}

TEST_F(Entrada, ALongPressOnPhonesOpensTheInspectorAndPlaysNothing) {
  // Has to come before mesa(), which loads the catalogue: raiz_con_datos copies cartas.json into
  // the new root.
  raiz_con_datos({"assets/cards/lyra_b.webp"});
  platform::features::force("mobile", true);
  // The screen was made in SetUp, before the feature was forced, so its own flag is set as well.
  m->movil = true;
  engine::Game& g = mesa();
  g.players[0].hand.clear();
  int u = a_la_mano(0, "lyra");
  Accion& acc = esperar_accion();
  CardView* v = vista_de(m->my_hand_row, u);
  ASSERT_NE(v, nullptr);
  presionar(v->global_rect().center());
  frame(30);  // half a second
  ASSERT_NE(m->insp, nullptr);
  EXPECT_TRUE(m->insp->visible()) << "the long press opens the inspector";
  // The press is used up by the inspector: drag_card is 0, so neither a drag nor a click is left
  // for the release.
  EXPECT_EQ(m->drag_card, 0);
  soltar(v->global_rect().center());
  frame();
  EXPECT_FALSE(acc.llego) << "the release after a long press does nothing";
  EXPECT_EQ(m->_vista_mov.get(), nullptr);
  // A short tap opens the phone preview instead of playing.
  frame(40);
  m->_close_inspect();
  // The inspector ignores requests while it is moving; 40 frames, two thirds of a second, let the
  // closing end before the tap.
  frame(40);
  v = vista_de(m->my_hand_row, u);
  presionar(v->global_rect().center());
  soltar(v->global_rect().center());
  frame();
  EXPECT_FALSE(acc.llego);
  EXPECT_NE(m->_vista_mov.get(), nullptr);
  m->_on_pass_pressed();
}

