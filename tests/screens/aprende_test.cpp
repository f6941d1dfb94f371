// The learn chooser and the rules manual: the chooser's two cards (the tutorial callable, the
// manual laid over the chooser), the manual's navigation with its buttons and arrow keys and its
// ends, the cover, the index titles, Escape, the scroll of a new section, a missing or broken
// file, and the packaged manual itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../ui_kit/fixture.h"
#include "menus/pantallas.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/rich_text.h"
#include "screens/instalar.h"
#include "screens/pantalla_aprende.h"
#include "screens/pantalla_manual.h"
#include "ui_kit/ui.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using platform::Json;
using screens::PantallaAprende;
using screens::PantallaManual;

// Runs the chooser and the manual without a window, sending keys and mouse motion through the
// tree's input and pressing buttons by emitting their signals. An overlay on the resource paths
// replaces the manual's file with whatever a test puts in archivo, so section counts, cover
// position and broken contents are chosen per test. That has to be set before manual() builds the
// screen. Navigation is checked through actual, the disabled state of the two buttons and the
// heading; sounds are checked by the time since they last played.
void tecla(ui::Key k) {
  ui::tree().input(ui::InputEvent::key_event(k, true));
  ui::tree().input(ui::InputEvent::key_event(k, false));
}

// A manual of n sections: the first n of a cover and numbered ones, each long enough to scroll.
std::string manual_de(int n, int portada_en = 0) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) {
    std::string largo;
    for (int l = 0; l < 80; ++l) largo += "Línea [b]" + std::to_string(l) + "[/b] de la sección.\n";
    std::string t = i == portada_en ? "Portada" : std::to_string(i) + ". SECCIÓN NÚMERO " + std::to_string(i);
    a.push_back({{"titulo", t}, {"texto", largo + "[color=#f2c94c]fin[/color]"}});
  }
  return a.dump();
}

class AprendeTest : public KitFixture {
 protected:
  std::optional<std::string> archivo;  // what data/manual.json reads as; unset: the packaged one
  void SetUp() override {
    KitFixture::SetUp();
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
    // Returning nullopt lets the lookup go on to the packaged file. An archivo holding "" is still
    // set and reads as an empty file, which is a different case from unset.
    platform::paths::add_overlay([this](std::string_view rel) -> std::optional<std::string> {
      if (rel == PantallaManual::ARCHIVO && archivo) return archivo;
      return std::nullopt;
    });
    sonido_listo();
  }
  void TearDown() override {
    // The overlay captured this, so it must be gone before the fixture is destroyed.
    platform::paths::clear_overlays();
    platform::paths::set_resource_root(LMR_SOURCE_ROOT);
    KitFixture::TearDown();
  }
  static PantallaManual& manual() {
    auto& m = ui::tree().root().add<PantallaManual>();
    frame(2);
    return m;
  }
  // A node queued for deletion counts as dead though its memory is still there. The pointer must
  // not be one already freed; ui::Weak serves for that.
  static bool vivo(const ui::Node* n) { return n && !n->is_queued_for_deletion(); }
};

TEST_F(AprendeTest, TheTutorialCardRunsTheOpenersCallableAndTheManualCardOpensTheManualOverTheChooser) {
  // Through the menu's registration, as `_abrir("aprende")` builds it.
  menus::olvidar_pantallas();
  screens::instalar();
  int llamadas = 0;
  menus::Apertura a;
  a.accion = [&] { ++llamadas; };
  const menus::Fabrica* f = menus::fabrica_pantalla("aprende");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(menus::fabrica_pantalla("manual"), nullptr);
  // The factory hands over a base pointer; the cast holds because "aprende" is registered to build
  // this type. The tree owns the screen from here on.
  auto& p = static_cast<PantallaAprende&>(ui::tree().root().add_child((*f)(a)));
  frame(2);
  ASSERT_NE(p.tutorial, nullptr);
  EXPECT_EQ(p.tutorial->titulo, "Tutorial del juego");
  EXPECT_EQ(p.manual->icono, "manual");
  EXPECT_EQ(p.tutorial->focus_mode, ui::FocusMode::None);
  EXPECT_GE(p.tutorial->size().x, 380);
  EXPECT_GE(p.tutorial->size().y, 300);

  // The time since the last chime drops when it plays again, so a smaller value after the press
  // shows that it sounded.
  double antes = Sonido::since("chime");
  p.tutorial->pressed.emit();
  EXPECT_EQ(llamadas, 1);
  EXPECT_LT(Sonido::since("chime"), antes);

  // Unset: only the chime.
  p.al_tutorial = nullptr;
  // Lets the time since the first chime grow. Without these frames antes would be close to zero
  // and a second chime could not be told apart.
  frame(10);
  antes = Sonido::since("chime");
  p.tutorial->pressed.emit();
  EXPECT_LT(Sonido::since("chime"), antes);
  EXPECT_EQ(llamadas, 1);

  p.manual->pressed.emit();
  frame(2);
  PantallaManual* m = nullptr;
  for (auto& k : p.children())
    if (auto* x = dynamic_cast<PantallaManual*>(k.get())) m = x;
  ASSERT_NE(m, nullptr) << "the manual is the chooser's child";
  EXPECT_EQ(m->size(), p.size());
  EXPECT_TRUE(p.raiz->visible()) << "the chooser stays under the manual while it fades in";
  // Two frames after the press the chooser is still drawn; after twenty more the fade is over and
  // it is hidden.
  frame(20);
  EXPECT_FALSE(p.raiz->visible()) << "the chooser's frame does not show through the manual";

  // Escape closes the manual only; another Escape closes the chooser.
  ui::Weak<PantallaManual> wm(m);
  tecla(ui::Key::Escape);
  frame(2);
  EXPECT_FALSE(wm.alive());
  EXPECT_TRUE(vivo(&p));
  // Closing the manual has to bring the chooser's contents back, or an empty screen would be left.
  EXPECT_TRUE(p.raiz->visible());
  // Watches the screen without touching it, since p dangles once the tree frees it.
  ui::Weak<PantallaAprende> wp(&p);
  tecla(ui::Key::Escape);
  frame(2);
  EXPECT_FALSE(wp.alive());
  menus::olvidar_pantallas();
}

TEST_F(AprendeTest, HoveringAnOptionCardMakesItsEmblemPulse) {
  auto& p = ui::tree().root().add<PantallaAprende>();
  frame(2);
  EXPECT_EQ(p.tutorial->pulso(), 1.f);
  ui::tree().input(ui::InputEvent::mouse_motion(p.tutorial->global_rect().center()));
  // Two readings twenty frames apart must differ and both stay within 5% of the resting size,
  // which tells a pulse from a fixed enlargement.
  frame(20);
  float a = p.tutorial->pulso();
  frame(20);
  float b = p.tutorial->pulso();
  EXPECT_NE(a, b);
  for (float k : {a, b}) {
    EXPECT_GE(k, 0.95f);
    EXPECT_LE(k, 1.05f);
  }
  // The card without the mouse over it stays at rest.
  EXPECT_EQ(p.manual->pulso(), 1.f);
}

TEST_F(AprendeTest, ButtonsAndArrowsWalkTheSectionsAndStopAtTheEnds) {
  archivo = manual_de(3);
  auto& m = manual();
  ASSERT_EQ(m.secciones.size(), 3u);
  ASSERT_EQ(m.botones.size(), 3u);
  EXPECT_EQ(m.actual, 0);
  EXPECT_TRUE(m.anterior->disabled);
  EXPECT_FALSE(m.siguiente->disabled);
  tecla(ui::Key::Left);
  EXPECT_EQ(m.actual, 0) << "the left arrow does nothing on the first section";

  double antes = Sonido::since("card_draw");
  tecla(ui::Key::Right);
  EXPECT_EQ(m.actual, 1);
  EXPECT_LT(Sonido::since("card_draw"), antes);
  EXPECT_FALSE(m.anterior->disabled);
  EXPECT_FALSE(m.siguiente->disabled);
  m.siguiente->pressed.emit();
  EXPECT_EQ(m.actual, 2);
  EXPECT_FALSE(m.anterior->disabled);
  EXPECT_TRUE(m.siguiente->disabled);
  tecla(ui::Key::Right);
  EXPECT_EQ(m.actual, 2) << "the right arrow does nothing on the last section";
  // With three sections the valid indices run from 0 to 2, so 3 and -1 are ignored and the section
  // shown stays.
  m._mostrar(3);
  m._mostrar(-1);
  EXPECT_EQ(m.actual, 2);
  EXPECT_EQ(m.titulo->text(), "2. Sección número 2");
  // The index marks the section shown.
  for (std::size_t i = 0; i < m.botones.size(); ++i)
    EXPECT_EQ(*m.botones[i]->font_color == P::ORO, i == 2) << i;
  m.anterior->pressed.emit();
  EXPECT_EQ(m.actual, 1);
  m.botones[0]->pressed.emit();
  EXPECT_EQ(m.actual, 0);
  EXPECT_TRUE(m.anterior->disabled);
}

TEST_F(AprendeTest, AOneSectionManualHasBothButtonsDisabled) {
  // The one section is both first and last, so both ends apply at once.
  archivo = manual_de(1);
  auto& m = manual();
  EXPECT_TRUE(m.anterior->disabled);
  EXPECT_TRUE(m.siguiente->disabled);
  tecla(ui::Key::Right);
  tecla(ui::Key::Left);
  EXPECT_EQ(m.actual, 0);
}

TEST_F(AprendeTest, TheCoverShowsTheBooksTitleWhereverItStands) {
  // The cover is second here, which shows that it is recognised by its title and not by being at
  // index 0.
  archivo = manual_de(3, 1);
  auto& m = manual();
  EXPECT_EQ(m.titulo->text(), "0. Sección número 0");
  // The index keeps the section's own title; the book's name replaces it in the heading.
  EXPECT_EQ(m.botones[1]->text(), "Portada");
  m._mostrar(1);
  EXPECT_EQ(m.titulo->text(), "Lumarest TCG · Quelmora");
  EXPECT_TRUE(m.titulo->uppercase);
  // Light gold highlights turn dark amber on the parchment.
  EXPECT_NE(m.texto->text().find("[color=#7a4e08]fin"), std::string::npos);
  EXPECT_EQ(m.texto->text().find("#f2c94c"), std::string::npos);
}

TEST_F(AprendeTest, IndexTitlesReadInSentenceCaseAfterTheirNumber) {
  struct Caso {
    const char* titulo;
    const char* bonito;
  } casos[] = {
      {"Portada", "Portada"},
      {"1. OBJETIVO DEL JUEGO", "1. Objetivo del juego"},
      {"7. DÍA Y NOCHE", "7. Día y noche"},
      {"12. ÉLITES Y ADALID", "12. Élites y adalid"},
      {"Sin número", "Sin número"},
      {"Fin. ", "Fin. "},
      {"3. A. B", "3. A. b"},
  };
  // The number ends at the first ". ", and after it the first letter is kept and the rest lowered,
  // accents included: "7. DÍA Y NOCHE" becomes "7. Día y noche". A later ". " starts nothing new,
  // so "3. A. B" ends in a small b. Titles with no separator, or with nothing after it, come back
  // as they were.
  for (const Caso& c : casos) EXPECT_EQ(PantallaManual::_bonito(c.titulo), c.bonito) << c.titulo;
}

TEST_F(AprendeTest, ANewSectionStartsAtItsTop) {
  archivo = manual_de(2);
  auto& m = manual();
  frame(2);
  // Without overflow there would be nothing to scroll and the final check would pass for the wrong
  // reason.
  ASSERT_GT(m.texto->content_height(), m.texto->size().y) << "the fixture's sections overflow the pane";
  m.texto->set_scroll(400);
  // Confirms the pane really moved, so the 0 below comes from changing section.
  ASSERT_GT(m.texto->scroll(), 0);
  tecla(ui::Key::Right);
  frame(1);
  EXPECT_EQ(m.texto->scroll(), 0);
}

TEST_F(AprendeTest, AMissingOrBrokenFileShowsTheMessageAndNavigatesNowhere) {
  // In order: an empty file, an object where an array is expected, an array cut short and a bare
  // string. The second and fourth are valid JSON, so the reader must check the type as well as the
  // parse.
  for (const char* t : {"", "{\"titulo\": \"Portada\"}", "[{\"titulo\": ", "\"Portada\""}) {
    SCOPED_TRACE(t);
    archivo = t;
    auto& m = manual();
    EXPECT_TRUE(m.secciones.empty());
    EXPECT_TRUE(m.botones.empty());
    EXPECT_EQ(m.texto->text(), "No se encontró el manual.");
    EXPECT_TRUE(m.anterior->disabled);
    EXPECT_TRUE(m.siguiente->disabled);
    tecla(ui::Key::Right);
    // Index 0 is out of range too when there are no sections.
    m._mostrar(0);
    EXPECT_EQ(m.actual, 0);
    // Freed before the next pass, so the arrow key there does not reach two manuals.
    m.queue_free();
    frame(1);
  }
  // No file at all.
  archivo.reset();
  // An empty directory becomes the resource root; with archivo unset the overlay steps aside and
  // the lookup finds nothing.
  fs::path vacio = fs::temp_directory_path() / ("lmr_sin_manual_" + std::to_string(::getpid()));
  fs::create_directories(vacio);
  platform::paths::set_resource_root(vacio.string());
  auto& m = manual();
  EXPECT_EQ(m.texto->text(), "No se encontró el manual.");
  EXPECT_TRUE(m.secciones.empty());
  // The root is put back before its directory is removed, so it never names a missing one.
  platform::paths::set_resource_root(LMR_SOURCE_ROOT);
  fs::remove_all(vacio);
}

TEST_F(AprendeTest, ThePackagedManualHasItsCoverAndEverySectionParses) {
  auto t = platform::paths::read_resource(PantallaManual::ARCHIVO);
  ASSERT_TRUE(t);
  auto j = platform::json::parse(*t);
  ASSERT_TRUE(j && j->is_array());
  // A lone section would leave the navigation with nowhere to go.
  ASSERT_GT(j->size(), 1u);
  bool portada = false;
  for (const Json& s : *j) {
    std::string titulo = platform::json::get_str(s, "titulo"), texto = platform::json::get_str(s, "texto");
    SCOPED_TRACE(titulo);
    portada = portada || titulo == "Portada";
    EXPECT_FALSE(titulo.empty());
    EXPECT_FALSE(texto.empty());
    // Every tag is one the rich text knows and is closed: nothing is shown as written.
    std::string plano = platform::ui::bbcode_to_plain(texto);
    EXPECT_EQ(plano.find('['), std::string::npos) << plano;
    EXPECT_EQ(plano.find(']'), std::string::npos) << plano;
  }
  EXPECT_TRUE(portada);
  auto& m = manual();
  EXPECT_EQ(m.secciones.size(), j->size());
  // The expected heading depends on the packaged file: the book's title if the cover comes first,
  // otherwise the first title in sentence case.
  EXPECT_EQ(m.titulo->text(), m.secciones[0]["titulo"] == "Portada" ? "Lumarest TCG · Quelmora"
                                                                     : PantallaManual::_bonito(m.secciones[0]["titulo"]));
}

}  // namespace
