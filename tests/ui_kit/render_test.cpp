// The gallery drawn under a private X server (Xvfb, Mesa) at 1600 x 900, saved as PNG and sampled at
// a few widgets: the colours the kit promises must be where the widgets are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "../carpeta_temporal.h"
#include "../mismo_cuadro.h"
#include "galeria.h"
#include "platform/audio/audio.h"
#include "platform/core/loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/ui.h"
#include "ui_kit/vfx_ui.h"

using namespace platform;
using namespace platform::gfx;
using namespace platform::ui;

namespace {
constexpr Color FONDO{0.035f, 0.043f, 0.086f, 1.f};

float dist(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class KitRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VirtualDisplay::available()) return;
    // Kept until the process ends: X and GL libraries may touch the display from exit handlers.
    vw_ = new VirtualWindow(open_virtual_window(1600, 900));
    window_ = vw_->window.get();
  }
  static void TearDownTestSuite() { SceneTree::reset(); }
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(window_, nullptr) << vw_->error;
    Loop::get().reset();
    Loop::get().set_manual_clock(true);
    SceneTree::reset();
    SceneTree::get().set_viewport_size(window_->size());
    Ajustes::reiniciar_para_pruebas();
    audio::init(audio::Backend::Silent);
  }
  // Draws the current tree, saves it and reads it back.
  Image shot(const std::string& nombre) {
    auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_kit_" + std::to_string(getpid())));
    std::string ruta = (dir / nombre).string();
    EXPECT_TRUE(window_->save_screenshot(ruta, FONDO));
    std::filesystem::copy_file(ruta, nombre, std::filesystem::copy_options::overwrite_existing);
    auto img = load_image_file(ruta);
    return img ? *img : Image();
  }
  static VirtualWindow* vw_;
  static Window* window_;
};
VirtualWindow* KitRender::vw_ = nullptr;
Window* KitRender::window_ = nullptr;
}  // namespace

TEST_F(KitRender, GalleryShowsEveryWidgetInItsColours) {
  auto& g = tree().root().add<GaleriaKit>();
  for (int i = 0; i < 30; ++i) Loop::get().step(1.0 / 60);  // the frame has faded in
  auto* post = dynamic_cast<CanvasLayer*>(g.find("PostFX"));
  ASSERT_NE(post, nullptr) << "the gallery runs at quality 2 with its post-processing layer";
  Image con_post = shot("galeria_kit_widgets.png");
  ASSERT_EQ(con_post.width(), 1600);
  ASSERT_EQ(con_post.height(), 900);
  // Colours are checked without the post pass, whose bloom moves them by design.
  post->visible = false;
  Image img = shot("galeria_kit_sin_post.png");
  post->visible = true;
  auto px = [&](Vec2 p) { return img.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
  auto cerca = [&](Vec2 p, Color esperado, const char* que, float tol = 0.08f) {
    EXPECT_LT(dist(px(p), esperado), tol) << que << " at " << p.x << "," << p.y << ": " << px(p).to_hex();
  };
  auto over = [](Color c, Color bajo) {
    return Color(c.r * c.a + bajo.r * (1 - c.a), c.g * c.a + bajo.g * (1 - c.a), c.b * c.a + bajo.b * (1 - c.a));
  };

  Rect oro = g.boton_oro->global_rect(), normal = g.boton_normal->global_rect();
  cerca({oro.left() + 8, oro.center().y}, P::ORO_MEDIO, "primary button at rest");
  cerca({oro.left() + 0.5f, oro.center().y}, P::ORO_OSCURO, "primary button border", 0.2f);
  Color panel = over(Color(0.035f, 0.04f, 0.09f, 0.97f), over(Color(0.02f, 0.02f, 0.06f, 0.82f), FONDO));
  cerca({normal.left() + 8, normal.center().y}, over(Color(0.11f, 0.12f, 0.23f, 0.95f), panel), "button at rest");
  cerca({normal.left() + 1, normal.center().y}, P::ORO_MEDIO, "button border", 0.15f);
  Rect apagado = g.boton_apagado->global_rect();
  cerca({apagado.left() + 1, apagado.center().y}, P::ORO_OSCURO, "disabled border", 0.15f);
  // The disabled label is faint: no pixel of it is near full cream.
  int claros = 0;
  for (float x = apagado.left() + 16; x < apagado.right() - 16; ++x)
    if (dist(px({x, apagado.center().y}), P::CREMA) < 0.3f) ++claros;
  EXPECT_EQ(claros, 0);
  cerca(g.estilo_activo->global_rect().pos + Vec2(10, 6), over(Color::rgb8(0x2d, 0x28, 0x58), panel), "chosen chip");

  Rect x = g.cerrar_encendido->global_rect();
  cerca(x.center(), P::ORO.lerp(Color(1, 1, 1), 0.4f), "lit close button's X", 0.12f);
  Rect sep = g.separador->global_rect();
  EXPECT_GT(px(sep.center() - Vec2(0, 2)).r, 0.85f) << "the rule's central gem";
  EXPECT_GT(px({sep.left() + sep.size.x * 0.35f, sep.center().y}).r, panel.r + 0.2f) << "the gold rule";
  EXPECT_LT(dist(px({sep.left() + 1, sep.center().y}), panel), 0.1f) << "the rule fades out at its ends";

  // Badges: division 2 lights all three gems of the first rank, division 0 only the first.
  auto gemas = [&](Insignia* b) {
    auto geo = b->geometria(b->size());
    for (auto& c : geo.centros) c += b->global_rect().pos;
    return std::make_pair(geo, geo.centros);
  };
  auto [geo2, c2] = gemas(g.insignias[1]);
  ASSERT_EQ(c2.size(), 3u);
  for (auto c : c2) cerca(c + Vec2(geo2.g * 0.3f, geo2.g * 0.3f), Insignia::GEMAS[0][0], "lit gem", 0.3f);
  auto [geo0, c0] = gemas(g.insignias[0]);
  cerca(c0[0] + Vec2(geo0.g * 0.3f, geo0.g * 0.3f), Insignia::GEMAS[0][0], "first gem lit", 0.3f);
  cerca(c0[2], Color::rgb8(0x0e, 0x2a, 0x3d), "unlit gem");
  EXPECT_TRUE(gemas(g.insignias.back()).second.empty()) << "the top rank shows no gems";

  // The frame's veil darkens what lies outside the panel.
  cerca({12, 450}, over(Color(0.02f, 0.02f, 0.06f, 0.82f), FONDO), "veil", 0.03f);
  // The phone frame keeps margins of 14 across and 10 down inside its box.
  Rect tel = g.telefono->global_rect();
  EXPECT_LT(dist(px(tel.pos + Vec2(6, tel.size.y * 0.5f)), px(tel.pos + Vec2(3, tel.size.y * 0.5f))), 0.05f);
  EXPECT_GT(px(tel.pos + Vec2(14 + 1.5f, tel.size.y * 0.5f)).r, 0.6f) << "panel border 14 pixels in";

  // The post pass makes bright widgets glow.
  Vec2 dentro{oro.left() + 8, oro.center().y};
  float sin = px(dentro).r, con = con_post.get_pixel(static_cast<int>(dentro.x), static_cast<int>(dentro.y)).r;
  EXPECT_GT(con, sin + 0.03f) << "bloom on the gold button";
  EXPECT_LT(dist(con_post.get_pixel(12, 450), px({12, 450})), 0.01f) << "dark parts stay as they were";
  Vec2 espejo{dentro.x, 900 - dentro.y};  // a dark spot: the glow is not upside down
  EXPECT_LT(dist(con_post.get_pixel(static_cast<int>(espejo.x), static_cast<int>(espejo.y)), px(espejo)), 0.02f);

  // Toasts: the notices stack upward from 120 pixels above the bottom, the gifts slide in.
  g.avisos();
  for (int i = 0; i < 60; ++i) Loop::get().step(1.0 / 60);
  Image con_avisos = shot("galeria_kit.png");
  std::vector<Rect> avisos, regalos;
  for (auto& ch : g.children()) {
    if (auto* a = dynamic_cast<UI::Aviso*>(ch.get())) avisos.push_back(a->global_rect());
    if (auto* r = dynamic_cast<UI::AvisoRegalo*>(ch.get())) regalos.push_back(r->global_rect());
  }
  ASSERT_EQ(avisos.size(), 3u);
  ASSERT_EQ(regalos.size(), 2u);
  EXPECT_NEAR(avisos[0].top(), 900 - 120, 1);
  auto borde = [&](Rect r) {
    return con_avisos.get_pixel(static_cast<int>(r.center().x), static_cast<int>(r.top() + 1));
  };
  EXPECT_LT(dist(borde(avisos[0]), P::ORO), 0.25f) << borde(avisos[0]).to_hex();
  EXPECT_LT(dist(borde(regalos[1]), Color::rgb8(0xf2, 0xb6, 0x32)), 0.25f) << borde(regalos[1]).to_hex();
  EXPECT_NEAR(regalos[0].right(), 1600 - 24, 1);
}

// The gallery in motion (toasts fading in and out, gift toasts sliding, the fan of light and the
// avatar's gems stepping) drawn in part frame after frame comes out, at moments of every kind of
// motion, pixel for pixel as the same frame drawn whole: at the first frame from each moment on that
// brings the glow up to date (the frames between add its last picture).
TEST_F(KitRender, GalleryDrawnInPartIsTheFrameDrawnWhole) {
  if (!window_->partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  auto& g = tree().root().add<GaleriaKit>();
  g.animar = true;
  for (int i = 0; i < 30; ++i) Loop::get().step(1.0 / 60);
  g.avisos();
  window_->invalidate();
  int por_mirar = 0;
  for (int i = 1; i <= 150 || por_mirar; ++i) {
    ASSERT_LT(i, 160) << "the glow is never brought up to date";
    window_->poll_events();
    Loop::get().step(1.0 / 60.0);
    DrawList dl;
    tree().draw(dl);
    window_->render(dl, FONDO);
    // Gifts sliding in, a notice fading in, all standing, the fan stepping, a notice fading out.
    if (i == 14 || i == 33 || i == 61 || i == 75 || i == 76 || i == 148) ++por_mirar;
    if (por_mirar && window_->renderer().passes_current()) {
      por_mirar = 0;
      SCOPED_TRACE("frame " + std::to_string(i));
      Image parte = window_->capture();
      window_->invalidate();
      window_->render(dl, FONDO);
      Image entero = window_->capture();
      ASSERT_EQ(parte.width(), entero.width());
      ASSERT_EQ(parte.height(), entero.height());
      const PixelesDistintos d = pixeles_distintos(parte, entero);
      EXPECT_EQ(d.cuantos, 0) << "pixels unlike the frame drawn whole, the first at " << d.x << ", " << d.y;
    }
    window_->present();
  }
}
