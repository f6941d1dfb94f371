// The match's flow: the pacer's pause, the log in the second person with its colours and the
// tutorial's notes, the start of a match (the rival's deck name, the dressing of the player's own
// copies), the recording of every kind of match, the tower floors' end, and leaving mid-match.
#include <functional>

#include "fixture2.h"
#include "engine/mazos.h"
#include "match/online.h"
#include "player_data/misiones.h"

using namespace prueba;
using platform::Json;
using platform::tr;
namespace pj = platform::json;

namespace {

// Frames until a coroutine ends (-1 when it did not end within `tope`).
int cuadros_hasta(platform::TaskScope& s, bool& hecho, int tope) {
  for (int i = 0; i <= tope; ++i) {
    if (hecho) return i;
    platform::Loop::get().step(1.0 / 60.0);
  }
  (void)s;
  return -1;
}

struct Menu : ui::Control {
  Menu() : ui::Control("Menu") {}
};

}  // namespace

TEST_F(Pantalla2, APauseWaitsTwoFramesThenTheBlockingEffectsAtMostFourSecondsThenItsTime) {
  engine::Game& g = mesa();
  auto esperar = [](Main* s, engine::Game* g, double t, bool* hecho) -> platform::Task<void> {
    co_await s->pause(*g, t);
    *hecho = true;
  };
  struct Caso {
    bool efectos;
    int retener;
    double t, velocidad;
    int min, max;  // frames
  } casos[] = {
      {false, 0, 0.0, 1.0, 0, 0},    // nothing to wait for
      {true, 0, 0.0, 1.0, 2, 2},     // two frames for the effects to start
      {true, 1, 0.0, 1.0, 241, 243}, // a hold that never ends: 4.0 s at most
      {true, 1, 1.0, 0.5, 271, 274}, // then the pause's own time times the animation speed
      {false, 0, 1.0, 2.0, 119, 121},
  };
  auto& efx = efectos();
  for (const auto& c : casos) {
    efx.encendida = c.efectos;
    efx.retenidos = c.retener;
    m->anim_speed = c.velocidad;
    bool hecho = false;
    lanzar(esperar(m, &g, c.t, &hecho));
    int n = cuadros_hasta(partida_, hecho, 400);
    EXPECT_GE(n, c.min) << c.efectos << " " << c.retener << " " << c.t;
    EXPECT_LE(n, c.max) << c.efectos << " " << c.retener << " " << c.t;
  }
}

TEST_F(Pantalla2, LogLinesTakeTheirColourFromTheLineAndAreShownInTheSecondPerson) {
  mesa();
  struct Caso {
    std::string linea, visto, color;
  } casos[] = {
      {"Tú pierde 1 de Vida (golpe directo de Mix). Vida: 6", "Pierdes 1 de Vida (golpe directo de Mix). Vida: 6",
       "#ff6b6b"},
      {"Turno de Tú.", "Tu turno.", "#9fd3ff"},
      {"— Ronda 3 · Día —", "— Ronda 3 · Día —", "#ffd75e"},
      {"Batalla: Kael (Élite) (4) vs Lyra (5)", "Batalla: Kael (Élite) (4) vs Lyra (5)", "#ff9a7a"},
      {"Sale 4 (par): comienza Tú.", "Sale 4 (par): comienzas tú.", "#e8e2d0"},
      {"Tú roba una carta.", "Robas una carta.", "#e8e2d0"},
  };
  for (const auto& c : casos) {
    m->log_text->clear();
    m->_on_log(c.linea);
    EXPECT_EQ(m->log_text->text(), "[color=" + c.color + "]" + ui::escape_bbcode(c.visto) + "[/color]\n");
  }
  // The mini log keeps four lines, leaves out the dice in any language, and fades the older ones.
  m->_on_log("Dado: Tú lanza el dado: sale 3.");
  ASSERT_TRUE(platform::tr_set_language("en"));
  m->_on_log("Die: You rolls the die (Toss): it comes up 6.");
  platform::tr_set_language("es");
  int vivas = 0;
  std::vector<ui::Control*> lineas;
  for (auto& ch : m->mini_log->children())
    if (!ch->is_queued_for_deletion()) lineas.push_back(ch->as_control());
  ASSERT_EQ(lineas.size(), 4u);
  EXPECT_EQ(static_cast<ui::Label*>(lineas.back())->text(), "Robas una carta.");
  EXPECT_FLOAT_EQ(lineas.front()->self_modulate.a, 0.7f);
  EXPECT_FLOAT_EQ(lineas.back()->self_modulate.a, 1.f);
  (void)vivas;
  // Online, the player's own name reads as "Tú" wherever it stands as a whole word.
  m->log_text->clear();
  m->_on_log(linea_del_servidor("Turno de Ana.", "Ana"));
  m->_on_log(linea_del_servidor("Anabel ataca; Ana pierde 1 de Vida (golpe directo). Vida: 9", "Ana"));
  EXPECT_EQ(ui::bbcode_to_plain(m->log_text->text()),
            "Tu turno.\nAnabel ataca; pierdes 1 de Vida (golpe directo). Vida: 9\n");
}

// The server's rules write their lines in Spanish with the player's name: an English or Portuguese
// table shows them in its language, the player's own as theirs, with the colour of the line they are.
TEST_F(Pantalla2, ServerLinesReadInThePlayersLanguageWithTheirColour) {
  mesa();
  struct Caso {
    const char *idioma, *linea, *visto, *color;
  } casos[] = {
      {"en", "Turno de Kirsa.", "Your turn.", "#9fd3ff"},
      {"en", "Turno de Brasa.", "Brasa's turn.", "#9fd3ff"},
      {"en", "— Ronda 2 · Noche —", "— Round 2 · Night —", "#ffd75e"},
      {"en", "Kirsa juega Sombra (Élite).", "You play Sombra (Elite).", "#e8e2d0"},
      {"en", "Batalla: Sombra (Élite) (4) vs Kael (5)", "Battle: Sombra (Elite) (4) vs Kael (5)", "#ff9a7a"},
      {"en", "Kirsa pierde 2 de Vida (golpe directo de Mix). Vida: 6", "You lose 2 Life (direct hit by Mix). Life: 6",
       "#ff6b6b"},
      {"en", "Mix roba una carta al azar de la mano de Kirsa.", "Mix steals a random card from your hand.", "#e8e2d0"},
      {"en", "Brasa se desconectó. ¡Kirsa gana la partida!", "Brasa disconnected. You win the match!", "#e8e2d0"},
      {"pt", "Turno de Kirsa.", "Sua vez.", "#9fd3ff"},
      {"pt", "Turno de Brasa.", "Turno de Brasa.", "#9fd3ff"},
      {"pt", "Kirsa juega Sombra (Élite).", "Você joga Sombra (Elite).", "#e8e2d0"},
      {"pt", "Kirsa pierde 2 de Vida (golpe directo de Mix). Vida: 6", "Você perde 2 de Vida (golpe direto de Mix). Vida: 6",
       "#ff6b6b"},
      {"pt", "Mix roba una carta al azar de la mano de Kirsa.", "Mix rouba uma carta aleatória da sua mão.", "#e8e2d0"},
      {"pt", "El Campo de Kirsa está lleno: Kael va al Cementerio.", "O seu Campo está cheio: Kael vai para o Cemitério.",
       "#e8e2d0"},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    m->log_text->clear();
    m->_on_log(linea_del_servidor(c.linea, "Kirsa"));
    EXPECT_EQ(m->log_text->text(), std::string("[color=") + c.color + "]" + c.visto + "[/color]\n") << c.idioma << " " << c.linea;
  }
  // A rival whose name spells a word of the catalogue keeps the name: "Noche" is not "Night" here.
  ASSERT_TRUE(platform::tr_set_language("en"));
  m->log_text->clear();
  m->_on_log(linea_del_servidor("Turno de Noche.", "Kirsa", {"Tú", "Noche"}));
  m->_on_log(linea_del_servidor("Kirsa pierde 2 de Vida (golpe directo de Noche). Vida: 6", "Kirsa", {"Tú", "Noche"}));
  EXPECT_EQ(ui::bbcode_to_plain(m->log_text->text()), "Noche's turn.\nYou lose 2 Life (direct hit by Noche). Life: 6\n");
  platform::tr_set_language("es");
}

TEST_F(Pantalla2, TutorialNotesFireOnceEachAndShowAtTheNextPause) {
  engine::Game& g = mesa();
  m->tutorial = true;
  m->tut_notes = engine::tutorial::NOTES;
  m->tut_notas_dadas.assign(m->tut_notes.size(), false);
  m->_on_log("Lyra es derrotada en batalla.");
  m->_on_log("Amanece: las cartas recuperan su daño.");
  m->_on_log("Lyra es derrotada otra vez.");
  ASSERT_EQ(m->tut_pending.size(), 2u);
  EXPECT_EQ(m->tut_pending[0], tr(engine::tutorial::NOTES[0].second));
  EXPECT_EQ(m->tut_pending[1], tr(engine::tutorial::NOTES[1].second));
  m->tutor_hint("la indicación del paso");
  bool hecho = false;
  auto esperar = [](Main* s, engine::Game* g, bool* h) -> platform::Task<void> {
    co_await s->pause(*g, 0);
    *h = true;
  };
  lanzar(esperar(m, &g, &hecho));
  EXPECT_TRUE(m->tut_btn->visible()) << "the first note waits for Siguiente";
  EXPECT_EQ(m->tut_text->text(), m->tut_pending.empty() ? "" : m->tut_text->text());
  m->tut_btn->pressed.emit();
  EXPECT_FALSE(hecho);
  m->tut_btn->pressed.emit();
  EXPECT_TRUE(hecho);
  EXPECT_EQ(m->tut_text->text(), "la indicación del paso") << "the step's hint comes back after the notes";
  EXPECT_TRUE(m->tut_panel->visible());
}

TEST_F(Pantalla2, TheTutorialAreaFinderLightsTheRowsAndEaldred) {
  engine::Game& g = mesa();
  m->_refresh();
  frame();
  EXPECT_EQ(m->_tut_rect("mano"), m->my_hand_row->global_rect());
  EXPECT_EQ(m->_tut_rect("zona"), m->battle_zone_panel->global_rect());
  g.players[0].field.clear();
  EXPECT_TRUE(m->_tut_rect("fuerza").empty()) << "no Ealdred on the table";
  EXPECT_TRUE(m->_tut_rect("carta:ealdred").empty());
  al_campo(0, "ealdred");
  m->_refresh();
  frame();
  platform::gfx::Rect v = m->_tut_rect("ideal");
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(m->_tut_rect("carta:ealdred"), v);
  platform::gfx::Rect f = m->_tut_rect("fuerza");
  EXPECT_NEAR(f.center().x, v.left() + 0.865f * v.size.x, 0.01);
  EXPECT_NEAR(f.size.x, 0.34f * v.size.x, 0.01);
}

TEST_F(Pantalla2, WhenBothSeatsPlayTheSameDeckOnlyThePlayersCopiesWearItsArt) {
  raiz_con_datos({"assets/cards/alt/leonhart.webp"});
  ASSERT_TRUE(Perfil::ganar_arte_sobre("leonhart", false));
  ASSERT_TRUE(Perfil::elegir_arte("leonhart", "sobre:leonhart"));
  ASSERT_FALSE(Perfil::artes_en_uso().empty());
  MainMenu::rival_deck = "Alba";
  MainMenu::rival_nombre = "Rival";
  auto arranque = [](Main* p) -> platform::Task<void> { co_await p->_start_game("Alba"); };
  lanzar(arranque(m));
  ASSERT_NE(m->game, nullptr);
  ASSERT_EQ(m->game->players.size(), 2u);
  EXPECT_TRUE(MainMenu::rival_deck.empty()) << "the hand-off is consumed";
  EXPECT_TRUE(MainMenu::rival_nombre.empty());
  EXPECT_EQ(m->game->pname(1), "Rival");
  int propias = 0, del_rival = 0;
  for (const auto& c : m->game->pool) {
    if (c.id() != "leonhart") continue;
    (c.owner == 0 ? propias : del_rival) += c.arte != 0;
    if (c.owner == 1) {
      EXPECT_EQ(c.arte, 0) << "the rival's Leonhart never wears the player's art";
    }
  }
  EXPECT_EQ(propias, 1) << "the player's own Leonhart does";
  EXPECT_EQ(del_rival, 0);
  EXPECT_EQ(m->game->players[0].deck_name, "Alba");
  EXPECT_NE(m->game->players[1].deck_name, "Alba") << "the rival plays an undressed record of its own";
}

TEST_F(Pantalla2, TheLastTowerFloorsRivalHasFifteenLifeAndAPersonasFace) {
  const std::string T = Torres::ORDEN.front();
  ASSERT_TRUE(Torres::empezar(T, "Alba"));
  Torres::estado(T)["piso"] = 8;
  Torres::activa = T;
  auto arranque = [](Main* p) -> platform::Task<void> { co_await p->_start_game("Alba"); };
  lanzar(arranque(m));
  ASSERT_NE(m->game, nullptr);
  ASSERT_EQ(m->game->players.size(), 2u);
  EXPECT_EQ(m->piso_torre, 8);
  EXPECT_EQ(m->game->players[1].life, 15);
  EXPECT_EQ(m->game->players[1].deck_name, Torres::nombre(T));
  EXPECT_EQ(pj::get_str(m->mazo_rival, "nombre"), Torres::nombre(T));
  EXPECT_FALSE(m->rival_avatar.empty());
  EXPECT_TRUE(m->partida_real);
  EXPECT_FALSE(m->puede_importar_rival() && m->mazo_rival.empty());
}

TEST_F(Pantalla2, ARandomRivalDeckNamedLikeThePlayersGetsTheComputersMark) {
  MainMenu::chosen_deck = "Mazo de Leonhart";
  Json propio = Mazos::aleatorio();
  propio["nombre"] = "Mazo de Leonhart";
  Perfil::guardar_mazo(propio);
  Main& s = *m;
  // Draw random decks until one is named like the player's (every Adalid gives its own name).
  std::string rival;
  for (int i = 0; i < 400 && rival.find(" (IA)") == std::string::npos; ++i) {
    partida_.clear();
    auto arranque = [](Main* p) -> platform::Task<void> { co_await p->_start_game("Mazo de Leonhart"); };
    lanzar(arranque(&s));
    if (s.game && s.game->players.size() == 2) rival = s.game->players[1].deck_name;
  }
  ASSERT_EQ(rival, "Mazo de Leonhart (IA)");
  EXPECT_EQ(pj::get_str(s.mazo_rival, "nombre"), rival);
  EXPECT_TRUE(s.game->decks->count("Mazo de Leonhart"));
  EXPECT_TRUE(s.game->decks->count(rival));
}

namespace {
struct Registro {
  std::string nombre;
  int ganador;
  bool rendido;
  bool torre;
  std::string clave;  // the result counted in the statistics
  int auras;  // the match's own, plus a tower floor's prize
  bool misiones;
  std::string primera;  // the first reward line begins with this
};
}  // namespace

TEST_F(Pantalla2, EachKindOfMatchRecordsWhatItShould) {
  const std::string T = Torres::ORDEN.front();
  const Registro casos[] = {
      {"victoria", 0, false, false, "victorias", 20, true, "+20 "},
      {"derrota", 1, false, false, "derrotas", 5, true, "+5 "},
      {"empate", 2, false, false, "empates", 0, true, "+0 "},
      {"rendición", 1, true, false, "derrotas", 0, false, tr("Te rendiste: sin Auras ni avance de misiones")},
      {"torre ganada", 0, false, true, "victorias", 50, true, "¡Piso 1 superado!"},
      {"torre perdida", 1, false, true, "derrotas", 0, true, "Caíste en el piso 1."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Perfil::reiniciar_para_pruebas();
    Perfil::vaciar();
    Torres::reiniciar_para_pruebas();
    engine::Game& g = mesa();
    m->partida_real = true;
    m->surrendered = c.rendido;
    m->torre = c.torre ? T : "";
    m->piso_torre = 1;
    if (c.torre) {
      ASSERT_TRUE(Torres::empezar(T, "Alba"));
    }
    m->seguimiento = std::make_unique<Seguimiento>(g, 0);
    g.winner = c.ganador;
    std::int64_t antes = Perfil::auras();
    std::string lineas = m->_registrar_partida(c.ganador == 0, c.ganador == 2);
    Json stats = Perfil::g("stats");
    EXPECT_EQ(pj::get_int(stats, "partidas"), 1);
    EXPECT_EQ(pj::get_int(stats, c.clave.c_str()), 1);
    EXPECT_EQ(Perfil::auras() - antes, c.auras);
    EXPECT_EQ(lineas.rfind(c.primera, 0), 0u) << lineas;
    bool con_misiones = lineas.find("Misión ") != std::string::npos || lineas.find("Colección: ") != std::string::npos;
    EXPECT_EQ(con_misiones, c.misiones) << lineas;
    if (c.rendido) {
      EXPECT_EQ(pj::get_str(Perfil::g("historial")[0], "r"), "rendicion");
    }
    if (c.torre) {
      EXPECT_EQ(pj::get_int(Torres::estado(T), "piso"), c.ganador == 0 ? 2 : 1);
    }
  }
}

TEST_F(Pantalla2, AWinUpdatesTheStreakBeforeTheMissionsReadIt) {
  engine::Game& g = mesa();
  Json& st = Perfil::objeto_de("stats");
  st["racha"] = 1;
  Perfil::guardar();
  m->partida_real = true;
  m->seguimiento = std::make_unique<Seguimiento>(g, 0);
  g.winner = 0;
  m->_registrar_partida(true, false);
  EXPECT_EQ(pj::get_int(Perfil::g("stats"), "racha"), 2);
}

TEST_F(Pantalla2, TheTutorialsEndScreenRecordsNothing) {
  engine::Game& g = mesa();
  m->tutorial = true;
  g.winner = 0;
  int r = 0;
  auto fin = [](Main* s, int* out) -> platform::Task<void> { *out = co_await s->_end_screen(tr("Jugar una partida")); };
  lanzar(fin(m, &r));
  frame(30);
  ASSERT_NE(m->_final.get(), nullptr) << "the end screen shows";
  std::function<bool(const ui::Node&)> premios = [&](const ui::Node& n) {
    for (auto& ch : n.children())
      if (ch->name == "Premios" || premios(*ch)) return true;
    return false;
  };
  EXPECT_FALSE(premios(*m->_final.get())) << "with no reward lines";
  EXPECT_EQ(pj::get_int(Perfil::g("stats"), "partidas"), 0);
  m->end_choice.emit(2);
  EXPECT_EQ(r, 2);
}

TEST_F(Pantalla2, ATowerFloorsEndOffersTheNextStepAndClimbsOrLeaves) {
  const std::string T = Torres::ORDEN.front();
  ui::register_scene("scenes/MainMenu", [] { return std::make_unique<Menu>(); });
  Ajustes::efectos_completos = false;
  struct Caso {
    int piso, ganador;
    std::string boton;
    int respuesta;
    int piso_despues;
    bool torres;
  } casos[] = {
      {3, 0, "Siguiente piso", 1, 4, false},
      {8, 0, "Subir de nuevo", 1, 1, false},
      {5, 1, "Volver a intentarlo", 1, 1, false},
      {2, 1, "Volver a intentarlo", 2, 1, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.boton);
    Torres::reiniciar_para_pruebas();
    MainMenu::chosen_deck = "Alba";
    MainMenu::abrir_torres = false;
    ASSERT_TRUE(Torres::empezar(T, "Alba"));
    Torres::estado(T)["piso"] = c.piso;
    engine::Game& g = mesa();
    m->partida_real = true;
    m->torre = T;
    m->piso_torre = c.piso;
    g.winner = c.ganador;
    bool hecho = false;
    auto fin = [](Main* s, bool* h) -> platform::Task<void> {
      co_await s->_fin_torre();
      *h = true;
    };
    lanzar(fin(m, &hecho));
    frame();
    ASSERT_NE(m->_final.get(), nullptr);
    std::vector<ui::Button*> bs;
    std::function<void(const ui::Node&)> ir = [&](const ui::Node& n) {
      for (auto& ch : n.children()) {
        if (auto* b = dynamic_cast<ui::Button*>(ch.get())) bs.push_back(b);
        ir(*ch);
      }
    };
    ir(*m->_final.get());
    ASSERT_FALSE(bs.empty());
    EXPECT_EQ(bs.front()->text(), tr(c.boton));
    m->end_choice.emit(c.respuesta);
    EXPECT_TRUE(hecho);
    EXPECT_EQ(pj::get_int(Torres::estado(T), "piso"), c.piso_despues);
    EXPECT_EQ(MainMenu::abrir_torres, c.torres);
    EXPECT_EQ(Torres::activa, c.torres ? "" : T);
    m->_final.get()->queue_free();
    frame();
  }
}

TEST_F(Pantalla2, LeavingMidMatchEndsTheMatchWithTheScreen) {
  // A real match waits on the player's parity choice, then on a pause; the screen goes away at
  // each point, and the loop runs on with nothing of the match left to resume.
  for (int punto = 0; punto < 2; ++punto) {
    SCOPED_TRACE(punto);
    MainMenu::chosen_deck = "Alba";
    ui::tree().change_scene([] { return std::make_unique<Main>(); });
    frame(3);
    auto* s = dynamic_cast<Main*>(ui::tree().current_scene());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->game, nullptr);
    ASSERT_TRUE(s->modal->visible()) << "the match waits for the parity choice";
    if (punto == 1) {
      s->anim_speed = 10;  // long pauses: the match is inside a timed wait when the screen goes
      s->choice_made.emit(true);
      frame(3);
      ASSERT_FALSE(s->modal->visible() && s->game->round_num > 0);
    }
    ui::Weak<Main> w(s);
    ui::tree().change_scene([] { return std::make_unique<Menu>(); });
    frame();
    EXPECT_FALSE(w.valid()) << "the screen is freed with its match";
    for (int i = 0; i < 60 * 20; ++i) platform::Loop::get().step(1.0 / 30.0);
  }
}

// The table names each seat's deck: the preconstructed ones, the server's "Alba (2)" for the
// second seat with the same deck, and a random deck's "Mazo de <Adalid>" read in the player's
// language; a name the player chose stays as written.
TEST(NombreDeMazo, TheGamesOwnDeckNamesReadInThePlayersLanguage) {
  Mazos::cargar();
  struct Caso {
    const char *idioma, *nombre, *visto;
  } casos[] = {
      {"en", "Alba (2)", "Dawn (2)"},
      {"en", "Crepúsculo (IA)", "Dusk (AI)"},
      {"en", "Mazo de Leonhart", "Leonhart Deck"},
      {"en", "Mazo de Leonhart (IA)", "Leonhart Deck (AI)"},
      {"en", "Mazo de fuego", "Mazo de fuego"},
      {"en", "Mi mazo (2)", "Mi mazo (2)"},
      {"pt", "Alba (2)", "Alvorada (2)"},
      {"pt", "Mazo de Leonhart", "Baralho de Leonhart"},
      {"es", "Mazo de Leonhart (IA)", "Mazo de Leonhart (IA)"},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    EXPECT_EQ(Mazos::nombre_visible(c.nombre), c.visto) << c.idioma << " " << c.nombre;
  }
  platform::tr_set_language("es");
}

// A die's reason and rule come from the server with the player's name; the table speaks to the
// player where they are the subject, within a sentence too ("On a 5 or 6, you lose 1 Life"), as
// it does in log lines such as Mortimer Vex's.
TEST(DadoDelServidor, TheDiesTextsSpeakToThePlayerInTheirOwnLanguage) {
  struct Caso {
    const char *idioma, *texto, *visto;
  } casos[] = {
      {"en", "Con 5 o 6, Kirsa pierde 1 de Vida", "On a 5 or 6, you lose 1 Life"},
      {"en", "Con impar Kirsa pierde 1 de Vida", "On an odd roll, you lose 1 Life"},
      {"en", "Con 5 o 6, Brasa pierde 1 de Vida", "On a 5 or 6, Brasa loses 1 Life"},
      {"en", "Harlequet · Kirsa robó una carta", "Harlequet · You drew a card"},
      {"en", "Mortimer Vex: sale par, Kirsa roba 2 cartas.", "Mortimer Vex: an even roll, you draw 2 cards."},
      {"pt", "Con 5 o 6, Kirsa pierde 1 de Vida", "Com 5 ou 6, você perde 1 de Vida"},
      {"pt", "Harlequet · Kirsa robó una carta", "Harlequet · Você comprou uma carta"},
      {"es", "Con 5 o 6, Kirsa pierde 1 de Vida", "Con 5 o 6, pierdes 1 de Vida"},
      {"es", "Con impar Kirsa pierde 1 de Vida", "Con impar pierdes 1 de Vida"},
      {"es", "Harlequet · Kirsa robó una carta", "Harlequet · Robaste una carta"},
      {"es", "Mortimer Vex: sale par, Kirsa roba 2 cartas.", "Mortimer Vex: sale par, robas 2 cartas."},
      {"en", "Dado: Kirsa lanza el dado (Sorteo): sale 6.", "Die: You roll the die (Toss): it comes up 6."},
      {"pt", "Dado: Brasa lanza el dado (Harlequet · Kirsa robó una carta): sale 5.",
       "Dado: Brasa lança o dado (Harlequet · Você comprou uma carta): sai 5."},
      {"en", "¡Joni: sale 6 y Kirsa gana la partida!", "Joni: a 6 comes up and you win the match!"},
      {"es", "¡Joni: sale 6 y Kirsa gana la partida!", "¡Joni: sale 6 y ganas la partida!"},
      {"pt", "¡Joni: sale 6 y Kirsa gana la partida!", "Joni: saiu 6 e você vence a partida!"},
      {"es", "Monolitos de Aurion: la primera carta del mazo de Kirsa va al fondo.",
       "Monolitos de Aurion: la primera carta de tu mazo va al fondo."},
      {"es", "Mandíbula de Kor'Thuul: los valores de los efectos de Kirsa se duplican.",
       "Mandíbula de Kor'Thuul: los valores de tus efectos se duplican."},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    EXPECT_EQ(dado_del_servidor(c.texto, "Kirsa", {"Tú", "Brasa"}), c.visto) << c.idioma << " " << c.texto;
  }
  platform::tr_set_language("es");
}

// A player whose name spells a word the rules put in their lines ("Noche", "Par") keeps the name
// where it is one, and the word stays the rules' own where it is one: the round's night is neither
// the player's "Tú" nor a name left untranslated.
TEST(LineaDelServidor, APlayersNameThatSpellsARulesWordLeavesTheWordToTheRules) {
  struct Caso {
    const char *idioma, *yo, *linea, *visto;
  } casos[] = {
      {"pt", "Noche", "— Ronda 2 · Noche —", "— Rodada 2 · Noite —"},
      {"en", "Ana", "— Ronda 2 · Noche —", "— Round 2 · Night —"},
      {"en", "Noche", "Turno de Noche.", "Your turn."},
      {"en", "Ana", "Turno de Noche.", "Noche's turn."},
      {"en", "Ana", "Noche elige comenzar de Noche.", "Noche chooses to start by Night."},
      {"en", "Par", "Sorteo: Par elige Par.", "Toss: You call Even."},
      {"en", "Par", "Eliges Par", "You choose Even"},
      {"es", "Noche", "— Ronda 2 · Noche —", "— Ronda 2 · Noche —"},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    std::string rival = c.yo == std::string("Ana") ? "Noche" : "Ana";
    EXPECT_EQ(Main::_second_person(linea_del_servidor(c.linea, c.yo, {"Tú", rival})), c.visto)
        << c.idioma << " " << c.linea;
  }
  platform::tr_set_language("es");
}

// A player called like a card reads as "Tú" where the line names the player, and the card keeps
// its name where the card stands: played, battling, defeated, as an effect's source.
TEST(LineaDelServidor, APlayerNamedLikeACardLeavesTheCardItsName) {
  struct Caso {
    const char *idioma, *linea, *visto;
  } casos[] = {
      {"es", "Solarion juega Solarion.", "Juegas Solarion."},
      {"en", "Solarion juega Solarion (Élite).", "You play Solarion (Elite)."},
      {"en", "Batalla: Solarion (5) vs Kael (3)", "Battle: Solarion (5) vs Kael (3)"},
      {"en", "Solarion es derrotada.", "Solarion is defeated."},
      {"es", "Kael defiende contra Solarion.", "Kael defiende contra Solarion."},
      {"es", "Solarion gana la batalla y recibe 2 de daño.", "Solarion gana la batalla y recibe 2 de daño."},
      {"en", "Ana pierde 2 de Vida (golpe directo de Solarion). Vida: 6", "Ana loses 2 Life (direct hit by Solarion). Life: 6"},
      {"es", "Solarion: Solarion roba 2 cartas.", "Solarion: Robas 2 cartas."},
      {"en", "Turno de Solarion.", "Your turn."},
      {"es", "Mix roba una carta al azar de la mano de Solarion.", "Mix roba una carta al azar de tu mano."},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    EXPECT_EQ(Main::_second_person(linea_del_servidor(c.linea, "Solarion", {"Tú", "Ana"})), c.visto)
        << c.idioma << " " << c.linea;
  }
  platform::tr_set_language("es");
}
