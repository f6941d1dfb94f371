// The rooms screen against a scripted game server: codes, the room list, creating and inviting,
// the start of the match, refusals, the fixed endpoint, and hosting on this computer.
#include "screens_red/pantalla_red.h"

#include "fixture.h"
#include "platform/core/text.h"
#include "red/servidor.h"

using namespace pruebas_red;
using pantallas_red::PantallaRed;

// Plays the player and the server around the rooms screen: the tests press its buttons and fill
// its fields, read what the scripted server received, and feed replies back with llega. The script
// is set up with con_guion before the screen opens, so that the screen connects to it. An attempt
// runs in a fixed order: hola, the reply bienvenido, then unir or crear, and later sala, inicio or
// error. Waits use hasta because messages take some steps to arrive. The client object and the
// static fields of MainMenu outlive a screen, so the tests check those as well as its texts.
class SalasTest : public PantallasRedTest {
 protected:
  PantallaRed& pantalla() {
    auto& p = abrir<PantallaRed>();
    pasos(2);
    return p;
  }
  // Inserts at the caret without clearing the field, so a second call adds to what is there. It
  // sends one byte at a time, which suits plain ASCII only: an accented letter would arrive split
  // in two.
  void escribir(ui::LineEdit& e, const std::string& t) {
    e.grab_focus();
    for (char c : t) e.insert_text(std::string(1, c));
  }
};

TEST_F(SalasTest, CodesAreCapitalsAndShortOnesNeverConnect) {
  con_guion();
  auto& p = pantalla();
  escribir(*p.codigo, "ab1");
  EXPECT_EQ(p.codigo->text(), "AB1");
  p.btn_unir->pressed.emit();
  EXPECT_EQ(p.estado->text(), "Escribe el código de 5 letras de la sala.");
  // The refusal comes from the screen itself, before any connection is tried.
  EXPECT_EQ(red::RedCliente::obtener().estado, "nada");

  // "AB1" plus "cdzz" would be seven characters; the first five stay, which leaves "AB1CD".
  escribir(*p.codigo, "cdzz");  // the field keeps five
  EXPECT_EQ(p.codigo->text(), "AB1CD");
  p.btn_unir->pressed.emit();
  // Both buttons are locked by the press itself, before the server has answered, so a second
  // attempt cannot be started from them.
  EXPECT_TRUE(p.btn_unir->disabled && p.btn_crear->disabled);
  ASSERT_TRUE(hasta([&] { return guion->cuantos("hola") == 1; }));
  const Json& h = *guion->ultimo("hola");
  EXPECT_EQ(h["nombre"], "Jugador");
  EXPECT_EQ(h["mazo"]["nombre"], "Alba");
  EXPECT_EQ(h["mazo"]["fijo"], true);
  EXPECT_EQ(h["perfil"], PantallaRed::perfil_red());
  EXPECT_EQ(h["perfil"]["avatar"], "leonhart");
  llega({{"t", "bienvenido"}});
  // The join request follows the welcome and is not sent along with the greeting.
  ASSERT_TRUE(hasta([&] { return guion->cuantos("unir") == 1; }));
  EXPECT_EQ((*guion->ultimo("unir"))["codigo"], "AB1CD");
  EXPECT_EQ(p.estado->text(), "Conectado.");
  EXPECT_TRUE(red::RedCliente::obtener().cola.empty()) << "the screen takes what it handles";

  // A refusal: its text, the buttons back, the connection closed for a fresh greeting.
  llega({{"t", "error"}, {"msg", "No existe una sala con el código AB1CD."}});
  EXPECT_EQ(p.estado->text(), "No existe una sala con el código AB1CD.");
  EXPECT_FALSE(p.btn_unir->disabled || p.btn_crear->disabled);
  EXPECT_EQ(red::RedCliente::obtener().estado, "nada");
}

TEST_F(SalasTest, AServersRefusalShowsInThePlayersLanguage) {
  // The server fills its texts in Spanish; an English player reads them in English, code and all.
  ASSERT_TRUE(platform::tr_set_language("en"));
  con_guion();
  auto& p = pantalla();
  escribir(*p.codigo, "qwert");
  p.btn_unir->pressed.emit();
  ASSERT_TRUE(hasta([&] { return guion->cuantos("hola") == 1; }));
  llega({{"t", "bienvenido"}});
  llega({{"t", "error"}, {"msg", "La sala QWERT ya tiene dos jugadores."}});
  // The message arrives already filled in, so it has to be matched by its pattern, with QWERT
  // carried over into the English sentence.
  EXPECT_EQ(p.estado->text(), "Room QWERT already has two players.");
  // The language is shared by the whole process, and the other tests compare Spanish texts.
  platform::tr_set_language("es");
}

TEST_F(SalasTest, TheRoomListJoinsOpenRoomsAndOnlyPointsAtTheCodeOfClosedOnes) {
  con_guion();
  auto& p = pantalla();
  EXPECT_TRUE(muestra(*p.lista_salas, "No hay salas creadas. ¡Crea la primera!"));
  // The list is handed straight to the client's signal, so this part needs no reply from the
  // server. Beto's closed room comes without a code, which is why its button can only point at the
  // code field.
  red::RedCliente::obtener().salas_cambio.emit(Json::array({
      {{"creador", "Ana"}, {"adalid", "leonhart"}, {"abierta", true}, {"codigo", "ABCDE"}},
      {{"creador", "Beto"}, {"adalid", "solarion"}, {"abierta", false}},
  }));
  paso();
  EXPECT_TRUE(muestra(*p.lista_salas, "Ana"));
  EXPECT_TRUE(muestra(*p.lista_salas, "Solarion · Cerrada"));
  ASSERT_NE(boton(*p.lista_salas, "CÓDIGO"), nullptr);
  boton(*p.lista_salas, "CÓDIGO")->pressed.emit();
  EXPECT_EQ(p.estado->text(), "Esta sala es cerrada: escribe su código de 5 letras y pulsa UNIRSE.");
  EXPECT_EQ(red::RedCliente::obtener().estado, "nada");
  // For an open room the button copies the listed code into the field and starts the same join as
  // typing it would.
  boton(*p.lista_salas, "ENTRAR")->pressed.emit();
  EXPECT_EQ(p.codigo->text(), "ABCDE");
  ASSERT_TRUE(hasta([&] { return guion->cuantos("hola") == 1; }));
  llega({{"t", "bienvenido"}});
  ASSERT_TRUE(hasta([&] { return guion->cuantos("unir") == 1; }));
}

TEST_F(SalasTest, ACreatedClosedRoomInvitesTheFriendKeepsItsCodeOnARefusalAndStartsTheMatch) {
  con_guion();
  auto& p = pantalla();
  // The friend's id and name must be kept until the server confirms the room, because the
  // invitation goes out only after the sala message brings the code.
  p.crear_e_invitar(42, "Ana");
  EXPECT_FALSE(p.sala_abierta);
  ASSERT_TRUE(hasta([&] { return guion->cuantos("hola") == 1; }));
  llega({{"t", "bienvenido"}});
  ASSERT_TRUE(hasta([&] { return guion->cuantos("crear") == 1; }));
  EXPECT_EQ((*guion->ultimo("crear"))["abierta"], false);
  llega({{"t", "sala"}, {"codigo", "QWERT"}, {"abierta", false}});
  ASSERT_TRUE(hasta([&] { return guion->cuantos("invitar") == 1; }));
  EXPECT_EQ((*guion->ultimo("invitar"))["a"], 42);
  EXPECT_EQ(p.codigo_grande->text(), "QWERT");
  EXPECT_EQ(p.estado->text(), "Invitación enviada a Ana. Esperando a que entre…");
  // Unlike an error message, a failed invitation leaves the room standing: the code stays on show,
  // so the player can pass it on by hand.
  llega({{"t", "invitacion_res"}, {"ok", false}, {"msg", "Tu amigo no está conectado."}});
  EXPECT_EQ(p.estado->text(), "Tu amigo no está conectado. Puedes pasarle el código de la sala.");
  EXPECT_EQ(p.codigo_grande->text(), "QWERT");

  // The rival's playmat is deliberately a text where a record is expected; it must end up as an
  // empty object, while the valid fields beside it are still taken.
  llega({{"t", "inicio"},
         {"yo", "Jugador"},
         {"rival", "Ana"},
         {"mazo", "Alba"},
         {"mazo_rival", "Crepúsculo"},
         {"codigo", "QWERT"},
         {"dorso_rival", "rubi"},
         {"playmat_rival", "no es un registro"},
         {"fondo", "bahia"},
         {"perfil_rival", {{"avatar", "kael"}}},
         {"clasif", false},
         {"torneo", true}});
  EXPECT_TRUE(MainMenu::modo_red);
  EXPECT_EQ(MainMenu::rival_nombre, "Ana");
  EXPECT_EQ(MainMenu::red_mi_nombre, "Jugador");
  EXPECT_EQ(MainMenu::red_dorso_rival, "rubi");
  EXPECT_EQ(MainMenu::red_playmat_rival, Json::object());
  EXPECT_EQ(MainMenu::red_perfil_rival["avatar"], "kael");
  EXPECT_TRUE(MainMenu::red_torneo);
  EXPECT_EQ(p.estado->text(), "¡Rival encontrado: Ana!");
  // Thirty steps fall short of the 0.8 s delay and sixty, a full second, go past it, so the two
  // checks bracket the moment the match scene opens.
  pasos(30);  // 0.5 s
  EXPECT_EQ(escenas_partida, 0);
  pasos(30);
  EXPECT_EQ(escenas_partida, 1) << "the match scene 0.8 s after the start";
}

// While an attempt is under way or the player waits in a created room, the list's ENTRAR and the
// code field's Enter start nothing: the server ignores a second room from one connection, so the
// screen would read "Conectado." over the player's own code and nothing would follow.
TEST_F(SalasTest, NothingElseStartsWhileAnAttemptIsUnderWayOrTheRoomWaits) {
  con_guion();
  auto& p = pantalla();
  red::RedCliente::obtener().salas_cambio.emit(
      Json::array({{{"creador", "Ana"}, {"adalid", "leonhart"}, {"abierta", true}, {"codigo", "ABCDE"}}}));
  paso();
  p.btn_crear->pressed.emit();
  boton(*p.lista_salas, "ENTRAR")->pressed.emit();  // a second click while connecting
  ASSERT_TRUE(hasta([&] { return guion->cuantos("hola") == 1; }));
  llega({{"t", "bienvenido"}});
  llega({{"t", "sala"}, {"codigo", "QWERT"}, {"abierta", true}});
  EXPECT_EQ(guion->cuantos("crear"), 1);
  // The waiting text is remembered so that the attempts below can be shown to leave it unchanged.
  const std::string esperando = p.estado->text();

  boton(*p.lista_salas, "ENTRAR")->pressed.emit();
  p.codigo->set_text("ZXCVB");
  // Changing the text does not submit it, so the signal that Enter would send is emitted by hand.
  p.codigo->text_submitted.emit("ZXCVB");
  // About a third of a second passes, so that a stray greeting or join would have time to reach
  // the server before the counts are read.
  pasos(20);
  EXPECT_EQ(guion->cuantos("hola"), 1);
  EXPECT_EQ(guion->cuantos("unir"), 0);
  EXPECT_EQ(p.codigo_grande->text(), "QWERT");
  EXPECT_EQ(p.estado->text(), esperando);
  EXPECT_EQ(red::RedCliente::obtener().estado, "abierto") << "the room's connection stays";
}

TEST_F(SalasTest, StartMessageDefaults) {
  // Called without a screen, on a message that holds nothing but its type. The fields are static,
  // so each missing value needs a default of its own, or the previous match's value could remain.
  PantallaRed::aplicar_inicio(Json{{"t", "inicio"}});
  EXPECT_TRUE(MainMenu::modo_red);
  EXPECT_EQ(MainMenu::rival_nombre, "Rival");
  EXPECT_EQ(MainMenu::red_mi_nombre, "");
  EXPECT_EQ(MainMenu::chosen_deck, "");
  EXPECT_EQ(MainMenu::red_dorso_rival, "clasico");
  EXPECT_EQ(MainMenu::red_fondo, "");
  EXPECT_EQ(MainMenu::red_perfil_rival, Json::object());
  EXPECT_FALSE(MainMenu::red_clasif || MainMenu::red_torneo);
}

TEST_F(SalasTest, AFixedEndpointHidesTheServerBoxAndTakesEveryAction) {
  con_guion();
  ::setenv("LUMAREST_SERVIDOR", guion->url().c_str(), 1);
  // The saved address points somewhere else, so a greeting that reaches guion shows that the fixed
  // endpoint wins over it.
  Perfil::s("red_servidor", "10.9.9.9");
  auto& p = pantalla();
  EXPECT_FALSE(p.caja_servidor->is_visible_in_tree());
  ASSERT_TRUE(hasta([&] { return guion->cuantos("contar") == 1; })) << "the screen observes the endpoint";
  p.codigo->set_text("ZZZZZ");
  p.btn_unir->pressed.emit();
  ASSERT_TRUE(hasta([&] { return guion->cuantos("hola") == 1; }));
  EXPECT_EQ(red::RedCliente::obtener().url, guion->url());
  // A refusal closes that connection, but the menu lives on the official server's: a fresh one
  // opens at once, and the next attempt greets on it.
  llega({{"t", "bienvenido"}});
  llega({{"t", "error"}, {"msg", "La sala ZZZZZ ya tiene dos jugadores."}});
  EXPECT_EQ(p.estado->text(), "La sala ZZZZZ ya tiene dos jugadores.");
  // A second contar proves that a new connection was opened, since the first had already sent its
  // own. Waiting for "abierto" as well makes sure the next press finds it ready.
  ASSERT_TRUE(hasta([&] { return guion->cuantos("contar") == 2 && red::RedCliente::obtener().estado == "abierto"; }));
  p.btn_unir->pressed.emit();
  EXPECT_TRUE(hasta([&] { return guion->cuantos("hola") == 2; }));
}

TEST_F(SalasTest, AVersionMismatchStaysRed) {
  auto& p = pantalla();
  red::cliente::version_servidor = "9.9.9";
  // The signal carries an empty object, so the message depends on version_servidor alone. That is
  // a static value, cleared at the end to keep it out of later tests.
  red::RedCliente::obtener().online_cambio.emit(Json::object());
  EXPECT_EQ(p.presencia->text(), "Hay una versión nueva (9.9.9): actualiza el juego para jugar en línea.");
  red::cliente::version_servidor.clear();
}

TEST_F(SalasTest, HostingListensWhereChosenKeepsNoStoresAndGetsNoCredentials) {
  Cuenta::reiniciar_para_pruebas();
  auto& p = pantalla();
  p.puerto_anfitrion = 0;  // a free port
  p.escucha->select(0);    // this computer alone
  p.btn_anfitrion->pressed.emit();
  auto& c = red::RedCliente::obtener();
  ASSERT_NE(c.servidor_local, nullptr);
  EXPECT_EQ(c.servidor_local->direccion, "127.0.0.1");
  EXPECT_TRUE(c.servidor_local->anfitrion);
  // A hosted game runs without stores and without an address for the accounts service.
  EXPECT_EQ(c.servidor_local->tiendas, nullptr);
  EXPECT_TRUE(c.servidor_local->cuentas_url.empty());
  EXPECT_EQ(p.btn_anfitrion->text(), "ERES ANFITRIÓN");
  EXPECT_TRUE(p.btn_anfitrion->disabled);
  EXPECT_NE(p.pista->text().find("escuchando en 127.0.0.1"), std::string::npos) << p.pista->text();
  EXPECT_EQ(p.direccion->text(), "127.0.0.1");

  // The token and the key never travel to the hosted game; another server on loopback gets them.
  std::string local = "ws://127.0.0.1:" + std::to_string(c.servidor_local->puerto);
  // The port has to be read from the running server, because port 0 let the system choose one.
  c.conectar(local);
  // The answer is checked right after conectar, without waiting for the connection, so it depends
  // on the target and not on a reply. Both targets are on this computer, so being on loopback is
  // not what decides it.
  EXPECT_FALSE(c.credenciales_permitidas());
  Guion otro;
  c.conectar(otro.url());
  EXPECT_TRUE(c.credenciales_permitidas());
  c.cerrar();

  // Reopened while this process hosts: the host state at once.
  p.queue_free();
  // queue_free takes effect on a step. After this one p must not be used, and the new screen is
  // reached through q. The hosted server belongs to the client, so it outlives the screen.
  paso();
  auto& q = pantalla();
  EXPECT_EQ(q.btn_anfitrion->text(), "ERES ANFITRIÓN");
  EXPECT_NE(q.pista->text().find("127.0.0.1"), std::string::npos);
}

TEST_F(SalasTest, HostHintNamesTheAddressesOrThisComputer) {
  auto& p = pantalla();
  p.puerto_anfitrion = 0;
  p.escucha->select(p.escucha->item_count() - 1);  // all networks of this computer
  p.btn_anfitrion->pressed.emit();
  ASSERT_NE(red::RedCliente::obtener().servidor_local, nullptr);
  EXPECT_EQ(red::RedCliente::obtener().servidor_local->direccion, "0.0.0.0");
  // The list may be empty on a computer without a network. The loop then checks nothing, and the
  // hint must fall back to the general wording tested below it.
  auto ips = PantallaRed::ips_locales();
  for (auto& ip : ips) {
    // rfind with position 0 only tests the start of the text, so this rejects loopback addresses,
    // which other computers could not use.
    EXPECT_NE(ip.rfind("127.", 0), 0u);
    EXPECT_NE(p.pista->text().find(ip), std::string::npos) << p.pista->text();
  }
  if (ips.empty()) {
    EXPECT_NE(p.pista->text().find("la dirección IP de este PC"), std::string::npos);
  }
  // Reopened while hosting, the choice still says where the game listens.
  p.queue_free();
  paso();
  auto& q = pantalla();
  // The new screen never had its selector touched, so the choice must come from the address the
  // running server listens on. It is locked because that server is already listening.
  EXPECT_EQ(q.escucha->selected(), q.escucha->item_count() - 1);
  EXPECT_TRUE(q.escucha->disabled);
}
