// The main menu's logic, headless: the active deck, the play button's dispatch, the connectivity
// wait, screens by name and the refresh after them, the return routing, the account gate, room
// invitations, the challenge chip, the coming-soon feedback, the self-repair and the phone notice.
#include <cstdlib>
#include <fstream>

#include "anfitrion.h"
#include "engine/mazos.h"
#include "fixture.h"
#include "menus/main_menu.h"
#include "platform/core/json.h"
#include "platform/net/net.h"
#include "red/version.h"
#include "ui_kit/ui.h"

using menus::Apertura;
using menus::MenuPrincipal;
using platform::Json;
namespace json = platform::json;
namespace ui = platform::ui;

namespace {

// A stand-in for a screen of a later subsystem: it keeps what its opener handed it.
class Falsa : public ui::Control {
 public:
  Falsa(std::string n, Apertura a) : ui::Control(std::move(n)), apertura(std::move(a)) {}
  Apertura apertura;
};

class MenuTest : public MenusTest {
 protected:
  // Registers stand-ins under these names; each opening is kept in `abiertas`.
  void falsas(std::initializer_list<const char*> nombres) {
    // The factory runs later, when the menu opens the screen, so it keeps its own copy of the
    // name. It also holds `this` and must not run after the test object is gone.
    for (const char* n : nombres) {
      std::string nombre = n;
      menus::registrar_pantalla(nombre, [this, nombre](const Apertura& a) {
        aperturas.emplace_back(nombre, a);
        return std::make_unique<Falsa>(nombre, a);
      });
    }
  }
  MenuPrincipal& menu() {
    // Enters the menu through the scene tree, as a scene change does, and lets two frames pass
    // before reading the current scene. Calling it again within a test stands for coming back to
    // the menu.
    platform::ui::tree().change_scene_to(menus::ESCENA_MENU);
    frame(2);
    auto* m = dynamic_cast<MenuPrincipal*>(platform::ui::tree().current_scene());
    EXPECT_NE(m, nullptr);
    return *m;
  }
  std::string abierta(MenuPrincipal& m) const {
    auto* p = m.pantalla_abierta.get();
    // A screen queued for deletion already counts as closed, though it may stay in the tree until
    // a later frame.
    return p && !p->is_queued_for_deletion() ? p->name : "";
  }
  static int avisos(ui::Node& n) {
    int k = 0;
    // Looks at direct children and skips toasts on their way out, so the count is of toasts still
    // alive.
    for (auto& c : n.children()) k += c->name == "Aviso" && !c->is_queued_for_deletion();
    return k;
  }
  std::vector<std::pair<std::string, Apertura>> aperturas;
};

Json mazo_propio(const std::string& nombre) {
  // The card tables are loaded before a deck is drawn from them. The fixed seed keeps the deck the
  // same from run to run.
  Mazos::cargar();
  platform::Rng rng(7);
  Json m = Mazos::aleatorio(rng);
  m["nombre"] = nombre;
  return m;
}

}  // namespace

TEST_F(MenuTest, ElMazoActivoCaeAUnMazoInicialCuandoHaceFalta) {
  Json valido = mazo_propio("Mío");
  Json roto = mazo_propio("Alba");
  // Without elites the deck is no longer valid, and its name is also that of a starter deck. The
  // "Alba" case below therefore shows that a broken deck of the player's loses to the starter deck
  // of the same name.
  roto["elites"] = Json::array();
  ASSERT_TRUE(Mazos::valido(valido));
  Perfil::datos()["mazos"] = Json::array({valido, roto});
  struct Caso {
    const char* activo;  // null: the key is absent
    const char* nombre;
    bool propio;
  } casos[] = {{nullptr, "Alba", false},    {"Crepúsculo", "Crepúsculo", false}, {"Nadie", "Alba", false},
               {"Mío", "Mío", true},        {"Alba", "Alba", false}};
  MenuPrincipal m;
  for (auto& c : casos) {
    if (c.activo)
      Perfil::datos()["mazo_activo"] = c.activo;
    else
      Perfil::datos().erase("mazo_activo");
    Json r = m.mazo_activo();
    EXPECT_EQ(r["nombre"], c.nombre) << (c.activo ? c.activo : "(none)");
    EXPECT_EQ(r["propio"], c.propio) << (c.activo ? c.activo : "(none)");
    int b = 0, e = 0;
    // Each entry of `cartas` is a pair, the card and its kind: "b" counts as basic, anything else
    // as elite. A deck of the player's must give 14 of each.
    for (const Json& par : r["cartas"]) (par[1] == "b" ? b : e)++;
    if (c.propio) {
      EXPECT_EQ(b, 14);
      EXPECT_EQ(e, 14);
      EXPECT_EQ(r["cartas"][0][0], valido["basicas"][0]);
      EXPECT_EQ(r["adalid"], valido["adalid"]);
    } else {
      const Json& pre = Mazos::preconstruidos()[c.nombre];
      EXPECT_EQ(r["adalid"], pre["adalid"]);
      EXPECT_GT(b, 0);
      EXPECT_GT(e, 0);
      // The leader travels apart in `adalid`; finding it among the cards too would put it in the
      // deck twice.
      for (const Json& par : r["cartas"]) EXPECT_NE(par[0], pre["adalid"]);
    }
  }
}

TEST_F(MenuTest, JugarAbreLaPantallaDelModoElegido) {
  falsas({"busqueda", "clasificatoria", "torneo", "torres", "red"});
  struct Caso {
    const char* modo;  // null: absent
    const char* pantalla;
  } casos[] = {{nullptr, "busqueda"},  {"rapida", "busqueda"}, {"bot", "busqueda"}, {"clasif", "clasificatoria"},
               {"torneo", "torneo"},   {"torres", "torres"},   {"salas", "red"}};
  MenuPrincipal& m = menu();
  for (auto& c : casos) {
    aperturas.clear();
    if (c.modo)
      Perfil::datos()["modo_menu"] = c.modo;
    else
      Perfil::datos().erase("modo_menu");
    m._jugar();
    frame();
    // Stops the test here if nothing opened, since the next lines read the first entry.
    ASSERT_EQ(aperturas.size(), 1u) << (c.modo ? c.modo : "(none)");
    EXPECT_EQ(aperturas[0].first, c.pantalla);
    EXPECT_EQ(aperturas[0].second.menu, &m);
  }
  // The quick search goes online to the profile's server when the build names none.
  Perfil::datos()["modo_menu"] = "rapida";
  aperturas.clear();
  m._jugar();
  // This is a reference into the vector, and a further opening may move its elements. Read
  // everything needed from `f` before `_abrir_red` is called.
  const Json& f = aperturas.at(0).second.campos;
  EXPECT_EQ(f["modo_red"], true);
  EXPECT_EQ(f["red_direccion"], "127.0.0.1");
  EXPECT_EQ(f["modo_clasif"], false);
  EXPECT_EQ(f["mazo"]["nombre"], "Alba");
  // The same deck is sent in two shapes: a flat list for the screen and two lists by kind for the
  // network. Equal totals show that no card is lost in the split.
  EXPECT_EQ(f["red_mazo"]["basicas"].size() + f["red_mazo"]["elites"].size(), f["mazo"]["cartas"].size());
  // The origin decides which screen reopens after the match: "casual" leads back to the search and
  // "sala" to the rooms, as the return test below checks.
  EXPECT_EQ(MainMenu::red_origen, "casual");
  m._abrir_red();
  EXPECT_EQ(MainMenu::red_origen, "sala");
}

TEST_F(MenuTest, UnModoSinPantallaAvisaQueLlegaPronto) {
  MenuPrincipal& m = menu();
  Perfil::datos()["modo_menu"] = "clasif";
  m._jugar();
  frame();
  EXPECT_EQ(abierta(m), "");
  EXPECT_EQ(avisos(m), 1);
}

TEST_F(MenuTest, ContraLaIASinPantallaDeBusquedaEmpiezaLaPartida) {
  Perfil::datos()["mazo_activo"] = "Crepúsculo";
  // Leftovers of an earlier tower climb and an online match, set on purpose: a solo match started
  // on top of them must not count as either.
  Torres::activa = "leonhart";
  MainMenu::modo_red = true;
  MainMenu::rival_deck = Json{{"nombre", "viejo"}};
  MenuPrincipal& m = menu();
  // With no search screen registered, the call prepares the match at once. The static fields can
  // be checked straight away, while the scene change needs the frames further down.
  m.jugar_solo();
  EXPECT_EQ(MainMenu::chosen_deck, "Crepúsculo");
  EXPECT_FALSE(MainMenu::tutorial_mode);
  EXPECT_FALSE(MainMenu::modo_red);
  EXPECT_TRUE(Torres::activa.empty());
  EXPECT_FALSE(MainMenu::rival_nombre.empty());
  frame(2);
  EXPECT_EQ(platform::ui::tree().current_scene()->name, "Main");
}

TEST_F(MenuTest, LasTorresEsperanAlServidorOAvisanSinConexion) {
  falsas({"torres"});
  menus::servidor_juego() = "ws://127.0.0.1:9";  // nothing answers there
  Perfil::datos()["modo_menu"] = "torres";
  // An empty `online` stands for a server that has not answered yet. The first pass delivers an
  // answer after one second, the second never does.
  for (bool responde : {true, false}) {
    aperturas.clear();
    // Reset before the menu is built; otherwise the second pass would start with the answer left
    // by the first and open the towers without waiting.
    red::cliente::online = Json::object();
    MenuPrincipal& m = menu();
    m._jugar();
    double t0 = ahora();
    // The 6 s limit lies beyond the 4 s after which the menu gives up, so a menu that never
    // decides ends the loop and fails the checks instead of hanging the test.
    while (aperturas.empty() && abierta(m) != "SinConexion" && ahora() - t0 < 6) {
      if (responde && ahora() - t0 >= 1.0) red::cliente::online = Json{{"n", 3}};
      frame();
    }
    double t = ahora() - t0;
    if (responde) {
      ASSERT_EQ(aperturas.size(), 1u);
      EXPECT_EQ(aperturas[0].first, "torres");
      // Opening near 1.0 s shows that the menu reacts when the answer arrives and does not sit out
      // the whole wait.
      EXPECT_NEAR(t, 1.0, 0.3);
    } else {
      EXPECT_TRUE(aperturas.empty());
      EXPECT_EQ(abierta(m), "SinConexion");
      EXPECT_NEAR(t, 4.0, 0.3);
    }
  }
}

TEST_F(MenuTest, PantallasPorNombreYElRefrescoAlCerrarlas) {
  falsas({"mazos", "busqueda", "amigos"});
  MenuPrincipal& m = menu();
  m._abrir("mazos");
  EXPECT_EQ(abierta(m), "mazos");
  // The checks compare with the count taken just before closing, because entering the menu and
  // earlier screens may have raised it already.
  int antes = m.refrescos;
  m.pantalla_abierta->queue_free();  // the screen closes itself
  frame(3);
  EXPECT_EQ(m.refrescos, antes + 1);

  // A name the table does not have, or one whose screen this build lacks, closes the open screen
  // and opens nothing; for the second the player is told the screen is coming.
  for (const char* nombre : {"tienda", "perfil"}) {
    // Reopened on each pass so that the unknown or missing name has a screen to close.
    m._abrir("mazos");
    frame();
    m._abrir(nombre);
    frame(2);
    EXPECT_EQ(abierta(m), "") << nombre;
    bool aviso = false;
    for (auto& c : m.children())
      if (auto* a = dynamic_cast<UI::Aviso*>(c.get()); a && !a->is_queued_for_deletion())
        for (auto& l : a->children())
          if (auto* e = dynamic_cast<ui::Label*>(l.get())) aviso = aviso || e->text() == "Esta pantalla llegará pronto.";
    EXPECT_EQ(aviso, std::string(nombre) == "perfil") << nombre;
  }
  m._abrir("amigos");
  EXPECT_EQ(aperturas.back().second.menu, &m);

  // A search opened by the launcher stacks over what is open and refreshes nothing when it closes.
  m._abrir("mazos");
  m.jugar_solo();
  frame(3);  // the friends screen closed by the first call has refreshed the menu by now
  EXPECT_EQ(abierta(m), "busqueda");
  // The deck screen is still in the tree under the search, although `pantalla_abierta` now points
  // at the search.
  EXPECT_EQ(m.find("mazos") != nullptr, true);
  antes = m.refrescos;
  m.pantalla_abierta->queue_free();
  frame(3);
  EXPECT_EQ(m.refrescos, antes);

  m._abrir("novedades");
  EXPECT_EQ(abierta(m), "PantallaNovedades");
}

TEST_F(MenuTest, ElRegresoDeUnaPartidaReabreElCaminoUnaVez) {
  falsas({"busqueda", "torneo", "red", "torres", "clasificatoria", "cuenta"});
  struct Caso {
    const char* origen;
    const char* pantalla;
  } casos[] = {{"torneo", "torneo"}, {"casual", "busqueda"}, {"sala", "red"}, {"otra", "red"}, {"clasif", "cuenta"}};
  for (auto& c : casos) {
    aperturas.clear();
    // Entering the menu consumes the flag, so it is set again for each case.
    MainMenu::abrir_red = true;
    MainMenu::red_origen = c.origen;
    menu();
    frame(2);
    EXPECT_FALSE(MainMenu::abrir_red);
    ASSERT_EQ(aperturas.size(), 1u) << c.origen;
    EXPECT_EQ(aperturas[0].first, c.pantalla) << c.origen;
  }
  aperturas.clear();
  // Set once but followed by two entries to the menu: one opening in total proves that the first
  // entry cleared the flag.
  MainMenu::abrir_torres = true;
  menu();
  frame(2);
  menu();
  frame(2);
  ASSERT_EQ(aperturas.size(), 1u);
  EXPECT_EQ(aperturas[0].first, "torres");
}

TEST_F(MenuTest, ElRetoPideCuentaYSigueAlEntrar) {
  falsas({"cuenta", "busqueda"});
  MenuPrincipal& m = menu();
  m.buscar_torneo();
  ASSERT_EQ(aperturas.size(), 1u);
  EXPECT_EQ(aperturas[0].first, "cuenta");
  EXPECT_EQ(aperturas[0].second.campos["motivo"], MenuPrincipal::MOTIVO_RETO);
  EXPECT_EQ(aperturas[0].second.campos["cerrar_al_entrar"], true);
  // The player signs in; the account screen runs what the gate kept.
  std::ofstream(usuario("cuenta.json")) << R"({"token": "ficha-de-prueba"})";
  Cuenta::reiniciar_para_pruebas();
  Cuenta::fijar_api("http://127.0.0.1:9/api");
  aperturas[0].second.accion();
  ASSERT_EQ(aperturas.size(), 2u);
  EXPECT_EQ(aperturas[1].first, "busqueda");
  EXPECT_EQ(aperturas[1].second.campos["modo_torneo"], true);
  EXPECT_EQ(MainMenu::red_origen, "torneo");
  // With an account present the gate answers false, meaning the caller goes on by itself, and no
  // account screen is opened.
  EXPECT_FALSE(m._necesita_cuenta([] {}));
  EXPECT_EQ(aperturas.size(), 2u);
}

TEST_F(MenuTest, UnaInvitacionDuraCuarentaYCincoSegundosYLaNuevaReemplazaALaVieja) {
  falsas({"red"});
  menus::servidor_juego() = "ws://127.0.0.1:9";
  MenuPrincipal& m = menu();
  auto& cliente = red::RedCliente::obtener();
  // Reads the menu's pointer on every call, because the card behind it is replaced and removed
  // during the test.
  auto cartel = [&]() -> ui::Control* { return m._cartel_inv.get(); };
  auto texto_sub = [&]() {
    std::string t;
    // Walks the whole card and finds the countdown by how its text begins, so the test does not
    // depend on where the label sits in the layout.
    std::function<void(ui::Node&)> buscar = [&](ui::Node& n) {
      if (auto* l = dynamic_cast<ui::Label*>(&n); l && l->text().rfind("Sala privada", 0) == 0) t = l->text();
      for (auto& c : n.children()) buscar(*c);
    };
    buscar(*cartel());
    return t;
  };

  // The message is emitted on the client's own signal, so the test needs no server that answers.
  cliente.mensaje.emit(Json{{"t", "invitacion"}, {"de", "Ana"}, {"codigo", "AB3CD"}});
  frame();
  ASSERT_NE(cartel(), nullptr);
  EXPECT_EQ(texto_sub(), "Sala privada · se cierra en 45 s");
  durante(30);
  EXPECT_EQ(texto_sub(), "Sala privada · se cierra en 15 s");
  // A second invitation replaces the first card.
  cliente.mensaje.emit(Json{{"t", "invitacion"}, {"de", "Beto"}, {"codigo", "ZZ9ZZ"}});
  // Leaves time for the old card to go. The new one starts again from 45 s and does not inherit
  // the 15 s the first had left.
  frame(2);
  int cartas = 0;
  for (auto& c : m.children()) cartas += c->name == "CartelInvitacion" && !c->is_queued_for_deletion();
  EXPECT_EQ(cartas, 1);
  EXPECT_EQ(texto_sub(), "Sala privada · se cierra en 45 s");
  // "JUGAR" with 3 s left still joins.
  durante(42);
  ASSERT_NE(cartel(), nullptr);
  EXPECT_EQ(texto_sub(), "Sala privada · se cierra en 3 s");
  std::function<ui::Button*(ui::Node&)> jugar = [&](ui::Node& n) -> ui::Button* {
    if (auto* b = dynamic_cast<ui::Button*>(&n); b && b->name == "Jugar") return b;
    for (auto& c : n.children())
      if (auto* r = jugar(*c)) return r;
    return nullptr;
  };
  jugar(*cartel())->pressed.emit();
  frame();
  ASSERT_EQ(aperturas.size(), 1u);
  // The code is that of the second invitation, so the button belongs to the card that replaced the
  // first.
  EXPECT_EQ(aperturas[0].second.campos["unir"], "ZZ9ZZ");
  EXPECT_EQ(MainMenu::red_origen, "sala");
  EXPECT_EQ(cartel(), nullptr);
  // Unanswered, a card goes by itself after 45 s; other messages show nothing.
  cliente.mensaje.emit(Json{{"t", "invitacion"}, {"de", "Cata"}, {"codigo", "QQ1QQ"}});
  // Sent right after the invitation: a message of another type must neither remove the card nor
  // take its place.
  cliente.mensaje.emit(Json{{"t", "amigos_estado"}});
  frame();
  ASSERT_NE(cartel(), nullptr);
  durante(44);
  EXPECT_NE(cartel(), nullptr);
  // 44 s plus 1.5 s passes the 45 s limit, while the check before it falls just short.
  durante(1.5);
  EXPECT_EQ(cartel(), nullptr);
}

TEST(TextoReto, SegunElEstadoDelReto) {
  // Builds a challenge that starts `s` seconds after the server's clock, fixed at 1000. The text
  // depends on the difference between the two, not on the local time.
  auto faltan = [](long long s) { return Json{{"ok", true}, {"activo", false}, {"inicio", 1000 + s}, {"ahora", 1000}}; };
  auto activo = [](int puntos, int racha) {
    return Json{{"ok", true}, {"activo", true}, {"yo", {{"puntos", puntos}, {"racha", racha}}}};
  };
  // Hours are cut, not rounded up: 5 h and 59 s reads "5 h". Less than one hour still reads "1 h",
  // so 40 minutes never shows as zero. Four days ahead, or zero seconds left with the challenge
  // not active, gives no text. A streak of 1 is left out, and without a connection an open
  // challenge shows no points.
  struct Caso {
    Json r;
    bool conectado;
    const char* texto;
  } casos[] = {{faltan(2 * 86400 + 5 * 3600 + 100), true, "RETO · en 2 d 5 h"},
               {faltan(40 * 60), true, "RETO · en 1 h"},
               {faltan(5 * 3600 + 59), false, "RETO · en 5 h"},
               {faltan(4 * 86400), true, ""},
               {faltan(0), true, ""},
               {activo(12, 3), true, "RETO · 12 pts · racha 3"},
               {activo(12, 1), true, "RETO · 12 pts"},
               {activo(12, 3), false, "RETO ABIERTO"}};
  for (auto& c : casos) EXPECT_EQ(menus::texto_reto(c.r, c.conectado), c.texto) << c.r.dump();
}

TEST_F(MenuTest, DosAvisosDeProntoSeguidosSacudenDosVecesPeroMuestranUnCartel) {
  MenuPrincipal& m = menu();
  ui::Control& b = *m.boton_jugar;
  // Three frames later the button is caught in mid-shake, and after half a second it must be back
  // at exactly zero. The second call then shakes it again but adds no toast, since the first is
  // too recent.
  m._aviso_pronto(b, "pronto");
  frame(3);
  EXPECT_NE(b.rotation, 0.f);
  durante(0.5);
  EXPECT_EQ(b.rotation, 0.f);
  m._aviso_pronto(b, "pronto");
  frame(3);
  EXPECT_NE(b.rotation, 0.f);
  EXPECT_EQ(avisos(m), 1);
  durante(1.5);  // more than 1.5 s since the toast: the next press shows another
  m._aviso_pronto(b, "pronto");
  frame();
  // Two, because the first toast is still alive when the later one appears.
  EXPECT_EQ(avisos(m), 2);
}

TEST_F(MenuTest, LaReparacionDevuelveLosFondosAlFondoYLoAnota) {
  MenuPrincipal& m = menu();
  // As the last child, the background would be drawn over the rest of the menu.
  m.move_child(m.fondo_a, m.child_count() - 1);
  m.modulate.a = 0.3f;
  m._reparar("prueba");
  // The two backgrounds must hold the first two places, in either order.
  EXPECT_LE(m.fondo_a->index_in_parent(), 1);
  EXPECT_LE(m.fondo_b->index_in_parent(), 1);
  EXPECT_EQ(m.modulate.a, 1.f);
  EXPECT_TRUE(registro_con("[menú] reparado (prueba): fondos encima ("));
  EXPECT_TRUE(registro_con("menú transparente"));
  // Widgets are left alone during the entrance, and repaired after it.
  m.boton_jugar->hide();
  m._reparar("prueba");
  EXPECT_FALSE(m.boton_jugar->visible());
  durante(2.6);
  m._reparar("prueba");
  EXPECT_TRUE(m.boton_jugar->visible());
  EXPECT_TRUE(registro_con("[menú] reparado (prueba): jugar"));
}

TEST_F(MenuTest, ElAvisoDeVersionParaTelefonos) {
  pruebas::Anfitrion host;
  menus::base_descargas() = host.base();
  auto manifiesto = [&](const std::string& version, const std::string& notas) {
    // The local host answers this path with status 200 and the manifest as its body; replacing the
    // entry changes what the next request receives.
    host.rutas["/version.json"] = {200, Json{{"version", version}, {"notas", notas}}.dump()};
  };
  // Not on a phone and not asked for: no request at all.
  ::unsetenv("LMR_AVISO_APK");
  manifiesto("9.9.9", "");
  menu();
  frame(10);
  EXPECT_TRUE(host.pedidos.empty());

  // "Beta 2.0.1: Torres nuevas. " splits at the colon into name and trimmed notes. "Arreglos:"
  // names no version, so the notes stay whole and the name is the version number. An equal version
  // gives no notice unless the variable is "forzar".
  struct Caso {
    const char* variable;
    std::string version, notas;
    bool aviso;
    const char *nombre, *nota;
  } casos[] = {{"1", "9.9.9", "Beta 2.0.1: Torres nuevas. ", true, "Beta 2.0.1", "Torres nuevas."},
               {"1", "9.9.9", "Arreglos: varios.", true, "9.9.9", "Arreglos: varios."},
               {"1", std::string(red::version::TEXTO), "", false, "", ""},
               {"forzar", std::string(red::version::TEXTO), "", true, red::version::TEXTO.data(), ""}};
  for (auto& c : casos) {
    // The notice state belongs to the process and outlives the menu, so without this reset the
    // second case would ask for nothing.
    AvisoApk::reiniciar_para_pruebas();
    ::setenv("LMR_AVISO_APK", c.variable, 1);
    manifiesto(c.version, c.notas);
    host.pedidos.clear();
    MenuPrincipal& m = menu();
    // When no notice is due there is nothing to wait for but the request itself, so the wait ends
    // there and the frames after it give the reply time to be handled.
    hasta([&] { return !host.pedidos.empty() && (!AvisoApk::nueva.empty() || !c.aviso); }, 5);
    frame(3);
    EXPECT_EQ(host.pedidos.size(), 1u) << c.variable << " " << c.version;
    EXPECT_EQ(!AvisoApk::nueva.empty(), c.aviso) << c.variable << " " << c.version;
    EXPECT_EQ(m.find("CartelApk") != nullptr, c.aviso);
    if (c.aviso) {
      EXPECT_EQ(AvisoApk::nombre(), c.nombre);
      EXPECT_EQ(AvisoApk::notas(), c.nota);
    }
  }
  // The same process entering the menu again asks nothing more and shows no second notice.
  host.pedidos.clear();
  MenuPrincipal& otra = menu();
  frame(3);
  EXPECT_TRUE(host.pedidos.empty());
  EXPECT_EQ(otra.find("CartelApk"), nullptr);
  ::unsetenv("LMR_AVISO_APK");
}
