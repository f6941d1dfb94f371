// The settings screen: its sections, what each choice writes, keeps and applies, the language
// change, what the web and phone builds leave out, the account facts and the links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../match/fixture.h"
#include "arbol.h"
#include "menus/pantallas.h"
#include "platform/core/options.h"
#include "platform/core/text.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"
#include "player_data/ajustes.h"
#include "screens/pantalla_ajustes.h"
#include "ui_kit/ui.h"

namespace {

namespace ui = platform::ui;
using arbol::texto_de;
using arbol::todos;
using screens::PantallaAjustes;


// Opens the settings screen in a real scene tree and drives it the way a player would: a rail
// button's signal shows a section, a row is found by its displayed title among the controls named
// "Fila", and a segment's signal makes the choice. The tests then read the static values of
// Ajustes, and several reset and load them again to tell a stored setting from one that merely
// changed in memory. The helpers go through p, which is null until abrir() runs, so whatever the
// screen reads while it is built has to be set before that call.
class PantallaAjustesTest : public MesaTest {
 protected:
  PantallaAjustes* p = nullptr;
  // Forced features, registered screens and the language are global, so a test that changed one
  // would otherwise pass it on to the next.
  void TearDown() override {
    platform::features::clear_forced();
    menus::olvidar_pantallas();
    platform::tr_set_language("es");
    MesaTest::TearDown();
  }
  // The tree owns the screen and p just points at it. Calling this again points p at a new screen
  // and leaves the earlier one in the tree unless the caller queued it to be freed.
  PantallaAjustes& abrir() {
    p = &ui::tree().root().add<PantallaAjustes>();
    frame(2);
    return *p;
  }
  void seccion(const std::string& clave) {
    p->botones_sec.at(clave)->pressed.emit();
    frame(1);
  }
  // The row of that title in the section shown.
  ui::Control* fila(const std::string& titulo) {
    // Titles are compared as displayed, so after a language change the caller passes the
    // translated one. The result is null when the section has no such row.
    for (ui::Control* f : todos(*p->contenido, "Fila"))
      if (texto_de(todos(*f, "Titulo").at(0)) == titulo) return f;
    return nullptr;
  }
  // The index counts from 0 in tree order. A failed ASSERT leaves this helper alone, and the
  // calling test carries on with its next line.
  void elegir(const std::string& titulo, int i) {
    ui::Control* f = fila(titulo);
    ASSERT_NE(f, nullptr) << titulo;
    dynamic_cast<ui::Button*>(todos(*f, "Segmento").at(std::size_t(i)))->pressed.emit();
  }
  std::vector<std::string> titulos() {
    std::vector<std::string> v;
    for (ui::Control* f : todos(*p->contenido, "Fila")) v.push_back(texto_de(todos(*f, "Titulo").at(0)));
    return v;
  }
};

TEST_F(PantallaAjustesTest, TheRailListsTheSectionsAndTheScreenOpensOnSound) {
  abrir();
  EXPECT_EQ(p->actual, "sonido");
  EXPECT_EQ(p->titulo_sec->text(), "Sonido");
  std::vector<std::string> riel;
  // The labels are read in the order of SECCIONES, which gives the expected list a fixed order to
  // match.
  for (const auto& s : PantallaAjustes::SECCIONES) riel.push_back(p->botones_sec.at(s.clave)->text());
  EXPECT_EQ(riel, (std::vector<std::string>{"SONIDO", "IMAGEN", "JUEGO", "IDIOMA", "CUENTA", "CONTROLES", "ENLACES"}));
  EXPECT_EQ(titulos(), (std::vector<std::string>{"Música", "Volumen de la música", "Efectos de sonido", "Volumen de los efectos",
                                                 "Voz del anunciador", "Voces de las cartas", "Volumen de las voces",
                                                 "Silenciar en segundo plano"}));
  seccion("controles");
  EXPECT_EQ(p->titulo_sec->text(), "Controles");
  EXPECT_EQ(todos(*p->contenido, "Fila").size(), 16u) << "the whole controls table";
  EXPECT_EQ(todos(*p, "Salir").size(), 1u);
}

TEST_F(PantallaAjustesTest, EachChoiceWritesItsSettingAndAStartReadsItBack) {
  abrir();
  struct Caso {
    const char* seccion;
    const char* fila;
    int indice;
    // Reads the static when called, not when the table is built, so the same check serves after
    // the press and again after the reload.
    std::function<bool()> escrito;
  };
  // In the on/off rows 0 turns the setting off and 1 turns it on. In the rows with more choices
  // the index is also the stored value: pressing segment 3 of "Cuadros por segundo" must leave fps
  // at 3.
  const Caso casos[] = {
      {"sonido", "Música", 0, [] { return !Ajustes::musica_activa; }},
      {"sonido", "Voz del anunciador", 0, [] { return !Ajustes::voz_activa; }},
      {"sonido", "Silenciar en segundo plano", 1, [] { return Ajustes::silenciar_fondo; }},
      {"imagen", "Efectos visuales", 0, [] { return !Ajustes::efectos_completos; }},
      {"imagen", "Temblores y destellos", 0, [] { return !Ajustes::temblor; }},
      {"imagen", "Nitidez de las cartas", 1, [] { return Ajustes::nitidez == 1; }},
      {"imagen", "Suavizado de bordes", 2, [] { return Ajustes::suavizado == 2; }},
      {"imagen", "Cuadros por segundo", 3, [] { return Ajustes::fps == 3; }},
      {"imagen", "Mostrar FPS", 1, [] { return Ajustes::mostrar_fps; }},
      {"juego", "Velocidad de las animaciones", 2, [] { return Ajustes::velocidad == 2; }},
      {"juego", "Defender", 1, [] { return !Ajustes::defensa_arrastrando; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fila);
    seccion(c.seccion);
    elegir(c.fila, c.indice);
    EXPECT_TRUE(c.escrito());
  }
  // Drops the values in memory and loads the stored ones, so the second pass checks what was saved
  // rather than what the presses left in the statics.
  Ajustes::reiniciar_para_pruebas();
  Ajustes::cargar();
  for (const Caso& c : casos) EXPECT_TRUE(c.escrito()) << c.fila << " is kept";
  // The rows read the settings when their section is built: the chosen segment follows.
  p->_mostrar("juego");
  frame(1);
  // Segment 2 is the one the table pressed for velocidad, so it has to be the highlighted one
  // here.
  auto* seg = dynamic_cast<ui::Button*>(todos(*fila("Velocidad de las animaciones"), "Segmento").at(2));
  EXPECT_EQ(seg->font_color, P::NOCHE) << "the chosen one is gold with dark text";
}

TEST_F(PantallaAjustesTest, TheLevelsChangeAtOnceAndOnlyTheVoicesLevelIsKept) {
  abrir();
  // The bars come in the order of the rows: music, effects, voices.
  auto barras = todos(*p->contenido, "Barra");
  ASSERT_EQ(barras.size(), 3u);
  auto slider = [&](int i) { return dynamic_cast<ui::Slider*>(todos(*barras[std::size_t(i)], "Slider").at(0)); };
  // Three different numbers, so a slider tied to the wrong level would be noticed.
  slider(0)->set_value(8);
  slider(1)->set_value(3);
  slider(2)->set_value(2);
  EXPECT_EQ(Ajustes::musica_nivel, 8);
  EXPECT_EQ(Ajustes::volumen_nivel, 3);
  EXPECT_EQ(texto_de(todos(*barras[0], "Nivel").at(0)), "8");
  Ajustes::reiniciar_para_pruebas();
  Ajustes::cargar();
  // The 8 and the 3 are gone after loading, while the 2 given to the voices comes back.
  EXPECT_EQ(Ajustes::musica_nivel, Ajustes::VOL_INICIAL);
  EXPECT_EQ(Ajustes::volumen_nivel, Ajustes::VOL_INICIAL);
  EXPECT_EQ(Ajustes::voces_nivel, 2);
}

TEST_F(PantallaAjustesTest, ALanguageChoiceSavesAppliesAndShowsTheSectionAgainOffTheMenu) {
  // Set before opening because the highlighted segment is chosen when the section is built.
  Ajustes::idioma = "xx";
  abrir();
  seccion("idioma");
  auto segs = todos(*fila("Idioma del juego"), "Segmento");
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(texto_de(segs[1]), "English") << "names shown as they stand";
  EXPECT_EQ(dynamic_cast<ui::Button*>(segs[0])->font_color, P::NOCHE) << "an unknown code highlights Español";
  dynamic_cast<ui::Button*>(segs[1])->pressed.emit();
  // The choice builds the section again, so segs may point at freed buttons from here on; the row
  // is looked up anew below.
  frame(2);
  EXPECT_EQ(Ajustes::idioma, "en");
  EXPECT_EQ(platform::tr("Idioma"), "Language");
  Ajustes::reiniciar_para_pruebas();
  Ajustes::cargar();
  EXPECT_EQ(Ajustes::idioma, "en");
  EXPECT_EQ(p->actual, "idioma") << "not on the main menu: the section is shown again";
  EXPECT_EQ(p->titulo_sec->text(), "Language");
  EXPECT_NE(fila(platform::tr("Idioma del juego")), nullptr);
}

TEST_F(PantallaAjustesTest, TheWebAndPhoneBuildsLeaveOutWhatTheyCannotDo) {
  struct Caso {
    const char* etiqueta;
    bool pantalla, vsync, salir;
  };
  // The empty label forces no feature and stands for the desktop, where both rows and the exit
  // button are present.
  for (const Caso& c : {Caso{"web", false, false, false}, Caso{"android", false, true, true}, Caso{"", true, true, true}}) {
    SCOPED_TRACE(c.etiqueta);
    platform::features::clear_forced();
    if (*c.etiqueta) platform::features::force(c.etiqueta, true);
    // p is null on the first pass. Later the old screen is freed, and the frame lets that happen
    // before abrir() points p elsewhere.
    if (p) p->queue_free();
    frame(1);
    abrir();
    seccion("imagen");
    EXPECT_EQ(fila("Pantalla") != nullptr, c.pantalla);
    EXPECT_EQ(fila("Sincronía vertical (VSync)") != nullptr, c.vsync);
    EXPECT_EQ(todos(*p, "Salir").size(), c.salir ? 1u : 0u);
  }
}

TEST_F(PantallaAjustesTest, TheAccountShowsTheFactsAndOpensTheCollectionOverItself) {
  abrir();
  seccion("cuenta");
  EXPECT_EQ(titulos(), (std::vector<std::string>{"Nombre", "ID de jugador", "Colección", "Auras"}));
  auto* ver = dynamic_cast<ui::Button*>(todos(*p->contenido, "VerColeccion").at(0));
  EXPECT_EQ(ver->text(), "VER (0)");
  EXPECT_TRUE(ver->disabled) << "no collection screen in this build";
  EXPECT_FALSE(texto_de(todos(*p->contenido, "IdPublico").at(0)).empty());
  // The button already built stays disabled. Showing the section again makes a new one that finds
  // the registered screen, hence the second lookup of ver.
  menus::registrar_pantalla("coleccion", [](const menus::Apertura&) { return std::make_unique<ui::Control>("Coleccion"); });
  p->_mostrar("cuenta");
  frame(1);
  ver = dynamic_cast<ui::Button*>(todos(*p->contenido, "VerColeccion").at(0));
  ASSERT_FALSE(ver->disabled);
  ver->pressed.emit();
  EXPECT_EQ(todos(*p, "Coleccion").size(), 1u) << "a child of the settings screen";
}

TEST_F(PantallaAjustesTest, LinksShowOnlyTheAddressesTheFileHolds) {
  abrir();
  seccion("enlaces");
  EXPECT_TRUE(titulos().empty()) << "no links file and no menu to open the learn screen";
  // A private resource root whose links file holds the web site only.
  namespace fs = std::filesystem;
  fs::path raiz = base_ / "raiz";
  fs::create_directories(raiz / "data");
  fs::create_directories(raiz / "assets");
  // The real fonts are linked in, so they are still found while the resource root points here.
  fs::create_directory_symlink(fs::path(LMR_SOURCE_ROOT) / "assets" / "fonts", raiz / "assets" / "fonts");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // section reads it.
  std::ofstream(raiz / "data" / "enlaces.json") << R"({"web": "https://lumarest.example/novedades"})";
  platform::paths::set_resource_root(raiz.string());
  p->_mostrar("enlaces");
  frame(1);
  EXPECT_EQ(titulos(), (std::vector<std::string>{"Página web"}));
  // The subtitle shows the host alone, without the scheme or the "/novedades" path.
  EXPECT_EQ(texto_de(todos(*fila("Página web"), "Subtitulo").at(0)),
            "lumarest.example: novedades, galería y constructor de mazos");
  // The root is global too, and TearDown above does not restore it.
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
}

}  // namespace
