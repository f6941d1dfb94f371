// The showcase pieces drawn under a private X server (Mesa): a slab of each style, sampled pixel by
// pixel; each frame is also saved as a PNG for a look.
#include "engine/mazos.h"
#include "render_fixture.h"
#include "ui_kit/caja_mazo.h"
#include "ui_kit/estuche.h"
#include "ui_kit/imagen_mazo.h"
#include "ui_kit/visor_carta.h"

using platform::Json;
using platform::gfx::Color;
using platform::gfx::Image;

TEST_F(RenderVitrina, SlabsOfEveryStyle) {
  auto& root = platform::ui::SceneTree::get().root();
  const Json registros[] = {
      {{"carta", "leonhart"},
       {"version", "a"},
       {"nota", 8.5},
       {"codigo", "LMR-7Q2K-99XA"},
       {"lugar", "Tienda de Elenaria"}},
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
  std::vector<Estuche*> slabs;
  float w = 290;
  for (int i = 0; i < 4; ++i) {
    auto& e = root.add<Estuche>();
    e.set_rect({{20.f + i * (w + 20), 40}, {w, Estuche::alto_para(w)}});
    e.poner(registros[i]);
    slabs.push_back(&e);
  }
  Image img = frames(30);
  guardar(img, "vitrina_estuches.png");
  EXPECT_EQ(slabs[0]->estilo, "normal");
  EXPECT_EQ(slabs[3]->estilo, "campeon");
}

TEST_F(RenderVitrina, ViewerTurnsACardAndShowsASlab) {
  auto& root = platform::ui::SceneTree::get().root();
  auto& marco = root.add<platform::ui::Control>();
  marco.set_rect({{60, 100}, {300, 419}});
  auto& visor = VisorCarta3D::reemplazar(marco, VisorCarta3D::datos_de("leonhart", "a"));
  visor.set_rect({{0, 0}, {float(ANCHO), float(ALTO)}});
  auto& marco2 = root.add<platform::ui::Control>();
  marco2.set_rect({{460, 100}, {300, 490}});
  Json calif = {{"carta", "solarion"}, {"version", "alt"}, {"nota", 10}, {"codigo", "LMR-AAAA-BBBB"}};
  auto& slab = VisorCarta3D::reemplazar(marco2, VisorCarta3D::datos_de("solarion", "alt", calif));
  slab.set_rect({{0, 0}, {float(ANCHO), float(ALTO)}});
  auto& marco3 = root.add<platform::ui::Control>();
  marco3.set_rect({{860, 100}, {300, 419}});
  auto& girada = VisorCarta3D::reemplazar(marco3, VisorCarta3D::datos_de("gorak", "ef"));
  girada.set_rect({{0, 0}, {float(ANCHO), float(ALTO)}});
  girada.rot = {35, -15};
  Image img = frames(3);
  guardar(img, "vitrina_visor.png");
}

TEST_F(RenderVitrina, DeckBoxOpensItsDrawer) {
  auto& root = platform::ui::SceneTree::get().root();
  auto& cerrada =
      static_cast<CajaMazo&>(root.add_child(CajaMazo::crear("Alba", "leonhart", "alba", 30, {"Ímpetu", "Armonía"})));
  cerrada.set_rect({{40, 100}, {360, 450}});
  auto& abierta = static_cast<CajaMazo&>(root.add_child(CajaMazo::crear(
      "Crepúsculo", "solarion", "crepusculo", 42, {"Sabiduría", "Ambición", "Audacia", "Ímpetu", "Armonía"})));
  abierta.set_rect({{440, 100}, {360, 450}});
  abierta.abierto = true;
  Image img = frames(40);
  guardar(img, "vitrina_caja.png");
}

namespace {
// A deck of the catalogue's first units: ten distinct Basics (14 copies) and eight Elites.
Json mazo_de_prueba() {
  Json b = Json::array(), e = Json::array();
  std::vector<std::string> unidades;
  for (const auto& [id, c] : Mazos::db().items())
    if (platform::json::get_str(c, "tipo") == "unidad") unidades.push_back(id);
  for (int i = 0; i < 14; ++i) b.push_back(unidades[i % 10]);
  for (int i = 0; i < 8; ++i) e.push_back(unidades[10 + i]);
  return {{"nombre", "Luz: de/Alba"},
          {"adalid", "leonhart"},
          {"dominio", "templo_de_luminaria"},
          {"basicas", b},
          {"elites", e}};
}
}  // namespace

TEST_F(RenderVitrina, DeckImageIsCapturedAtFullSize) {
  auto& root = platform::ui::SceneTree::get().root();
  auto& host = root.add<platform::ui::Control>();
  host.set_rect({{0, 0}, {200, 100}});
  Image foto;
  bool hecho = false;
  host.spawn([](platform::ui::Control& h, Image& out, bool& listo) -> platform::Task<void> {
    out = co_await ImagenMazo::generar(h, mazo_de_prueba());
    listo = true;
  }(host, foto, hecho));
  for (int i = 0; i < 10 && !hecho; ++i) frames(1);
  ASSERT_TRUE(hecho);
  ASSERT_EQ(foto.width(), ImagenMazo::ANCHO);
  ASSERT_EQ(foto.height(), ImagenMazo::ALTO);
  guardar(foto, "vitrina_imagen_mazo.png");
}
