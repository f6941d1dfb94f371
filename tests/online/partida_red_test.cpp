// The online match client on the real match screen, fed by a queue of ours: snapshots and packets
// are made by the server's own codec from a match of the starter decks, so what the client reads is
// what a room sends. The connection records what the client sends.
#include "match/online.h"

#include "../match/fixture.h"
#include "match/entrega.h"
#include "match/main_screen.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/tree.h"
#include "red/instantanea.h"

namespace {

using match::EnlaceRed;
using match::Main;
using match::PartidaRed;
using platform::Json;
namespace ui = platform::ui;

class EnlaceCola final : public EnlaceRed {
 public:
  // While false, the link reports that it does not exist and mensaje() gives null in place of the
  // signal.
  bool vivo = true;
  // Tests write a state here to simulate a lost connection. The client's own cerrar() leaves
  // "nada", which is how a test sees that the client hung up.
  std::string est = "abierto";
  // cola() hands this out by reference, so the client takes messages from the very queue the test
  // fills, and an empty queue means all of them were consumed.
  std::deque<Json> q;
  std::vector<Json> enviados;
  platform::Signal<Json> sig;
  bool existe() const override { return vivo; }
  std::deque<Json>& cola() override { return q; }
  std::string estado() const override { return est; }
  void enviar(const Json& m) override { enviados.push_back(m); }
  void cerrar() override { est = "nada"; }
  platform::Signal<Json>* mensaje() override { return vivo ? &sig : nullptr; }
  // Counts over all that was sent since the link was made. Nothing clears the record, so tests
  // compare running totals.
  int cuantos(const std::string& t) const {
    int n = 0;
    for (auto& m : enviados) n += platform::json::get_str(m, "t") == t;
    return n;
  }
};

// The room's side: a match of the starter decks with five cards in each hand, and seat 0's codec.
struct Sala {
  // The room's true state. Tests change it directly and then call estado() to tell the client.
  engine::Game g;
  red::Estado codec{0, false};
  // The checks are EXPECT because the fatal ASSERT macros return from the function, which a
  // constructor does not allow.
  Sala() {
    EXPECT_TRUE(Main::_cargar_catalogo(g));
    EXPECT_TRUE(g.setup("Alba", "Crepúsculo", "Ana", "Beto", 7));
    g.draw(0, 5);
    g.draw(1, 5);
    g.round_num = 2;
    g.current = 0;
  }
  // The snapshot is taken when this is called, so a change to g must come before the call to be in
  // the message.
  Json estado(double pausa = 0) { return Json{{"t", "estado"}, {"pausa", pausa}, {"s", codec.foto(g, 0)}}; }
  // The id is what the client must repeat in its "resp". The arguments are packed by the codec
  // against g, so cards in them travel in the server's own form.
  Json pide(int id, const std::string& m, Json args) {
    return Json{{"t", "pide"}, {"id", id}, {"m", m}, {"args", codec.paquete(args, 0, true, &g)}};
  }
  Json carta(int uid) { return red::Estado::carta(uid); }
  // Gives the server's uid for a hand position. The indices are not checked, so the seat and the
  // position must exist.
  int mano(int seat, int i) { return g.players[std::size_t(seat)].hand[std::size_t(i)]; }
};

// Takes the place of the effects layer to count flashes. The override does not call the base, so a
// flash leaves no other trace than the number.
class EfectosQueCuentan : public match::CapaEfectos {
 public:
  int destellos = 0;
  void destello(ui::Vec2, platform::gfx::Color, float, double, ui::Control*, float, float) override { ++destellos; }
};

class PartidaRedTest : public MesaTest {
 protected:
  void SetUp() override {
    MesaTest::SetUp();
    platform::features::force("headless", true);
    // The client owns the link it gets from here, while red is a plain pointer to it for the test.
    // It is set once a match screen asks for a link, is replaced when another one does, and is
    // valid as long as that link lives.
    match::fabrica_enlace() = [this] {
      auto e = std::make_unique<EnlaceCola>();
      red = e.get();
      return std::unique_ptr<EnlaceRed>(std::move(e));
    };
    MainMenu::rival_nombre = "Beto";
    MainMenu::red_mi_nombre = "Ana";
    MainMenu::red_clasif = MainMenu::red_torneo = false;
    MainMenu::espectador = false;
    sala_ = std::make_unique<Sala>();
  }
  void TearDown() override {
    // The tree goes first, so the screen is destroyed while the factory and the menu's values it
    // was built with are still in place.
    ui::SceneTree::reset();
    // The test's factory captures this fixture, so leaving it installed would keep a dangling
    // pointer for the next test.
    match::fabrica_enlace() = [] { return match::enlace_cliente(); };
    MainMenu::rival_nombre.clear();
    MainMenu::red_mi_nombre.clear();
    MainMenu::modo_red = MainMenu::espectador = MainMenu::red_clasif = false;
    platform::features::clear_forced();
    MesaTest::TearDown();
  }
  // The match screen entering an online match.
  Main& entrar(bool espectador = false) {
    // Both flags must be set before the screen is added, because it takes them over as it enters.
    MainMenu::modo_red = true;
    MainMenu::espectador = espectador;
    m = &ui::tree().root().add<Main>();
    frame(2);
    return *m;
  }
  // Needs entrar() first, since red is null until then. The frames let the client take the message
  // and open what it asks for.
  void llega(const Json& msg, int frames = 3) {
    red->q.push_back(msg);
    frame(frames);
  }
  bool dialogo() const { return m->modal && m->modal->visible(); }
  // Searches the dialog depth first and gives null when no button has that text. Buttons queued
  // for deletion are skipped, so one left over from a dialog that was just closed is not pressed
  // by mistake.
  ui::Button* boton(const std::string& texto) const {
    std::function<ui::Button*(ui::Node&)> ir = [&](ui::Node& n) -> ui::Button* {
      if (auto* b = dynamic_cast<ui::Button*>(&n); b && b->text() == texto && !b->is_queued_for_deletion()) return b;
      for (auto& c : n.children())
        if (auto* r = ir(*c)) return r;
      return nullptr;
    };
    return ir(*m->modal_box);
  }
  // Owned by the tree, so it is valid from entrar() until the screen is freed.
  Main* m = nullptr;
  EnlaceCola* red = nullptr;
  std::unique_ptr<Sala> sala_;
  Sala& sala_ref() { return *sala_; }
};

TEST_F(PartidaRedTest, AnAnswerGoesBackAsTheServerKnowsItsCards) {
  entrar();
  llega(sala_->estado());
  ASSERT_EQ(m->game->players.size(), 2u);
  // The room calls seat 0 Ana, but the display copy shows the player in the second person.
  EXPECT_EQ(m->game->players[0].nombre, "Tú");
  EXPECT_EQ(m->game->players[1].nombre, "Beto");
  int fuente = sala_->mano(0, 0);
  llega(sala_->pide(1, "choose_yes_no", Json::array({"¿Activar?", sala_->carta(fuente)})));
  ASSERT_TRUE(dialogo());
  EXPECT_TRUE(m->red_pidiendo);
  boton("Sí")->pressed.emit();
  frame(2);
  ASSERT_EQ(red->cuantos("resp"), 1);
  EXPECT_EQ(red->enviados.back(), Json({{"t", "resp"}, {"id", 1}, {"v", true}}));

  // A card chosen in the dialog travels under the id the server gave it.
  std::vector<int> opciones{sala_->mano(0, 1), sala_->mano(0, 2)};
  // The options are hand positions 1 and 2, named by the server's uids. The test later picks
  // position 2 by the display copy's uid, so the answer has to be translated back to opciones[1].
  Json lista = Json::array({sala_->carta(opciones[0]), sala_->carta(opciones[1])});
  llega(sala_->pide(2, "choose_card", Json::array({"Elige", lista, false, "hand_discard", nullptr})));
  // Hand cards are chosen on the table itself.
  ASSERT_EQ(m->mode, "desafio");
  m->desafio_elegido.emit(m->game->players[0].hand[2]);
  frame(2);
  ASSERT_EQ(red->cuantos("resp"), 2);
  Json v = red->enviados.back()["v"];
  // Decodes the answer with the codec's own functions against the room's game, so the check does
  // not depend on how a card is written in the message.
  EXPECT_EQ(red::Estado::uid_de(red::Estado::respuesta(sala_->g, v, 0)), opciones[1]);
  EXPECT_FALSE(m->red_pidiendo);
}

TEST_F(PartidaRedTest, AnUnknownMethodOrArgumentsThatDoNotFitAreAnsweredWithNothingAtOnce) {
  entrar();
  llega(sala_->estado());
  int c = sala_->mano(0, 0);
  struct {
    const char* metodo;
    Json args;
  } casos[] = {
      {"quiere_foto", Json::array()},
      {"borrar_todo", Json::array()},
      {"choose_parity", Json::array({1})},
      {"choose_veloz_attack", Json::array()},
      {"choose_veloz_attack", Json::array({7})},
      {"choose_defenders", Json::array({"x"})},
      {"choose_card", Json::array({"Elige", Json::array({sala_->carta(c)}), false, "no_existe", nullptr})},
      {"choose_card", Json::array({"Elige", Json::array({sala_->carta(c)}), "no", "revive", nullptr})},
      {"choose_yes_no", Json::array({5, nullptr})},
      {"choose_yes_no", Json::array({"¿Sí?"})},
  };
  int id = 0;
  for (auto& k : casos) {
    Json p = sala_->pide(++id, k.metodo, k.args);
    red->q.push_back(p);
    // A single frame is enough only if the refusal is sent as soon as the request is taken. As ids
    // count up from 1, the total of answers must equal the id after each case.
    frame(1);
    EXPECT_FALSE(dialogo()) << k.metodo;
    ASSERT_EQ(red->cuantos("resp"), id) << k.metodo << " " << k.args.dump();
    EXPECT_EQ(red->enviados.back(), Json({{"t", "resp"}, {"id", id}, {"v", nullptr}})) << k.metodo;
  }
  // A request whose arguments name a card the display copy does not have is answered the same way.
  Json p{{"t", "pide"}, {"id", 99}, {"m", "choose_veloz_attack"}, {"args", {{"v", Json::array({{{"_c", 4242}}})}}}};
  // This request is written by hand instead of through pide(), because the card 4242 has to reach
  // the client without being in the room's game.
  llega(p, 1);
  EXPECT_EQ(red->enviados.back()["v"], nullptr);
  EXPECT_FALSE(m->red_pidiendo);
}

TEST_F(PartidaRedTest, TheEndDuringADialogClosesItSendsNothingAndAppliesWhatCameBefore) {
  entrar();
  llega(sala_->estado());
  llega(sala_->pide(1, "choose_yes_no", Json::array({"¿Activar?", nullptr})));
  ASSERT_TRUE(dialogo());
  // The room went on and the match ended: a last snapshot, a line and the end are queued.
  sala_->g.players[1].life = 0;
  // All three are queued with no frame between them, so the client meets them together while its
  // question is still open. Their order matters: the life of 0 must be applied before the end
  // stops the loop.
  red->q.push_back(sala_->estado());
  red->q.push_back(Json{{"t", "log"}, {"texto", "Beto se desconectó. ¡Ana gana la partida!"}});
  red->q.push_back(Json{{"t", "fin"}, {"ganador", 0}, {"motivo", "desconexión"}});
  frame(30);
  EXPECT_FALSE(m->red_pidiendo);
  EXPECT_EQ(red->cuantos("resp"), 0) << "no answer for a question the room stopped waiting for";
  EXPECT_EQ(m->game->winner, 0);
  EXPECT_EQ(m->game->players[1].life, 0) << "the snapshot before the end is applied first";
  EXPECT_TRUE(red->q.empty());
  ASSERT_NE(m->log_text, nullptr);
  std::string log = m->log_text->text();
  // Both the name and its verb change: "¡Ana gana la partida!" becomes "¡Ganas la partida!".
  EXPECT_NE(log.find("Beto se desconectó. ¡Ganas la partida!"), std::string::npos) << "the own name in the second person: " << log;
  // The search is case sensitive, so the capital in the converted line does not match and a
  // second, lower-case announcement would.
  EXPECT_EQ(log.find("ganas la partida"), std::string::npos) << "the room's line is the only one to tell it: " << log;
  EXPECT_EQ(red->est, "nada") << "the connection is closed after the end";
}

TEST_F(PartidaRedTest, ANewerRequestClosesTheOldQuestionAndOnlyTheNewOneIsAnswered) {
  entrar();
  llega(sala_->estado());
  llega(sala_->pide(1, "choose_yes_no", Json::array({"¿Uno?", nullptr})));
  ASSERT_TRUE(dialogo());
  // The snapshot comes before the new request, so the client has to read past it with the first
  // question still on the screen. That question must go without an answer, or the total of "resp"
  // would not be 0 below.
  red->q.push_back(sala_->estado());
  red->q.push_back(sala_->pide(2, "choose_yes_no", Json::array({"¿Dos?", nullptr})));
  frame(6);
  ASSERT_TRUE(dialogo());
  EXPECT_EQ(red->cuantos("resp"), 0);
  boton("No")->pressed.emit();
  frame(2);
  ASSERT_EQ(red->cuantos("resp"), 1);
  EXPECT_EQ(red->enviados.back(), Json({{"t", "resp"}, {"id", 2}, {"v", false}}));
}

TEST_F(PartidaRedTest, EveryClosedStateEndsTheLoopReleasingTheQuestionWithTheErrorDialog) {
  for (const char* estado : {"nada", "cerrado"}) {
    SCOPED_TRACE(estado);
    // Each round enters a new screen with a new link, so the count of answers starts again from
    // zero and red points at the current link.
    entrar();
    llega(sala_->estado());
    llega(sala_->pide(1, "choose_parity", Json::array()));
    ASSERT_TRUE(m->red_pidiendo);
    red->est = estado;
    frame(3);
    EXPECT_FALSE(m->red_pidiendo);
    EXPECT_EQ(red->cuantos("resp"), 0);
    ASSERT_TRUE(dialogo());
    ASSERT_NE(boton("Volver al menú"), nullptr);
    // The old screen must be gone before the next round adds another. Deletion is deferred, hence
    // the frames after it.
    m->queue_free();
    frame(2);
  }
}

TEST_F(PartidaRedTest, SurrenderingWithAQuestionOpenSendsOnlyTheSurrender) {
  entrar();
  llega(sala_->estado());
  llega(sala_->pide(1, "choose_action", Json::array()));
  // This question is answered on the table and not in a dialog, so the menu can be opened over it.
  ASSERT_EQ(m->mode, "action");
  m->_on_menu_pressed();
  frame(2);
  ASSERT_NE(boton("Rendirse"), nullptr);
  boton("Rendirse")->pressed.emit();
  frame(3);
  EXPECT_EQ(red->cuantos("rendirse"), 1);
  EXPECT_EQ(red->cuantos("resp"), 0);
  EXPECT_FALSE(m->red_pidiendo);
}

TEST_F(PartidaRedTest, AChatReactionReachesTheChatEvenWhileDeciding) {
  entrar();
  llega(sala_->estado());
  llega(sala_->pide(1, "choose_yes_no", Json::array({"¿Sí?", nullptr})));
  // Reactions come through the signal and not the queue, so they reach the chat at once: no frame
  // runs before the text is read.
  red->sig.emit(Json{{"t", "reaccion"}, {"tipo", "chat"}, {"valor", "[b]hola[/b]"}});
  red->sig.emit(Json{{"t", "reaccion"}, {"tipo", "pegatina"}, {"valor", "no_existe"}});
  std::string chat = m->chat_text->text();
  EXPECT_NE(chat.find("#c79bff"), std::string::npos);
  // The opening bracket is escaped as [lb], so "[b]hola" is stored as "[lb]b]hola" and shows as
  // typed.
  EXPECT_NE(m->chat_text->text().find("[lb]b]hola"), std::string::npos) << "outside text never opens markup: " << chat;
  EXPECT_TRUE(m->red_pidiendo);
}

TEST_F(PartidaRedTest, ASpectatorSeesNeitherHandAndLeavesWithTheWinnersName) {
  MainMenu::red_mi_nombre = "Ana";
  entrar(true);
  EXPECT_TRUE(m->modo_espectador);
  EXPECT_FALSE(m->partida_real);
  EXPECT_FALSE(MainMenu::espectador) << "the hand-off flag is read once";
  llega(sala_->estado());
  // A spectator has no seat of their own, so the name stays as it is instead of turning into "Tú".
  EXPECT_EQ(m->game->players[0].nombre, "Ana");
  for (auto& ch : m->my_hand_row->children())
    if (auto* v = dynamic_cast<match::CardView*>(ch.get())) EXPECT_TRUE(v->face_down());
  // The log keeps the names it carries.
  llega(Json{{"t", "log"}, {"texto", "Ana juega Kael."}});
  EXPECT_NE(m->log_text->text().find("Ana juega Kael."), std::string::npos);
  llega(Json{{"t", "fin"}, {"ganador", 1}, {"motivo", "partida"}, {"espectador", true}}, 5);
  ASSERT_TRUE(dialogo());
  EXPECT_NE(boton("Volver al menú"), nullptr);
  EXPECT_EQ(red->est, "nada");
}

TEST_F(PartidaRedTest, RankTitlesAndInfo) {
  // A delta of 0 is left out of the info line, and a missing "req" counts as 100: 40 points with
  // delta 25 give "+25 · 40 / 100 puntos", with delta 0 just "40 / 100 puntos". At div 29 the
  // points come from gm_pts and have no goal. A promotion, demotion or protection replaces the
  // delta in the title.
  struct {
    Json r;
    const char* titulo;
    const char* info;
  } casos[] = {
      {{{"div", 3}, {"pts", 40}, {"req", 100}, {"resultado", {{"delta", 25}}}}, "+25", "+25 · 40 / 100 puntos"},
      {{{"div", 3}, {"pts", 40}, {"resultado", {{"delta", 0}}}}, "Sin cambios", "40 / 100 puntos"},
      {{{"div", 3}, {"pts", 0}, {"resultado", {{"delta", -20}, {"descenso", true}}}}, "DESCENSO", "-20 · 0 / 100 puntos"},
      {{{"div", 29}, {"gm_pts", 120}, {"resultado", {{"delta", 0}}}}, "Sin cambios", "120 puntos de ranking"},
      {{{"div", 29}, {"gm_pts", 120}, {"resultado", {{"delta", 12}, {"gran_maestro", true}}}}, "¡GRAN MAESTRO!",
       "+12 · 120 puntos de ranking"},
      {{{"div", 0}, {"pts", 0}, {"resultado", {{"delta", 0}, {"proteccion", true}}}}, "¡CUIDADO!", "0 / 100 puntos"},
      {{{"div", 4}, {"pts", 90}, {"racha", 3}, {"resultado", {{"delta", 30}, {"ascenso", true}}}}, "¡ASCENSO!",
       "+30 · 90 / 100 puntos\nRacha de 3 victorias"},
  };
  for (auto& c : casos) {
    EXPECT_EQ(PartidaRed::titulo_rango(c.r), c.titulo) << c.r.dump();
    EXPECT_EQ(PartidaRed::info_rango(c.r), c.info) << c.r.dump();
  }
  // With no delta at all, the info must still warn of the division the player would fall to.
  Json prot{{"div", 5}, {"pts", 0}, {"resultado", {{"proteccion", true}}}};
  EXPECT_NE(PartidaRed::info_rango(prot).find("descenderás a"), std::string::npos);
  // Of the two results that were not counted, the one saying that the matches had already counted
  // stays hidden, while the one giving a reason for this match is shown.
  EXPECT_FALSE(PartidaRed::muestra_torneo(Json{{"contada", false}, {"msg", "Ya contaron tus partidas."}}));
  EXPECT_TRUE(PartidaRed::muestra_torneo(Json{{"contada", false}, {"msg", "Tu partida terminó antes de la ronda 3."}}));
  EXPECT_TRUE(PartidaRed::muestra_torneo(Json{{"contada", true}, {"puntos", 3}}));
}

class RangoTest : public PartidaRedTest {
 protected:
  // A ranked match that ends, then the rank message `tras` seconds of idle frames later.
  void jugar(double tras, Json rango) {
    // Set before entering, like the other menu flags, so that the match is ranked from its start.
    MainMenu::red_clasif = true;
    entrar();
    // The tree owns the counting layer and the screen is pointed at it after it has entered. The
    // match has not ended yet, so later flashes are counted.
    auto e = std::make_unique<EfectosQueCuentan>();
    efx = e.get();
    m->add_child(std::move(e));
    m->efx = efx;
    llega(sala_->estado());
    llega(Json{{"t", "fin"}, {"ganador", 0}, {"motivo", "partida"}});
    // Time is counted at 60 frames a second and cut to a whole number: 0.5 waits 30 frames,
    // besides the three that llega() ran.
    frame(int(tras * 60));
    // No frame runs after this, so the caller counts its frames from the arrival of the rank.
    red->q.push_back(rango);
  }
  EfectosQueCuentan* efx = nullptr;
};

TEST_F(RangoTest, ALateRankIsNotShownAndTheEndScreenFollows) {
  jugar(4.1, Json{{"t", "rango"}, {"div", 3}, {"resultado", {{"delta", 25}}}});
  frame(10);
  EXPECT_FALSE(m->red_partida->panel.alive());
  // The late result must not stay stored either, where it could be taken for a fresh one.
  EXPECT_TRUE(MainMenu::rango_clasif.empty() || !MainMenu::rango_clasif.contains("resultado"));
}

TEST_F(RangoTest, APromotionFlipsTheBadgeAfterAPauseWithAFlashAndSavesTheTitles) {
  jugar(1.0, Json{{"t", "rango"},
                  {"div", 5},
                  {"pts", 0},
                  {"titulos", {"Gran Maestro · Temporada 1"}},
                  {"resultado", {{"antes", 4}, {"delta", 30}, {"ascenso", true}}}});
  frame(3);
  ASSERT_TRUE(m->red_partida->panel.alive());
  EXPECT_EQ(MainMenu::rango_clasif["div"], 5);
  EXPECT_EQ(Perfil::g("titulos_ganados"), Json({"Gran Maestro · Temporada 1"}));
  auto* boton_c = dynamic_cast<ui::Button*>(m->red_partida->panel_boton);
  ASSERT_NE(boton_c, nullptr);
  // Counted from the arrival, this reaches frame 33, about 0.55 s, with no flash yet. Frame 53,
  // about 0.9 s, has had exactly one and the button is still locked. By frame 123, about 2 s, it
  // can be pressed.
  frame(30);
  EXPECT_EQ(efx->destellos, 0);
  frame(20);
  EXPECT_EQ(efx->destellos, 1);
  EXPECT_TRUE(boton_c->disabled);
  frame(70);
  EXPECT_FALSE(boton_c->disabled);
  boton_c->pressed.emit();
  frame(3);
  EXPECT_FALSE(m->red_partida->panel.alive());
}

TEST_F(RangoTest, NoChangeShowsTheButtonAfterHalfASecondWithoutAFlip) {
  jugar(0.5, Json{{"t", "rango"}, {"div", 3}, {"pts", 40}, {"resultado", {{"delta", 0}}}});
  frame(3);
  ASSERT_TRUE(m->red_partida->panel.alive());
  auto* b = dynamic_cast<ui::Button*>(m->red_partida->panel_boton);
  // Frame 28 is just short of the half second, which is frame 30, and the next ten frames pass it.
  frame(25);
  EXPECT_TRUE(b->disabled);
  frame(10);
  EXPECT_FALSE(b->disabled);
  EXPECT_EQ(efx->destellos, 0);
}

}  // namespace

// The server's question names a player: a rival whose name spells a word of the catalogue keeps
// it in an English question ("Noche", not "Night").
TEST_F(PartidaRedTest, AQuestionKeepsTheRivalsNameAsWritten) {
  // The destructor restores the language even when an ASSERT leaves the test early, so the tests
  // after it still run in Spanish.
  struct Vuelta {
    ~Vuelta() { platform::tr_set_language("es"); }
  } vuelta;
  ASSERT_TRUE(platform::tr_set_language("en"));
  // Replaces the fixture's "Beto" before the screen enters and reads the name.
  MainMenu::rival_nombre = "Noche";
  entrar();
  llega(sala_->estado());
  llega(sala_->pide(1, "choose_yes_no",
                    Json::array({"Celeste: ¿Noche intercambia su mazo (3) con su Cementerio (2)?", nullptr})));
  ASSERT_TRUE(dialogo());
  auto* tit = dynamic_cast<ui::RichTextLabel*>(m->modal_box->child(0));
  ASSERT_NE(tit, nullptr);
  // The sentence is translated around its values: the name and the counts 3 and 2 are carried
  // over, while "Cementerio" does become "Graveyard". Markup is stripped first so that styling
  // does not affect the comparison.
  EXPECT_EQ(ui::bbcode_to_plain(tit->text()), "Celeste: does Noche swap their deck (3) with their Graveyard (2)?");
}
