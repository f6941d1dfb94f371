// The effects drawn under a private X server (Xvfb, Mesa): a rival's card in the middle of its
// reveal, two tokens in the middle of their clash and the lethal hit's flash, each sampled from
// a saved picture against the same table before the effect; a ripple drawn in part against the
// same frame drawn whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "../carpeta_temporal.h"
#include "../mismo_cuadro.h"
#include "fixture.h"
#include "platform/gfx/damage.h"
#include "platform/gfx/image.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

using engine::PlayerState;
using platform::gfx::Color;
using namespace platform::ui;

namespace {
class EfxRender : public EfxTest {
 protected:
  static void SetUpTestSuite() {
    if (VirtualDisplay::available()) vw_ = new VirtualWindow(open_virtual_window(1600, 900));
  }
  static void TearDownTestSuite() {
    SceneTree::reset();
    delete vw_;
    vw_ = nullptr;
  }
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(vw_ && vw_->window) << (vw_ ? vw_->error : "");
    window_ = vw_->window.get();
    EfxTest::SetUp();
    SceneTree::get().set_viewport_size(window_->size());
    m->poner_fondo("praderas");  // the dark table on the meadow
    refrescar();
    // The first picture of a run only warms the renderer up.
    window_->save_screenshot((std::filesystem::temp_directory_path() / "lmr_fx_calentar.png").string(),
                             Color(0, 0, 0, 1));
  }
  // A picture of the screen as it is now, also kept in the working folder for a look.
  platform::gfx::Image foto(const std::string& nombre) {
    auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_fx_render_" + std::to_string(getpid())));
    std::filesystem::create_directories(dir);
    std::string ruta = (dir / (nombre + ".png")).string();
    EXPECT_TRUE(window_->save_screenshot(ruta, Color(0, 0, 0, 1)));
    std::filesystem::copy_file(ruta, "render_fx_" + nombre + ".png", std::filesystem::copy_options::overwrite_existing);
    auto img = platform::gfx::load_image_file(ruta);
    EXPECT_TRUE(img.has_value());
    return img ? *img : platform::gfx::Image(1, 1);
  }
  static float dist(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
  static float luz(Color c) { return c.r + c.g + c.b; }
  // The middle pixel by brightness of a square around (x, y): a petal of the ambience drifting
  // over one pixel does not decide what the table looks like there.
  static Color mediana(const platform::gfx::Image& img, int x, int y, int semi = 12) {
    std::vector<Color> v;
    for (int j = y - semi; j <= y + semi; j += 2)
      for (int i = x - semi; i <= x + semi; i += 2) v.push_back(img.get_pixel(i, j));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end(),
                     [](Color a, Color b) { return luz(a) < luz(b); });
    return v[v.size() / 2];
  }
  // How many pixels of a square around p changed by more than `umbral` between two pictures.
  static int cambiados(const platform::gfx::Image& a, const platform::gfx::Image& b, Vec2 p, int semi, float umbral) {
    int n = 0;
    for (int y = int(p.y) - semi; y < int(p.y) + semi; y += 2)
      for (int x = int(p.x) - semi; x < int(p.x) + semi; x += 2)
        if (dist(a.get_pixel(x, y), b.get_pixel(x, y)) > umbral) ++n;
    return n;
  }
  static VirtualWindow* vw_;
  Window* window_ = nullptr;
};
VirtualWindow* EfxRender::vw_ = nullptr;
}  // namespace

TEST_F(EfxRender, RivalCardMidReveal) {
  int c = poner("marina", 1, &PlayerState::hand);
  poner("elara", 0, &PlayerState::field);
  refrescar();
  durante(0.5);
  auto antes = foto("antes_revelar");
  quitar(g().players[1].hand, c);
  g().players[1].field.push_back(c);
  refrescar();
  durante(0.6);  // up in 0.36 s, then held in the middle
  auto en_vuelo = foto("revelar");
  Rect zona = efx->_node_rect(m->battle_zone_panel);
  // The card stands over the battle zones, the rest of the table under the veil.
  EXPECT_GT(cambiados(antes, en_vuelo, zona.center(), 60, 0.25f), 1200);
  Color esquina0 = mediana(antes, 300, 820), esquina1 = mediana(en_vuelo, 300, 820);
  EXPECT_LT(luz(esquina1), luz(esquina0) - 0.05f) << "the veil darkens the table";
}

TEST_F(EfxRender, TokensMidClash) {
  int a = poner("marina", 0, &PlayerState::field), d = poner("kraivus", 1, &PlayerState::field);
  g().combat.active = true;
  g().combat.n = 1;
  g().combat.slots[0] = {a, d, 0, false};
  refrescar();
  durante(2.0);
  auto antes = foto("antes_choque");
  Rect ra = efx->card_rect(a), rd = efx->card_rect(d);
  Vec2 medio = (ra.center() + rd.center()) * 0.5f;
  platform::TaskScope s;
  s.spawn(m->battle_fx(g(), a, d));
  durante(0.5);  // the first blows: both tokens lifted against each other at the middle
  auto choque = foto("choque");
  EXPECT_GT(cambiados(antes, choque, medio, 30, 0.3f), 250) << "the tokens meet where nothing stood";
  // The attacker has left its slot: the slot's centre looks different now.
  EXPECT_GT(cambiados(antes, choque, ra.center() + Vec2(0, 40), 12, 0.3f), 40);
  durante(1.5);
  EXPECT_EQ(s.running(), 0u);
}

TEST_F(EfxRender, LethalHitFlash) {
  g().players[1].life = 1;
  refrescar();
  durante(1.0);
  auto antes = foto("antes_letal");
  g().players[1].life = 0;
  refrescar(4);
  auto letal = foto("letal");
  // The flash over the whole layer: the dark table far from the heart is lit and reddened.
  Vec2 o = m->mesa->global_position();
  Color c0 = mediana(antes, int(o.x) + 1000, int(o.y) + 200), c1 = mediana(letal, int(o.x) + 1000, int(o.y) + 200);
  EXPECT_GT(luz(c1), luz(c0) + 0.3f);
  EXPECT_GT(c1.r - c1.b, c0.r - c0.b + 0.15f);
  durante(0.6);
  foto("letal_despues");
}

TEST_F(EfxRender, ChampionCutInAndTurnBanner) {
  int c = poner("leonhart", 1, &PlayerState::hand);
  refrescar();
  durante(0.5);
  auto antes = foto("antes_corte");
  quitar(g().players[1].hand, c);
  g().players[1].field.push_back(c);
  refrescar();
  durante(0.45);
  auto corte = foto("corte");
  // The band crosses the whole screen at mid height; above and below it the screen is dimmed.
  EXPECT_GT(cambiados(antes, corte, {1200, 450}, 80, 0.2f), 2000);
  EXPECT_LT(luz(mediana(corte, 800, 60)), luz(mediana(antes, 800, 60)));
  durante(3.0);
  // A new turn of this side: the banner under the middle line.
  g().turn_count = 2;
  g().current = 0;
  refrescar();
  durante(0.4);
  auto banner = foto("banner");
  Rect zr = efx->_node_rect(m->battle_zone_panel);
  EXPECT_GT(cambiados(antes, banner, {zr.center().x - 150, zr.center().y + 150}, 40, 0.2f), 200);
}

TEST_F(EfxRender, OwnDrawsRevealedAndAChallengeDragged) {
  refrescar();
  durante(0.5);
  auto antes = foto("antes_robo");
  for (int i = 0; i < 3; ++i) poner("elara", 0, &PlayerState::hand);
  refrescar();
  durante(0.9);
  auto robo = foto("robo");
  EXPECT_GT(cambiados(antes, robo, {550, 423}, 60, 0.25f), 1000);
  EXPECT_GT(cambiados(antes, robo, {1050, 423}, 60, 0.25f), 1000);
  durante(2.0);
  int a = poner("marina", 0, &PlayerState::field), t = poner("kraivus", 1, &PlayerState::field);
  g().combat.active = true;
  g().combat.n = 1;
  g().combat.slots[0] = {a, 0, -1, true};
  refrescar();
  durante(2.0);
  platform::TaskScope s;
  s.spawn(efx->desafio_cadena(a, t, [this, a, t] { return efx->_destino_desafio(a, t); }));
  durante(0.9);
  foto("desafio");
  durante(1.0);
}

TEST_F(EfxRender, DirectHitLunge) {
  int a = poner("marina", 0, &PlayerState::field);
  g().combat.active = true;
  g().combat.n = 1;
  g().combat.slots[0] = {a, 0, 0, false};
  refrescar();
  durante(2.0);
  auto antes = foto("antes_directo");
  Rect ra = efx->card_rect(a);
  platform::TaskScope s;
  s.spawn(efx->direct_attack(a, 1));
  durante(0.33);  // the lunge toward the rival's edge of the table
  auto directo = foto("directo");
  // The card has left its slot and stands, glowing, near the rival's edge of the table.
  float arriba = m->mesa->global_position().y + 26 + 0.18f * ra.size.y;
  EXPECT_GT(cambiados(antes, directo, {ra.center().x, arriba + 20}, 30, 0.25f), 250);
  durante(1.0);
}

TEST_F(EfxRender, StatusEffectsTheTargetingLineAndANotice) {
  std::vector<int> c;
  for (const char* id : {"marina", "elara", "kraivus", "solenar", "willow"}) c.push_back(poner(id, 1, &PlayerState::field));
  int propia = poner("marina", 0, &PlayerState::field);
  refrescar();
  durante(2.5);
  auto antes = foto("antes_estados");
  g().card(c[0]).curse = 1;
  g().card(c[1]).blind = 2;
  g().card(c[2]).silenced_battle = true;
  g().card(c[3]).aguante_used = true;
  g().card(c[4]).kw_turn.add(engine::Kw::Furia);
  refrescar();
  efx->start_energia(propia, {c[0], c[1], propia}, {0, 0});
  ui::tree().push_input(platform::ui::InputEvent::mouse_motion(efx->card_rect(c[1]).center()));
  efx->aviso_efecto(propia, "robas una carta.", {c[2]});
  durante(0.35);
  auto estados = foto("estados");
  // Something is drawn over each of the five rival cards.
  for (int u : c) EXPECT_GT(cambiados(antes, estados, efx->card_rect(u).center(), 30, 0.2f), 60) << u;
  efx->stop_energia();
  durante(3.0);
}

// A question opened while the table is busy reads clean: an effect's notice and a rising number
// that land where the dialog stands are drawn under it, and a card inspected from the dialog
// still shows above it.
TEST_F(EfxRender, TheChoiceDialogStaysAboveTheTablesNoticesAndNumbers) {
  int propia = poner("marina", 0, &PlayerState::field);
  int tumba = poner("elara", 0, &PlayerState::grave);
  refrescar();
  durante(1.0);
  platform::TaskScope s;
  auto preguntar = [](match::Main* p, std::vector<int> cartas, match::Main::Botones b) -> platform::Task<void> {
    co_await p->ask("Elige una carta de tu Cementerio para devolverla a tu mano.", std::move(cartas), std::move(b));
  };
  s.spawn(preguntar(m, {tumba}, {{"Omitir", nullptr}}));
  durante(0.6);
  ASSERT_TRUE(m->modal->visible());
  Rect panel = efx->_node_rect(m->_modal_panel);
  auto solo = foto("dialogo");
  // Both inside the dialog, away from its card (whose glow pulses).
  Vec2 sobre_titulo{panel.center().x, panel.top() + 40};
  Vec2 numero{panel.center().x - panel.size.x * 0.3f, panel.top() + 110};  // it rises 58 px, still inside
  efx->aviso_efecto(propia, "tus aliados obtienen +1 de Fuerza permanente hasta el final de la partida.", {});
  efx->float_text(numero, "+1", Color::hex("#7dff9a"), 44);
  durante(0.1);
  ui::Control* aviso = nullptr;
  for (auto& ch : efx->children())
    if (ch->name == "Aviso" && !ch->is_queued_for_deletion()) aviso = ch->as_control();
  ASSERT_NE(aviso, nullptr);
  aviso->set_position(sobre_titulo - aviso->size() * 0.5f);
  durante(0.3);
  auto encima = foto("dialogo_aviso");
  EXPECT_LT(cambiados(solo, encima, sobre_titulo, 24, 0.1f), 20) << "the notice is drawn under the dialog";
  EXPECT_LT(cambiados(solo, encima, numero - Vec2(0, 29), 26, 0.1f), 20) << "so is the rising number";
  m->_inspeccionar(tumba, nullptr);
  durante(0.8);
  auto visto = foto("dialogo_inspeccion");
  EXPECT_GT(cambiados(solo, visto, panel.center(), 40, 0.25f), 400) << "the inspected card covers the dialog";
  m->_close_inspect();
  m->choice_made.emit(platform::Json());
  durante(1.0);
}

// The ripple reads the screen a pixel or two from its own pixels: a frame of it drawn in part
// (only around the ring and what changed) comes out pixel for pixel as the same frame drawn whole.
TEST_F(EfxRender, RippleDrawnInPartIsTheRippleDrawnWhole) {
  durante(1.0);
  auto& r = window_->renderer();
  Vec2 vs = window_->size();
  int w = int(vs.x), h = int(vs.y);
  platform::gfx::FrameDiff diff;
  auto cuadro = [&] {
    frame();
    platform::gfx::DrawList dl;
    tree().draw(dl);
    return dl;
  };
  r.render_changes(cuadro(), w, h, Color(0, 0, 0, 1), diff);
  efx->onda(m->mesa->global_position() + Vec2(800, 450), 600, 0.8, 0.035f, 0.25f);
  // Four frames for the ring to grow, then three checked.
  for (int i = 0; i < 7; ++i) {
    auto dl = cuadro();
    const auto& parte = r.render_changes(dl, w, h, Color(0, 0, 0, 1), diff);
    if (i < 4) continue;
    SCOPED_TRACE("frame " + std::to_string(i));
    ASSERT_FALSE(parte.all) << "the ripple's frame is drawn in part";
    auto en_parte = window_->capture();
    diff.forget();
    r.render_changes(dl, w, h, Color(0, 0, 0, 1), diff);
    auto entero = window_->capture();
    ASSERT_EQ(en_parte.width(), entero.width());
    const PixelesDistintos d = pixeles_distintos(en_parte, entero);
    EXPECT_EQ(d.cuantos, 0) << "pixels unlike the frame drawn whole, the first at " << d.x << ", " << d.y;
  }
}
