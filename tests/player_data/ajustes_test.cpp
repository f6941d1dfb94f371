/*
 * Checks the settings store: defaults, clamping, saving, and how values reach the running game.
 * The tests write or read ajustes.cfg in the fixture's private folder, and reiniciar() stands for
 * a restart between saving and loading. DestinoFalso takes the place of the window, audio and
 * overlay, recording the calls it gets so the tests can inspect the result.
 */
#include "player_data/ajustes.h"

#include "fixture.h"

using AjustesTest = PlayerDataTest;

namespace {
struct DestinoFalso : Ajustes::Destino {
  // limite and vsync start at -1 so an untouched value stands out. contadores is the number of
  // overlays alive now, creados the number ever made.
  int limite = -1, vsync = -1, contadores = 0, creados = 0;
  bool mudo = false, completa = false, mov = false;
  void poner_limite_fps(int f) override { limite = f; }
  void poner_vsync(bool on) override { vsync = on; }
  bool hay_contador() const override { return contadores > 0; }
  void crear_contador() override { ++contadores, ++creados; }
  void quitar_contador() override { --contadores; }
  void silenciar_maestro(bool m) override { mudo = m; }
  bool movil() const override { return mov; }
  bool pantalla_completa_ahora() const override { return completa; }
  void a_pantalla_completa() override { completa = true; }
  void a_maximizada() override { completa = false; }
};
}  // namespace

TEST_F(AjustesTest, DefaultsWithoutFile) {
  Ajustes::cargar();
  EXPECT_EQ(Ajustes::limite_fps(), 60);
  EXPECT_TRUE(Ajustes::vsync);
  EXPECT_EQ(Ajustes::muestras_suavizado(), 2);
  EXPECT_TRUE(Ajustes::filtro_con_mipmaps());
  EXPECT_EQ(Ajustes::idioma_activo(), "es");
  EXPECT_DOUBLE_EQ(Ajustes::anim_de_velocidad(), 1.35);
}

TEST_F(AjustesTest, StoredValuesAreClampedWhereTheyAreUsed) {
  archivo_usuario("ajustes.cfg", "[video]\nfps=7\nnitidez=1\n[audio]\nvoces_nivel=15\n[juego]\nvelocidad=-4\n");
  // No cargar() came first, so this read has to load the file itself. The stored 7 is not a usable
  // limit and yields 0.
  EXPECT_EQ(Ajustes::limite_fps(), 0);
  EXPECT_FALSE(Ajustes::filtro_con_mipmaps());
  EXPECT_EQ(Ajustes::voces_nivel, 10);
  EXPECT_DOUBLE_EQ(Ajustes::anim_de_velocidad(), 2.0);
  reiniciar();
  archivo_usuario("ajustes.cfg", "[audio]\nvoces_nivel=0\n");
  // voces_nivel is a plain variable that loads nothing when read, so the fresh file needs an
  // explicit load. The level stays within 1 to 10: 15 became 10, and 0 becomes 1.
  Ajustes::cargar();
  EXPECT_EQ(Ajustes::voces_nivel, 1);
}

TEST_F(AjustesTest, SaveRoundTripKeepsOnlyPersistedLevels) {
  Ajustes::cargar();
  Ajustes::voces_nivel = 3;
  Ajustes::volumen_nivel = 9;
  Ajustes::musica_nivel = 2;
  Ajustes::idioma = "pt";
  Ajustes::temblor = false;
  ASSERT_TRUE(Ajustes::guardar());
  reiniciar();
  Ajustes::cargar();
  EXPECT_EQ(Ajustes::voces_nivel, 3);
  // The general and music levels are not written to the file, so 9 and 2 are forgotten and both
  // return to 5.
  EXPECT_EQ(Ajustes::volumen_nivel, 5);
  EXPECT_EQ(Ajustes::musica_nivel, 5);
  EXPECT_EQ(Ajustes::idioma_activo(), "pt");
  EXPECT_FALSE(Ajustes::temblor);
  std::string cfg = leer_usuario("ajustes.cfg");
  EXPECT_NE(cfg.find("[juego]"), std::string::npos);
  EXPECT_EQ(cfg.find("volumen_nivel"), std::string::npos);
}

TEST_F(AjustesTest, FailedSaveIsReported) {
  // A regular file sits where a parent folder would be needed, so the user folder cannot be
  // created and the save must fail.
  std::ofstream(base_ / "bloqueo") << "x";
  platform::paths::set_user_dir((base_ / "bloqueo" / "sub").string());
  EXPECT_FALSE(Ajustes::guardar());
  EXPECT_TRUE(log_contiene("ajustes.cfg"));
}

TEST_F(AjustesTest, GeneralAndVideo) {
  DestinoFalso d;
  Ajustes::cargar();
  Ajustes::mostrar_fps = true;
  Ajustes::aplicar_general(d);
  // Applying twice must not stack overlays: the second call finds one through hay_contador() and
  // creates none.
  Ajustes::aplicar_general(d);
  EXPECT_EQ(d.creados, 1);
  Ajustes::mostrar_fps = false;
  Ajustes::aplicar_general(d);
  EXPECT_EQ(d.contadores, 0);
  EXPECT_EQ(d.limite, 60);

  Ajustes::foco_perdido(d);
  EXPECT_FALSE(d.mudo);  // silenciar_fondo is off
  d.mudo = true;
  // Regaining focus unmutes even with silenciar_fondo off, so switching the option off while muted
  // cannot leave the sound dead.
  Ajustes::foco_ganado(d);
  EXPECT_FALSE(d.mudo);
  Ajustes::silenciar_fondo = true;
  Ajustes::foco_perdido(d);
  EXPECT_TRUE(d.mudo);

  d.mov = true;
  Ajustes::aplicar_video(&d);
  EXPECT_TRUE(d.completa);  // phones are always full screen
  d.mov = false;
  Ajustes::aplicar_video(&d);
  EXPECT_FALSE(d.completa);  // the desktop follows pantalla_completa
  Ajustes::aplicar_video(nullptr);
}

TEST_F(AjustesTest, FrameRateOverlayNumbers) {
  Ajustes::ContadorFPS c;
  EXPECT_EQ(c.texto(), "-- FPS");
  for (int i = 0; i < 20; ++i) c.frame(1.0 / 60);
  EXPECT_EQ(c.texto(), "-- FPS");
  c.frame(0.2);
  // The 20 frames cover 0.333 s, too short for a reading. The slow one brings it to 0.533 s: 21 /
  // 0.533 gives 39, and the minimum is 1 / 0.2 = 5.
  EXPECT_EQ(c.texto(), "39 FPS · mín 5");
  EXPECT_EQ(c.color(), 0xf2c94cu);
  for (int i = 0; i < 31; ++i) c.frame(1.0 / 60);  // the next window starts from zero
  EXPECT_EQ(c.texto(), "60 FPS · mín 60");
  EXPECT_EQ(c.color(), 0x6fdc7au);
}
