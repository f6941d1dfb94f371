// The missions screen: the three timed rows (open with a live countdown, complete with a claim,
// claimed), the daily change, the automatic payment's toast, the change of period within a second,
// and the collection tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../match/fixture.h"
#include "arbol.h"
#include "platform/core/clock.h"
#include "platform/core/json.h"
#include "player_data/misiones.h"
#include "player_data/perfil.h"
#include "screens/pantalla_misiones.h"
#include "ui_kit/ui.h"

namespace {

namespace ui = platform::ui;
using arbol::texto_de;
using arbol::todos;
using platform::Json;
using screens::PantallaMisiones;

// Both clock settings are fixed before the missions are set up, so each test starts at the same
// moment of the same period. TearDown hands the real clock back before the base fixture closes.
class MisionesTest : public MesaTest {
 protected:
  PantallaMisiones* p = nullptr;
  void SetUp() override {
    MesaTest::SetUp();
    platform::clock::set_fake_tz_offset(0);
    platform::clock::set_fake_now(1767225600 + 3600);  // 01:00 UTC: the period ends at 04:00
    Misiones::reiniciar_para_pruebas();
    Perfil::cargar();
    Misiones::actualizar();
  }
  void TearDown() override {
    platform::clock::set_fake_now(std::nullopt);
    platform::clock::set_fake_tz_offset(std::nullopt);
    Misiones::reiniciar_para_pruebas();
    MesaTest::TearDown();
  }
  // Returns a reference into the profile's own JSON, so a test assigns through it to put a mission
  // in any state. Writes made before abrir() are what the screen's first drawing shows.
  Json& slot(const std::string& dif) { return Perfil::objeto_de("misiones")["slots"][dif]; }
  // The goal is looked up from the id the slot holds, so the tests don't depend on which mission
  // was drawn.
  int objetivo(const std::string& dif) { return Misiones::definicion(platform::json::get_str(slot(dif), "id")).n; }
  PantallaMisiones& abrir() {
    p = &ui::tree().root().add<PantallaMisiones>();
    frame(2);
    return *p;
  }
  // Searches the list again on each call, so it stays valid after a redraw. When the row is
  // absent, at(0) throws and the test fails there.
  ui::Control& fila(const std::string& dif) { return *todos(*p->lista, "Mision_" + dif).at(0); }
  std::string estado(const std::string& dif) { return texto_de(todos(fila(dif), "Estado").at(0)); }
};

TEST_F(MisionesTest, OpenCompleteAndClaimedRowsShowTheirStateAndButtons) {
  slot("media")["prog"] = objetivo("media");
  slot("dificil")["prog"] = objetivo("dificil");
  slot("dificil")["ok"] = true;
  abrir();
  EXPECT_EQ(estado("facil"), "Nueva en 3 h 00 min");
  EXPECT_EQ(todos(fila("facil"), "Cambiar").size(), 1u);
  EXPECT_EQ(estado("media"), "¡Completada!");
  EXPECT_EQ(todos(fila("media"), "Reclamar").size(), 1u);
  EXPECT_TRUE(todos(fila("media"), "Cambiar").empty());
  EXPECT_EQ(estado("dificil"), "Reclamada. Nueva en 3 h 00 min");
  EXPECT_TRUE(todos(fila("dificil"), "Reclamar").empty());
  EXPECT_TRUE(todos(fila("dificil"), "Cambiar").empty());
  // The claimed row also shows a time, yet it has no entry in tiempos, and neither does the
  // complete one.
  EXPECT_EQ(p->tiempos.size(), 1u) << "only the open slot counts down";
  EXPECT_EQ(p->pie->text(), "Te queda 1 cambio gratis hoy");
  // Claiming pays the reward and draws the row again as claimed.
  std::int64_t antes = Perfil::auras();
  dynamic_cast<ui::Button*>(todos(fila("media"), "Reclamar").at(0))->pressed.emit();
  frame(1);
  EXPECT_EQ(Perfil::auras(), antes + Misiones::RECOMPENSA("media"));
  // rfind with position 0 checks only how the text starts, which leaves the hours and minutes out
  // of the comparison.
  EXPECT_EQ(estado("media").rfind("Reclamada. Nueva en", 0), 0u);
  EXPECT_EQ(texto_de(&p->auras->etiqueta()), std::to_string(antes + Misiones::RECOMPENSA("media")));
}

TEST_F(MisionesTest, TheDailyChangeIsOfferedOnceThenDisabledEverywhere) {
  // A complete slot offers no change, so only the easy and hard rows have a Cambiar button to
  // check after the change is spent.
  slot("media")["prog"] = objetivo("media");
  abrir();
  std::string antes = platform::json::get_str(slot("facil"), "id");
  dynamic_cast<ui::Button*>(todos(fila("facil"), "Cambiar").at(0))->pressed.emit();
  frame(1);
  EXPECT_NE(platform::json::get_str(slot("facil"), "id"), antes);
  for (const std::string dif : {"facil", "dificil"}) {
    auto* b = dynamic_cast<ui::Button*>(todos(fila(dif), "Cambiar").at(0));
    EXPECT_TRUE(b->disabled) << dif;
    EXPECT_EQ(b->tooltip, "Ya usaste tu cambio de hoy.");
  }
  EXPECT_EQ(todos(fila("media"), "Reclamar").size(), 1u) << "a complete slot can still be claimed";
  EXPECT_EQ(p->pie->text(), "Ya usaste tu cambio gratis de hoy");
}

TEST_F(MisionesTest, ThePeriodsEndRedrawsWithinASecondAndAnUnclaimedOneIsPaidWithAToast) {
  slot("media")["prog"] = objetivo("media");
  abrir();
  std::int64_t antes = Perfil::auras();
  // 01:00 plus 10740 seconds is 03:59:00, exactly one minute before the period ends. The screen
  // then needs frames to notice, and 61 of them is just over a second at sixty a second.
  platform::clock::advance(3 * 3600 - 60);
  frame(61);
  EXPECT_EQ(estado("facil"), "Nueva en 1 min");
  // This lands on 04:00:01. The new period ends at 08:00, so 3 h 59 min 59 s are left and the
  // label drops the seconds.
  platform::clock::advance(61);
  frame(61);
  EXPECT_EQ(estado("facil"), "Nueva en 3 h 59 min") << "new missions for the new period";
  EXPECT_EQ(estado("media"), "Nueva en 3 h 59 min");
  EXPECT_EQ(Perfil::auras(), antes + Misiones::RECOMPENSA("media"));
  // Looks through every toast rather than the last one, so another notice can't hide the payment.
  // The 15 Auras are the reward of the medium mission, the only one completed.
  bool toast = false;
  for (ui::Control* a : todos(*p, "Aviso"))
    for (ui::Control* l : todos(*a, "Etiqueta"))
      toast = toast || texto_de(l) == "Misiones completadas cobradas automáticamente: +15 Auras";
  EXPECT_TRUE(toast);
}

TEST_F(MisionesTest, TheCollectionTabListsEveryMissionWithItsPrizeAndState) {
  abrir();
  dynamic_cast<ui::Button*>(todos(*p->tabs, "Pestana_coleccion").at(0))->pressed.emit();
  frame(1);
  EXPECT_EQ(p->pestana, "coleccion");
  EXPECT_TRUE(p->tiempos.empty());
  EXPECT_EQ(p->pie->text(), "");
  const auto& todas = Misiones::coleccion_todas();
  // With an empty collection the loop below would pass without checking anything.
  ASSERT_FALSE(todas.empty());
  for (const auto& m : todas) {
    SCOPED_TRACE(m.id);
    ui::Control& f = *todos(*p->lista, "Coleccion_" + m.id).at(0);
    // Any difficulty other than media is expected to read DIFÍCIL, so a collection mission of a
    // third kind with its own chip would fail here.
    EXPECT_EQ(texto_de(todos(f, "ChipTexto").at(0)), m.dif == "media" ? "NORMAL" : "DIFÍCIL");
    EXPECT_EQ(texto_de(todos(f, "Estado").at(0)), "Permanente");
    EXPECT_EQ(texto_de(todos(f, "NombrePremio").at(0)), Misiones::nombre_premio(m));
  }
  // The daily tab's chip for the same difficulty reads "Media".
  dynamic_cast<ui::Button*>(todos(*p->tabs, "Pestana_diarias").at(0))->pressed.emit();
  frame(1);
  EXPECT_EQ(texto_de(todos(fila("media"), "ChipTexto").at(0)), "MEDIA");
}

}  // namespace
