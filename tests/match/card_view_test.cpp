// The card widget: sizes, the picture fallback chain down to the text face, presses, badges and
// status texts, the hover lift and which cards tilt.
#include <gtest/gtest.h>

#include "fixture.h"
#include "match/card_view.h"
#include "platform/core/text.h"
#include "platform/ui/input.h"

using namespace match;
using platform::ui::InputEvent;
using platform::ui::MouseButton;

using CardViewTest = MesaTest;

// An explicit width sets the card's size and small then only picks the layout. The height is the
// width times 1.4 with the fraction dropped: 124 x 1.4 = 173.6 gives 173.
TEST_F(CardViewTest, WidthWinsOverSmallButKeepsTheCompactLayout) {
  CardView v;
  OpcionesCarta o;
  o.w = 124;
  o.small = true;
  v.setup(carta("ealdred"), game_.get(), o);
  EXPECT_EQ(v.size(), Vec2(124, 173));
  EXPECT_EQ(v.custom_minimum_size, Vec2(124, 173));
  EXPECT_TRUE(v.opciones().small);
  CardView token;
  // Clears w and small, which would otherwise carry over into the token's options.
  o = {};
  o.ficha = true;
  o.fw = 90;
  token.setup(carta("ealdred"), game_.get(), o);
  EXPECT_EQ(token.size(), Vec2(90, 90));
  ASSERT_NE(token.ficha(), nullptr);
  CardView dominio;
  dominio.setup(carta("yunhae"), game_.get(), o);
  // The same options that made a 90 x 90 token are ignored for a domain, fw included. With w back
  // at 0 it takes the default 104 x 146.
  EXPECT_EQ(dominio.ficha(), nullptr) << "a domain with ficha is an ordinary card";
  EXPECT_EQ(dominio.size(), Vec2(104, 146));
}

TEST_F(CardViewTest, PictureFallsBackToProvisionalOtherVersionThenTextFace) {
  // Swaps in a root holding just these three files and empties the picture caches, so it has to
  // run before the first lookup. Each card made below has at most one file to find, so every
  // fallback is checked by itself and the priority between them is not.
  raiz_con({"assets/cards/ealdred_b.webp", "assets/cards/provisional/kael_e.webp", "assets/cards/granvar_e.webp"});
  auto elite_sin_arte = carta("ealdred", true);
  auto basica_sin_arte = carta("granvar");
  auto provisional = carta("kael", true);
  auto dominio = carta("yunhae");
  // An elite without an "_e" picture shows the basic one, and on the next line a basic card
  // without "_b" shows the elite one.
  EXPECT_EQ(CardView::clave_de(CardView::art_texture(elite_sin_arte, game_.get())), "ealdred_b");
  EXPECT_EQ(CardView::clave_de(CardView::art_texture(basica_sin_arte, game_.get())), "granvar_e");
  EXPECT_EQ(CardView::clave_de(CardView::art_texture(provisional, game_.get())), "provisional/kael_e");
  EXPECT_EQ(CardView::art_texture(dominio, game_.get()), nullptr);
  CardView v;
  // With no picture at all, setup still succeeds and draws the card as text. A borrowed picture,
  // as for the elite below, is enough to avoid that.
  v.setup(dominio, game_.get());
  EXPECT_TRUE(v.cara_de_texto());
  CardView w;
  w.setup(elite_sin_arte, game_.get());
  EXPECT_FALSE(w.cara_de_texto());
}

TEST_F(CardViewTest, AlternateArtInUseWinsAndMissingPicturesAreLookedUpOnce) {
  raiz_con({"assets/cards/alt/orbrok.webp", "assets/cards/orbrok_b.webp"});
  auto c = carta("orbrok");
  int idx = game_->intern("assets/cards/alt/orbrok.webp");
  // carta() returns a copy, so the alternate art is set on the engine's own card and read back
  // from there; changing c would leave that card as it was. The field holds the index of an
  // interned path, not the path itself.
  game_->card(c.uid).arte = std::uint16_t(idx);
  EXPECT_EQ(CardView::clave_de(CardView::art_texture(game_->card(c.uid), game_.get())), "alt/orbrok");
  // A path that does not exist falls back to the catalogue picture.
  game_->card(c.uid).arte = std::uint16_t(game_->intern("assets/cards/alt/nada.webp"));
  EXPECT_EQ(CardView::clave_de(CardView::art_texture(game_->card(c.uid), game_.get())), "orbrok_b");
  // One log line per missing file however often it is asked for.
  int faltas = 0;
  // The sink adds 1 for each log line that names tyra_b, a picture the private root does not hold.
  // It captures a local by reference, so it is removed before the test returns.
  platform::set_log_sink([&](std::string_view l) { faltas += l.find("tyra_b") != std::string_view::npos; });
  auto t = carta("tyra");
  for (int i = 0; i < 3; ++i) CardView::art_texture(t, game_.get());
  platform::set_log_sink(nullptr);
  EXPECT_EQ(faltas, 1);
}

TEST_F(CardViewTest, PressesByButtonAndOptions) {
  // A left press gives either clicked or drag_pressed, never both: drag swaps one for the other. A
  // face-down card still answers a left press but refuses inspection, so its hidden face can't be
  // opened with the right button.
  struct Caso {
    bool drag, face_down;
    int clicks, drags, inspects;
  } casos[] = {{false, false, 1, 0, 1}, {true, false, 0, 1, 1}, {false, true, 1, 0, 0}};
  for (auto& k : casos) {
    auto& v = platform::ui::tree().root().add<CardView>();
    OpcionesCarta o;
    o.drag = k.drag;
    o.face_down = k.face_down;
    v.setup(carta("kael"), game_.get(), o);
    // At the default 104 x 146 the card covers x 100 to 204 and y 100 to 246, so the presses at
    // (150, 150) land inside it.
    v.set_position({100, 100});
    int clicks = 0, drags = 0, inspects = 0;
    v.clicked.connect([&](int) { ++clicks; });
    v.drag_pressed.connect([&](int, CardView*) { ++drags; });
    v.inspected.connect([&](int, CardView*) { ++inspects; });
    frame();
    for (auto b : {MouseButton::Left, MouseButton::Right}) {
      // The press is kept in a variable because its handled flag is read after the tree has
      // dispatched it. The right press on the face-down card is the case where it must be set
      // although no signal fires.
      auto press = InputEvent::mouse_button({150, 150}, b, true);
      platform::ui::tree().input(press);
      EXPECT_TRUE(press.handled) << "presses are consumed whether or not a signal fired";
      platform::ui::tree().input(InputEvent::mouse_button({150, 150}, b, false));
    }
    EXPECT_EQ(clicks, k.clicks) << k.drag << k.face_down;
    EXPECT_EQ(drags, k.drags);
    EXPECT_EQ(inspects, k.inspects);
    // The signal handlers refer to this pass's counters, so the view is freed, and a frame run,
    // before they go out of scope. It also keeps the old card from lying under the next one.
    v.queue_free();
    frame();
  }
}

TEST_F(CardViewTest, StatusTextAndGrantedKeywords) {
  auto c = carta("ealdred");
  c.damage = 2;
  c.curse = 1;
  c.blind = 1;
  c.marcada = true;
  // The parts come in a fixed order with a separator between them. The curse is written as a
  // negative number, while blindness and the mark carry no number.
  EXPECT_EQ(CardView::_status_text(c), "Daño 2 · Maldita -1 · Ciega · Marcada");
  auto limpia = carta("ealdred");
  EXPECT_EQ(CardView::_status_text(limpia), "");
}

TEST_F(CardViewTest, LiftRisesMoreWhenTheRestingCardIsCutByTheBottom) {
  raiz_con({"assets/cards/ealdred_b.webp"});
  platform::ui::tree().set_viewport_size({1600, 900});
  auto& fila = platform::ui::tree().root().add<platform::ui::Control>();
  // The row fills the window, so positions inside it equal window positions.
  fila.set_rect({{0, 0}, {1600, 900}});
  auto& v = fila.add<CardView>();
  OpcionesCarta o;
  o.lift = true;
  v.setup(carta("ealdred"), game_.get(), o);
  // The bottom edge lies 40 px below the visible area.
  v.set_position({100, 900 + 40 - v.size().y});
  frame();
  // The card is 146 high and rests at y 794, so its visible part runs from 794 to 900 and the
  // pointer at (150, 800) is over it.
  platform::ui::tree().input(InputEvent::mouse_motion({150, 800}));
  ASSERT_TRUE(v.lifted());
  // Thirty frames are half a second, enough for the lift to settle. The card goes from y 794 to
  // 754, which brings its hidden 40 px into view.
  frame(30);
  EXPECT_NEAR(v.position().y, 900 + 40 - v.size().y - 40, 0.5) << "rises 40 instead of 16";
  EXPECT_NEAR(v.scale.x, 1.3f, 1e-3);
  EXPECT_EQ(v.z_index, 20);
  // Leaving the card must undo the whole lift, both the height and the drawing order, or it would
  // stay above its neighbours.
  platform::ui::tree().input(InputEvent::mouse_motion({1500, 100}));
  frame(30);
  EXPECT_NEAR(v.position().y, 900 + 40 - v.size().y, 0.5);
  EXPECT_EQ(v.z_index, 0);
}

TEST_F(CardViewTest, OnlyPlainPicturesTilt) {
  raiz_con({"assets/cards/ealdred_b.webp", "assets/cards/ealdred_e.webp", "assets/cards/leonhart_a.webp"});
  // Without the shader files no material can be made at all: use the real shaders.
  fs::path res = platform::paths::resource_root();
  // The link goes into the private root, so raiz_con must have set that root first. Removing the
  // folder in TearDown deletes the link and not the shaders it points to.
  fs::create_directory_symlink(fs::path(LMR_SOURCE_ROOT) / "shaders", res / "shaders");
  // Every case has a picture of its own in the root, so the elite and the leonhart card stay flat
  // because of their kind and not because their art is missing.
  struct Caso {
    std::string id;
    bool elite, inclina;
  } casos[] = {{"ealdred", false, true}, {"ealdred", true, false}, {"leonhart", false, false}};
  for (auto& k : casos) {
    auto& v = platform::ui::tree().root().add<CardView>();
    OpcionesCarta o;
    o.lift = true;
    v.setup(carta(k.id, k.elite), game_.get(), o);
    v.set_position({200, 200});
    frame();
    platform::ui::tree().input(InputEvent::mouse_motion({220, 230}));
    platform::ui::tree().input(InputEvent::mouse_motion({230, 240}));
    // The checks stop at the first null, so a card with no art material, or one without a shader,
    // counts as not tilted.
    bool inclinada = v.material_arte() && v.material_arte()->shader && v.material_arte()->shader->name == "inclinar";
    EXPECT_EQ(inclinada, k.inclina) << k.id << " elite " << k.elite;
    EXPECT_TRUE(v.lifted()) << "every hand card lifts";
    v.queue_free();
    // The next card is placed at the same spot, so the pointer is moved away first and each case
    // starts with an unhovered card.
    platform::ui::tree().input(InputEvent::mouse_motion({1500, 800}));
    frame();
  }
}

TEST_F(CardViewTest, GradePlateOnlyForGradedCopiesSizedByWidth) {
  platform::ui::Control padre;
  auto c = carta("kael");
  CardView::poner_placa(padre, c, 124);
  EXPECT_EQ(padre.child_count(), 0) << "no grade, no plate";
  c.nota = 10.5f;
  // The plate is 0.19 of the card's width high, held between 13 and 40. Width 50 would give 9.5
  // and is raised to 13; 124 gives 23.56; 250 would give 47.5 and is cut to 40.
  struct Caso {
    float w, alto;
  } casos[] = {{50, 13}, {124, 0.19f * 124}, {250, 40}};
  for (auto& k : casos) {
    platform::ui::Control p;
    CardView::poner_placa(p, c, k.w);
    auto* placa = p.find_as<platform::ui::Control>("PlacaNota");
    ASSERT_NE(placa, nullptr);
    EXPECT_FLOAT_EQ(placa->size().y, k.alto);
    // However short the grade's text, the plate stays a little wider than high: at height 13 it is
    // at least 14.95 wide.
    EXPECT_GE(placa->size().x, 1.15f * k.alto);
    EXPECT_EQ(placa->position(), Vec2(0.06f * k.w, 0.06f * k.w));
    // The plate lies on top of the card, so it must let the pointer through to it.
    EXPECT_EQ(placa->mouse_filter, platform::ui::MouseFilter::Ignore);
  }
}
