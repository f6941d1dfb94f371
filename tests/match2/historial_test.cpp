// What the table tells besides itself: the history strip, the effect notices, the card
// description, the graveyard overlay, the rival deck's import, the inspector, the life-loss
// flash and the chat line sent online.
#include <functional>

#include "engine/mazos.h"
#include "fixture2.h"
#include "ui_kit/paleta.h"

using namespace prueba;
using platform::Json;
using platform::tr;
using platform::trf;
namespace pj = platform::json;

namespace {

// The reactions widget, reduced to the table events it is told.
struct ReaccionesFalsas : CapaReacciones {
  ReaccionesFalsas() = default;
  std::vector<std::string> eventos;
  void evento(const std::string& e) override { eventos.push_back(e); }
};

// Rows taken out of the strip may stay as children until the tree deletes them; counting those
// would give more rows than the player sees. The order of the children is kept, and the tests rely
// on the newest row being first.
std::vector<ui::Node*> filas(const ui::Control& c) {
  std::vector<ui::Node*> r;
  for (auto& ch : c.children())
    if (!ch->is_queued_for_deletion()) r.push_back(ch.get());
  return r;
}

// Collects the descendants of type T, parents before children; n itself is not looked at. Unlike
// filas it keeps nodes queued for deletion, so after a redraw go through filas or run a frame
// first.
template <typename T>
std::vector<T*> hijos_de(const ui::Node& n) {
  std::vector<T*> r;
  std::function<void(const ui::Node&)> ir = [&](const ui::Node& x) {
    for (auto& ch : x.children()) {
      if (auto* t = dynamic_cast<T*>(ch.get())) r.push_back(t);
      ir(*ch);
    }
  };
  ir(n);
  return r;
}

}  // namespace

TEST_F(Pantalla2, TheHistoryStripShowsPlaysClashesAndEffectDefeatsFiveAtMost) {
  engine::Game& g = mesa();
  int a = al_campo(0, "ealdred"), d = al_campo(1, "lyra"), x = al_campo(1, "floots");
  // One event object serves for both plays; it is left with p = 1 and c = d and is sent three more
  // times at the end.
  engine::Event e;
  e.type = engine::EventType::jugar;
  e.p = 0;
  e.c = a;
  m->_on_evento(e);
  EXPECT_EQ(m->ultima_carta, 0) << "the player's own play is no rival play";
  e.p = 1;
  e.c = d;
  m->_on_evento(e);
  EXPECT_EQ(m->ultima_carta, d);
  engine::Event choque;
  choque.type = engine::EventType::choque;
  choque.p = 0;
  choque.a = a;
  choque.d = d;
  choque.d_cae = true;
  m->_on_evento(choque);
  // Newest first: the clash is row 0, the rival's play row 1 and the player's play row 2.
  auto primeras = filas(*m->historial_mini);
  ASSERT_EQ(primeras.size(), 3u);
  auto iconos = hijos_de<IconoHist>(*primeras[0]);
  ASSERT_EQ(iconos.size(), 1u);
  EXPECT_EQ(iconos[0]->tipo, "espadas");
  EXPECT_EQ(iconos[0]->tooltip, "Ealdred atacó a Lyra: ganó Ealdred");
  // The attacker's medallion comes before the defender's, so d_cae marks the second as fallen.
  auto medallas = hijos_de<Medallon>(*primeras[0]);
  ASSERT_EQ(medallas.size(), 2u);
  EXPECT_FALSE(medallas[0]->caida);
  EXPECT_TRUE(medallas[1]->caida);
  EXPECT_EQ(medallas[0]->borde, P::CIAN) << "the player's card is ringed cyan";
  EXPECT_EQ(hijos_de<ui::Button>(*primeras[2]).front()->tooltip, trf("Jugaste %s (%s)", {"Ealdred", tr("Básica")}));
  engine::Event derrota;
  derrota.type = engine::EventType::derrota;
  // The clash row already shows that Lyra fell; the same event with batalla false, for Floots,
  // does add a row.
  derrota.c = d;
  derrota.batalla = true;
  m->_on_evento(derrota);
  EXPECT_EQ(filas(*m->historial_mini).size(), 3u) << "a defeat in battle is told by its clash";
  derrota.c = x;
  derrota.batalla = false;
  m->_on_evento(derrota);
  EXPECT_EQ(hijos_de<IconoHist>(*filas(*m->historial_mini)[0])[0]->tipo, "calavera");
  for (int i = 0; i < 3; ++i) m->_on_evento(e);
  frame();
  auto fin = filas(*m->historial_mini);
  // Seven rows were told in the end: two plays, the clash, the skull and three plays. The strip
  // keeps the newest five, which are three plays, the skull and the clash, so the last one shows
  // the swords.
  ASSERT_EQ(fin.size(), 5u);
  EXPECT_EQ(hijos_de<IconoHist>(*fin[4])[0]->tipo, "espadas") << "the oldest rows went out first";
  (void)g;
}

TEST_F(Pantalla2, ACardsLogLineRaisesANoticeNamingTheCardsItTouches) {
  engine::Game& g = mesa();
  auto& efx = efectos();
  g.players[0].field.clear();
  g.players[1].field.clear();
  al_campo(0, "kael");
  al_campo(1, "lyra");
  int floots = al_campo(1, "floots");
  // The name before the colon has to be a card on the table. The notice drops it, turns to the
  // second person ("Tú roba" becomes "robas") and takes as targets the cards named in the text,
  // here Lyra alone.
  m->_on_log("Kael: Lyra pierde 2 de Fuerza y Tú roba una carta.");
  ASSERT_EQ(efx.avisos.size(), 1u);
  EXPECT_EQ(efx.avisos[0], "Lyra pierde 2 de Fuerza y robas una carta.");
  ASSERT_EQ(efx.objetivos[0].size(), 1u);
  EXPECT_NE(efx.objetivos[0][0], floots);
  // Four ways to be no card's line: a name that is not on the table, no colon, a very long text
  // before the colon, and nothing before it.
  for (const std::string l : {"Mire: sin carta en la mesa.", "Kael sin dos puntos.",
                              "Un nombre de carta larguísimo que no existe en la mesa: texto", ": vacío"})
    m->_on_log(l);
  EXPECT_EQ(efx.avisos.size(), 1u) << "only lines of a card on the table";
  m->anim_speed = 0.005;
  // Kael is on the table, so this line would raise a notice at normal speed; the low anim_speed is
  // what stops it.
  m->_on_log("Kael: otra vez.");
  EXPECT_EQ(efx.avisos.size(), 1u) << "no notices without animations";
}

TEST_F(Pantalla2, TheDescriptionOfABasicTellsWhatItsEliteGains) {
  engine::Game& g = mesa();
  const engine::CardData* elegida = nullptr;
  // Searches the catalogue for a card that fits instead of naming one, so the test does not hang
  // on a single card's data. The first effect needs an ability, because the expected sentence
  // names it.
  for (const engine::CardData* c : g.db->all())
    if (c->tipo == engine::Tipo::Unidad && c->elite && c->basica && !c->efectos.empty() && !c->efectos[0].habilidad.empty()) {
      elegida = c;
      break;
    }
  ASSERT_NE(elegida, nullptr);
  int b = g.new_card(elegida->id, 0, false), e = g.new_card(elegida->id, 0, true);
  std::string basica = m->_detail_text(g.card(b)), elite = m->_detail_text(g.card(e));
  std::string linea = trf("La versión Élite gana %s.", {tr(elegida->efectos[0].habilidad)});
  EXPECT_NE(basica.find(linea), std::string::npos) << basica;
  EXPECT_EQ(elite.find(linea), std::string::npos);
  EXPECT_NE(basica.find("Fuerza: [b]"), std::string::npos);
  EXPECT_EQ(basica.rfind("[b][font_size=18]" + elegida->nombre + "[/font_size][/b]\n", 0), 0u);
}

TEST_F(Pantalla2, TheGraveyardOverlayScrollsSevenWideAndTwoRowsHigh) {
  engine::Game& g = mesa();
  // Fifteen cards in rows of seven make 7 + 7 + 1, three rows where two show, so the list has to
  // scroll.
  for (int i = 0; i < 15; ++i) g.players[1].grave.push_back(g.new_card("lyra", 1, false));
  m->_show_grave(1);
  ASSERT_NE(m->grave_ov.get(), nullptr);
  auto listas = hijos_de<ui::ScrollContainer>(*m->grave_ov.get());
  ASSERT_EQ(listas.size(), 1u);
  auto* lista = listas[0];
  EXPECT_EQ(lista->custom_minimum_size, Vec2(7 * 128 + 20, 2 * 182));
  EXPECT_EQ(hijos_de<CardView>(*lista).size(), 15u);
  m->_show_grave(0);
  frame();
  auto textos = hijos_de<ui::Label>(*m->grave_ov.get());
  ASSERT_GE(textos.size(), 2u);
  EXPECT_EQ(textos[0]->text(), trf("Tu Cementerio (%d)", {0}));
  EXPECT_EQ(textos[1]->text(), tr("Vacío"));
  int abiertos = 0;
  for (auto& ch : m->children()) abiertos += ch->name == "Cementerio" && !ch->is_queued_for_deletion();
  EXPECT_EQ(abiertos, 1) << "one overlay at a time";
}

TEST_F(Pantalla2, TheRivalDeckIsImportedUnderAFreeNameAndAFailedSaveSaysSo) {
  mesa();
  m->partida_real = true;
  Json base = Mazos::aleatorio();
  // The suffix " (IA)" is dropped and the first free number from 2 is added. "Furia (IA)" meets
  // "Furia" and "Furia 2" and becomes "Furia 3"; "Alba" becomes "Alba 2" although the player owns
  // no deck, because a starter deck has that name.
  struct Caso {
    std::string rival;
    std::vector<std::string> propios;
    std::string guardado;
  } casos[] = {
      {"Furia (IA)", {"Furia", "Furia 2"}, "Furia 3"},
      {"Alba", {}, "Alba 2"},
      {"Mazo de Lyra", {}, "Mazo de Lyra"},
  };
  for (const auto& c : casos) {
    // Emptied for each row, so a deck saved by the row before cannot take the name.
    Perfil::lista_de("mazos") = Json::array();
    for (const auto& n : c.propios) {
      Json p = base;
      p["nombre"] = n;
      Perfil::guardar_mazo(p);
    }
    m->mazo_rival = base;
    m->mazo_rival["nombre"] = c.rival;
    ASSERT_TRUE(m->puede_importar_rival());
    std::string msg = m->importar_mazo_rival();
    EXPECT_TRUE(m->mazo_importado);
    EXPECT_EQ(pj::get_str(Perfil::mazo_propio(c.guardado), "adalid"), pj::get_str(base, "adalid")) << c.guardado;
    // The base deck is random, so whether cards are missing is worked out here and picks which of
    // the two messages to expect.
    std::size_t faltan = Mazos::faltantes(Perfil::mazo_propio(c.guardado)).size();
    EXPECT_EQ(msg, faltan ? trf("Mazo «%s» guardado. Te faltan %d cartas: se ven en gris y podrás jugarlo cuando las "
                                "tengas.",
                                {c.guardado, int(faltan)})
                          : trf("Mazo «%s» guardado en Mis mazos.", {c.guardado}));
  }
  // A profile that cannot be written keeps the deck out and says so.
  std::size_t antes = Perfil::g("mazos").size();
  fs::remove(base_ / "user" / "perfil.json");
  // A directory that is not empty stands where the file belongs, so it can be neither written to
  // nor replaced by a file, and the save fails.
  fs::create_directories(base_ / "user" / "perfil.json" / "ocupado");
  m->mazo_rival["nombre"] = "Otra";
  std::string msg = m->importar_mazo_rival();
  EXPECT_FALSE(m->mazo_importado);
  EXPECT_EQ(msg.find("guardado"), std::string::npos) << msg;
  EXPECT_TRUE(Perfil::mazo_propio("Otra").empty());
  // The deck must be gone from the list in memory too, not just from the disk; otherwise a later
  // save could store it after all.
  EXPECT_EQ(Perfil::g("mazos").size(), antes);
  fs::remove_all(base_ / "user" / "perfil.json");
  // The end screen's button only reads "Mazo importado ✓" after a save.
  Main::DatosFinal d;
  d.boton = "Jugar otra vez";
  d.importar = true;
  fs::create_directories(base_ / "user" / "perfil.json" / "ocupado");
  m->_final_simple(d);
  ui::Button* imp = nullptr;
  for (auto* b : hijos_de<ui::Button>(*m->_final.get()))
    if (b->text() == tr("Importar mazo rival")) imp = b;
  ASSERT_NE(imp, nullptr);
  imp->pressed.emit();
  EXPECT_EQ(imp->text(), tr("Importar mazo rival"));
  EXPECT_FALSE(imp->disabled) << "the player may try again";
  fs::remove_all(base_ / "user" / "perfil.json");
  imp->pressed.emit();
  EXPECT_EQ(imp->text(), tr("Mazo importado ✓"));
  EXPECT_TRUE(imp->disabled);
  // With an empty deck object there is nothing to import, even in a real match.
  m->mazo_rival = Json::object();
  EXPECT_FALSE(m->puede_importar_rival());
}

TEST_F(Pantalla2, TheInspectorTogglesIgnoresRequestsWhileMovingAndListsStatuses) {
  raiz_con_datos({"assets/cards/kael_b.webp", "assets/cards/lyra_b.webp"});
  engine::Game& g = mesa();
  g.players[0].field.clear();
  int k = al_campo(0, "kael"), l = al_campo(0, "lyra");
  engine::CardInst& c = g.card(k);
  // Three statuses at once, set straight on the card, to fix the order in which the info lists
  // them.
  c.damage = 1;
  c.curse = 2;
  c.blind = 1;
  m->_inspect_card(k, nullptr);
  ASSERT_TRUE(m->insp->visible());
  // insp_busy covers the opening movement; requests are dropped until it ends, which is why the
  // test runs 40 frames before it asks for another card.
  EXPECT_TRUE(m->insp_busy);
  m->_inspect_card(l, nullptr);
  EXPECT_TRUE(m->insp->visible()) << "ignored while opening";
  std::string info = m->insp_info->text();
  EXPECT_EQ(info.rfind(trf("Fuerza actual: %d (base %d)", {g.strength(k), c.base}), 0), 0u) << info;
  std::size_t dano = info.find(trf("Daño %d", {1})), maldita = info.find(trf("Maldita -%d", {2})),
              ciega = info.find(tr("Ciega"));
  // find gives npos, the largest size_t, for a text that is missing. Once ciega is known to be
  // found, the two comparisons below also fail if one of the others is missing, so no further
  // checks are needed.
  ASSERT_NE(ciega, std::string::npos) << info;
  EXPECT_LT(dano, maldita);
  EXPECT_LT(maldita, ciega);
  frame(40);
  EXPECT_FALSE(m->insp_busy);
  m->_inspect_card(l, nullptr);
  EXPECT_TRUE(m->insp_busy) << "a second card while open closes the inspector";
  frame(40);
  EXPECT_FALSE(m->insp->visible());
  // A card out of play opens with an empty info line.
  int mano = a_la_mano(0, "lyra");
  m->_inspect_card(mano, nullptr);
  EXPECT_EQ(m->insp_info->text(), "");
  frame(40);
  m->_tiempo_agotado();
  EXPECT_FALSE(m->insp->visible()) << "the time-out shuts it at once";
  EXPECT_FALSE(m->insp_busy);
}

TEST_F(Pantalla2, LifeLossesFlashTheirSideAndTellTheReactionsWhileTheMatchRuns) {
  engine::Game& g = mesa();
  // The tree owns the widget after add_child; reac and m->reac are plain pointers to it, which is
  // why the test sets m->reac to null at the end.
  auto r = std::make_unique<ReaccionesFalsas>();
  auto* reac = r.get();
  m->add_child(std::move(r));
  m->reac = reac;
  // This refresh shows the starting lives; the losses are measured against it by the next one.
  m->_refresh();
  g.players[0].life -= 1;
  g.players[1].life -= 2;
  m->_refresh();
  auto destellos = [&] {
    std::vector<ui::Control*> r;
    for (auto& ch : m->children())
      if (ch->name == "DestelloDaño" && !ch->is_queued_for_deletion()) r.push_back(static_cast<ui::Control*>(ch.get()));
    return r;
  };
  ASSERT_EQ(destellos().size(), 2u) << "both sides at once";
  // The hands reach past the window's edges: each frame is cut to the screen so it shows whole.
  const ui::Rect pantalla{{0, 0}, m->size()};
  for (auto* d : destellos()) {
    EXPECT_EQ(d->rect().intersection(pantalla), d->rect());
    EXPECT_GT(d->size().y, 150.f) << "it still covers the field row and the hand";
  }
  EXPECT_EQ(reac->eventos, (std::vector<std::string>{"humano_dañado", "ia_dañada"}));
  g.players[1].life -= 1;
  // winner is set before the refresh, so the screen sees this loss with the match already decided:
  // the flash still runs but the reactions are not told.
  g.winner = 0;
  frame(10);
  m->_refresh();
  EXPECT_EQ(destellos().size(), 2u) << "a second loss restarts that side's flash instead of stacking one more";
  EXPECT_EQ(reac->eventos.size(), 2u) << "no reaction to the blow that ends the match";
  // 70 frames are 1.17 s, past the 1.03 s (62 frames) counted from the refresh that restarted the
  // flash.
  frame(70);
  EXPECT_TRUE(destellos().empty()) << "each flash frees itself after 1.03 s";
  m->reac = nullptr;
}

TEST_F(Pantalla2, AChatLineGoesOnlineCutTo140Characters) {
  mesa();
  std::vector<Json> enviados;
  m->en_red = true;
  m->enviar_red = [&](const Json& j) { enviados.push_back(j); };
  // Without a limit in the field the 200 letters reach _send_chat, so the cut to 140 is made
  // there.
  m->chat_input->max_length = 0;
  m->chat_input->set_text(std::string(200, 'a') + "  ");
  m->_send_chat();
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(pj::get_str(enviados[0], "t"), "reaccion");
  EXPECT_EQ(pj::get_str(enviados[0], "tipo"), "chat");
  EXPECT_EQ(pj::get_str(enviados[0], "valor"), std::string(140, 'a'));
  EXPECT_EQ(m->chat_input->text(), "");
  m->chat_input->set_text("   ");
  m->_send_chat();
  EXPECT_EQ(enviados.size(), 1u) << "a blank line is not sent";
}

TEST_F(Pantalla2, TheCornersInformationFitsItsLabelAndKeepsTheRivalsHandSize) {
  engine::Game& g = mesa();
  // The rival's two lines wrapped onto three at 12 px and the hand size was cut off; a name too
  // long even at the smallest size ends in an ellipsis on its own line.
  struct Caso {
    const char* mazo;
    bool cortado;
  };
  for (auto [mazo, cortado] : {Caso{"Crepúsculo", false}, Caso{"Las Mil Torres Caídas de Velmora", true}}) {
    SCOPED_TRACE(mazo);
    g.players[1].deck_name = mazo;
    m->_refresh();
    ui::Label& l = *m->opp_info;
    EXPECT_EQ(l.line_count(), 2);
    EXPECT_LE(l.get_minimum_size().y, l.size().y);
    EXPECT_EQ(l.ellipsis, cortado);
    // Checked for the name that fits; the cut one may be wider than its label, which is what the
    // ellipsis is for.
    if (!cortado) EXPECT_LE(l.text_width(), l.size().x);
    EXPECT_LE(m->my_info->get_minimum_size().y, m->my_info->size().y);
  }
}

// The log speaks to the player: where they are the subject the verb and "su" follow, what is
// theirs is "tu", and lines about the rival keep their own persons.
TEST(SegundaPersona, LinesWithThePlayerAsSubjectSpeakToThem) {
  // Pairs of the engine's line and what the player reads. The engine puts the names Tú and IA in
  // third person sentences. A "su" follows its owner and not merely the subject: in "Tú pone una
  // carta de la mano de IA en su mazo" the deck is IA's and stays "su", while with the names
  // exchanged it becomes "tu mazo".
  const std::pair<const char*, const char*> casos[] = {
      {"Yunhae: Tú no podrá jugar cartas de Fuerza 6+ en su próximo turno.",
       "Yunhae: No podrás jugar cartas de Fuerza 6+ en tu próximo turno."},
      {"Solarion: Tú mezcla su mano (2) en su mazo y roba 3.", "Solarion: Mezclas tu mano (2) en tu mazo y robas 3."},
      {"Aqualis: Tú devuelve Peon de su Cementerio al mazo y lo baraja.",
       "Aqualis: Devuelves Peon de tu Cementerio al mazo y lo barajas."},
      {"Celeste: Tú intercambia su mazo con su Cementerio.", "Celeste: Intercambias tu mazo con tu Cementerio."},
      {"Tú omite su efecto DER.", "Omites tu efecto DER."},
      {"Tú se quedó sin cartas en el mazo, la mano y el Campo: pierde la partida.",
       "Te quedaste sin cartas en el mazo, la mano y el Campo: pierdes la partida."},
      {"Tú no puede realizar ninguna acción y pasa.", "No puedes realizar ninguna acción y pasas."},
      {"Talina: Tú pone una carta de la mano de IA en su mazo.", "Talina: Pones una carta de la mano de IA en su mazo."},
      {"Talina: IA pone una carta de la mano de Tú en su mazo.", "Talina: IA pone una carta de tu mano en tu mazo."},
      {"Dado: Tú lanza el dado: sale 4.", "Dado: Lanzas el dado: sale 4."},
      {"Tú se rinde. ¡IA gana la partida!", "Te rindes. ¡IA gana la partida!"},
      {"Yunhae: IA no podrá jugar cartas de Fuerza 6+ en su próximo turno.",
       "Yunhae: IA no podrá jugar cartas de Fuerza 6+ en su próximo turno."},
      {"Lena: IA toma el control de Kael.", "Lena: IA toma el control de Kael."},
      // The player as the owner of what a line names.
      {"Mix roba una carta al azar de la mano de Tú.", "Mix roba una carta al azar de tu mano."},
      {"El Campo de Tú está lleno: Kael va al Cementerio.", "Tu Campo está lleno: Kael va al Cementerio."},
      {"Glaciar agota todas las cartas del Campo de Tú.", "Glaciar agota todas las cartas de tu Campo."},
      {"Pyroclast derrota las 2 cartas Agotadas de Tú.", "Pyroclast derrota las 2 cartas Agotadas tuyas."},
      {"Meaf: la Vida de Tú pasa a ser 4 (igual a la de su rival).", "Meaf: tu Vida pasa a ser 4 (igual a la de tu rival)."},
      {"Meaf: la Vida de IA pasa a ser 4 (igual a la de su rival).", "Meaf: la Vida de IA pasa a ser 4 (igual a la de su rival)."},
      {"Se acabó el tiempo de Tú: se juega al azar.", "Se acabó tu tiempo: se juega al azar."},
  };
  // _second_person is static and takes just the line, so these tests need no screen; the language
  // in force picks the rules.
  for (auto [linea, vista] : casos) EXPECT_EQ(Main::_second_person(linea), vista) << linea;
}

// In English the rules write the player as "You" with the verb of a third person: the log reads it
// as the player's own.
TEST(SegundaPersona, EnglishLinesWithThePlayerAsSubjectTakeItsVerb) {
  ASSERT_TRUE(platform::tr_set_language("en"));
  // The ending follows the verb: "draws" loses the s, "passes" the es, "has" and "is" become
  // "have" and "are", and "cannot" stays. In "You surrenders. AI wins the match!" the second
  // sentence keeps "wins", since its subject is AI.
  const std::pair<const char*, const char*> casos[] = {
      {"You's turn.", "Your turn."},
      {"You draws a card.", "You draw a card."},
      {"You loses 1 Life (direct hit by Nephert). Life: 4", "You lose 1 Life (direct hit by Nephert). Life: 4"},
      {"You attacks with Ealdred (left zone).", "You attack with Ealdred (left zone)."},
      {"You has no cards left to draw.", "You have no cards left to draw."},
      {"You is Swift", "You are Swift"},
      {"You passes.", "You pass."},
      {"Die: You rolls the die: it comes up 4.", "Die: You roll the die: it comes up 4."},
      {"You surrenders. AI wins the match!", "You surrender. AI wins the match!"},
      {"AI plays Lyra.", "AI plays Lyra."},
      {"Mix steals a card at random from You's hand.", "Mix steals a card at random from your hand."},
      {"You cannot pass: you must play a card or attack.", "You cannot pass: you must play a card or attack."},
  };
  for (auto [linea, vista] : casos) EXPECT_EQ(Main::_second_person(linea), vista) << linea;
  // Back to Spanish, which the tests without a language of their own expect.
  platform::tr_set_language("es");
}

// In Portuguese "Você" takes the verb as written; what is the player's reads as theirs, and the
// pronoun is small within a sentence.
TEST(SegundaPersona, PortugueseLinesMakeThePlayersOwnTheirs) {
  ASSERT_TRUE(platform::tr_set_language("pt"));
  // Position matters: "Você" at the start of a sentence keeps its capital, also after a full stop
  // as in "Kael. Você perde", and becomes "você" after a verb. "Turno de Você." turns into "Sua
  // vez." as a whole, while "Turno de IA." is left alone.
  const std::pair<const char*, const char*> casos[] = {
      {"Turno de Você.", "Sua vez."},
      {"Turno de IA.", "Turno de IA."},
      {"Você compra uma carta.", "Você compra uma carta."},
      {"O Campo de Você está cheio: Kael vai para o Cemitério.", "O seu Campo está cheio: Kael vai para o Cemitério."},
      {"Glaciar exaure todas as cartas do Campo de Você.", "Glaciar exaure todas as cartas do seu Campo."},
      {"Talina: IA coloca uma carta da mão de Você no baralho.", "Talina: IA coloca uma carta da sua mão no baralho."},
      {"Meaf: a Vida de Você passa a ser 4 (igual à do rival).", "Meaf: a sua Vida passa a ser 4 (igual à do rival)."},
      {"O tempo de Você acabou: joga-se ao acaso.", "O seu tempo acabou: joga-se ao acaso."},
      {"Pyroclast derrota as 2 cartas Exaustas de Você.", "Pyroclast derrota as 2 cartas Exaustas do seu lado."},
      {"Dado: Você lança o dado: saiu 4.", "Dado: Você lança o dado: saiu 4."},
      {"Lena: IA toma o controle de Kael. Você perde 1 de Vida.", "Lena: IA toma o controle de Kael. Você perde 1 de Vida."},
      {"Verdalen: IA olha a mão de Você.", "Verdalen: IA olha a sua mão."},
      {"Kirsa desafia Você.", "Kirsa desafia você."},
  };
  for (auto [linea, vista] : casos) EXPECT_EQ(Main::_second_person(linea), vista) << linea;
  platform::tr_set_language("es");
}
