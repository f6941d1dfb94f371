// The quick settings drawn under a private X server (Xvfb, Mesa): the drawn gear and the open
// panel's title and switches, sampled from a saved picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../match/ventana_xvfb.h"
#include "screens/ajustes_rapidos.h"

namespace {

using namespace platform::ui;
using platform::gfx::Color;
using platform::gfx::Vec2;

using AjustesRender = MesaRender;

void buscar(Node& n, const std::string& nombre, std::vector<Control*>& out) {
  for (int i = 0; i < n.child_count(); ++i) {
    if (auto* c = dynamic_cast<Control*>(n.child(i)); c && c->name == nombre) out.push_back(c);
    buscar(*n.child(i), nombre, out);
  }
}

TEST_F(AjustesRender, TheGearAndTheOpenPanelAreDrawn) {
  Ajustes::musica_activa = true;
  Ajustes::voces_cartas = false;
  auto& a = SceneTree::get().root().add<screens::AjustesRapidos>([] {});
  platform::Loop::get().step(1.0 / 60);
  a.boton->set_size({48, 48});
  a.pos_fija = {172, 760};
  a._ubicar();
  a.alternar();
  for (int i = 0; i < 30; ++i) platform::Loop::get().step(1.0 / 60);
  auto dir = std::filesystem::temp_directory_path() / ("lmr_ajustes_render_" + std::to_string(getpid()));
  std::string shot = (dir / "ajustes.png").string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0.1f, 0.12f, 0.2f, 1)));
  std::filesystem::copy_file(shot, "render_ajustes_rapidos.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  auto cuenta = [&](const Control& c, auto&& es) {
    Rect r = c.global_rect();
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
      for (int x = int(r.left()); x < int(r.right()); ++x)
        if (es(img->get_pixel(x, y))) ++n;
    return n;
  };
  auto oro = [](Color c) { return c.r > 0.55f && c.g > 0.4f && c.b < 0.45f && c.r > c.b + 0.25f; };
  EXPECT_GT(cuenta(*a.boton, oro), 60) << "the gear's gold rim and teeth";
  std::vector<Control*> p;
  buscar(*a.panel, "Pastilla", p);
  ASSERT_EQ(p.size(), 5u);
  auto verde = [](Color c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; };
  auto rojo = [](Color c) { return c.r > c.g + 0.06f && c.r > c.b && c.g < 0.25f; };
  Rect area = p[0]->global_rect();
  EXPECT_GT(cuenta(*p[0], verde), int(0.4f * area.size.x * area.size.y)) << "music on: a green pill";
  EXPECT_GT(cuenta(*p[2], rojo), int(0.4f * area.size.x * area.size.y)) << "card voices off: a dark red pill";
  std::vector<Control*> t;
  buscar(*a.panel, "Etiqueta", t);
  ASSERT_FALSE(t.empty());
  EXPECT_GT(cuenta(*t[0], oro), 20) << "the gold title";
}

}  // namespace
