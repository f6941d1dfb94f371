// The match table drawn under a private X server (Xvfb, Mesa) in the middle of a seeded match,
// once per table theme: pixels of the ready button, the deck pile, the tokens, the hand, the life
// heart and the zones are sampled from a saved picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <coroutine>
#include <cstdlib>
#include <filesystem>

#include "../carpeta_temporal.h"
#include "engine/ai.h"
#include "fixture.h"
#include "ventana_xvfb.h"
#include "../recursos_sin_arte.h"
#include "../mismo_cuadro.h"
#include "match/fondo_franjas.h"
#include "match/main_screen.h"
#include "platform/fx/shaders.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"

using namespace match;
using namespace platform::ui;
using platform::gfx::Color;
using platform::Loop;

namespace {

// Holds the match at its first pause in a battle from the fourth round on.
class Detener : public engine::Pacer {
 public:
  platform::Task<void> pause(engine::Game& g, double) override {
    if (g.round_num >= 4 && !g.combat.empty()) {
      detenida = true;
      co_await std::suspend_always{};
    }
  }
  bool detenida = false;
};

class Quieta : public Main {
 public:
  void ready() override { preparar(); }
};

engine::CardInst carta_de(engine::Game& g, const std::string& id) {
  return g.card(g.new_card(id, 0, false));
}

float dist(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

}  // namespace

TEST_F(MesaRender, TableMidMatchOnEveryTheme) {
  // The drawn stand-ins of the table: no generated picture is packaged here.
  RaizSinArte sin_arte(base_ / "sin_arte");
  olvidar();
  engine::Game g;
  ASSERT_TRUE(g.load_data(std::string(LMR_SOURCE_ROOT) + "/data/cartas.json"));
  ASSERT_TRUE(g.setup("Alba", "Crepúsculo", "Ana", "Bruno", 11));
  engine::AI a(engine::AI::NORMAL, 3), b(engine::AI::NORMAL, 4);
  Detener detener;
  g.controllers = {&a, &b};
  g.pacer = &detener;
  auto partida = g.run();
  partida.start();
  ASSERT_TRUE(detener.detenida) << "the seeded match reaches a battle from round 4 on";

  auto& m = SceneTree::get().root().add<Quieta>();
  Loop::get().step(1.0 / 60);
  m.game = &g;
  auto dir = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_mesa_render_" + std::to_string(getpid())));
  for (const std::string tema : {"praderas", "desierto", "bahia", "bosque"}) {
    SCOPED_TRACE(tema);
    m.poner_fondo(tema);
    m._refresh();
    for (int i = 0; i < 3; ++i) Loop::get().step(1.0 / 60);
    EXPECT_FLOAT_EQ(m.brillo_mesa, brillo_de_tema(tema));
    std::string shot = (dir / ("mesa_" + tema + ".png")).string();
    ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
    std::filesystem::copy_file(shot, "render_mesa_" + tema + ".png", std::filesystem::copy_options::overwrite_existing);
    auto img = platform::gfx::load_image_file(shot);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width(), 1600);
    auto px = [&](Vec2 p) { return img->get_pixel(int(p.x), int(p.y)); };
    Vec2 o = m.mesa->global_position();

    // The ready button: its gold rim, and the white label on the liquid.
    Color rim = px(o + Vec2(800, MESA_MEDIO - BotonListo::R - 9));
    EXPECT_GT(rim.r, 0.7f);
    EXPECT_GT(rim.r, rim.b + 0.3f) << "gold";
    int blancos = 0;
    for (int y = 395; y < 440; ++y)
      for (int x = 700; x < 900; ++x)
        if (Color c = img->get_pixel(int(o.x) + x, int(o.y) + y); c.r > 0.6f && c.b > 0.6f && c.r - c.b < 0.1f) ++blancos;
    EXPECT_GT(blancos, 40) << "the label is written";
    // The deck pile's count badge: a night-blue disc in a gold ring.
    Vec2 badge = o + Vec2(1424 + 108 - 4, 610 + 150 - 4);
    EXPECT_LT(dist(px(badge + Vec2(-9, -9)), Color::rgb8(0x1d, 0x22, 0x38)), 0.25f);
    EXPECT_GT(px(badge + Vec2(17, 0)).r, 0.7f);
    // Every own token on the field: its frame over the dark art box.
    ASSERT_GT(m.my_field_row->child_count(), 0) << "the match has own units on the field";
    for (auto& ch : m.my_field_row->children()) {
      auto* v = dynamic_cast<CardView*>(ch.get());
      if (!v || v->is_queued_for_deletion() || !v->ficha()) continue;
      Rect r = v->global_rect();
      Color centro = px(r.center() + Vec2(0, -10));
      Color borde = px({r.left() + 1.5f, r.center().y});
      EXPECT_LT(centro.r + centro.g + centro.b, 0.9f) << "the art box without art is dark";
      EXPECT_GT(borde.r + borde.g + borde.b, centro.r + centro.g + centro.b + 0.6f) << "the frame stands out";
    }
    // The middle hand card: the text face tinted toward its Ideal's colour.
    ASSERT_GT(m.my_hand_row->child_count(), 0);
    if (auto* v = dynamic_cast<CardView*>(m.my_hand_row->child(m.my_hand_row->child_count() / 2)); v && v->cara_de_texto()) {
      Rect r = v->global_rect();
      Color esperado = Color::rgb8(0x1b, 0x1a, 0x24).lerp(color_principal(v->card()), 0.16f);
      EXPECT_LT(dist(px(r.center() + Vec2(-40, 0)), esperado), 0.12f);
    }
    // The life heart is red inside, around its number.
    Rect h = m.my_life_orb->global_rect();
    int rojos = 0;
    for (int y = int(h.top()); y < int(h.bottom()); ++y)
      for (int x = int(h.left()); x < int(h.right()); ++x)
        if (Color c = img->get_pixel(x, y); c.r > 0.35f && c.g < 0.5f * c.r) ++rojos;
    EXPECT_GT(rojos, 120);
    // On the flat table the battle zones are tinted panels; on the living table the picture shows.
    if (!m.mesa_nueva) {
      Color zona = px(o + Vec2(ZONAS_R[1].left() + 30, ZONAS_R[1].bottom() - 20));
      Color fuera = px(o + Vec2(ZONAS_R[1].right() + 30, ZONAS_R[1].bottom() - 20));
      EXPECT_GT(zona.r - zona.b, fuera.r - fuera.b + 0.02f) << "the zone panel's red tint";
    }
  }
  m.game = nullptr;
}

namespace {
// A pentagon silhouette of side 128: alpha 1 inside the five corners below, 0 outside.
const Vec2 PENTA[5] = {{64, 6}, {122, 50}, {100, 122}, {28, 122}, {6, 50}};
bool dentro_penta(Vec2 p) {
  bool in = false;
  for (int i = 0, j = 4; i < 5; j = i++)
    if ((PENTA[i].y > p.y) != (PENTA[j].y > p.y) &&
        p.x < (PENTA[j].x - PENTA[i].x) * (p.y - PENTA[i].y) / (PENTA[j].y - PENTA[i].y) + PENTA[i].x)
      in = !in;
  return in;
}
float dist_borde(Vec2 p) {
  float d = 1e9f;
  for (int i = 0, j = 4; i < 5; j = i++) {
    Vec2 a = PENTA[j], b = PENTA[i], ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
    d = std::min(d, glm::length(p - (a + ab * t)));
  }
  return d;
}
void guardar(const std::filesystem::path& p, const platform::gfx::Image& img) {
  std::filesystem::create_directories(p.parent_path());
  ASSERT_TRUE(platform::gfx::save_image(img, p.string()));
}
}  // namespace

TEST_F(MesaRender, PentagonTokenShowsTheCutArtInsideItsFrame) {
  namespace fs = std::filesystem;
  fs::path r = base_ / "penta";
  for (const char* d : {"shaders", "data"}) {
    fs::create_directories(r);
    fs::create_directory_symlink(fs::path(LMR_SOURCE_ROOT) / d, r / d);
  }
  fs::create_directories(r / "assets");
  fs::create_directory_symlink(fs::path(LMR_SOURCE_ROOT) / "assets/fonts", r / "assets/fonts");
  platform::gfx::Image mascara(128, 128), marco(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      bool in = dentro_penta(p);
      mascara.set_pixel(x, y, Color(1, 1, 1, in ? 1.f : 0.f));
      if (in && dist_borde(p) < 6) marco.set_pixel(x, y, Color(0.95f, 0.95f, 0.95f, 1));
    }
  fs::path penta = r / "assets/fichas_pentagono";
  guardar(penta / "mascara.png", mascara);
  for (const char* k : {"b", "e", "a"})
    for (int n = 1; n <= 4; ++n) guardar(penta / (std::string(k) + std::to_string(n) + ".png"), marco);
  // A card picture whose art window is green and whose frame and text area are red.
  platform::gfx::Image carta(600, 838, Color(0.9f, 0.1f, 0.1f));
  for (int y = int(0.045f * 838); y < int(0.62f * 838); ++y)
    for (int x = int(0.05f * 600); x < int(0.95f * 600); ++x) carta.set_pixel(x, y, Color(0.1f, 0.8f, 0.2f));
  guardar(r / "assets/cards/ealdred_b.webp", carta);
  platform::paths::set_resource_root(r.string());
  olvidar();
  ASSERT_TRUE(Ficha::pentagono_listo());

  auto& fondo = SceneTree::get().root().add<ColorRect>(Color(0.1f, 0.1f, 0.3f));
  fondo.set_rect({{0, 0}, {1600, 900}});
  auto& v = SceneTree::get().root().add<CardView>();
  OpcionesCarta o;
  o.ficha = true;
  v.setup(carta_de(*game_, "ealdred"), game_.get(), o);
  v.set_position({400, 300});
  ASSERT_NE(v.ficha(), nullptr);
  EXPECT_FLOAT_EQ(v.ficha()->altura, 1.f) << "a new card's token lands";
  for (int i = 0; i < 40; ++i) Loop::get().step(1.0 / 60);
  EXPECT_FLOAT_EQ(v.ficha()->altura, 0.f);
  std::string shot = borrada_al_salir(std::filesystem::temp_directory_path() / ("lmr_penta_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(window_->save_screenshot(shot, Color(0, 0, 0, 1)));
  std::filesystem::copy_file(shot, "render_ficha_pentagono.png", std::filesystem::copy_options::overwrite_existing);
  auto img = platform::gfx::load_image_file(shot);
  ASSERT_TRUE(img);
  // A point of the silhouette (in its 128 px picture) on the screen: the 104 px box drawn 1.15
  // times its size about its centre.
  auto en = [&](Vec2 q) {
    Vec2 p = Vec2(400, 300) + Vec2(52, 52) + (q / 128.f * 104.f - Vec2(52, 52)) * Ficha::ESCALA_MESA;
    return img->get_pixel(int(p.x), int(p.y));
  };
  Color arte = en({64, 58});
  EXPECT_GT(arte.g, 0.45f) << "the art window's green, cut out of the picture";
  EXPECT_GT(arte.g, arte.r + 0.2f) << "not the card's red frame";
  Color esquina = en({8, 10});
  EXPECT_LT(dist(esquina, Color(0.1f, 0.1f, 0.3f)), 0.2f) << "outside the silhouette the table shows";
  Color filo = en({64, 9});
  EXPECT_GT(filo.r + filo.g + filo.b, 2.0f) << "the frame picture along the edge";
}

namespace {
// A layer on the clock, as the table's: stripes that drift with `reloj`, and a round light (luz: x,
// y, radius in pixels, strength) that a band's copy may leave off.
class CapaDePrueba : public ColorRect {
 public:
  CapaDePrueba() : ColorRect(Color(1, 1, 1, 1)) {
    draw_material = platform::gfx::Material::make(platform::gfx::Shader::make("prueba_franjas", R"(
uniform float reloj;
uniform vec4 luz;
void main() {
  vec2 p = v_uv * vec2(1600.0, 900.0);
  float franja = 0.5 + 0.5 * sin(p.x * 0.05 + p.y * 0.02 + reloj * 3.0);
  float k = luz.z > 0.0 ? 1.0 - smoothstep(0.0, luz.z, length(p - luz.xy)) : 0.0;
  frag_color = vec4(0.2 + 0.5 * franja, 0.3 + 0.6 * k * luz.w, 0.4, 1.0) * v_color;
}
)"));
    draw_material->set("luz", glm::vec4(0, 0, 0, 0));
  }
};

// A fresh tree with a backdrop of 1600 x 900 over one such layer, which the window draws in part or
// whole, through the backdrop's kept picture or not.
struct FondoDePrueba {
  FondoEnFranjas& fondo;
  CapaDePrueba& capa;
};
FondoDePrueba fondo_de_prueba(platform::ui::Window& window, bool en_parte, bool guardar) {
  SceneTree::reset();
  Loop::get().reset();
  Loop::get().set_manual_clock(true);
  SceneTree::get().set_viewport_size(window.size());
  window.set_partial_frames(en_parte);
  window.invalidate();
  auto& fondo = SceneTree::get().root().add<FondoEnFranjas>();
  fondo.set_rect({{0, 0}, {1600, 900}});
  fondo.guardar = guardar;
  auto& capa = fondo.add<CapaDePrueba>();
  capa.set_rect({{0, 0}, {1600, 900}});
  return {fondo, capa};
}
}  // namespace

// The backdrop in bands with clocks of their own: every frame drawn in part is the frame drawn
// whole, pixel for pixel, while the clock moves band after band and a light grows and fades across
// band edges (left off the bands and the pieces of bands it does not reach); a frame where only the
// clock moved draws again only the bands whose clock moved, and the light draws only its pieces of
// the bands it reaches. Turned every frame, a band a frame; turned on the backdrop's steps (every
// third frame at 60 a second), three bands a step, in turn from the top, and none between.
TEST_F(MesaRender, BandedBackdropDrawnInPartIsTheWholeFrame) {
  if (!window_->partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  struct Cuadro {
    platform::gfx::Image img;
    platform::gfx::Region region;
    std::vector<int> bandas;
  };
  struct Caso {
    const char* nombre;
    bool a_pasos;
    double periodo;
    std::size_t por_turno;  // bands whose clock moves on a frame that moves any
  };
  for (const Caso& caso : {Caso{"every frame", false, 12 / 60.0, 1}, Caso{"on the steps", true, 0.2, 3}}) {
    SCOPED_TRACE(caso.nombre);
    auto jugar = [&](bool en_parte, bool guardar = true) {
      auto& fondo = fondo_de_prueba(*window_, en_parte, guardar).fondo;
      fondo.franjas = 12;
      fondo.periodo = caso.periodo;
      fondo.a_pasos = caso.a_pasos;
      glm::vec4 luz(0, 0, 0, 0);
      // The light's piece of each band it reaches is drawn apart from the rest of the band.
      auto alcanza = [&](const Rect& zona) {
        return luz.w > 0 && luz.y + luz.z > zona.top() && luz.y - luz.z < zona.bottom() &&
               luz.x + luz.z > zona.left() && luz.x - luz.z < zona.right();
      };
      fondo.ajustar = [&](platform::gfx::Material& copia, const Control&, const Rect& zona) {
        if (alcanza(zona)) copia.set("luz", luz);
      };
      fondo.cortar = [&](const Rect& banda, std::vector<float>& cortes) {
        if (!alcanza(banda)) return;
        cortes.push_back(luz.x - luz.z);
        cortes.push_back(luz.x + luz.z);
      };
      std::vector<Cuadro> cuadros;
      for (int f = 0; f < 40; ++f) {
        // From frame 20 a light around the edge of the fourth and fifth bands (y 300) grows, then fades.
        if (f >= 20) luz = glm::vec4(700, 300, 60, f < 30 ? (f - 19) / 10.f : (40 - f) / 10.f);
        Loop::get().step(1.0 / 60.0);
        platform::gfx::DrawList dl;
        SceneTree::get().draw(dl);
        window_->render(dl, Color(0, 0, 0, 1));
        cuadros.push_back({window_->capture(), window_->last_drawn(), fondo.ultimas()});
        window_->present();
      }
      window_->set_partial_frames(true);
      SceneTree::reset();
      return cuadros;
    };
    // Drawn from the kept picture of the bands, in part and whole, and straight on the window.
    auto en_parte = jugar(true), enteros = jugar(false), directos = jugar(false, false);
    ASSERT_EQ(en_parte.size(), enteros.size());
    ASSERT_EQ(directos.size(), enteros.size());
    for (std::size_t f = 0; f < enteros.size(); ++f) {
      const PixelesDistintos d = pixeles_distintos(directos[f].img, enteros[f].img);
      EXPECT_EQ(d.cuantos, 0) << "frame " << f << ": the kept picture unlike the bands drawn on the window, first at "
                              << d.x << ", " << d.y;
    }
    for (std::size_t f = 0; f < en_parte.size(); ++f) {
      SCOPED_TRACE(f);
      const auto& a = en_parte[f].img;
      const auto& b = enteros[f].img;
      ASSERT_FALSE(a.empty());
      ASSERT_EQ(a.width(), b.width());
      ASSERT_EQ(a.height(), b.height());
      int distintos = 0;
      for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3) distintos += dist(a.get_pixel(x, y), b.get_pixel(x, y)) > 0.01f;
      EXPECT_EQ(distintos, 0);
      if (f == 0) continue;
      const auto& r = en_parte[f].region;
      ASSERT_FALSE(r.all);
      const auto& bandas = en_parte[f].bandas;
      if (caso.a_pasos) EXPECT_EQ(!bandas.empty(), f % 3 == 2) << "the clock's steps, every third frame";
      // After the first frame that moves any, a turn's bands go on from where the last one left off.
      std::size_t antes = f - 1;
      while (antes > 0 && en_parte[antes].bandas.empty()) --antes;
      if (!caso.a_pasos || (!bandas.empty() && !en_parte[antes].bandas.empty())) {
        ASSERT_EQ(bandas.size(), caso.por_turno);
        if (!en_parte[antes].bandas.empty())
          EXPECT_EQ(bandas.front(), (en_parte[antes].bandas.back() + 1) % 12) << "the next band from the top";
      }
      const int alto = 75;
      // What was drawn again: the bands whose clock moved, and while the light changes, its pieces of
      // the two bands it reaches (640 to 760 across, 225 to 375 down); nothing else. On the light's
      // first frame those two bands are cut in pieces anew and drawn again whole.
      auto esperada = [&](int x, int y) {
        bool en_banda = false;
        for (int banda : bandas) en_banda = en_banda || (y >= banda * alto - 16 && y < (banda + 1) * alto + 16);
        bool en_luz = f == 20 || (x >= 640 - 16 && x < 760 + 16);
        return en_banda || (f >= 20 && y >= 225 - 16 && y < 375 + 16 && en_luz);
      };
      for (const auto& q : r.rects) {
        bool fuera = false;
        for (int y = q.y0; y < q.y1 && !fuera; ++y)
          for (int x = q.x0; x < q.x1 && !fuera; x += 4)
            if (!esperada(x, y)) {
              ADD_FAILURE() << "pixel " << x << "," << y << " of " << q.x0 << "," << q.y0 << "-" << q.x1 << "," << q.y1
                            << " with " << bandas.size() << " bands from " << (bandas.empty() ? -1 : bandas[0]);
              fuera = true;
            }
      }
    }
  }
}

// A change of all the backdrop (its layer's tint, every frame for a while) draws the bands straight
// on the window; once it stops, the kept picture is brought up to date before it is shown again:
// every frame, drawn in part, is the frame drawn whole with the bands straight on the window.
TEST_F(MesaRender, TheBackdropTintedAllOverIsNeverShownFromAnOldPicture) {
  if (!window_->partial_frames()) GTEST_SKIP() << "this display swaps whole frames";
  auto jugar = [&](bool en_parte, bool guardar) {
    auto& capa = fondo_de_prueba(*window_, en_parte, guardar).capa;
    std::vector<platform::gfx::Image> cuadros;
    for (int f = 0; f < 50; ++f) {
      // From frame 15 to 24 the layer darkens a little every frame; then it stays.
      if (f >= 15 && f < 25) capa.self_modulate = Color(1 - 0.03f * float(f - 14), 1, 1, 1);
      Loop::get().step(1.0 / 60.0);
      platform::gfx::DrawList dl;
      SceneTree::get().draw(dl);
      window_->render(dl, Color(0, 0, 0, 1));
      cuadros.push_back(window_->capture());
      window_->present();
    }
    window_->set_partial_frames(true);
    SceneTree::reset();
    return cuadros;
  };
  auto en_parte = jugar(true, true), directos = jugar(false, false);
  ASSERT_EQ(en_parte.size(), directos.size());
  for (std::size_t f = 0; f < en_parte.size(); ++f) {
    const PixelesDistintos d = pixeles_distintos(en_parte[f], directos[f]);
    EXPECT_EQ(d.cuantos, 0) << "frame " << f << ": unlike the bands drawn straight, first at " << d.x << ", " << d.y;
  }
}

namespace {
// A picture with something in every pixel: hue across, brightness down.
platform::gfx::TexturePtr textura_de_prueba(float tono) {
  platform::gfx::Image img(128, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x)
      img.set_pixel(x, y, Color(0.5f + 0.5f * std::sin(x * 0.11f + tono), 0.3f + 0.6f * y / 64.f, 0.5f + 0.4f * std::cos(x * 0.07f - y * 0.13f + tono), 1));
  return platform::gfx::Texture::from_image(std::move(img));
}
}  // namespace

// The living table's pieces of the backdrop are drawn by copies of its shader without the parts
// they leave unused (a light that does not reach the piece, a playmat or the leaves turned off):
// the window is the one drawn with the whole shader in every piece, pixel for pixel, with every part
// off and with every part on and a light over part of the bands.
TEST_F(MesaRender, LivingTableWithoutItsUnusedPartsDrawsTheSamePixels) {
  struct Caso {
    const char* nombre;
    bool todo;  // motion and relief maps, both playmats, falling leaves and a table light
  };
  for (const Caso& caso : {Caso{"every part off", false}, Caso{"every part on, a light", true}}) {
    SCOPED_TRACE(caso.nombre);
    SceneTree::reset();
    Loop::get().reset();
    Loop::get().set_manual_clock(true);
    SceneTree::get().set_viewport_size(window_->size());
    auto& m = SceneTree::get().root().add<Quieta>();
    Loop::get().step(1.0 / 60);
    auto mat = platform::fx::material("mesa_viva");
    ASSERT_TRUE(mat && mat->shader);
    m._mesa_viva_mat = mat;
    m.mesa_nueva = true;
    m.mesa_arte->texture = textura_de_prueba(0);
    m.mesa_arte->draw_material = mat;
    m.mesa_arte->set_rect({{-250, 0}, {2100, 900}});
    m.mesa_arte->show();
    if (caso.todo) {
      mat->set("mov", textura_de_prueba(1));
      mat->set("usa_mov", 1);
      mat->set("rel", textura_de_prueba(2));
      mat->set("usa_rel", 1);
      mat->set("pm_rival", textura_de_prueba(3));
      mat->set("pm_mio", textura_de_prueba(4));
      mat->set("usa_rival", 1.f);
      mat->set("usa_mio", 1.f);
      mat->set("hojas", 1.f);
      m._luz_pos[1] = glm::vec4(0.4f, 0.3f, 0.12f, 1.5f);
      m._luz_col[1] = Color(1, 0.6f, 0.2f, 1);
      m._luces_mesa();
    }
    for (int i = 0; i < 3; ++i) Loop::get().step(1.0 / 60);
    // Drawn on the window, not through the kept picture, so that the frame's list holds the pieces.
    m.fondo_franjas->guardar = false;
    // The same frame twice, drawn whole: as the table draws it, and with the whole shader everywhere.
    auto dibujar = [&](bool entero, int& sin_partes) {
      if (entero)
        m.fondo_franjas->ajustar = [&m](platform::gfx::Material& copia, const Control& capa, const Rect& zona) {
          m._luces_de_franja(copia, capa, zona);
          if (&capa == m.mesa_arte) copia.shader = m._mesa_viva_mat->shader;
        };
      platform::gfx::DrawList dl;
      SceneTree::get().draw(dl);
      sin_partes = 0;
      for (const auto& c : dl.commands())
        sin_partes += c.material && c.material->shader && c.material->shader->name == "mesa_viva" && c.material->shader != mat->shader;
      window_->invalidate();
      window_->render(dl, Color(0, 0, 0, 1));
      auto img = window_->capture();
      window_->present();
      return img;
    };
    int recortadas = 0, enteras = 0;
    auto a = dibujar(false, recortadas), b = dibujar(true, enteras);
    EXPECT_GT(recortadas, 0) << "pieces drawn by a shader without some parts";
    EXPECT_EQ(enteras, 0);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    int distintos = 0, x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); y += 2)
      for (int x = 0; x < a.width(); x += 2)
        if (dist(a.get_pixel(x, y), b.get_pixel(x, y)) > 0.01f) {
          ++distintos;
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    EXPECT_EQ(distintos, 0) << "between " << x0 << "," << y0 << " and " << x1 << "," << y1;
    SceneTree::reset();
  }
}
