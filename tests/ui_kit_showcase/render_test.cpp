// The showcase pieces drawn under a private X server (Mesa): a card in the viewer at two angles and
// from behind, a slab of each style, an open deck box beside a closed one, and the exported deck
// picture read back from its file. Pixels are sampled; each frame is also kept as a PNG for a look.
#include <unistd.h>

#include <filesystem>

#include "engine/mazos.h"
#include "fixture.h"
#include "render_fixture.h"
#include "../recursos_sin_arte.h"
#include "ui_kit/caja_mazo.h"
#include "ui_kit/estuche.h"
#include "ui_kit/imagen_mazo.h"
#include "ui_kit/recursos.h"
#include "ui_kit/visor_carta.h"

using platform::Json;
using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::gfx::Vec2;
namespace ui = platform::ui;

namespace {
// Each case starts on a tree that SetUp has just reset, so the root is looked up on every call; a
// reference kept from an earlier case would no longer be valid.
ui::Control& raiz() {
  return ui::SceneTree::get().root();
}
// Tells whether a pixel still has the clear colour of frames(), (0.03, 0.035, 0.07). The limits
// leave about 0.03 of slack per channel for rounding, and one channel above its limit is enough to
// count as drawn.
bool fondo(Color c) {
  return c.r < 0.06f && c.g < 0.06f && c.b < 0.1f;
}
}  // namespace

TEST_F(RenderVitrina, ViewerShowsTheCardTurnedAndFromBehind) {
  auto& marco = raiz().add<ui::Control>();
  marco.set_rect({{100, 120}, {300, 419}});
  auto& visor = VisorCarta3D::reemplazar(marco, VisorCarta3D::datos_de("leonhart", "a"));
  visor.set_rect({{0, 0}, {float(ANCHO), float(ALTO)}});
  // The centre is (250, 329.5). 300 x 419 has the proportions of a card, about 1.397, so front-on
  // the card reaches the frame's edges and the spot 25 px inside the right edge, x = 375, lies on
  // it.
  Vec2 c = marco.rect().center();
  Vec2 borde{marco.rect().right() - 25, c.y};

  Image de_frente = frames(3);
  guardar(de_frente, "vitrina_visor_frente.png");
  Color cara = de_frente.get_pixel(int(c.x), int(c.y + 150));
  EXPECT_FALSE(fondo(de_frente.get_pixel(int(borde.x), int(borde.y)))) << "front-on the card fills its frame";
  EXPECT_TRUE(fondo(de_frente.get_pixel(int(marco.rect().right() + 30), int(c.y)))) << "and no more";
  EXPECT_GT(cara.r, cara.b) << "Leonhart's face in the colour of Ímpetu";

  // Without the hold, stepping a frame would start pulling the angles back to a whole turn. At 62°
  // the half width shrinks to roughly 150 * cos 62° = 70 px, so the card ends near x = 320 and the
  // spot at 375 shows background.
  visor.arrastrando = true;  // held still where it is put
  visor.rot = {62, 0};
  visor.vel = {0, 0};
  Image girada = frames(1);
  guardar(girada, "vitrina_visor_girada.png");
  EXPECT_TRUE(fondo(girada.get_pixel(int(borde.x), int(borde.y)))) << "turned, the card is narrower on screen";
  EXPECT_FALSE(fondo(girada.get_pixel(int(c.x), int(c.y))));

  visor.rot = {180, 0};
  Image detras = frames(1);
  guardar(detras, "vitrina_visor_dorso.png");
  Color dorso = detras.get_pixel(int(c.x), int(c.y + 150));
  EXPECT_GT(dorso.b, dorso.r) << "from behind: the drawn back, violet";
}

TEST_F(RenderVitrina, SlabsOfEveryStyle) {
  const Json registros[] = {
      {{"carta", "leonhart"},
       {"version", "a"},
       {"nota", 8.5},
       {"codigo", "LMR-7Q2K-99XA"},
       {"lugar", "Sobre de Elenaria"}},
      {{"carta", "solarion"}, {"version", "alt"}, {"nota", 10}, {"codigo", "LMR-AAAA-BBBB"}},
      {{"carta", "gorak"},
       {"version", "e"},
       {"nota", 11},
       {"codigo", "LMR-CCCC-DDDD"},
       {"promo", "Torneo de invierno"}},
      {{"carta", "glaciar"},
       {"version", "ef"},
       {"nota", 9},
       {"codigo", "LMR-EEEE-FFFF"},
       {"campeon", "Reto semanal 12"}},
  };
  const float w = 290, h = Estuche::alto_para(w);
  std::vector<Estuche*> losas;
  for (int i = 0; i < 4; ++i) {
    auto& e = raiz().add<Estuche>();
    e.set_rect({{20.f + i * (w + 20), 40}, {w, h}});
    e.poner(registros[i]);
    losas.push_back(&e);
  }
  Image img = frames(20);
  guardar(img, "vitrina_estuches.png");
  auto g = Estuche::geometria(w);
  // A spot of each label free of text (below the third line), and the middle of the art window.
  auto etiqueta = [&](int i) {
    // geometria gives offsets within a slab, so the slab's position is added. With w = 290 the
    // spot is 116 px from the left edge and about 54 px below the label's top; the 40 has to match
    // the y given to set_rect.
    return img.get_pixel(int(losas[i]->position().x + 0.4f * w), int(40 + g.etiqueta.top() + 0.185f * w));
  };
  Color normal = etiqueta(0), perfecta = etiqueta(1), promo = etiqueta(2), campeon = etiqueta(3);
  EXPECT_GT(lum(normal), 0.6f) << "the plain grey case shows through the normal label";
  EXPECT_LT(lum(perfecta), 0.3f) << "the perfect label is black";
  EXPECT_GT(lum(promo), 0.75f) << "the promotional label is a pale holographic";
  EXPECT_GT(campeon.r, campeon.b + 0.3f) << "the champion label is gold";
  for (int i = 0; i < 4; ++i) {
    Vec2 v = losas[i]->position() + g.ventana.center();
    EXPECT_FALSE(fondo(img.get_pixel(int(v.x), int(v.y)))) << "the card face fills the window of slab " << i;
  }
  Color esquina_campeon = img.get_pixel(int(losas[3]->position().x + 0.5f * w), int(40 + h - 0.035f * w));
  EXPECT_LT(lum(esquina_campeon), 0.35f) << "the champion slab is black below its window";
}

TEST_F(RenderVitrina, AnOpenDeckBoxShowsItsDrawer) {
  auto& cerrada =
      static_cast<CajaMazo&>(raiz().add_child(CajaMazo::crear("Alba", "leonhart", "alba", 30, {"Ímpetu", "Armonía"})));
  cerrada.set_rect({{40, 100}, {360, 450}});
  auto& abierta = static_cast<CajaMazo&>(raiz().add_child(CajaMazo::crear(
      "Crepúsculo", "solarion", "crepusculo", 42, {"Sabiduría", "Ambición", "Audacia", "Ímpetu", "Armonía"})));
  abierta.set_rect({{440, 100}, {360, 450}});
  abierta.abierto = true;
  Image img = frames(30);
  guardar(img, "vitrina_caja.png");
  ASSERT_FALSE(abierta.renderiza()) << "open and still: the last picture stays";
  // Right of the box, where only an open drawer reaches.
  Vec2 cajon{330, 330};
  EXPECT_TRUE(fondo(img.get_pixel(int(40 + cajon.x), int(100 + cajon.y))));
  EXPECT_FALSE(fondo(img.get_pixel(int(440 + cajon.x), int(100 + cajon.y))));
  Color frente = img.get_pixel(40 + 130, 100 + 310);
  EXPECT_FALSE(fondo(frente)) << "the front label is lit";

  // Still, the box keeps showing its last picture.
  Image quieta = frames(2);
  // The spot lies in the open drawer, so a box that lost its picture once it stopped rendering
  // would show background here.
  Color antes = img.get_pixel(440 + 330, 100 + 330), ahora = quieta.get_pixel(440 + 330, 100 + 330);
  EXPECT_NEAR(lum(antes), lum(ahora), 0.02f);
}

namespace {
// A deck of the catalogue's first units: ten distinct Basics (14 copies) and eight Elites.
Json mazo_de_prueba() {
  Json b = Json::array(), e = Json::array();
  std::vector<std::string> unidades;
  for (const auto& [id, c] : Mazos::db().items())
    if (platform::json::get_str(c, "tipo") == "unidad") unidades.push_back(id);
  // The remainder brings the first units round again: i = 10 to 13 repeats units 0 to 3, so four
  // units have two copies and six have one, 14 cards.
  for (int i = 0; i < 14; ++i) b.push_back(unidades[i % 10]);
  // Units 10 to 17 keep the Elites distinct from the Basics, so the catalogue must hold at least
  // 18 units.
  for (int i = 0; i < 8; ++i) e.push_back(unidades[10 + i]);
  return {{"nombre", "Luz: de/Alba"},
          {"adalid", "leonhart"},
          {"dominio", "templo_de_luminaria"},
          {"basicas", b},
          {"elites", e}};
}
// The deck is taken by value so that the coroutine owns it while suspended. host and out are only
// referred to and must outlive the task; an empty *out tells the caller that the export has not
// finished.
platform::Task<void> exportar_en(ui::Control& host, Json mazo, std::string* out) {
  *out = co_await ImagenMazo::exportar(host, std::move(mazo));
}
}  // namespace

TEST_F(RenderVitrina, TheDeckPictureIsWrittenAtFullSize) {
  fs::path base = fs::temp_directory_path() / ("lmr_vitrina_render_" + std::to_string(::getpid()));
  fs::remove_all(base);
  // The picture's drawn ground: no generated background or logo is packaged here.
  RaizSinArte sin_arte(base / "sin_arte");
  recursos::olvidar_para_pruebas();
  CarpetaFotos carpeta(base, base / "fotos");
  platform::paths::set_user_dir((base / "user").string());
  auto& host = raiz().add<ui::Control>();
  host.set_rect({{0, 0}, {200, 100}});
  std::string mensaje, mostrada;
  // The handler writes to a local of this test, so it is unset below before the first ASSERT that
  // could return early and leave it installed.
  ui::os::set_open_handler([&](const std::string& url) {
    mostrada = url;
    return true;
  });
  host.spawn(exportar_en(host, mazo_de_prueba(), &mensaje));
  // The loop ends as soon as the message arrives. Ten frames is the limit, so an export that never
  // finishes fails on the empty message and does not hang the suite.
  for (int i = 0; i < 10 && mensaje.empty(); ++i) frames(1);
  std::string ruta = (base / "fotos" / "Lumarest" / "Lumarest - Luz deAlba.png").string();
  EXPECT_EQ(mensaje, "Imagen guardada en " + ruta);
  ui::os::set_open_handler(nullptr);
  EXPECT_EQ(mostrada, "file://" + (base / "fotos" / "Lumarest").string()) << "the file manager shows its folder";
  auto leida = platform::gfx::load_image_file(ruta);
  ASSERT_TRUE(leida);
  EXPECT_EQ(leida->width(), 1920);
  EXPECT_EQ(leida->height(), 1080);
  guardar(*leida, "vitrina_imagen_mazo.png");
  frames(1);
  EXPECT_EQ(host.child_count(), 0) << "the off-screen view is freed after the capture";

  Color franja = leida->get_pixel(960, 2);
  EXPECT_GT(franja.r, franja.g + 0.3f) << "the top stripe in Leonhart's first Ideal";
  EXPECT_TRUE(fondo(leida->get_pixel(1900, 600)));
  // The first Basic's copies chip: gold.
  auto r = ImagenMazo::rejilla(10, 8);
  float d = std::max(38.f, 0.27f * r.ancho);
  // The chip starts 0.8 d before the card's right and bottom edges. The sample is taken at half
  // its width and a fifth of the way down: with d = 38 that is 11.4 px inside the right edge and
  // 22.8 px above the bottom.
  Vec2 chip{r.x + r.ancho - 0.8f * d + d / 2, r.y + 46 + r.ancho * ImagenMazo::RATIO - 0.8f * d + 0.2f * d};
  Color oro = leida->get_pixel(int(chip.x), int(chip.y));
  EXPECT_GT(oro.r, 0.8f);
  EXPECT_GT(oro.g, 0.6f);
  EXPECT_LT(oro.b, 0.5f);
  fs::remove_all(base);
}
