// The referral screen from the account record the accounts client keeps: the defaults of a record
// without the programme's fields, milestones, the own code and its verification, the friend's-code
// panel's three cases, the allies and their rows, and the join times.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../match/fixture.h"
#include "arbol.h"
#include "platform/core/clock.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "platform/net/net.h"
#include "platform/ui/line_edit.h"
#include "player_data/cuenta.h"
#include "screens/pantalla_referidos.h"

namespace {

namespace ui = platform::ui;
using arbol::texto_de;
using arbol::todos;
using platform::Json;
using screens::PantallaReferidos;

// Every test opens the screen itself, and a record must be stored through cuenta() before abrir(),
// because the screen is expected to show what the client holds when it opens. Both SetUp and
// TearDown reset Cuenta, whose state is static and would otherwise pass from one test to the next.
class ReferidosTest : public MesaTest {
 protected:
  PantallaReferidos* p = nullptr;
  void SetUp() override {
    MesaTest::SetUp();
    Cuenta::reiniciar_para_pruebas();
    Cuenta::fijar_api("http://127.0.0.1:1/api");  // the refresh on opening fails: the stored record stays
  }
  void TearDown() override {
    Cuenta::reiniciar_para_pruebas();
    MesaTest::TearDown();
  }
  // The record the accounts client keeps, as signed in.
  void cuenta(const Json& info) {
    Json c = Json::object();
    c["cuenta"] = info;
    c["token"] = "t";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the client is reset and reads it. The address is then set again, as in SetUp, to keep
    // the refresh failing.
    std::ofstream(platform::paths::user("cuenta.json")) << c.dump();
    Cuenta::reiniciar_para_pruebas();
    Cuenta::fijar_api("http://127.0.0.1:1/api");
  }
  // The tree owns the screen and p only points at the newest one. After p->queue_free() and a
  // frame, p must not be used until abrir() sets it again.
  PantallaReferidos& abrir() {
    p = &ui::tree().root().add<PantallaReferidos>();
    frame(3);
    return *p;
  }
  // Gives the text of the first node with that name under en, or under the whole body. A missing
  // node and an empty text both give "", so a check that the result is not empty also proves the
  // node is there.
  std::string de(const std::string& nombre, ui::Node* en = nullptr) {
    auto v = todos(en ? *en : *p->cuerpo, nombre);
    return v.empty() ? "" : texto_de(v[0]);
  }
};

TEST_F(ReferidosTest, ARecordWithoutTheProgrammesFieldsShowsTheDefaults) {
  abrir();
  EXPECT_EQ(de("Codigo"), "- - - - -");
  EXPECT_EQ(de("SobresGanados"), "0");
  EXPECT_EQ(de("Hito_titulo"), "5 amigos · Título «Forjador de Alianzas»");
  EXPECT_EQ(de("Hito_dorso"), "10 amigos · Dorso exclusivo (solo se consigue así)");
  EXPECT_FALSE(de("Tarde").empty()) << "too late to enter a code";
  EXPECT_FALSE(de("SinAliados").empty());
  EXPECT_EQ(de("ChipTexto"), "SIN CONFIRMAR");
}

TEST_F(ReferidosTest, MilestonesVerificationAndAlliesFollowTheRecord) {
  // Ana's 23 hours and Beto's 47 stay an hour short of one and two full days, so the moments that
  // pass before the screen reads the clock can't change their texts.
  std::int64_t ahora = platform::clock::unix_now();
  cuenta(Json{{"codigo_amigo", "K7Q2X"},
              {"verificado", true},
              {"proveedores", Json::array({"correo", "discord", "google"})},
              {"sobres_alianza", 3},
              {"referidos", {{"completados", 12}, {"invitados", 3}}},
              {"hitos", {{"titulo", {{"meta", 5}, {"logrado", true}, {"nombre", "Forjador de Alianzas"}}}, {"dorso", {{"meta", 10}}}}},
              {"aliados", Json::array({{{"nombre", "Ana"}, {"avatar", "no-existe"}, {"desde", ahora - 23 * 3600}, {"completado", true}, {"partidas", 2}},
                                       {{"nombre", "Beto"}, {"desde", ahora - 47 * 3600}, {"partidas", 1}, {"verificado", true}},
                                       {{"nombre", "Caro"}, {"desde", ahora - 5 * 86400}}})}});
  abrir();
  EXPECT_EQ(de("Codigo"), "K 7 Q 2 X");
  EXPECT_EQ(de("Hito_titulo"), "✓ Título «Forjador de Alianzas»");
  // The record lists correo, discord and google in that order, so the chip doesn't simply take the
  // first provider. The search starts at TuCodigo so that a chip elsewhere in the body can't
  // answer for it.
  EXPECT_EQ(texto_de(todos(*todos(*p->cuerpo, "TuCodigo").at(0), "ChipTexto").at(0)), "✓ GOOGLE VERIFICADO") << "Google first";
  EXPECT_EQ(de("Numero", todos(*p->cuerpo, "Invitados").at(0)), "3");
  EXPECT_EQ(de("Numero", todos(*p->cuerpo, "EnCurso").at(0)), "1") << "Beto: one match, not completed";
  // The record's own completados counter is 12, yet 1 is expected here: the figure follows the
  // allies' rows, where Ana alone is completed.
  EXPECT_EQ(de("Numero", todos(*p->cuerpo, "Completados").at(0)), "1");
  auto filas = todos(*p->cuerpo, "Aliado");
  // This has to be an ASSERT, since the loop below indexes three rows.
  ASSERT_EQ(filas.size(), 3u);
  struct Fila {
    const char* nombre;
    const char* cuenta;
    const char* estado;
    const char* hace;
  };
  // The rows keep the record's order. Ana has played 2 matches but is completed, so she reads 5/5;
  // Caro has no partidas field and reads 0/5.
  const Fila esperadas[] = {{"ANA", "5/5", "✓ COMPLETADO", "se unió hoy"},
                            {"BETO", "1/5", "EN CURSO", "se unió ayer"},
                            {"CARO", "0/5", "SIN EMPEZAR", "se unió hace 5 días"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(esperadas[i].nombre);
    EXPECT_EQ(de("Nombre", filas[i]), esperadas[i].nombre);
    EXPECT_EQ(de("Cuenta", filas[i]), esperadas[i].cuenta) << "a completed ally shows a full bar";
    EXPECT_EQ(de("Estado", filas[i]), esperadas[i].estado);
    EXPECT_EQ(de("Hace", filas[i]), esperadas[i].hace);
  }
}

TEST_F(ReferidosTest, TheFriendsCodePanelInvitedOrEntering) {
  cuenta(Json{{"referido_por", "Dana"}, {"progreso_referido", {{"partidas", 2}, {"meta", 5}}}});
  abrir();
  EXPECT_EQ(de("Invito"), "Te invitó Dana.");
  EXPECT_EQ(de("Partidas"), "Partidas jugadas: 2/5 (en línea o en las Torres)");
  p->queue_free();
  // One frame carries out the queued deletion, so the second screen opens without the first beside
  // it.
  frame(1);
  cuenta(Json{{"puede_usar_codigo", true}, {"dias_para_codigo", 4}});
  abrir();
  EXPECT_EQ(de("Mensaje"), "Te quedan 4 días para ponerlo.");
  auto* campo = dynamic_cast<ui::LineEdit*>(todos(*p->cuerpo, "CodigoAmigo").at(0));
  EXPECT_EQ(campo->max_length, 8);
  campo->set_text("   ");
  auto* boton = dynamic_cast<ui::Button*>(todos(*p->cuerpo, "Introducir").at(0));
  boton->pressed.emit();
  EXPECT_FALSE(boton->disabled) << "spaces send nothing";
  campo->set_text("ZZZ99");
  boton->pressed.emit();
  EXPECT_TRUE(boton->disabled) << "while the request runs";
  // The request runs asynchronously, and its answer arrives only while the network is polled and
  // frames pass. The limit of 600 rounds turns a request that never ends into a failed check
  // instead of a hang.
  for (int i = 0; i < 600 && boton->disabled; ++i) {
    platform::net::poll();
    frame(1);
  }
  EXPECT_FALSE(boton->disabled);
  EXPECT_EQ(de("Mensaje"), "No se pudo conectar con el servidor de cuentas. Revisa tu conexión a internet.");
  EXPECT_EQ(campo->text(), "ZZZ99") << "the field keeps its text";
}

TEST(ReferidosHace, WholeDaysSinceJoining) {
  const std::int64_t ahora = 1'800'000'000;
  struct Caso {
    std::int64_t hace;
    const char* texto;
  };
  // Whole days are counted, so 47 hours is 1 day and 48 hours is 2. A join time one hour in the
  // future, as clocks that disagree can give, still reads as today.
  for (const Caso& c : {Caso{-3600, "se unió hoy"}, Caso{23 * 3600, "se unió hoy"}, Caso{47 * 3600, "se unió ayer"},
                        Caso{48 * 3600, "se unió hace 2 días"}})
    EXPECT_EQ(PantallaReferidos::_hace(ahora - c.hace, ahora), c.texto) << c.hace;
}

}  // namespace
