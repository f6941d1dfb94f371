// The deck picture headless: the grid table, the grouped card list, the cleaned file name, and
// saving: the message names the file really written, a failed write is reported, and the web
// build writes nothing to disk.
#include "ui_kit/imagen_mazo.h"

#include <cstdlib>
#include <optional>

#include "fixture.h"
#include "platform/gfx/image.h"
#include "platform/ui/window.h"
#include "red/version.h"

using platform::Json;
using platform::gfx::Image;

// Basics and elites are counted separately. With 14 of each in 7 columns there are four rows to
// fit in a height of 820, hence the narrow 120 slots; three cards get three columns at 230, and an
// empty deck still yields a valid grid.
TEST(ImagenMazoRejilla, SlotWidthAndColumnsByDistinctCards) {
  struct Caso {
    int basicas, elites;
    float ancho;
    int columnas;
  } casos[] = {{14, 14, 120, 7}, {10, 8, 162, 8}, {7, 7, 198, 7}, {14, 0, 198, 7}, {3, 0, 230, 3}, {0, 0, 230, 6}};
  for (const auto& c : casos) {
    auto r = ImagenMazo::rejilla(c.basicas, c.elites);
    EXPECT_EQ(r.ancho, c.ancho) << c.basicas << "/" << c.elites;
    EXPECT_EQ(r.columnas, c.columnas) << c.basicas << "/" << c.elites;
    EXPECT_LE(r.alto_total, 820.f);
    // The area starts at x = 390 and is 1470 wide, so the grid's middle falls at 390 + 735 = 1125
    // whatever its own width.
    EXPECT_NEAR(r.x + r.ancho_total / 2, 390 + 1470 / 2.f, 0.01f) << "centred in the grid area";
  }
}

TEST_F(Vitrina, CardsAreGroupedStrongestFirstThenByName) {
  // kael and mire have the same strength: their names order them.
  auto g = ImagenMazo::agrupar(Json::array({"mire", "kael", "ealdred", "kael", "kael", "no_existe", 7}));
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[0].id, "ealdred");
  EXPECT_EQ(g[1].id, "kael");
  EXPECT_EQ(g[1].copias, 3);
  EXPECT_EQ(g[2].id, "mire");
  EXPECT_EQ(g[3].id, "no_existe") << "no strength counts as 0";
}

// Spaces are trimmed at the ends only, so the two around the removed characters in "Luz  del Alba"
// both remain. A name with nothing left becomes "Mazo".
TEST(ImagenMazoNombre, ForbiddenCharactersVanish) {
  struct Caso {
    const char* nombre;
    const char* limpio;
  } casos[] = {{"a/b:c", "abc"},
               {"  Luz \\*?\"<>| del Alba  ", "Luz  del Alba"},
               {" /:*  ", "Mazo"},
               {"", "Mazo"},
               {"Crepúsculo", "Crepúsculo"}};
  for (const auto& c : casos) EXPECT_EQ(ImagenMazo::limpiar_nombre(c.nombre), c.limpio) << c.nombre;
  EXPECT_EQ(ImagenMazo::nombre_archivo("a/b"), "Lumarest - ab.png");
  // The two constants are kept separately; this fails when one changes without the other.
  EXPECT_EQ(ImagenMazo::VERSION_MOSTRADA, red::version::MOSTRAR) << "the footer shows the players' version";
}

namespace {
// The pictures folder lives inside base_, which exists only after the parent's SetUp; that is why
// it is held in an optional and created second. TearDown goes the other way, restoring the
// environment before the parent deletes base_.
struct Guardado : Vitrina {
  void SetUp() override {
    Vitrina::SetUp();
    fotos_.emplace(base_, base_ / "fotos");
  }
  void TearDown() override {
    fotos_.reset();
    Vitrina::TearDown();
  }
  std::optional<CarpetaFotos> fotos_;
  static Image foto() { return Image(64, 36, platform::gfx::Color(0.2f, 0.4f, 0.8f, 1)); }
  // Gives the path after the success prefix, or an empty string for another message, so a reported
  // failure cannot pass for a path.
  static std::string ruta_de(const std::string& mensaje) {
    const std::string pre = "Imagen guardada en ";
    return mensaje.rfind(pre, 0) == 0 ? mensaje.substr(pre.size()) : std::string();
  }
};
}  // namespace

TEST_F(Guardado, TheMessageNamesTheFileReallyWritten) {
  std::string m = ImagenMazo::guardar(foto(), "a/b:c");
  std::string ruta = ruta_de(m);
  EXPECT_EQ(ruta, (base_ / "fotos" / "Lumarest" / "Lumarest - abc.png").string()) << m;
  // Reading the file back proves that the path in the message holds a complete picture.
  auto leida = platform::gfx::load_image_file(ruta);
  ASSERT_TRUE(leida);
  EXPECT_EQ(leida->width(), 64);
  EXPECT_EQ(leida->height(), 36);
}

TEST_F(Guardado, AFolderThatCannotBeMadeFallsBackToTheUserFolder) {
  // A plain file already bearing the folder's name makes creating the folder fail.
  std::ofstream(base_ / "fotos" / "Lumarest") << "un archivo, no una carpeta";
  std::string ruta = ruta_de(ImagenMazo::guardar(foto(), "Alba"));
  EXPECT_EQ(ruta, platform::paths::user("Lumarest - Alba.png"));
  EXPECT_TRUE(platform::gfx::load_image_file(ruta));
}

TEST_F(Guardado, WhenNothingCanBeWrittenTheFailureIsReported) {
  std::ofstream(base_ / "fotos" / "Lumarest") << "";
  std::ofstream(base_ / "lleno") << "";
  // The user folder is placed beneath a plain file, so the fallback cannot be created either.
  platform::paths::set_user_dir((base_ / "lleno" / "datos").string());
  std::string m = ImagenMazo::guardar(foto(), "Alba");
  EXPECT_EQ(m, "No se pudo guardar la imagen del mazo");
  EXPECT_FALSE(fs::exists(base_ / "lleno" / "datos" / "Lumarest - Alba.png"));
  // An image without pixels gets its own message, distinct from the failed write.
  EXPECT_EQ(ImagenMazo::guardar(Image{}, "Alba"), "No se pudo crear la imagen del mazo");
}

TEST_F(Guardado, TheWebBuildDownloadsInsteadOfWriting) {
  platform::features::force("web", true);
  EXPECT_EQ(ImagenMazo::guardar(foto(), "Alba"), "Imagen del mazo descargada");
  std::string nombre, tipo;
  auto bytes = platform::ui::os::last_download(&nombre, &tipo);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(nombre, "Lumarest - Alba.png");
  EXPECT_EQ(tipo, "image/png");
  auto img = platform::gfx::decode_image(*bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 64);
  // The fixture creates this folder, so being empty means that not even the subfolder was made.
  EXPECT_TRUE(fs::is_empty(base_ / "fotos"));
  EXPECT_FALSE(fs::exists(platform::paths::user("Lumarest - Alba.png")));
}

namespace {
// Runs the export as a task and hands its message out through a pointer; both host and *out must
// outlive the task. The deck is a local of the coroutine, so it stays alive while the export is
// awaited.
platform::Task<void> exportar_en(platform::ui::Control& host, std::string* out) {
  Json mazo = {{"nombre", "Alba"}};
  *out = co_await ImagenMazo::exportar(host, mazo);
}
}  // namespace

TEST_F(Vitrina, WithoutADisplayTheExportSaysThePictureCouldNotBeMade) {
  std::string m;
  root().spawn(exportar_en(root(), &m));
  // One step of the loop is enough for the task to finish and fill m.
  frame();
  EXPECT_EQ(m, "No se pudo crear la imagen del mazo");
  EXPECT_EQ(root().child_count(), 0) << "nothing is left behind";
}
