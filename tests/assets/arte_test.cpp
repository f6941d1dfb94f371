// The card art as the client gets it: every card version shows its own picture (no two share
// one), token cuts keep to the pentagon silhouette, an Adalid's face square falls on its head,
// and the generator gives the same bytes on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cartas.h"
#include "manifiesto.h"
#include "platform/core/paths.h"
#include "platform/gfx/image.h"
#include "player_data/perfil.h"
#include "texto.h"

namespace {

using namespace assetgen;
namespace fs = std::filesystem;

// Gives no value for a missing file, so callers can assert on the result with the file's name in
// the message.
std::optional<platform::gfx::Image> imagen(const std::string& ruta) {
  auto b = platform::paths::read_resource(ruta);
  if (!b) return std::nullopt;
  return platform::gfx::decode_image(*b);
}

// A 12 x 12 colour thumbnail of a face's art window.
std::vector<float> huella(const platform::gfx::Image& img) {
  // ARTE_* and CARTA_* share one unit, so dividing them gives a fraction of the card that fits an
  // image of any size.
  int x0 = int(ARTE_X / CARTA_W * float(img.width())), y0 = int(ARTE_Y / CARTA_H * float(img.height()));
  int w = int(ARTE_W / CARTA_W * float(img.width())), h = int(ARTE_H / CARTA_H * float(img.height()));
  // Cropping comes before shrinking; the other way round, the frame shared by the cards would
  // blend into the edge cells and make the pictures look more alike.
  auto chico = img.cropped(x0, y0, w, h).resized(12, 12, platform::gfx::ResizeFilter::Bilinear);
  std::vector<float> v;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      auto c = chico.get_pixel(x, y);
      // Alpha is left out, so a thumbnail has 12 x 12 x 3 = 432 values.
      v.insert(v.end(), {c.r, c.g, c.b});
    }
  return v;
}

// Mean absolute difference per channel. Both vectors must have the same length and not be empty,
// since b is read by a's indices and the sum is divided by the size.
float distancia(const std::vector<float>& a, const std::vector<float>& b) {
  float s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += std::fabs(a[i] - b[i]);
  return s / float(a.size());
}

TEST(Arte, NoTwoCardVersionsShareAPicture) {
  Entradas e = leer_entradas(platform::paths::resource_root());
  std::vector<std::pair<std::string, std::vector<float>>> huellas;
  for (const Carta& c : e.cartas)
    for (const std::string& suf : c.sufijos()) {
      auto img = imagen("assets/cards/" + c.id + "_" + suf + ".webp");
      ASSERT_TRUE(img) << c.id << "_" << suf;
      huellas.push_back({c.id + "_" + suf, huella(*img)});
    }
  // Even the closest pair (a card's basic and elite versions included) differs clearly.
  float minima = 1e9f;
  std::string par;
  // Starting j after i compares each pair once and never a picture with itself.
  for (std::size_t i = 0; i < huellas.size(); ++i)
    for (std::size_t j = i + 1; j < huellas.size(); ++j) {
      float d = distancia(huellas[i].second, huellas[j].second);
      if (d < minima) minima = d, par = huellas[i].first + " / " + huellas[j].first;
    }
  // Over 432 values, a mean of 0.025 means the differences must add up to more than 10.8.
  EXPECT_GT(minima, 0.025f) << par;
}

TEST(Arte, TokenCutsKeepToThePentagon) {
  auto mascara = imagen("assets/fichas_pentagono/mascara.png");
  ASSERT_TRUE(mascara);
  // The mask's width stands for both sides of the token, so the mask must be square.
  int L = mascara->width();
  Entradas e = leer_entradas(platform::paths::resource_root());
  int vistas = 0;
  for (const std::string& r : manifiesto(e)) {
    if (r.rfind("assets/fichas_arte/", 0) != 0) continue;
    auto img = imagen(r);
    ASSERT_TRUE(img) << r;
    ASSERT_EQ(img->width(), L) << r;
    ASSERT_EQ(img->height(), L) << r;
    int fuera = 0, dentro_vacio = 0;
    // Looks at every third pixel in both directions, a ninth of the image, to keep hundreds of
    // files quick.
    for (int y = 0; y < L; y += 3)
      for (int x = 0; x < L; x += 3) {
        float m = mascara->get_pixel(x, y).a, a = img->get_pixel(x, y).a;
        // Only fully clear and fully opaque mask pixels are judged. A smoothed edge pixel, say
        // 0.5, may have any alpha in the cut.
        if (m == 0 && a > 0) ++fuera;
        if (m == 1 && a < 0.99f) ++dentro_vacio;
      }
    EXPECT_EQ(fuera, 0) << r;
    EXPECT_EQ(dentro_vacio, 0) << r;
    ++vistas;
  }
  // Without a minimum, a changed folder name would match nothing and the test would pass on an
  // empty loop.
  EXPECT_GT(vistas, 300);
}

TEST(Arte, AnAdalidsFaceSquareFallsOnItsHead) {
  Entradas e = leer_entradas(platform::paths::resource_root());
  int vistos = 0;
  for (const Carta& c : e.cartas) {
    if (!c.es_adalid()) continue;
    SCOPED_TRACE(c.id);
    // The square the client crops from the Adalid's art for its avatar.
    Perfil::Avatar a = Perfil::tex_avatar(c.id);
    ASSERT_TRUE(a.recortar);
    EXPECT_EQ(a.ruta, "assets/cards/" + c.id + "_a.webp");
    Escena s = escena_de_carta(c, "a");
    ASSERT_TRUE(s.figura);
    // Both coordinates are scaled by the window's width: the figure's units are the same across
    // and down.
    V2 cabeza{ARTE_X + s.figura->cabeza.x * ARTE_W, ARTE_Y + s.figura->cabeza.y * ARTE_W};
    V2 centro{float((a.x + a.w / 2) * CARTA_W), float((a.y + a.h / 2) * CARTA_H)};
    float lado = float(std::min(a.w * CARTA_W, a.h * CARTA_H));
    // The head may be off by a quarter of the side each way. For a side of 100 that is less than
    // 25 from the centre.
    EXPECT_LT(std::fabs(cabeza.x - centro.x), lado * 0.25f);
    EXPECT_LT(std::fabs(cabeza.y - centro.y), lado * 0.25f);
    ++vistos;
  }
  // An exact count, so adding or removing an Adalid means updating it here.
  EXPECT_EQ(vistos, 10);
}

TEST(Arte, TheSameInputsGiveTheSameFiles) {
  Entradas e = leer_entradas(platform::paths::resource_root());
  fijar_carpeta_fuentes(platform::paths::resource_root() + "/assets/fonts");
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("lmr_assetgen_" + std::to_string(::getpid()));
  fs::create_directories(dir / "assets/cards/mini");
  fs::create_directories(dir / "assets/fichas_arte");
  fs::create_directories(dir / "assets/sfx");
  for (const Trabajo& t : trabajos(e)) {
    const std::string& r = t.rutas.front();
    // Runs two jobs, one picture and one sound, picked by the first path each one lists.
    if (r != "assets/cards/kael_b.webp" && r != "assets/sfx/clash.ogg") continue;
    Salida s(dir.string(), std::set<std::string>(t.rutas.begin(), t.rutas.end()));
    t.hacer(s);
    ASSERT_EQ(s.errores(), 0);
    // A job may write several files, and all of those it lists are compared.
    for (const std::string& p : t.rutas) {
      std::ifstream f(dir / p, std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      // Compared outside the macro so that a failure prints the path and not the raw bytes. A
      // missing resource reads as empty and so differs from a generated file with content.
      bool igual = ss.str() == platform::paths::read_resource(p).value_or("");
      EXPECT_TRUE(igual) << p << " differs from the generated file";
    }
  }
  fs::remove_all(dir);
}

}  // namespace
