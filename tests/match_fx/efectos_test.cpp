// Flights, status and life effects headless: the pacer holds of the high flight and the lethal
// hit and how they end, where own draws reveal themselves, the champion cut-in, the ghosts of
// departing cards, life changes and what the full-effects setting leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture.h"
#include "match/card_view.h"
#include "match/widgets.h"
#include "match_fx/formas.h"
#include "match_fx/medallon.h"

using engine::PlayerState;

namespace {
struct FxTest : EfxTest {
  std::vector<match_fx::Volador*> voladores() {
    std::vector<match_fx::Volador*> v;
    for (auto& ch : efx->children())
      if (auto* x = dynamic_cast<match_fx::Volador*>(ch.get()); x && !x->is_queued_for_deletion()) v.push_back(x);
    std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->position().x < b->position().x; });
    return v;
  }
  bool hay_nodo(const std::string& nombre) {
    std::vector<ui::Node*> pila{efx};
    while (!pila.empty()) {
      auto* n = pila.back();
      pila.pop_back();
      if (n->name == nombre && !n->is_queued_for_deletion()) return true;
      for (auto& ch : n->children()) pila.push_back(ch.get());
    }
    return false;
  }
};
}  // namespace

TEST_F(FxTest, HighFlightHoldsThePacerUntilItEndsOrItsCardOrTheLayerIsFreed) {
  auto tex = match::CardView::back_texture(nullptr);
  Rect a{{100, 100}, {70, 98}}, mid{{700, 300}, {200, 280}}, b{{1200, 600}, {70, 98}};
  efx->spawn(efx->_vuelo_alto(tex, tex, a, mid, b, 0.2, 0.3, 0.2, 1.f, match_fx::GOLD, true));
  EXPECT_EQ(efx->retener(), 1);
  durante(0.75);
  EXPECT_EQ(efx->retener(), 0);
  EXPECT_TRUE(voladores().empty());
  // The flying card freed mid-flight gives the hold back at once.
  efx->spawn(efx->_vuelo_alto(tex, tex, a, mid, b, 0.2, 0.3, 0.2, 1.f, match_fx::GOLD, true));
  durante(0.1);
  ASSERT_EQ(voladores().size(), 1u);
  voladores()[0]->queue_free();
  frame(2);
  EXPECT_EQ(efx->retener(), 0);
  // The layer freed mid-flight ends the flight with it, and the hold it took is not given back to
  // a layer that is gone.
  efx->spawn(efx->_vuelo_alto(tex, tex, a, mid, b, 0.2, 0.3, 0.2, 1.f, match_fx::GOLD, true));
  durante(0.1);
  ui::Weak<ui::Control> capa(efx);
  m->efx = nullptr;
  efx->queue_free();
  durante(1.0);
  EXPECT_FALSE(capa.valid());
}

// The high flight's veil darkens all of the window: it fades in and out in steps on a third of the
// frames (every step draws the whole window again), reaches its full shade while the card is held
// in the middle and goes with the flight.
TEST_F(FxTest, HighFlightVeilFadesInStepsOnAThirdOfTheFrames) {
  auto tex = match::CardView::back_texture(nullptr);
  Rect a{{100, 100}, {70, 98}}, mid{{700, 300}, {200, 280}}, b{{1200, 600}, {70, 98}};
  efx->spawn(efx->_vuelo_alto(tex, tex, a, mid, b, 0.3, 0.3, 0.3, 1.f, match_fx::GOLD, true));
  match_fx::Capa* velo = nullptr;
  for (auto& ch : efx->children())
    if (auto* c = dynamic_cast<match_fx::Capa*>(ch.get())) velo = c;
  ASSERT_NE(velo, nullptr);
  ui::Weak<ui::Control> w(velo);
  std::vector<float> tonos{velo->modulate.a};
  for (int f = 0; f < 80 && w.valid(); ++f) {
    frame(1);
    if (w.valid() && w.get()->modulate.a != tonos.back()) tonos.push_back(w.get()->modulate.a);
  }
  EXPECT_FALSE(w.valid()) << "the veil goes with the flight";
  ASSERT_GE(tonos.size(), 6u) << "still a fade";
  // 0.3 s in and 0.4 s out, at 20 steps a second at most (and the last value of each fade).
  EXPECT_LE(tonos.size(), std::size_t(1 + 6 + 1 + 8 + 1));
  EXPECT_FLOAT_EQ(*std::max_element(tonos.begin(), tonos.end()), 0.32f);
  EXPECT_FLOAT_EQ(tonos.back(), 0.f);
}

// While the revealed card is held in the middle it swells a little and its glint fades behind it:
// both slow, so once the glint has nearly grown (every frame until then) they change on a third of
// the frames at most, and end on their last values.
TEST_F(FxTest, HeldRevealSwellsAndItsGlintFadesInSteps) {
  auto tex = match::CardView::back_texture(nullptr);
  Rect a{{100, 100}, {70, 98}}, mid{{700, 300}, {200, 280}}, b{{1200, 600}, {70, 98}};
  efx->spawn(efx->_vuelo_alto(tex, tex, a, mid, b, 0.2, 0.8, 0.2, 1.f, match_fx::GOLD, false));
  durante(0.2);
  match_fx::CuadroShader* glint = nullptr;
  for (auto& ch : efx->children())
    if (auto* q = dynamic_cast<match_fx::CuadroShader*>(ch.get()); q && q->name == "destello") glint = q;
  ASSERT_NE(glint, nullptr);
  ASSERT_EQ(voladores().size(), 1u);
  auto* card = voladores()[0];
  auto mat = glint->draw_material;
  auto leer = [&mat](const char* k) { return std::get<float>(*mat->get(k)); };
  ui::Weak<ui::Control> wg(glint);
  std::vector<float> escalas{card->scale.x}, fuerzas;
  int creciendo = 0, cola = 0;
  float fuerza = leer("fuerza");
  for (int f = 0; f < 47; ++f) {  // the hold, 0.8 s
    frame(1);
    if (card->scale.x != escalas.back()) escalas.push_back(card->scale.x);
    if (!wg.valid()) continue;
    bool crece = leer("escala") < 0.98f;
    if (crece) {
      ++creciendo;
      EXPECT_NE(leer("fuerza"), fuerza) << "the glint fades every frame while it grows (frame " << f << ")";
    } else {
      ++cola;
      if (leer("fuerza") != fuerza) fuerzas.push_back(leer("fuerza"));
    }
    fuerza = leer("fuerza");
  }
  EXPECT_GE(creciendo, 4);
  ASSERT_GE(cola, 15);
  EXPECT_GE(fuerzas.size(), 4u) << "still a fade";
  EXPECT_LE(fuerzas.size(), std::size_t(cola / 3 + 2));
  EXPECT_GE(escalas.size(), 6u) << "still a swell";
  EXPECT_LE(escalas.size(), std::size_t(1 + 47 / 3 + 2));
  EXPECT_FLOAT_EQ(escalas.back(), 1.03f);
}

// The change of cycle's wave of light covers most of the table: it crosses it in steps on a third
// of the frames (every step draws the table again, as the tints fading with it do), one way by day
// and the other by night, and goes at its end.
TEST_F(FxTest, CycleWaveCrossesTheTableInStepsOnAThirdOfTheFrames) {
  for (bool dia : {true, false}) {
    SCOPED_TRACE(dia ? "day" : "night");
    efx->_ola_ciclo(dia);
    match_fx::Degradado* ola = nullptr;
    for (auto& ch : efx->children())
      if (auto* d = dynamic_cast<match_fx::Degradado*>(ch.get()); d && !d->is_queued_for_deletion()) ola = d;
    ASSERT_NE(ola, nullptr);
    ui::Weak<ui::Control> w(ola);
    const float ancho = ola->size().x / 0.7f;  // the table's
    std::vector<float> xs{ola->position().x};
    int cuadros = 0;
    for (; cuadros < 200 && w.valid(); ++cuadros) {
      frame(1);
      if (w.valid() && w.get()->position().x != xs.back()) xs.push_back(w.get()->position().x);
    }
    EXPECT_FALSE(w.valid()) << "the wave goes at its end";
    ASSERT_GE(xs.size(), 10u) << "still a motion";
    EXPECT_LE(xs.size(), std::size_t(1 + cuadros / 3 + 1));
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] > xs[i - 1], dia) << "step " << i;
    EXPECT_GT(std::abs(xs.back() - xs.front()), 0.9f * 1.7f * ancho) << "from off one side of the table to the other";
  }
}

TEST_F(FxTest, ChampionCutInGivesTheHoldBackWhenItsOverlayIsFreed) {
  int c = poner("leonhart", 1, &PlayerState::field);
  refrescar();
  efx->spawn(efx->corte_adalid(c));
  frame(2);
  ASSERT_EQ(efx->retener(), 1);
  ASSERT_TRUE(hay_nodo("CorteAdalid"));
  durante(0.5);
  for (auto& ch : efx->children())
    if (ch->name == "CorteAdalid") ch->queue_free();
  durante(0.8);
  EXPECT_EQ(efx->retener(), 0) << "the band's close is skipped and the hold given back";
}

TEST_F(FxTest, OwnDrawsRevealSideBySideCentredAsAGroup) {
  for (int n : {1, 2, 3, 4}) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    refrescar();
    for (int i = 0; i < n; ++i) poner("elara", 0, &PlayerState::hand);
    refrescar(1);
    // By 0.9 s every card of a burst of three or fewer stands in the middle of the screen.
    durante(0.9);
    float h = std::min(0.36f * 900.f, 330.f), w = 0.716f * h;
    auto vs = voladores();
    if (n <= 3) {
      EXPECT_GT(efx->retener(), 0);
      ASSERT_EQ(int(vs.size()), n);
      for (int i = 0; i < n; ++i) {
        Vec2 c = vs[std::size_t(i)]->position() + vs[std::size_t(i)]->size() * 0.5f;
        EXPECT_NEAR(c.x, 800.f + (float(i) - float(n - 1) * 0.5f) * (w + 18), 1.5f) << i;
        EXPECT_NEAR(c.y, 0.47f * 900, 1.5f);
        EXPECT_NEAR(vs[std::size_t(i)]->size().y, h, 1.5f);
      }
    } else {
      EXPECT_EQ(efx->retener(), 0) << "four cards fly straight to the hand";
      for (auto* v : vs) EXPECT_LT(v->size().y, 200.f);
    }
    durante(1.5);
    EXPECT_EQ(efx->retener(), 0);
    EXPECT_TRUE(voladores().empty());
  }
}

TEST_F(FxTest, RivalAdalidEntersWithTheCutInOnlyWithFullEffects) {
  for (bool completos : {true, false}) {
    SCOPED_TRACE(completos);
    TearDown();
    SetUp();
    Ajustes::efectos_completos = completos;
    int c = poner("leonhart", 1, &PlayerState::hand);
    refrescar();
    quitar(g().players[1].hand, c);
    g().players[1].field.push_back(c);
    refrescar();
    EXPECT_EQ(hay_nodo("CorteAdalid"), completos);
    EXPECT_EQ(efx->retener(), 1) << "the cut-in or the centre reveal holds the pacer";
    durante(0.6);
    // Without full effects the card is in the middle of the screen by now; with them, the band.
    bool en_medio = false;
    for (auto* v : voladores()) en_medio = en_medio || v->size().y > 250;
    EXPECT_EQ(en_medio, !completos);
    durante(2.5);
    EXPECT_EQ(efx->retener(), 0);
    EXPECT_FALSE(efx->oculta("field:" + std::to_string(c)));
  }
}

TEST_F(FxTest, DepartingGhosts) {
  struct Caso {
    const char* nombre;
    bool zona;  // dies from a battle zone (square token rect) or from the hand row of a seat
    bool cementerio;
    const char* fantasma;
  } casos[] = {
      {"a token to the graveyard dissolves off screen", true, true, "FantasmaFicha"},
      {"a token sent back to the deck rises and fades", true, false, "Ficha"},
  };
  for (auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TearDown();
    SetUp();
    int c = poner("marina", 0, &PlayerState::field);
    refrescar();
    quitar(g().players[0].field, c);
    if (caso.cementerio)
      g().players[0].grave.push_back(c);
    else
      g().players[0].deck.push_back(c);
    refrescar(1);
    EXPECT_TRUE(hay_nodo(caso.fantasma));
    EXPECT_EQ(efx->huecos().size(), caso.cementerio ? 1u : 0u);
    durante(2.0);
    EXPECT_FALSE(hay_nodo(caso.fantasma));
    EXPECT_TRUE(efx->huecos().empty());
  }
}

TEST_F(FxTest, LifeToZeroIsTheLethalHitAndToOneANumber) {
  g().players[0].life = -3;
  refrescar();
  g().players[1].life = 1;
  refrescar();
  EXPECT_EQ(efx->retener(), 0);
  EXPECT_EQ(platform::loop().time_scale, 1.0);
  EXPECT_TRUE(hay_nodo("Texto")) << "the lost points rise beside the heart";
  g().players[1].life = 0;
  refrescar();
  EXPECT_EQ(efx->retener(), 1);
  EXPECT_DOUBLE_EQ(platform::loop().time_scale, 0.3);
  // The slow motion lasts 0.5 s of real time and eases back over 0.12 s.
  durante(0.7);
  EXPECT_DOUBLE_EQ(platform::loop().time_scale, 1.0);
  EXPECT_EQ(efx->retener(), 1);
  durante(0.85);
  EXPECT_EQ(efx->retener(), 0) << "the hold ends 1.5 s of real time after the hit";
  EXPECT_EQ(m->opp_life_orb->modulate.a, 0.f) << "the heart burst and stays invisible";
  // A gain never strikes, whatever the total.
  g().players[0].life = -1;
  refrescar();
  EXPECT_EQ(efx->retener(), 0);
}

TEST_F(FxTest, SlowMotionEndsEvenWhenTheLayerGoesMidHit) {
  refrescar();
  g().players[0].life = 0;
  refrescar();
  ASSERT_LT(platform::loop().time_scale, 1.0);
  m->efx = nullptr;
  efx->queue_free();
  frame(2);
  durante(0.7);
  EXPECT_DOUBLE_EQ(platform::loop().time_scale, 1.0);
}

TEST_F(FxTest, WithoutFullEffectsShapesAndTextsStayParticlesGo) {
  for (bool completos : {true, false}) {
    SCOPED_TRACE(completos);
    TearDown();
    SetUp();
    Ajustes::efectos_completos = completos;
    if (auto* motas = m->find("Motas")) motas->queue_free();
    int c = poner("marina", 0, &PlayerState::field);
    refrescar();
    g().card(c).curse = 1;
    g().players[0].life = 8;
    refrescar();
    frame(5);
    EXPECT_EQ(efx->particulas_vivas() > 0, completos);
    EXPECT_TRUE(hay_nodo("Texto"));
    EXPECT_TRUE(hay_nodo("Glifo"));
    EXPECT_TRUE(hay_nodo("Ring"));
  }
}

TEST_F(FxTest, CardHitWithoutARectShowsNothing) {
  int c = g().new_card("marina", 0, false);
  efx->golpe_carta(c, "-2");
  efx->_curse(c);
  EXPECT_FALSE(hay_nodo("Texto"));
  EXPECT_FALSE(hay_nodo("Glifo"));
}

TEST_F(FxTest, ARisingTextFitsItsLabelSoADomainsNameStaysInItsZone) {
  struct Caso {
    const char* texto;
    int tam;
    bool menor;
  };
  const Rect listo = m->boton_listo->global_rect();
  for (auto [texto, tam, menor] : {Caso{"-1", 40, false}, Caso{"TEMPLO DE LUMINARIA", 30, true},
                                   Caso{"FOSA DE LOS MIL CUSTODIOS", 30, true}}) {
    SCOPED_TRACE(texto);
    for (int z = 0; z < 2; ++z)
      for (int k = 0; k < 2; ++k) {
        // Where a Domain entering the zone floats its name.
        Rect fondo = m->dom_fondos[std::size_t(z)][std::size_t(k)]->global_rect();
        auto* l = efx->flotar(fondo.center() - Vec2(0, 10), texto, platform::gfx::Color(1, 1, 1, 1), tam, 0);
        EXPECT_EQ(l->size(), Vec2(240.f, 54.f)) << "the label keeps its size";
        EXPECT_EQ(l->font_size < tam, menor);
        EXPECT_LE(l->line_count(), 2);
        float media = l->text_width() / 2 + l->outline_size;
        Rect escrito{{l->rect().center().x - media, l->rect().top()}, {2 * media, l->size().y}};
        Rect zona = m->_zonas_sb[std::size_t(z)]->global_rect();
        EXPECT_EQ(escrito.intersection(zona), escrito) << "inside its zone";
        EXPECT_FALSE(escrito.intersects(listo)) << "clear of the LISTO medallion";
      }
    durante(2);  // the texts go, so that the next ones start where they are put
  }
}

TEST_F(FxTest, RisingTextsOnOneCardStartApartAndStayApart) {
  int c = poner("marina", 0, &PlayerState::field);
  refrescar();
  auto escrito = [&](const ui::Label& l) {
    float media = l.text_width() / 2 + l.outline_size, alto = l.used_font().line_height(l.font_size) / 2;
    Vec2 centro = efx->_node_rect(&l).center();
    return Rect{centro - Vec2(media, alto), {2 * media, 2 * alto}};
  };
  // A victory ability's name, then the damage it does to the same card in that frame.
  efx->habilidad(c, engine::EffType::VIC);
  efx->golpe_carta(c, "-3");
  std::vector<match_fx::Texto*> textos;
  for (auto& ch : efx->children())
    if (auto* t = dynamic_cast<match_fx::Texto*>(ch.get())) textos.push_back(t);
  ASSERT_EQ(textos.size(), 2u);
  ui::Weak<ui::Control> a(textos[0]), b(textos[1]);
  for (int i = 0; i < 70 && a.valid() && b.valid(); ++i) {
    EXPECT_FALSE(escrito(*textos[0]).intersects(escrito(*textos[1]))) << "frame " << i;
    frame(1);
  }
  // Texts side by side (a clash's two strengths) keep the places they were given.
  Rect r = efx->card_rect(c);
  auto* izq = efx->flotar(r.center() - Vec2(90, 0), "5", match_fx::GOLD, 30);
  auto* der = efx->flotar(r.center() + Vec2(90, 0), "3", match_fx::GOLD, 30);
  EXPECT_FLOAT_EQ(izq->rect().center().y, r.center().y);
  EXPECT_FLOAT_EQ(der->rect().center().y, r.center().y);
}

// Notices of abilities that resolve in one step (two triggers of one card, or of neighbours in a
// row) stand apart however many lines each one wraps to, in the order they came.
TEST_F(FxTest, NoticesShownAtOnceDoNotCoverEachOther) {
  const std::string largo = "tus aliados obtienen +1 de Fuerza permanente hasta el final de la partida y robas una carta.";
  const std::string corto = "robas una carta.";
  struct Caso {
    int lado, segunda;  // the seat of the cards; 0: the same card speaks twice, 1: its neighbour
    std::vector<std::string> textos;
  };
  for (const auto& [lado, segunda, textos] :
       {Caso{0, 0, {largo, corto}}, Caso{0, 1, {largo, corto, corto}}, Caso{1, 1, {largo, corto}},
        Caso{1, 0, {corto, largo, corto}}}) {
    SCOPED_TRACE(testing::Message() << "seat " << lado << " card " << segunda << " first " << textos[0].size());
    for (auto& ps : g().players) ps.field.clear();
    int a = poner("marina", lado, &PlayerState::field), b = poner("elara", lado, &PlayerState::field);
    refrescar();
    for (std::size_t i = 0; i < textos.size(); ++i) efx->aviso_efecto(i % 2 && segunda ? b : a, textos[i], {});
    frame(4);
    std::vector<Rect> vistos;
    for (auto& ch : efx->children())
      if (ch->name == "Aviso" && !ch->is_queued_for_deletion()) vistos.push_back(ch->as_control()->rect());
    ASSERT_EQ(vistos.size(), textos.size());
    for (std::size_t i = 0; i < vistos.size(); ++i)
      for (std::size_t j = i + 1; j < vistos.size(); ++j) EXPECT_FALSE(vistos[i].intersects(vistos[j])) << i << " " << j;
    // One card's notices read in the order they came: the first stands nearest the card.
    float cy = efx->card_rect(a).center().y;
    if (!segunda)
      for (std::size_t i = 0; i + 1 < vistos.size(); ++i)
        EXPECT_LT(std::abs(vistos[i].center().y - cy), std::abs(vistos[i + 1].center().y - cy)) << i;
    durante(5);  // they go before the next case
  }
}

// A notice placed just past another may still touch it by a rounding error of the sum that places
// it: it stands there once, and the game goes on (it moved to the same place for ever, the table
// frozen mid-match).
TEST_F(FxTest, ANoticeThatTouchesItsNeighbourByARoundingErrorIsPlacedOnce) {
  int a = poner("marina", 0, &PlayerState::field);
  refrescar();
  auto ultimo = [&]() -> ui::Control* {
    ui::Control* r = nullptr;
    for (auto& ch : efx->children())
      if (ch->name == "Aviso" && !ch->is_queued_for_deletion()) r = ch->as_control();
    return r;
  };
  efx->aviso_efecto(a, "robas una carta.", {});
  frame(4);
  ui::Control* primero = ultimo();
  ASSERT_NE(primero, nullptr);
  efx->aviso_efecto(a, "tus aliados obtienen +1 de Fuerza permanente.", {});
  frame(1);
  ui::Control* segundo = ultimo();
  ASSERT_NE(segundo, primero);
  Vec2 s = glm::max(segundo->size(), segundo->combined_minimum_size());
  const bool abajo = efx->card_rect(a).center().y < efx->size().y * 0.5f;
  // Nudge the first notice, a float step at a time, and the second one's height, to where the
  // second one, put past the first, touches it.
  const Rect q0 = primero->rect();
  Rect q = q0;
  bool hallado = false;
  for (int j = 0; j < 200000 && !hallado; ++j) {
    s.y += 0.0013f;
    q = q0;
    for (int i = 0; i < 64 && !hallado; ++i) {
      q.pos.y = std::nextafter(q.pos.y, abajo ? 1e9f : -1e9f);
      float y = abajo ? q.bottom() + 6 : q.top() - s.y - 6;
      hallado = Rect{{q.pos.x, y - 6}, {s.x, s.y + 12}}.intersects(q);
    }
  }
  ASSERT_TRUE(hallado);
  primero->set_position(q.pos);
  segundo->set_custom_minimum_size(s);
  frame(3);
  EXPECT_LT(segundo->rect().intersection(primero->rect()).size.y, 0.01f) << "placed past the first";
}

// The keywords a card gains rise over it in the player's language ("+Fury", not "+Furia").
TEST_F(FxTest, GainedKeywordsRiseInThePlayersLanguage) {
  int c = poner("marina", 0, &PlayerState::field);
  refrescar();
  ASSERT_TRUE(platform::tr_set_language("en"));
  efx->_kw(c, {engine::Kw::Furia, engine::Kw::Desafio});
  platform::tr_set_language("es");
  std::vector<std::string> textos;
  for (auto& ch : efx->children())
    if (auto* t = dynamic_cast<match_fx::Texto*>(ch.get())) textos.push_back(t->text());
  EXPECT_EQ(textos, std::vector<std::string>{"+Fury, Challenge"});
}

// A lit cycle medallion only pulses, turns its sun's rays and twinkles its stars, slowly: by day and
// by night it is drawn again on a third of the frames.
TEST_F(FxTest, LitMedallionMovesOnAThirdOfTheFrames) {
  for (bool dia : {true, false}) {
    SCOPED_TRACE(dia ? "day" : "night");
    auto& med = ui::tree().root().add<match_fx::MedallonCiclo>();
    med.set_size({110, 110});
    med.dia = dia;
    med.encendido = 1;
    frame(2);
    int c = cuadros_cambiados(med, 60);
    EXPECT_GE(c, 15) << "still moving";
    EXPECT_LE(c, 21);
    med.queue_free();
    frame(1);
  }
}
