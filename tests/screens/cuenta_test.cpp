// The account screen against the real accounts service on loopback: the sign-in view and its forms,
// creating an account into the account view and signing out again, a sign-in the menu asked for,
// redeeming codes, and an unreachable service.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../match/fixture.h"
#include "accounts/banco.h"
#include "arbol.h"
#include "platform/core/json.h"
#include "platform/net/net.h"
#include "platform/ui/line_edit.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "screens/pantalla_cuenta.h"
#include "ui_kit/ui.h"

namespace {

namespace ui = platform::ui;
using arbol::texto_de;
using arbol::todos;
using cuentas::prueba::Banco;
using screens::PantallaCuenta;

class CuentaPantallaTest : public MesaTest {
 protected:
  Banco b;
  ui::Control* padre = nullptr;
  PantallaCuenta* p = nullptr;
  void SetUp() override {
    MesaTest::SetUp();
    Cuenta::reiniciar_para_pruebas();
    Cuenta::fijar_api(b.base() + "/api");
    Cuenta::abrir_url = [](const std::string&) { return true; };
  }
  void TearDown() override {
    Cuenta::abrir_url = nullptr;
    Cuenta::reiniciar_para_pruebas();
    MesaTest::TearDown();
  }
  void paso() {
    b.io.poll();
    platform::net::poll();
    frame(1);
  }
  // Steps until the condition holds (the service hashes passwords on threads of its own).
  bool hasta(const std::function<bool()>& listo) {
    for (auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(60); std::chrono::steady_clock::now() < fin;) {
      if (listo()) return true;
      paso();
    }
    return listo();
  }
  PantallaCuenta& abrir() {
    padre = &ui::tree().root().add<ui::Control>("Menu");
    padre->set_anchors_preset(ui::Preset::FullRect);
    p = &padre->add<PantallaCuenta>();
    paso();
    paso();
    return *p;
  }
  ui::LineEdit& campo(const std::string& nombre) { return *dynamic_cast<ui::LineEdit*>(todos(*p->cuerpo, nombre).at(0)); }
  void pulsar(const std::string& nombre) { dynamic_cast<ui::Button*>(todos(*p->cuerpo, nombre).at(0))->pressed.emit(); }
  std::string mensaje() { return texto_de(todos(*p->cuerpo, "Mensaje").at(0)); }
  bool esperando() { return p->_espera.get() && !p->_espera->is_queued_for_deletion(); }
  void crear(const std::string& nombre, const std::string& clave, const std::string& repite) {
    pulsar("Tab_crear");
    paso();
    campo("Nombre").set_text(nombre);
    campo("Correo").set_text(nombre + "@correo.example");
    campo("Clave").set_text(clave);
    campo("Repite").set_text(repite);
    pulsar("Crear");
  }
};

TEST_F(CuentaPantallaTest, TheSignInViewItsFormsAndTheirRules) {
  Perfil::datos()["nombre"] = "Jugador";
  abrir().motivo.clear();
  EXPECT_FALSE(todos(*p->cuerpo, "Usuario").empty()) << "the sign-in form first";
  EXPECT_TRUE(todos(*p->cuerpo, "Motivo").empty());
  // The forgotten-password form keeps "Entrar" highlighted.
  pulsar("Olvide");
  paso();
  EXPECT_EQ(p->_modo, "olvide");
  EXPECT_TRUE(dynamic_cast<UI::Boton*>(todos(*p->cuerpo, "Tab_entrar").at(0))->primario);
  EXPECT_FALSE(dynamic_cast<UI::Boton*>(todos(*p->cuerpo, "Tab_crear").at(0))->primario);
  pulsar("Volver");
  paso();
  // A profile named "Jugador" leaves the name empty; any other name prefills it.
  pulsar("Tab_crear");
  paso();
  EXPECT_EQ(campo("Nombre").text(), "");
  Perfil::datos()["nombre"] = "Ágata";
  p->_pintar();
  paso();
  EXPECT_EQ(campo("Nombre").text(), "Ágata");
  EXPECT_TRUE(campo("Clave").secret);
  // Different passwords: said at once, nothing sent.
  crear("Ágata", "clave-segura-1", "clave-segura-2");
  EXPECT_EQ(mensaje(), "Las contraseñas no son iguales.");
  EXPECT_FALSE(esperando());
  EXPECT_FALSE(p->_ocupado);
}

TEST_F(CuentaPantallaTest, ANewAccountShowsTheAccountViewAndSigningOutComesBack) {
  abrir();
  crear("Beto", "clave-segura-1", "clave-segura-1");
  EXPECT_TRUE(esperando()) << "the waiting overlay";
  pulsar("Crear");  // a second press while the first runs sends nothing more
  ASSERT_TRUE(hasta([&] { return !p->_ocupado; }));
  paso();
  ASSERT_TRUE(Cuenta::conectada()) << mensaje();
  EXPECT_EQ(todos(*p->cuerpo, "Columna").size(), 3u);
  EXPECT_EQ(campo("Nombre").text(), "Beto");
  EXPECT_FALSE(texto_de(todos(*p->cuerpo, "Codigo").at(0)).empty());
  bool saludo = false;
  for (ui::Control* a : todos(*padre, "Aviso"))
    for (ui::Control* l : todos(*a, "Etiqueta"))
      saludo = saludo || texto_de(l) == "¡Hola, Beto! Tu progreso está guardado en tu cuenta.";
  EXPECT_TRUE(saludo) << "the greeting goes on the opener";
  // A code of spaces sends nothing; an unknown one is refused and stays in the field.
  campo("CodigoCanje").set_text("   ");
  pulsar("Canjear");
  EXPECT_FALSE(dynamic_cast<ui::Button*>(todos(*p->cuerpo, "Canjear").at(0))->disabled);
  campo("CodigoCanje").set_text("LMR-NADA-NADA");
  pulsar("Canjear");
  ASSERT_TRUE(hasta([&] { return !dynamic_cast<ui::Button*>(todos(*p->cuerpo, "Canjear").at(0))->disabled; }));
  auto res = todos(*todos(*p->cuerpo, "Resultado").at(0), "Etiqueta");
  ASSERT_EQ(res.size(), 1u);
  EXPECT_FALSE(texto_de(res[0]).empty());
  EXPECT_EQ(campo("CodigoCanje").text(), "LMR-NADA-NADA");
  // Signing out: back to the sign-in view.
  pulsar("Salir");
  ASSERT_TRUE(hasta([&] { return !esperando() && !todos(*p->cuerpo, "Usuario").empty(); }));
  EXPECT_FALSE(Cuenta::conectada());
}

TEST_F(CuentaPantallaTest, ASignInTheMenuAskedForClosesTheScreenAndGoesOn) {
  // An account to sign in to, made and left beforehand.
  abrir();
  crear("Carla", "clave-segura-1", "clave-segura-1");
  ASSERT_TRUE(hasta([&] { return !p->_ocupado; }));
  pulsar("Salir");
  ASSERT_TRUE(hasta([&] { return !todos(*p->cuerpo, "Usuario").empty(); }));
  p->queue_free();
  paso();
  int seguidas = 0;
  // Filled before it opens, as the menu fills it.
  auto nueva = std::make_unique<PantallaCuenta>();
  nueva->motivo = "La Clasificatoria necesita una cuenta para guardar tu rango.";
  nueva->cerrar_al_entrar = true;
  nueva->al_entrar = [&seguidas] { ++seguidas; };
  p = nueva.get();
  padre->add_child(std::move(nueva));
  paso();
  EXPECT_EQ(texto_de(todos(*p->cuerpo, "Motivo").at(0)), p->motivo);
  campo("Usuario").set_text("Carla");
  campo("Clave").set_text("clave-segura-1");
  campo("Clave").text_submitted.emit("clave-segura-1");
  campo("Clave").text_submitted.emit("clave-segura-1");  // Enter twice: one sign-in
  ui::Weak<PantallaCuenta> w(p);  // the screen frees itself: watched without touching it
  ASSERT_TRUE(hasta([&] { return !w.alive(); }));
  EXPECT_TRUE(Cuenta::conectada());
  EXPECT_EQ(seguidas, 1);
}

TEST_F(CuentaPantallaTest, AnUnreachableServiceSaysSoAndLeavesTheProvidersEnabled) {
  Cuenta::fijar_api("http://127.0.0.1:1/api");  // nothing listens there
  abrir();
  ASSERT_TRUE(hasta([&] { return true; }));
  for (int i = 0; i < 10; ++i) paso();
  for (const std::string prov : {"Proveedor_google", "Proveedor_discord"})
    EXPECT_FALSE(dynamic_cast<ui::Button*>(todos(*p->cuerpo, prov).at(0))->disabled) << prov;
  campo("Usuario").set_text("Nadie");
  campo("Clave").set_text("clave-segura-1");
  pulsar("Entrar");
  ASSERT_TRUE(hasta([&] { return !p->_ocupado; }));
  paso();
  EXPECT_EQ(mensaje(), "No se pudo conectar con el servidor de cuentas. Revisa tu conexión a internet.");
  EXPECT_EQ(campo("Usuario").text(), "") << "a refusal rebuilds the form";
}

}  // namespace
