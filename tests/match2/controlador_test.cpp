// The human seat's questions: the choice dialog and its random answers, the automatic answer of
// a dialog once the clock has run out, the defence by dialogs and by dragging, the table choice,
// and surrender.
#include "fixture2.h"

using namespace prueba;
using platform::Json;
using platform::tr;

namespace {
// Sets the question's fields by hand and calls _eleccion_azar directly, so no dialog opens. The
// default string "__azar__" stands for "no automatic answer", which leaves false and null free to
// be real ones: azar_de(m, o, false) sets ask_tiene_auto to true.
Json azar_de(Main& m, Json opciones, Json auto_ = "__azar__") {
  m.ask_opciones = std::move(opciones);
  m.ask_tiene_auto = !(auto_.is_string() && auto_ == "__azar__");
  m.ask_auto = auto_;
  return m._eleccion_azar();
}
}  // namespace

// The rival attacks with Lyra and Floots from the given zones; the player has Ealdred to defend.
std::array<int, 3> Pantalla2::ataque_rival(int z1, int z2) {
  // mesa() replaces the screen's match, so uids and references taken before this call belong to a
  // match that is gone; use the uids returned here.
  engine::Game& g = mesa();
  g.players[0].field.clear();
  g.players[1].field.clear();
  g.current = 1;
  int def = al_campo(0, "ealdred");
  int a1 = al_campo(1, "lyra"), a2 = al_campo(1, "floots");
  g.combat.active = true;
  g.combat.side = 1;
  // Slots follow the order of the attackers, not of the zones: ataque_rival(1, 0) puts Lyra in
  // slot 0 with zone 1 and Floots in slot 1 with zone 0.
  g.combat.slots[0] = {a1, 0, z1, false};
  g.combat.slots[1] = {a2, 0, z2, false};
  g.combat.n = 2;
  return {def, a1, a2};
}

TEST_F(Pantalla2, RandomDialogAnswersNeverSkipWhenSomethingElseIsOffered) {
  mesa();
  // One draw would prove little. If the four options were equally likely, null and -1 would both
  // stay hidden through sixty draws with a chance of 1 in 2^60.
  for (int i = 0; i < 60; ++i) {
    Json v = azar_de(*m, Json::array({nullptr, Main::valor_carta(3), -1, 1}));
    EXPECT_TRUE(v == Main::valor_carta(3) || v == 1) << v.dump();
  }
  EXPECT_EQ(azar_de(*m, Json::array({-1})), -1) << "only Cancelar: that is the answer";
  EXPECT_TRUE(azar_de(*m, Json::array()).is_null());
  EXPECT_EQ(azar_de(*m, Json::array({true, false}), false), false) << "the dialog's own answer wins";
}

TEST_F(Pantalla2, RandomActionsPlayAUnitElseAttackNeverPlaceADomain) {
  engine::Game& g = mesa();
  g.players[0].hand.clear();
  g.players[0].field.clear();
  int dom = a_la_mano(0, "templo_de_luminaria");
  EXPECT_EQ(m->_accion_azar().type, engine::ActionType::Pass) << "a domain alone is never placed at random";
  int a = al_campo(0, "ealdred"), b = al_campo(0, "kael");
  for (int i = 0; i < 30; ++i) {
    engine::Action x = m->_accion_azar();
    ASSERT_EQ(x.type, engine::ActionType::Attack);
    ASSERT_EQ(x.cards.size(), x.zones.size());
    for (int c : x.cards) EXPECT_TRUE(c == a || c == b);
    if (x.zones.size() == 2) {
      EXPECT_NE(x.zones[0], x.zones[1]);
    }
  }
  // Both units are still on the field, so attacking remains possible; ten plays in a row show that
  // a playable unit goes first.
  int u = a_la_mano(0, "lyra");
  for (int i = 0; i < 10; ++i) {
    engine::Action x = m->_accion_azar();
    EXPECT_EQ(x.type, engine::ActionType::Play);
    EXPECT_EQ(x.card, u);
  }
  (void)dom;
}

// On a window held upright the table is a band across the middle: a dialog wider than the window
// shrinks until it fits and its buttons answer where they show, and the tutorial's panel stands
// below the table, within the width (both stood past the window's edges).
TEST_F(Pantalla2, AnUprightWindowKeepsTheDialogAndTheTutorialPanelInside) {
  const Vec2 ventana{390, 844};
  ui::tree().set_viewport_size(ventana);
  frame(2);
  mesa();
  std::vector<int> cartas{a_la_mano(0, "lyra"), a_la_mano(0, "lyra"), a_la_mano(0, "lyra")};
  Json r;
  // State goes in as parameters because those are copied into the coroutine's frame, while
  // captures would stay in the lambda object and be read from there after a suspension. The answer
  // leaves through the pointer.
  auto pedir = [](Main* s, std::vector<int> c, Json* out) -> platform::Task<void> {
    Main::Botones b{{tr("Zona izquierda"), 0}, {tr("Zona derecha"), 1}, {tr("Cancelar"), -1}};
    *out = co_await s->ask(tr("¿Dónde colocas el Dominio X?"), std::move(c), std::move(b));
  };
  lanzar(pedir(m, cartas, &r));
  frame(30);
  const Rect dentro = Rect{{0, 0}, ventana}.grown(0.5f);
  const Rect panel = m->_modal_panel->global_rect();
  // An intersection equal to the panel means that the panel lies wholly inside. The margin of half
  // a unit absorbs rounding: a right edge at 390.4 passes, one at 391 fails.
  EXPECT_EQ(dentro.intersection(panel), panel) << panel.pos.x << " " << panel.size.x;
  auto bs = botones();
  ASSERT_EQ(bs.size(), 3u);
  // Press and release events at the button's global centre test where the shrunk dialog takes
  // clicks; emitting pressed would skip that.
  Vec2 c = bs[1]->global_rect().center();
  ui::tree().input(ui::InputEvent::mouse_button(c, ui::MouseButton::Left, true));
  ui::tree().input(ui::InputEvent::mouse_button(c, ui::MouseButton::Left, false));
  EXPECT_EQ(r, 1) << "a press on the shrunk button answers it";
  m->tutor_hint("Arrastra una carta de tu mano a tu Campo para jugarla: cada carta cuesta su turno.");
  frame(2);
  const Rect t = m->tut_panel->global_rect();
  EXPECT_EQ(dentro.intersection(t), t) << t.pos.x << " " << t.size.x;
  EXPECT_GE(t.top(), m->mesa->global_rect().bottom()) << "below the table, not over it";
  EXPECT_GE(t.top(), m->my_hand_row->global_rect().bottom()) << "nor over the hand";
}

TEST_F(Pantalla2, TheDialogShowsItsButtonsAndAnswersTheValuePressed) {
  mesa();
  Json r;
  auto pedir = [](Main* s, Json* out) -> platform::Task<void> {
    Main::Botones b{{tr("Zona izquierda"), 0}, {tr("Zona derecha"), 1}, {tr("Cancelar"), -1}};
    *out = co_await s->ask(tr("¿Dónde colocas el Dominio X?"), {}, std::move(b));
  };
  lanzar(pedir(m, &r));
  frame();
  ASSERT_TRUE(m->modal->visible());
  EXPECT_EQ(m->_estado_listo().label, "ELIGE");
  auto bs = botones();
  ASSERT_EQ(bs.size(), 3u) << "two side buttons and Cancelar";
  EXPECT_EQ(bs[2]->text(), tr("Cancelar"));
  EXPECT_GE(bs[0]->custom_minimum_size.x, 250) << "left and right become the big side buttons";
  // emit resumes the waiting coroutine before it returns: r holds the value and the dialog is
  // hidden with no frame in between.
  bs[1]->pressed.emit();
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(m->modal->visible());
  // With one free slot the dialog has one plain primary button.
  lanzar(pedir(m, &r));
  frame();
  m->choice_made.emit(Json());
  auto una = [](Main* s, Json* out) -> platform::Task<void> {
    Main::Botones b{{tr("Zona derecha"), 1}, {tr("Cancelar"), -1}};
    *out = co_await s->ask("t", {}, std::move(b));
  };
  lanzar(una(m, &r));
  frame();
  bs = botones();
  ASSERT_EQ(bs.size(), 2u);
  EXPECT_LT(bs[0]->custom_minimum_size.x, 250);
  EXPECT_EQ(bs[0]->text(), tr("Zona derecha"));
  m->choice_made.emit(-1);
}

TEST_F(Pantalla2, TheLateAutomaticAnswerAnswersOnlyTheDialogItWasArmedFor) {
  mesa();
  // The clock starts before the flag is set: the clock test below expects the first question of a
  // new turn to clear auto_turno, so the flag has to be written last.
  m->_empezar_reloj();
  m->auto_turno = true;  // the clock of this turn has run out
  Json primera, segunda;
  // The last argument of ask, false, is the automatic answer of both dialogs. "Rendirse" carries
  // valor instead, so true in primera shows that the player answered and not the timer.
  auto pedir = [](Main* s, Json* out, Json valor) -> platform::Task<void> {
    Main::Botones b{{"Rendirse", valor}, {"Seguir jugando", false}};
    *out = co_await s->ask("q", {}, std::move(b), false);
  };
  lanzar(pedir(m, &primera, true));
  frame(6);  // 0.1 s into the first dialog's 0.4 s
  m->choice_made.emit(true);  // the player answers the first dialog
  EXPECT_EQ(primera, true);
  lanzar(pedir(m, &segunda, "otra"));  // a newer dialog opens at once
  // At 60 frames a second 0.4 s is 24 frames. Counted from the start, the first timer is due at
  // frame 24 and the second, opened at frame 6, at frame 30. This step ends at frame 26, between
  // the two, and the next at 34, past both.
  frame(20);                           // past the first dialog's 0.4 s
  EXPECT_TRUE(m->modal->visible()) << "the first dialog's timer leaves the newer one open";
  EXPECT_TRUE(segunda.is_null());
  frame(8);  // the newer dialog's own 0.4 s
  EXPECT_FALSE(m->modal->visible());
  EXPECT_EQ(segunda, false) << "answered with its own automatic answer";
}

TEST_F(Pantalla2, DefenceByDialogsNamesTheZoneAndOffersACardOnlyOnce) {
  auto [def, a1, a2] = ataque_rival(1, 0);
  // With the setting off, choose_defenders asks by dialog for one attacker after another; the
  // dragging test finds the mode "defend" instead.
  Ajustes::defensa_arrastrando = false;
  std::vector<int> r;
  auto defender = [](Main* s, std::vector<int>* out, std::vector<int> at) -> platform::Task<void> {
    *out = co_await s->choose_defenders(*s->game, 0, at);
  };
  lanzar(defender(m, &r, {a1, a2}));
  frame();
  ASSERT_TRUE(m->modal->visible());
  auto* tit = dynamic_cast<ui::RichTextLabel*>(m->modal_box->child(0));
  ASSERT_NE(tit, nullptr);
  EXPECT_NE(tit->text().find("zona derecha"), std::string::npos) << tit->text();
  EXPECT_EQ(textos_botones().back(), tr("No defender"));
  m->choice_made.emit(Main::valor_carta(def));
  frame();
  EXPECT_FALSE(m->modal->visible()) << "the second attacker has no one left to ask about";
  // One entry for each attacker, in the order of the list passed in, with 0 for an attacker left
  // without a defender.
  EXPECT_EQ(r, (std::vector<int>{def, 0}));
}

TEST_F(Pantalla2, DefenceByDraggingMovesADefenderBetweenAttackers) {
  auto [def, a1, a2] = ataque_rival(0, 1);
  std::vector<int> r{-5};
  auto defender = [](Main* s, std::vector<int>* out, std::vector<int> at) -> platform::Task<void> {
    *out = co_await s->choose_defenders(*s->game, 0, at);
  };
  lanzar(defender(m, &r, {a1, a2}));
  ASSERT_EQ(m->mode, "defend");
  EXPECT_EQ(m->_estado_listo().subtitulo, tr("Sin defensa"));
  EXPECT_TRUE(m->_puede_defender(def));
  // defensa_sel is indexed by attacker. ataque_rival(0, 1) gives attacker 0 zone 0 and attacker 1
  // zone 1, so a drop on "zona1" fills entry 1.
  m->_soltar_en(def, "zona0");
  EXPECT_EQ(m->defensa_sel, (std::vector<int>{def, 0}));
  EXPECT_FALSE(m->_puede_defender(def)) << "a chosen defender is not offered again";
  // The same defender fills one entry at a time: {def, 0} becomes {0, def}, not {def, def}.
  m->_soltar_en(def, "zona1");
  EXPECT_EQ(m->defensa_sel, (std::vector<int>{0, def})) << "dropped on the second zone, it leaves the first attacker";
  EXPECT_NE(m->prompt->text().find("Floots (") , std::string::npos);
  m->_on_card_clicked(def);
  EXPECT_EQ(m->defensa_sel, (std::vector<int>{0, 0})) << "a click takes it back";
  m->_on_card_clicked(def);
  EXPECT_EQ(m->defensa_sel, (std::vector<int>{def, 0})) << "a click gives it to the first attacker it can face";
  m->_on_listo_pressed();
  EXPECT_EQ(r, (std::vector<int>{def, 0}));
  EXPECT_EQ(m->mode, "idle");
}

TEST_F(Pantalla2, ATableChoiceTakesOnlyItsOptionsAndReturnsToThePreviousMode) {
  engine::Game& g = mesa();
  g.players[0].hand.clear();
  int x = a_la_mano(0, "lyra"), y = a_la_mano(0, "kael");
  int rival = al_campo(1, "floots");
  // Starts at -1 because 0 is a real result, the one that a choice closed without a card gives at
  // the end of the test.
  int r = -1;
  auto elegir = [](Main* s, int* out, std::vector<int> o, bool omitible, engine::ChoiceKind k) -> platform::Task<void> {
    *out = co_await s->choose_card(*s->game, 0, "Elige una carta para descartar", o, omitible, k, 0);
  };
  lanzar(elegir(m, &r, {x, y}, false, engine::ChoiceKind::hand_discard));
  EXPECT_FALSE(m->modal->visible()) << "cards in the hand are chosen on the table";
  EXPECT_EQ(m->mode, "desafio");
  EXPECT_NE(m->prompt->text().find("Toca una carta."), std::string::npos);
  EXPECT_EQ(m->_estado_listo().label, "OMITIR");
  EXPECT_FALSE(m->_estado_listo().activo) << "a choice that may not be skipped";
  m->_on_listo_pressed();
  m->_on_card_clicked(rival);
  EXPECT_EQ(r, -1) << "neither LISTO nor a card outside the options answers";
  m->_on_card_clicked(y);
  EXPECT_EQ(r, y);
  EXPECT_EQ(m->mode, "idle");
  // The same cards shown for information open the dialog with "Cerrar".
  lanzar(elegir(m, &r, {x, y}, true, engine::ChoiceKind::ver));
  frame();
  ASSERT_TRUE(m->modal->visible());
  EXPECT_EQ(textos_botones(), (std::vector<std::string>{tr("Cerrar")}));
  m->choice_made.emit(Json());
  EXPECT_EQ(r, 0);
}

TEST_F(Pantalla2, SurrenderOnlyInTheOwnTurnAndItEndsTheMatch) {
  engine::Game& g = mesa();
  // mesa() leaves seat 0 to move, yet with the mode at "idle" surrender is refused: being the
  // current seat is not enough, an action must have been asked for.
  m->mode = "idle";
  m->_on_menu_pressed();
  EXPECT_EQ(m->prompt->text(), tr("Puedes rendirte cuando sea tu turno."));
  EXPECT_FALSE(m->modal->visible());
  engine::Action a;
  a.type = engine::ActionType::Play;
  bool respondida = false;
  auto accion = [](Main* s, engine::Action* out, bool* listo) -> platform::Task<void> {
    *out = co_await s->choose_action(*s->game, 0);
    *listo = true;
  };
  lanzar(accion(m, &a, &respondida));
  ASSERT_EQ(m->mode, "action");
  m->_on_menu_pressed();
  frame();
  ASSERT_TRUE(m->modal->visible());
  EXPECT_EQ(m->mode, "idle");
  botones().back()->pressed.emit();  // "Seguir jugando"
  EXPECT_EQ(m->mode, "action");
  EXPECT_FALSE(respondida);
  // The clock running out while the question is open answers "Seguir jugando" after 0.4 s, and
  // the turn, whose time is over, then plays itself.
  m->_empezar_reloj();
  m->_on_menu_pressed();
  frame();
  ASSERT_TRUE(m->modal->visible());
  m->turno_fin = Main::ahora() - 0.01;
  // Thirty frames are 0.5 s: 0.4 s for the dialog's automatic answer and the rest for the turn to
  // be played after it.
  frame(30);
  EXPECT_FALSE(m->modal->visible());
  EXPECT_TRUE(respondida) << "the expired turn does not wait for the player again";
  EXPECT_FALSE(m->surrendered);
  respondida = false;
  // A new turn number gives the next question a fresh clock; within the expired turn the screen
  // would answer it by itself.
  g.turn_count++;
  lanzar(accion(m, &a, &respondida));
  std::vector<std::string> log;
  auto c = g.logged.connect([&](const std::string& l) { log.push_back(l); });
  m->_on_menu_pressed();
  frame();
  botones().front()->pressed.emit();  // "Rendirse"
  EXPECT_TRUE(respondida);
  // Surrender settles the pending action with Pass so that choose_action can return; surrendered
  // tells it from an ordinary pass.
  EXPECT_EQ(a.type, engine::ActionType::Pass);
  EXPECT_TRUE(m->surrendered);
  EXPECT_EQ(g.winner, 1);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(Main::_second_person(log.back()), "Te rindes. ¡IA gana la partida!");
}

TEST_F(Pantalla2, TheTurnClockRunsOutOnceAndPlaysTheTurnAtRandom) {
  engine::Game& g = mesa();
  g.players[0].hand.clear();
  g.players[0].field.clear();
  // With an empty field there is nothing to attack with, so the random turn has one possible play
  // and the test can name its card.
  int u = a_la_mano(0, "lyra");
  engine::Action a;
  int respuestas = 0;
  auto accion = [](Main* s, engine::Action* out, int* n) -> platform::Task<void> {
    *out = co_await s->choose_action(*s->game, 0);
    ++*n;
  };
  lanzar(accion(m, &a, &respuestas));
  frame();
  EXPECT_TRUE(m->reloj->activo);
  EXPECT_EQ(m->reloj->segundos, 60);
  m->turno_fin = Main::ahora() + 4.5;  // four and a half seconds left
  frame();
  // What is left, just under 4.5 s, is rounded up: the clock shows 5, not 4.
  EXPECT_EQ(m->reloj->segundos, 5);
  EXPECT_EQ(m->_ultimo_tic, 5);
  m->turno_fin = Main::ahora() - 0.01;
  frame();
  EXPECT_EQ(respuestas, 1);
  EXPECT_EQ(a.type, engine::ActionType::Play);
  EXPECT_EQ(a.card, u);
  EXPECT_TRUE(m->auto_turno);
  EXPECT_FALSE(m->reloj->activo);
  frame(5);
  EXPECT_EQ(respuestas, 1) << "the time-out runs once";
  // The rest of the turn plays itself: the next question of the same turn is answered in 0.3 s.
  lanzar(accion(m, &a, &respuestas));
  // The question is not handed to the player, so the mode stays idle until the screen answers by
  // itself; the 20 frames that follow are 0.33 s, just past the 0.3 s.
  EXPECT_EQ(m->mode, "idle");
  frame(20);
  EXPECT_EQ(respuestas, 2);
  // A new turn starts a new clock.
  g.turn_count++;
  lanzar(accion(m, &a, &respuestas));
  EXPECT_FALSE(m->auto_turno);
  EXPECT_EQ(m->mode, "action");
  m->tutorial = true;
  frame();
  EXPECT_FALSE(m->_turno_cronometrado()) << "the tutorial is never timed";
  m->tutorial = false;
  m->_on_pass_pressed();
}

// The rules ask their fixed questions in Spanish; a player who chose English or Portuguese reads
// them in that language, on the table's prompt and in the dialog alike.
TEST_F(Pantalla2, TheRulesFixedQuestionsShowInThePlayersLanguage) {
  engine::Game& g = mesa();
  g.players[0].hand.clear();
  int mano = a_la_mano(0, "lyra");
  // new_card creates the card without placing it, so the grave is filled by hand. Lying outside
  // the hand and the field is what sends the second question to a dialog.
  int tumba = g.new_card("kael", 0, false);
  g.players[0].grave.push_back(tumba);
  // Titles of closed dialogs may still be children of the box until they are deleted, so nodes
  // queued for deletion are passed over.
  auto titulo = [&] {
    for (auto& ch : m->modal_box->children())
      if (auto* l = dynamic_cast<ui::RichTextLabel*>(ch.get()); l && !ch->is_queued_for_deletion()) return l->text();
    return std::string();
  };
  const char* MESA = "Pipwick: elige una carta de tu mano para ponerla al fondo del mazo.";
  const char* DIALOGO = "Triz: elige una carta de tu Cementerio para ponerla en tu mano.";
  const char* SI_NO = "Tyra batalló: ¿ataca una vez más?";
  for (const char* idioma : {"en", "pt"}) {
    SCOPED_TRACE(idioma);
    ASSERT_TRUE(platform::tr_set_language(idioma));
    // Without a translation tr would return the key itself, and the comparisons further down would
    // pass without testing the language.
    for (const char* t : {MESA, DIALOGO, SI_NO}) ASSERT_NE(tr(t), t) << "the catalogue holds " << t;
    int r = -1;
    auto elegir = [](Main* s, int* out, const char* p, std::vector<int> o) -> platform::Task<void> {
      *out = co_await s->choose_card(*s->game, 0, p, o, false, engine::ChoiceKind::ally_grant, 0);
    };
    lanzar(elegir(m, &r, MESA, {mano}));
    frame();
    ASSERT_EQ(m->mode, "desafio");
    EXPECT_EQ(m->prompt->text().rfind(tr(MESA), 0), 0u) << m->prompt->text();
    m->_on_card_clicked(mano);
    EXPECT_EQ(r, mano);
    lanzar(elegir(m, &r, DIALOGO, {tumba}));
    frame();
    ASSERT_TRUE(m->modal->visible());
    EXPECT_EQ(titulo(), tr(DIALOGO));
    m->choice_made.emit(Main::valor_carta(tumba));
    EXPECT_EQ(r, tumba);
    bool si = false;
    auto preguntar = [](Main* s, bool* out, const char* p) -> platform::Task<void> {
      *out = co_await s->choose_yes_no(*s->game, 0, p, 0);
    };
    lanzar(preguntar(m, &si, SI_NO));
    frame();
    ASSERT_TRUE(m->modal->visible());
    EXPECT_EQ(titulo(), ui::escape_bbcode(tr(SI_NO)));
    m->choice_made.emit(true);
    EXPECT_TRUE(si);
  }
  // The language is shared by the whole process, and the other tests compare Spanish texts.
  platform::tr_set_language("es");
}
