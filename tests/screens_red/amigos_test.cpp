// Two players and the real services: the accounts service and the game server run as child
// programs on loopback ports chosen at run time, with their data in a temporary folder. Player A
// is this test; player B is this same test program started again as a child, running
// `FriendsEndToEnd.SecondPlayer` with the addresses in its environment and printing "[B] ..." lines
// as it goes. Both sign up through the accounts client and sit in the real main menu with its hub
// and friends dock; everything between them travels through the two services.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "../menus/proceso.h"
#include "fixture.h"
#include "menus/escenas.h"
#include "menus/main_menu.h"
#include "menus/menu_hub.h"
#include "menus/servicios.h"
#include "platform/core/task.h"
#include "platform/core/text.h"
#include "screens_red/comun.h"
#include "screens_red/menu_amigos.h"
#include "screens_red/pantalla_red.h"
#include "screens_red/registro.h"

using namespace pruebas_red;
using pantallas_red::MenuAmigos;
using pantallas_red::PantallaRed;

namespace {

namespace json = platform::json;

const char* const NOMBRE_A = "Anabel";
const char* const NOMBRE_B = "Bruno";
const char* const SECRETO = "secreto-de-la-prueba-de-amigos-0123";

std::string entorno(const char* k) {
  const char* v = std::getenv(k);
  return v ? v : "";
}

// The first live node of type T under n named `nombre` (any name when empty).
template <typename T>
T* buscar(ui::Node& n, const std::string& nombre = "") {
  for (auto& c : n.children()) {
    if (c->is_queued_for_deletion()) continue;
    if (auto* t = dynamic_cast<T*>(c.get()); t && (nombre.empty() || c->name == nombre)) return t;
    if (auto* t = buscar<T>(*c, nombre)) return t;
  }
  return nullptr;
}

class FriendsEndToEnd : public PantallasRedTest {
 protected:
  void TearDown() override {
    if (otro && HasFailure()) {
      otro->esperar_linea([](const std::string&) { return false; }, 0.5);
      for (auto& l : otro->lineas) std::printf("  B| %s\n", l.c_str());
    }
    otro.reset();
    servidor.reset();
    cuentas.reset();
    PantallasRedTest::TearDown();
  }

  // Runs a task on the loop, stepping frames until it ends (60 s of wall time at most).
  template <typename T>
  T correr(platform::Task<T> t) {
    platform::TaskScope scope;
    std::optional<T> r;
    auto envolver = [](platform::Task<T> t, std::optional<T>& r) -> platform::Task<void> { r = co_await t; };
    scope.spawn(envolver(std::move(t), r));
    hasta([&] { return r.has_value(); }, 60);
    EXPECT_TRUE(r.has_value());
    return r.value_or(T{});
  }

  // Signs this player up with the accounts service at `api` and opens the main menu, with its hub
  // and dock, against the game server at `ws`; returns the dock once the menu's connection to the
  // game server is open.
  MenuAmigos* sentarse(const std::string& api, const std::string& ws, const std::string& nombre) {
    Cuenta::fijar_api(api);
    std::string correo = platform::utf8_lower(nombre) + "@ejemplo.com";
    Json r = correr(Cuenta::registrar(nombre, correo, "clave-de-" + correo));
    EXPECT_TRUE(json::get_bool(r, "ok")) << json::dump(r);
    if (!Cuenta::conectada()) return nullptr;
    ::setenv("LUMAREST_SERVIDOR", ws.c_str(), 1);
    menus::servidor_juego() = ws;
    menus::registrar_escenas();
    menus::registrar_hub();
    pantallas_red::registrar();
    ui::tree().change_scene_to(menus::ESCENA_MENU);
    pasos(3);
    menu = dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene());
    if (!menu) return nullptr;
    auto* dock = buscar<MenuAmigos>(*menu);
    EXPECT_NE(dock, nullptr) << "the hub carries the friends dock";
    EXPECT_TRUE(hasta([] { return red::RedCliente::obtener().estado == "abierto"; }, 30));
    // Registered again: the main menu's scene registration replaced the match scene of the fixture.
    ui::register_scene(pantallas_red::ESCENA_PARTIDA, [this] {
      ++escenas_partida;
      return std::make_unique<ui::Control>("PartidaFalsa");
    });
    return dock;
  }

  // Opens the dock's panel again every quarter second, which reloads the friend list, until `cond`
  // holds.
  bool recargar_hasta(MenuAmigos& d, const std::function<bool()>& cond, double s = 30) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      d.cerrar_panel();
      d.abrir_panel();
      hasta(cond, 0.25);
    }
    return true;
  }
  static bool es_amigo(const MenuAmigos& d, std::int64_t id) {
    for (const Json& a : json::get_arr(d.datos, "amigos"))
      if (json::get_int(a, "id") == id) return true;
    return false;
  }
  static std::int64_t id_en(const Json& lista, const std::string& nombre) {
    for (const Json& a : lista)
      if (json::get_str(a, "nombre") == nombre) return json::get_int(a, "id");
    return 0;
  }
  static bool guarda(const MenuAmigos& d, std::int64_t id, const std::string& txt, bool yo) {
    for (const Json& e : json::get_arr(d.chats, std::to_string(id)))
      if (json::get_str(e, "txt") == txt && json::get_bool(e, "yo") == yo && json::get_str(e, "tipo").empty())
        return true;
    return false;
  }
  static void escribir(ui::LineEdit& e, const std::string& t) {
    e.grab_focus();
    e.insert_text(t);
    e.text_submitted.emit(e.text());
  }
  // The rooms screen the main menu has open, if any.
  PantallaRed* sala() const { return menu ? dynamic_cast<PantallaRed*>(menu->pantalla_abierta.get()) : nullptr; }

  // Frames until the second player prints a line starting with `que`; its rest, or nullopt when it
  // does not come in `s` seconds or the second player reports a failure first.
  std::optional<std::string> oir(const std::string& que, double s = 40) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (std::chrono::steady_clock::now() < fin) {
      for (auto& l : otro->lineas) {
        if (l.rfind(que, 0) == 0) return l.substr(que.size());
        if (l.find("Failure") != std::string::npos || l.rfind("[  FAILED  ]", 0) == 0) return std::nullopt;
      }
      otro->esperar_linea([](const std::string&) { return true; }, 0.005);
      paso();
    }
    return std::nullopt;
  }
  static void decir(const std::string& l) {
    std::printf("[B] %s\n", l.c_str());
    std::fflush(stdout);
  }

  std::unique_ptr<pruebas::Proceso> cuentas, servidor, otro;
  menus::MenuPrincipal* menu = nullptr;
};

// The port a child program prints after `antes` on the line that contains it (0 if none came).
int puerto_de(pruebas::Proceso& p, const std::string& antes) {
  std::string l = p.esperar_linea([&](const std::string& s) { return s.find(antes) != std::string::npos; }, 60);
  if (l.empty()) return 0;
  return std::atoi(l.c_str() + l.find(antes) + antes.size());
}

}  // namespace

TEST_F(FriendsEndToEnd, TwoAccountsBecomeFriendsWriteToEachOtherAndMeetInARoomFromAChallenge) {
  fs::create_directories(base_ / "cuentas");
  fs::create_directories(base_ / "servidor");
  std::string secreto = std::string("LUMAREST_SECRETO=") + SECRETO;
  cuentas = std::make_unique<pruebas::Proceso>(
      LMR_CUENTAS_EXE,
      std::vector<std::string>{"--escuchar", "127.0.0.1", "--puerto", "0", "--datos", (base_ / "cuentas").string()},
      std::vector<std::string>{secreto});
  int pc = puerto_de(*cuentas, "Escuchando en 127.0.0.1:");
  ASSERT_GT(pc, 0) << "the accounts service did not start";
  std::string api = "http://127.0.0.1:" + std::to_string(pc) + "/api";
  servidor = std::make_unique<pruebas::Proceso>(
      LMR_LUMAREST, std::vector<std::string>{"--servidor", "--puerto", "0", "--cuentas", api, "--sin-bots"},
      std::vector<std::string>{secreto, "LUMAREST_DATOS=" + (base_ / "servidor").string()});
  int ps = puerto_de(*servidor, "escuchando en el puerto ");
  ASSERT_GT(ps, 0) << "the game server did not start";
  std::string ws = "ws://127.0.0.1:" + std::to_string(ps);

  otro = std::make_unique<pruebas::Proceso>(
      "/proc/self/exe", std::vector<std::string>{"--gtest_filter=FriendsEndToEnd.SecondPlayer"},
      std::vector<std::string>{"LMR_AMIGOS_API=" + api, "LMR_AMIGOS_WS=" + ws,
                               std::string("LMR_AMIGOS_YO=") + NOMBRE_B, std::string("LMR_AMIGOS_OTRO=") + NOMBRE_A});
  MenuAmigos* d = sentarse(api, ws, NOMBRE_A);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(oir("[B] en el menú").has_value()) << "the second player did not sign up";

  // A asks B by account name in the dock's add row; the service answers with the request sent.
  d->abrir_panel();
  pasos(2);
  ASSERT_NE(d->campo_agregar, nullptr);
  escribir(*d->campo_agregar, std::string("  ") + NOMBRE_B + " ");
  ASSERT_TRUE(hasta([&] { return d->aviso->visible(); }, 30));
  EXPECT_EQ(d->aviso->text(), std::string("Solicitud enviada a ") + NOMBRE_B + ".");
  std::int64_t id_b = id_en(json::get_arr(d->datos, "enviadas"), NOMBRE_B);
  ASSERT_GT(id_b, 0);

  // B accepts it; A's list then holds B as a friend, online and in the menu.
  ASSERT_TRUE(oir("[B] aceptó").has_value());
  ASSERT_TRUE(recargar_hasta(*d, [&] { return es_amigo(*d, id_b); }));
  EXPECT_TRUE(json::get_arr(d->datos, "enviadas").empty());
  ASSERT_TRUE(hasta([&] { return pantallas_red::presencia_de(d->presencia, id_b).en_menu(); }, 30))
      << json::dump(d->presencia);
  EXPECT_EQ(d->pill->en_linea, 1);

  // A writes from B's row; B reads it and answers into A's open window.
  auto* fila = buscar<ui::Control>(*d->lista, "Amigo_" + std::to_string(id_b));
  ASSERT_NE(fila, nullptr);
  auto* chatear = buscar<pantallas_red::Mini>(*fila);
  ASSERT_NE(chatear, nullptr);
  ASSERT_EQ(chatear->tipo, "chat");
  chatear->pressed.emit();
  pasos(2);
  ASSERT_TRUE(d->chat_visible());
  ASSERT_TRUE(d->entrada->editable) << "B is online";
  escribir(*d->entrada, "¡Hola, Bruno! ¿Una partida?");
  EXPECT_EQ(d->entrada->text(), "");
  EXPECT_TRUE(guarda(*d, id_b, "¡Hola, Bruno! ¿Una partida?", true));
  auto leido = oir("[B] leyó ");
  ASSERT_TRUE(leido.has_value());
  EXPECT_EQ(*leido, "¡Hola, Bruno! ¿Una partida?");
  ASSERT_TRUE(hasta([&] { return guarda(*d, id_b, "Vale, invítame.", false); }, 30));
  EXPECT_TRUE(muestra(*d->conversacion, "Vale, invítame."));
  EXPECT_EQ(d->total_sin_leer(), 0) << "a message into the open conversation is read at once";
  for (const Json& e : json::get_arr(d->chats, std::to_string(id_b)))
    EXPECT_NE(json::get_str(e, "tipo"), "sistema") << "the server refused: " << json::dump(e);

  // A challenges B from the chat window: the menu opens the rooms screen, which creates a closed
  // room and invites B; B accepts from the card in his conversation and the match starts for both.
  ASSERT_FALSE(d->chat_desafiar->disabled);
  d->chat_desafiar->pressed.emit();
  ASSERT_TRUE(hasta([&] { return sala() != nullptr; }, 10));
  PantallaRed* p = sala();
  ASSERT_TRUE(hasta([&] { return p->codigo_grande->text().size() == 5; }, 30)) << p->estado->text();
  EXPECT_FALSE(p->sala_abierta);
  std::string codigo = p->codigo_grande->text();
  auto entro = oir("[B] sala ");
  ASSERT_TRUE(entro.has_value());
  EXPECT_EQ(*entro, codigo);
  ASSERT_TRUE(hasta([&] { return escenas_partida == 1; }, 30)) << p->estado->text();
  EXPECT_TRUE(MainMenu::modo_red);
  EXPECT_EQ(MainMenu::rival_nombre, NOMBRE_B);
  EXPECT_TRUE(oir("[B] partida").has_value());
  EXPECT_EQ(otro->esperar_fin(30), 0) << "the second player's own checks";
}

// The second player, when started by the test above; on its own it has nothing to do.
TEST_F(FriendsEndToEnd, SecondPlayer) {
  std::string api = entorno("LMR_AMIGOS_API"), ws = entorno("LMR_AMIGOS_WS");
  std::string yo = entorno("LMR_AMIGOS_YO"), el = entorno("LMR_AMIGOS_OTRO");
  if (api.empty() || ws.empty()) GTEST_SKIP() << "started by the two-player test only";
  MenuAmigos* d = sentarse(api, ws, yo);
  ASSERT_NE(d, nullptr);
  decir("en el menú");

  // The request shows in the panel (reopened as a player would) and in the inbox; B accepts it.
  ASSERT_TRUE(recargar_hasta(*d, [&] { return id_en(json::get_arr(d->datos, "recibidas"), el) > 0; }, 40));
  std::int64_t id_a = id_en(json::get_arr(d->datos, "recibidas"), el);
  EXPECT_EQ(d->pill->solicitudes, 1);
  auto* fila = buscar<ui::Control>(*d->lista, "Solicitud_" + std::to_string(id_a));
  ASSERT_NE(fila, nullptr);
  ASSERT_NE(boton(*fila, "ACEPTAR"), nullptr);
  boton(*fila, "ACEPTAR")->pressed.emit();
  ASSERT_TRUE(hasta([&] { return es_amigo(*d, id_a); }, 30));
  EXPECT_EQ(d->pill->solicitudes, 0);
  decir("aceptó");

  // A's message arrives while no conversation is open: an unread count and a chat head; opening
  // the head shows it, and it is in the history file.
  ASSERT_TRUE(hasta([&] { return d->total_sin_leer() == 1; }, 40));
  const Json& l = json::get_arr(d->chats, std::to_string(id_a));
  ASSERT_EQ(l.size(), 1u);
  std::string txt = json::get_str(l[0], "txt");
  auto* cabeza = buscar<ui::Button>(*d->fila_cabezas, "Cabeza_" + std::to_string(id_a));
  ASSERT_NE(cabeza, nullptr);
  EXPECT_EQ(cabeza->text(), std::string(el) + " (1)");
  cabeza->pressed.emit();
  pasos(2);
  ASSERT_TRUE(d->chat_visible());
  EXPECT_EQ(d->chat_id, id_a);
  EXPECT_TRUE(muestra(*d->conversacion, txt));
  EXPECT_EQ(d->total_sin_leer(), 0);
  auto archivo = json::read_file(platform::paths::user(pantallas_red::ARCHIVO_CHATS));
  ASSERT_TRUE(archivo.has_value());
  EXPECT_EQ(json::get_str(*archivo, "cuenta"), Cuenta::id());
  EXPECT_EQ((*archivo)["chats"][std::to_string(id_a)][0]["txt"], txt);
  decir("leyó " + txt);
  ASSERT_TRUE(hasta([&] { return d->entrada->editable; }, 30)) << "A is online";
  escribir(*d->entrada, "Vale, invítame.");

  // The challenge arrives as a card in the open conversation; accepting it joins A's room.
  ui::Button* aceptar = nullptr;
  ASSERT_TRUE(hasta(
      [&] {
        aceptar = buscar<ui::Button>(*d->conversacion, "Aceptar");
        return aceptar != nullptr;
      },
      40));
  EXPECT_TRUE(muestra(*d->conversacion, std::string(el) + " te desafía a un duelo"));
  EXPECT_NE(buscar<ui::Control>(*menu, "CartelInvitacion"), nullptr) << "the main menu's invitation notice";
  EXPECT_FALSE(aceptar->disabled);
  aceptar->pressed.emit();
  ASSERT_TRUE(hasta([&] { return sala() != nullptr; }, 10));
  decir("sala " + sala()->codigo->text());
  ASSERT_TRUE(hasta([&] { return escenas_partida == 1; }, 40)) << sala()->estado->text();
  EXPECT_EQ(MainMenu::rival_nombre, el);
  decir("partida");
}
