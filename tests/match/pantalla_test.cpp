// The match screen headless: the choice of mode, the autoplay run to its end, the table's places
// on desktop and phones, table and token lights, the chat badge and drawer, domain backdrops.
#include <gtest/gtest.h>

#include <regex>

#include "fixture.h"
#include "match/entrega.h"
#include "match/main_screen.h"
#include "platform/core/text.h"
#include "platform/fx/nodes.h"

using namespace match;
namespace ui = platform::ui;

namespace {
// A screen that builds its table but starts no mode.
class Quieta : public Main {
 public:
  // Builds the nodes without choosing a mode, so no match runs and changes the table while a test
  // reads it.
  void ready() override { preparar(); }
};

struct PantallaTest : MesaTest {
  // The hand-off flags and forced features are static and outlive the screen, so they are cleared
  // here or the next test would start in a mode or layout it did not ask for.
  void TearDown() override {
    MainMenu::modo_red = MainMenu::tutorial_mode = false;
    platform::features::clear_forced();
    MesaTest::TearDown();
  }
  template <typename T = Quieta>
  T& pantalla() {
    // The tree owns the screen, and the reference stays valid until the screen is freed or the
    // tree is reset in TearDown. Window size, options and forced features that matter while the
    // table is built must be set before this call.
    auto& m = ui::tree().root().add<T>();
    frame(2);
    return m;
  }
};
}  // namespace

TEST_F(PantallaTest, ModeChoiceAndWhichHandOffFlagsAreCleared) {
  // Autoplay wins over the network match, which wins over the tutorial, and an ordinary match is
  // what remains. Autoplay leaves both flags as they were. The network choice clears only its own
  // flag, so a pending tutorial survives it.
  struct Caso {
    bool autoplay, red, tutorial;
    std::string modo;
    bool red_despues, tutorial_despues;
  } casos[] = {
      {true, true, true, "autoplay", true, true},
      {false, true, true, "red", false, true},
      {false, false, true, "tutorial", false, false},
      {false, false, false, "partida", false, false},
  };
  for (auto& c : casos) {
    // The flags in the second list must not affect the choice; only --autoplay does. Both static
    // flags are set again on each pass because elegir_modo may have cleared them.
    platform::options::set(c.autoplay ? std::vector<std::string>{"--autoplay"} : std::vector<std::string>{"--promo", "--quit"});
    MainMenu::modo_red = c.red;
    MainMenu::tutorial_mode = c.tutorial;
    EXPECT_EQ(Main::elegir_modo(), c.modo);
    EXPECT_EQ(MainMenu::modo_red, c.red_despues) << c.modo;
    EXPECT_EQ(MainMenu::tutorial_mode, c.tutorial_despues) << c.modo;
  }
}

TEST_F(PantallaTest, AutoplayPlaysToTheEndAndReportsTheWinner) {
  platform::options::set({"--autoplay", "--quit"});
  // Capture starts before the screen exists, so nothing the run prints is missed, and ends before
  // the result is checked.
  testing::internal::CaptureStdout();
  auto& m = pantalla<Main>();
  ASSERT_NE(m.game, nullptr);
  EXPECT_DOUBLE_EQ(m.anim_speed, 0.02);
  // The limit is 36000 frames, 600 s of simulated time, so a match that never finishes fails the
  // test and doesn't hang it.
  for (int i = 0; i < 60 * 600 && !platform::loop().quit_requested(); ++i) frame();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(platform::loop().quit_requested()) << "the run ends and quits";
  EXPECT_EQ(platform::loop().exit_code(), 0);
  std::smatch r;
  // The match results point into out, so that string must stay alive and unchanged while r is
  // read.
  ASSERT_TRUE(std::regex_search(out, r, std::regex("AUTOPLAY FIN: ganador (\\d) rondas (\\d+)\n"))) << out;
  EXPECT_EQ(std::stoi(r[1]), m.game->winner);
  EXPECT_EQ(std::stoi(r[2]), m.game->round_num);
  EXPECT_EQ(m.game->players[0].nombre, "IA Alba");
  EXPECT_GT(m.rebuilds, 10u);
  // The finished table stays built from the last state.
  EXPECT_EQ(m.my_life->text(), std::to_string(std::max(m.game->players[0].life, 0)));
  // The label must agree with the engine's deck after the last move, which shows that the final
  // state was drawn.
  EXPECT_EQ(m.pile_labels[1]->cantidad, int(m.game->players[1].deck.size()));
}

TEST_F(PantallaTest, TablePlacesOnDesktop) {
  ui::tree().set_viewport_size({1920, 1080});
  auto& m = pantalla();
  // Half the spare room on each axis: (1920 - 1600) / 2 = 160 and (1080 - 900) / 2 = 90. The
  // places below are relative to the table, so they stay the same at any window size on desktop.
  EXPECT_EQ(m.mesa->position(), Vec2(160, 90)) << "centred, never scaled";
  EXPECT_EQ(m.mesa->scale, Vec2(1, 1));
  EXPECT_EQ(m.deck_piles[1]->position(), Vec2(1424, 44));
  EXPECT_EQ(m.deck_piles[0]->position(), Vec2(1424, 610));
  EXPECT_EQ(m.grave_btns[0]->position(), Vec2(1388, 568));
  EXPECT_EQ(m.agot_btns[1]->position(), Vec2(1494, 212));
  // Before the first rebuild (through the whole opening) the counters read 0, never a format mark.
  EXPECT_EQ(m.grave_btns[0]->text(), "Cementerio 0");
  EXPECT_EQ(m.agot_btns[1]->text(), "Agotadas 0");
  EXPECT_EQ(m.boton_listo->rect(), (Rect{{680, 294}, {240, 240}}));
  EXPECT_EQ(m.opp_avatar->rect(), (Rect{{16, 22}, {92, 92}}));
  EXPECT_EQ(m.my_life_orb->rect(), (Rect{{72, 844}, {46, 42}}));
  EXPECT_EQ(m.zone_boxes[1][0]->rect(), zona_slot(1, 0));
  // The glow for this drop target must lie exactly on the lower domain place of zone 1, the (1186,
  // 443) that dom_pos(1, 1) gives.
  EXPECT_EQ(m.brillos.at("dom1")->rect(), (Rect{{1186, 443}, {78, 108}}));
  // The text wraps and makes the panel higher. After a few frames of layout the panel must have
  // moved up by half its growth, so its middle is measured and not its top.
  m.prompt->set_text("Una indicación bastante larga que ocupa varias líneas en el panel de la derecha.");
  frame(3);
  float medio = m.prompt_panel->position().y + m.prompt_panel->size().y / 2;
  EXPECT_NEAR(medio, MESA_MEDIO, 1.0) << "the prompt panel stays centred on the middle line";
  EXPECT_EQ(m.hist_btn->position(), Vec2(118, 722));
  // The backdrop spans the whole window and not just the 1600 px table.
  EXPECT_EQ(m.fondo_tex->rect().size.x, 1920);
}

TEST_F(PantallaTest, PhoneSpreadMovesTheSideColumnsOutward) {
  platform::features::force("mobile", true);
  ui::tree().set_viewport_size({2000, 900});
  auto& m = pantalla();
  ASSERT_TRUE(m.movil);
  // The spare 200 px on each side times 0.92 gives 184. The rival's avatar goes to 16 - 184 = -168
  // on the table, which is x 32 in the window because the table itself starts at 200.
  float dx = separacion_movil(2000, 0);
  EXPECT_EQ(m.mesa->position(), Vec2(200, 0));
  EXPECT_EQ(m.opp_avatar->position(), Vec2(16 - dx, 22));
  EXPECT_EQ(m.placas[1]->position(), Vec2(46 - dx, 792));
  EXPECT_EQ(m.grave_btns[0]->position(), Vec2(1388 + dx, 568));
  EXPECT_EQ(m.prompt_panel->position().x, 1386 + dx);
  EXPECT_EQ(m.my_hand_row->rect(), mano_movil(dx));
  EXPECT_EQ(m.chat_btn->rect(), (Rect{{10 - dx + 64, 704}, {58, 58}}));
  EXPECT_EQ(m.my_field_row->position(), Vec2(394, 632)) << "the middle stays";
  // A later resize moves the columns from their built places again.
  ui::tree().set_viewport_size({1600, 900});
  frame();
  // At 1600 the shift is 0, so the avatar is back at its built place. Shifting from the current
  // place instead would add up over several resizes.
  EXPECT_EQ(m.opp_avatar->position(), Vec2(16, 22));
  EXPECT_EQ(m.chat_btn->rect(), (Rect{{74, 704}, {58, 58}})) << "phone size and row even without a spread";
}

TEST_F(PantallaTest, AFifthTableLightTakesTheWeakestSlot) {
  auto& m = pantalla();
  // The screen started no mode, so the state that lights need is put in place by hand: the new
  // table, a material without a shader, the art shown and full effects on.
  m.mesa_nueva = true;
  m._mesa_viva_mat = gfx::Material::make(nullptr);
  m.mesa_arte->show();
  Ajustes::efectos_completos = true;
  float fuerzas[4] = {1.0f, 0.5f, 2.0f, 1.5f};
  // Four lights fill the four slots in order. The second, of strength 0.5, is the weakest, which
  // is why slot 1 is expected to be given up.
  for (float f : fuerzas) m.luz_mesa({800, 400}, gfx::Color(1, 0, 0), f, 0.35f, 0.9f);
  frame(3);  // all four rising
  int debil = 1;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(m._luces[std::size_t(i)]->is_valid()) << i;
  EXPECT_EQ(m._slot_luz(), debil);
  m.luz_mesa({300, 300}, gfx::Color(0, 1, 0), 3.f);
  EXPECT_EQ(m._luz_col[std::size_t(debil)], gfx::Color(0, 1, 0));
  frame(3);
  // The old light in this slot was thrown with strength 0.5, so a value above that can only come
  // from the new one of strength 3.
  EXPECT_GT(m._luz_pos[std::size_t(debil)].w, 0.5f) << "the slot now rises toward the new strength";
  // Token lights: at most two alive; the table lights above threw two already.
  EXPECT_EQ(m.luces_fichas_vivas(), 2);
  m.luz_fichas({500, 500}, gfx::Color(1, 1, 1));
  EXPECT_EQ(m.luces_fichas_vivas(), 2) << "a third request is ignored";
  // Eighty frames are about 1.33 s, long enough for the flashes to end and free both places for
  // the next request.
  frame(80);
  EXPECT_EQ(m.luces_fichas_vivas(), 0) << "lights end with their flash";
  m.luz_fichas({500, 500}, gfx::Color(1, 1, 1));
  EXPECT_EQ(m.luces_fichas_vivas(), 1);
}

TEST_F(PantallaTest, ChatBadgeUnreadCountAndEscapedLines) {
  auto& m = pantalla();
  for (int i = 0; i < 10; ++i) m.registrar_chat("Rival", "hola");
  // The count goes on past nine while the badge stops at "9". The badge's parent is what gets
  // shown and hidden, so visibility is checked there.
  EXPECT_EQ(m.chat_sin_leer, 10);
  EXPECT_EQ(m.chat_badge->text(), "9");
  EXPECT_TRUE(m.chat_badge->parent_control()->visible());
  m._abrir_cajon("historial");
  m.registrar_chat("Rival", "otra");
  EXPECT_EQ(m.chat_sin_leer, 11) << "the drawer open on the history still counts unread lines";
  m._abrir_cajon("chat");
  // Only opening the chat tab marks the lines as read; it resets the count and hides the badge.
  EXPECT_EQ(m.chat_sin_leer, 0);
  EXPECT_FALSE(m.chat_badge->parent_control()->visible());
  m.chat_text->clear();
  m.registrar_chat("[color=#ff0000]Falso[/color]", "[b]grito[/b]");
  // If the name or text went in as markup, the tags would be parsed and missing from the plain
  // text. Finding them here proves they were escaped, while the line's own formatting is stripped.
  EXPECT_EQ(ui::bbcode_to_plain(m.chat_text->text()), "[color=#ff0000]Falso[/color]: [b]grito[/b]\n")
      << "an outside name and text show as written";
  // A log line naming a player is shown the same way.
  m.log_text->clear();
  m._on_log("Turno de [b]Ana[/b].");
  EXPECT_EQ(ui::bbcode_to_plain(m.log_text->text()), "Turno de [b]Ana[/b].\n");
}

TEST_F(PantallaTest, DrawerTabsOpenSwitchAndClose) {
  auto& m = pantalla();
  m._abrir_cajon("historial");
  frame(30);
  ASSERT_TRUE(m.cajon->visible());
  EXPECT_EQ(m.cajon->position().x, 0);
  // With the drawer open on another tab, the chat button switches the tab and leaves the drawer
  // open. Pressing the button of the tab already shown closes it.
  m.chat_btn->pressed.emit();
  EXPECT_EQ(m.cajon_actual, "chat");
  EXPECT_TRUE(m.chat_box->visible());
  EXPECT_FALSE(m.log_text->visible());
  EXPECT_TRUE(m.cajon_tabs["chat"]->button_pressed());
  EXPECT_FALSE(m.cajon_tabs["historial"]->button_pressed());
  m.cajon_tabs["chat"]->pressed.emit();
  frame(30);
  EXPECT_FALSE(m.cajon->visible()) << "the shown tab's button closes the drawer";
  // The speed slider sets the animation factor to 2.2 minus its value.
  m.velocidad->set_value(2.0);
  // 2.2 - 2.0 = 0.2, so a higher speed means shorter animations.
  EXPECT_NEAR(m.anim_speed, 0.2, 1e-9);
}

TEST_F(PantallaTest, DomainBackdropsChangeOnlyWithTheDomain) {
  auto& m = pantalla();
  auto dom = carta("yunhae");
  raiz_con({"assets/cards/yunhae_d.webp"}, 120, 168);
  // Shrinks the animations to less than one frame of 1/60 s, so two frames are enough to see the
  // final state.
  m.anim_speed = 0.005;
  m._dom_fondo(0, 1, &dom);
  auto* df = m.dom_fondos[0][1];
  EXPECT_TRUE(df->visible());
  frame(2);
  EXPECT_NEAR(df->modulate.a, 1.f, 1e-3) << "shown within 0.01 s without animations";
  auto* borde = df->find_as<DomBorde>("Borde");
  ASSERT_NE(borde, nullptr);
  EXPECT_EQ(borde->entrada, 0.f);
  EXPECT_EQ(df->mouse_filter, ui::MouseFilter::Stop);
  EXPECT_NE(df->tooltip.find("Yunhae"), std::string::npos);
  // The same domain again does not replay the entrance.
  df->modulate.a = 0.5f;
  m._dom_fondo(0, 1, &dom);
  frame(2);
  EXPECT_EQ(df->modulate.a, 0.5f);
  m.anim_speed = 1.0;
  m._dom_fondo(0, 1, nullptr);
  // Twenty frames are 0.33 s, inside the 0.6 s fade, so the backdrop still shows. Thirty more make
  // 0.83 s, after which it must be hidden.
  frame(20);
  EXPECT_TRUE(df->visible()) << "fading out over 0.6 s";
  frame(30);
  EXPECT_FALSE(df->visible());
  // An empty domain place must not catch presses, so the filter goes back from Stop to Ignore.
  EXPECT_EQ(df->mouse_filter, ui::MouseFilter::Ignore);
}

namespace {
// A screen that counts what a domain backdrop's presses ask for.
class Contadora : public Quieta {
 public:
  int inspecciones = 0, detalles = 0;
  // Both overrides count and do nothing else, so no inspector or detail panel opens over the
  // backdrop and takes the next press.
  void _inspect_card(int, CardView*) override { ++inspecciones; }
  void _show_detail(int) override { ++detalles; }
};
}  // namespace

TEST_F(PantallaTest, DomainBackdropTapShowsDetailsAndHoldInspects) {
  auto& m = pantalla<Contadora>();
  engine::Game g;
  ASSERT_TRUE(g.load_data(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json"));
  ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "Ana", "Bruno", 3));
  // The screen keeps a plain pointer to this local match and lives on until TearDown, so the
  // pointer is cleared before the test returns and the match is destroyed.
  m.game = &g;
  raiz_con({"assets/cards/yunhae_d.webp"}, 120, 168);
  int d = g.new_card("yunhae", 0, false);
  m.anim_speed = 0.005;
  m._dom_fondo(1, 1, &g.card(d));
  frame(2);
  Vec2 c = m.dom_fondos[1][1]->global_rect().center();
  auto pulsar = [&](ui::MouseButton b, bool abajo) { ui::tree().input(ui::InputEvent::mouse_button(c, b, abajo)); };
  // A tap shorter than 0.4 s shows the details.
  pulsar(ui::MouseButton::Left, true);
  // Ten frames are 0.17 s, short of the 0.4 s that makes a hold. The 30 frames of the second press
  // are 0.5 s, so that one opens the inspector while the button is still down.
  frame(10);
  pulsar(ui::MouseButton::Left, false);
  EXPECT_EQ(m.detalles, 1);
  EXPECT_EQ(m.inspecciones, 0);
  // A hold opens the inspector once, and its release shows nothing more.
  pulsar(ui::MouseButton::Left, true);
  frame(30);
  EXPECT_EQ(m.inspecciones, 1);
  pulsar(ui::MouseButton::Left, false);
  // Waits past the hold time once more, so a timer left running after the release would show up as
  // a second inspection.
  frame(30);
  EXPECT_EQ(m.inspecciones, 1);
  EXPECT_EQ(m.detalles, 1);
  pulsar(ui::MouseButton::Right, true);
  EXPECT_EQ(m.inspecciones, 2) << "a right press inspects at once";
  pulsar(ui::MouseButton::Right, false);
  m.game = nullptr;
}

// A phone held upright is narrower than the table: the whole table shows, shrunk and centred, and
// a press lands on what is drawn under it.
TEST_F(PantallaTest, UprightPhoneShowsTheWholeTableAndPressesLandWhereItShows) {
  platform::features::force("mobile", true);
  const Vec2 ventana{390, 844};
  ui::tree().set_viewport_size(ventana);
  auto& m = pantalla<Contadora>();
  ASSERT_TRUE(m.movil);
  const float k = 390.f / 1600.f;
  // The scale is 390 / 1600 = 0.24375 on both axes, so the table keeps its proportions and exactly
  // fills the window's width.
  EXPECT_EQ(m.mesa->scale, Vec2(k, k));
  const Rect mesa = m.mesa->global_rect();
  EXPECT_NEAR(mesa.left(), 0, 0.5f);
  EXPECT_NEAR(mesa.right(), ventana.x, 0.5f);
  EXPECT_NEAR(mesa.center().y, ventana.y / 2, 1.f) << "centred top to bottom";
  const Rect ventana_r{{0, 0}, ventana};
  for (ui::Control* c : std::initializer_list<ui::Control*>{m.opp_avatar, m.my_avatar, m.deck_piles[0], m.deck_piles[1],
                                                          m.grave_btns[0], m.agot_btns[1], m.chat_btn, m.my_hand_row}) {
    Rect r = c->global_rect();
    // A rect equals its intersection with the window only when it lies wholly inside. Half a pixel
    // of slack allows for rounding after the scaling.
    EXPECT_EQ(ventana_r.grown(0.5f).intersection(r), r) << c->name << " at " << r.pos.x << ", " << r.pos.y;
  }
  engine::Game g;
  ASSERT_TRUE(g.load_data(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json"));
  ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "Ana", "Bruno", 3));
  m.game = &g;
  m.anim_speed = 0.005;
  m._dom_fondo(1, 1, &g.card(g.new_card("yunhae", 0, false)));
  frame(2);
  // The centre comes from the global rect, which includes the table's scale and offset. The press
  // therefore tests that input goes through the same transform as drawing.
  Vec2 c = m.dom_fondos[1][1]->global_rect().center();
  ui::tree().input(ui::InputEvent::mouse_button(c, ui::MouseButton::Right, true));
  ui::tree().input(ui::InputEvent::mouse_button(c, ui::MouseButton::Right, false));
  EXPECT_EQ(m.inspecciones, 1) << "the press reaches the shrunk backdrop";
  m.game = nullptr;
}

// The inspector keeps the card, its info line and its text inside the window: side by side on a
// wide window, the card above its text on one held upright (at 390 wide the text stood off the
// right edge and the card's left side was cut).
TEST_F(PantallaTest, InspectorKeepsTheCardAndItsTextInsideTheWindow) {
  raiz_con({"assets/cards/yunhae_d.webp"}, 600, 838);
  for (Vec2 ventana : {Vec2{1600, 900}, Vec2{390, 844}}) {
    SCOPED_TRACE(ventana.x);
    ui::tree().set_viewport_size(ventana);
    auto& m = pantalla();
    engine::Game g;
    ASSERT_TRUE(g.load_data(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json"));
    ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "Ana", "Bruno", 3));
    m.game = &g;
    m._inspeccionar(g.new_card("yunhae", 0, false), nullptr);
    frame(60);
    ASSERT_TRUE(m.insp && m.insp->visible());
    const Rect dentro = Rect{{0, 0}, ventana}.grown(0.5f);
    // From here on carta names this rect and hides the fixture's method of the same name, so the
    // card for the inspector is made through g.
    const Rect carta = m.insp_card->global_rect(), panel = m.insp_panel->global_rect(), info = m.insp_info->global_rect();
    for (const Rect& r : {carta, panel, info}) EXPECT_EQ(dentro.intersection(r), r) << r.pos.x << ", " << r.pos.y;
    // The card's rect is shrunk by 2 px, so edges that merely touch don't count as covering.
    EXPECT_FALSE(carta.grown(-2).intersects(panel)) << "the text never covers the card";
    EXPECT_GT(panel.size.y, 150) << "room for the text";
    if (ventana.x < ventana.y) EXPECT_GE(panel.top(), info.bottom()) << "upright: the text below the card's info line";
    m.game = nullptr;
    // Frees this pass's screen and runs a frame before the next window size, so two screens never
    // share the tree. The match pointer is cleared first because g ends with this pass.
    m.queue_free();
    frame(1);
  }
}

TEST_F(PantallaTest, LivingTableFillShowsWhereThePictureDoesNotCover) {
  auto& m = pantalla();
  m.mesa_nueva = true;
  struct Caso {
    // The art starts 250 px left of the table. At 2100 wide the table starts at 250, so the art
    // begins at the window's edge; at 2200 it begins at 50 and leaves a strip. At 1600 x 1000 the
    // table starts at y 50, which leaves a strip above. The fill has to show only in those last
    // two cases.
    Vec2 ventana;
    bool relleno;
  } casos[] = {{{1600, 900}, false}, {{2100, 900}, false}, {{2200, 900}, true}, {{1600, 1000}, true}};
  for (auto& k : casos) {
    ui::tree().set_viewport_size(k.ventana);
    frame();
    m._alinear_fondo(k.ventana);
    EXPECT_EQ(m.mesa_relleno->visible(), k.relleno) << k.ventana.x << " x " << k.ventana.y;
    EXPECT_EQ(m.mesa_arte->rect(), (Rect{m.mesa->position() + Vec2(-250, 0), MESA_ARTE}));
    Rect f = m.fondo_tex->rect();
    EXPECT_LE(f.top(), 0);
    EXPECT_GE(f.bottom(), k.ventana.y) << "the flat background always covers the window";
  }
}
