// Friend chat in the dock against a scripted game server: the history's limits and owner, what a
// typed message may hold, and what goes out with and without a connection.
#include "screens_red/menu_amigos.h"

#include "menus/menu_hub.h"
#include "screens_red/comun.h"
#include "screens_red/registro.h"

#include "fixture.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

using namespace pruebas_red;
using pantallas_red::MAX_CABEZAS;
using pantallas_red::MAX_CHAT;
using pantallas_red::MAX_MENSAJE;
using pantallas_red::MenuAmigos;

class ChatTest : public PantallasRedTest {
 protected:
  MenuAmigos& dock() {
    auto& d = abrir<MenuAmigos>();
    pasos(2);
    return d;
  }
  static Json linea(const std::string& t) { return Json{{"yo", true}, {"txt", t}, {"ts", 1}}; }
};

TEST_F(ChatTest, TheHistoryKeepsTheLastEntriesPerFriendAndBelongsToItsAccount) {
  entrar_como(5, "Ana");
  {
    auto& d = dock();
    for (int i = 0; i < MAX_CHAT + 5; ++i) d.guardar_chat(2, linea("m" + std::to_string(i)));
    d.guardar_chat(0, linea("a nadie"));
    d.guardar_chat(-3, linea("a nadie"));
    d.guardar_chat(7, linea("otro amigo"));
    const Json& l = d.chats["2"];
    ASSERT_EQ(l.size(), std::size_t(MAX_CHAT));
    EXPECT_EQ(l.front()["txt"], "m5");
    EXPECT_EQ(l.back()["txt"], "m" + std::to_string(MAX_CHAT + 4));
    EXPECT_EQ(d.chats.size(), 2u) << "ids of 0 or less store nothing";
    d.queue_free();
    pasos(2);
  }
  // The same account reads its history back; another account on this computer reads none of it.
  EXPECT_EQ(dock().chats["2"].size(), std::size_t(MAX_CHAT));
  ui::SceneTree::reset();
  ui::SceneTree::get().set_viewport_size({1600, 900});
  entrar_como(6, "Beto");
  EXPECT_TRUE(dock().chats.empty());
}

TEST_F(ChatTest, ATypedMessageIsCutAtItsLimitAndTrimmedAndWithoutAConnectionNothingGoesOut) {
  con_guion();
  entrar_como(5, "Ana");
  auto& c = red::RedCliente::obtener();
  c.conectar(guion->url());
  ASSERT_TRUE(hasta([&] { return c.estado == "abierto" && guion->conectado(); }));
  auto& d = dock();
  d.presencia = Json{{"2", {{"estado", "menu"}}}};
  d.abrir_chat(2, "Beto");
  ASSERT_TRUE(d.entrada->editable) << "a friend online can be written to";
  // Letters of two bytes: the limit counts characters, not bytes.
  std::string largo;
  for (int i = 0; i < MAX_MENSAJE + 40; ++i) largo += "ñ";
  d.entrada->insert_text("  " + largo);
  EXPECT_EQ(platform::utf8_length(d.entrada->text()), std::size_t(MAX_MENSAJE));
  d.enviar_chat();
  pasos(6);
  const Json* env = guion->ultimo("chat");
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(platform::json::get_int(*env, "a"), 2);
  EXPECT_EQ(platform::utf8_length(platform::json::get_str(*env, "txt")), std::size_t(MAX_MENSAJE - 2));
  EXPECT_EQ(d.entrada->text(), "");
  // Blank text sends nothing.
  d.entrada->insert_text("   ");
  d.enviar_chat();
  pasos(4);
  EXPECT_EQ(guion->cuantos("chat"), 1);
  // Offline: the window says so and the text is not sent.
  guion->cortar();
  ASSERT_TRUE(hasta([&] { return c.estado != "abierto"; }));
  d.entrada->insert_text("¿sigues ahí?");
  d.enviar_chat();
  pasos(4);
  EXPECT_EQ(guion->cuantos("chat"), 1);
  const Json& l = d.chats["2"];
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l.back()["tipo"], "sistema");
  EXPECT_TRUE(muestra(*d.conversacion, platform::tr("Sin conexión con el servidor.")));
}

TEST_F(ChatTest, MinimisedConversationsKeepTheNewestHeadsOnly) {
  entrar_como(5, "Ana");
  auto& d = dock();
  for (int id = 1; id <= MAX_CABEZAS + 2; ++id) {
    d.abrir_chat(id, "Amigo " + std::to_string(id));
    d.minimizar_chat();
    d.minimizar_chat();  // twice: still one head
  }
  ASSERT_EQ(d.cabezas.size(), std::size_t(MAX_CABEZAS));
  EXPECT_EQ(d.cabezas.front().first, 3);
  EXPECT_EQ(d.cabezas.back().first, MAX_CABEZAS + 2);
}

// The hub carries the dock once the social screens are registered, and what the hub asks of it
// (a friend's chat from the bell's list) reaches the dock itself.
TEST_F(ChatTest, TheHubCarriesTheFriendsDockAndOpensAFriendsChatInIt) {
  entrar_como(5, "Ana");
  pantallas_red::registrar();
  auto& h = abrir<menus::MenuHub>();
  pasos(3);
  ASSERT_NE(h.amigos, nullptr);
  MenuAmigos* d = nullptr;
  for (auto& c : h.amigos->children())
    if (auto* m = dynamic_cast<MenuAmigos*>(c.get())) d = m;
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->pill, nullptr) << "the dock's pill is laid in the hub's corner";
  h.amigos->abrir_chat(2, "Beto");
  pasos(2);
  EXPECT_EQ(d->chat_id, 2);
  EXPECT_EQ(d->chat_nombre, "Beto");
}

TEST_F(ChatTest, AChallengeFromALongNameWrapsInsideTheWindow) {
  entrar_como(5, "Ana");
  auto& d = dock();
  d.guardar_chat(2, Json{{"yo", false}, {"tipo", "desafio"}, {"txt", "QWERT"}, {"ts", platform::clock::unix_now()}});
  d.abrir_chat(2, "WWWWWWWWWWWWWWWW");
  pasos(4);
  ASSERT_NE(d.ventana, nullptr);
  EXPECT_FLOAT_EQ(d.ventana->size().x, 440.f) << "the window keeps its width";
  auto* c = d.conversacion->find_as<ui::Control>("Desafio");
  ASSERT_NE(c, nullptr);
  EXPECT_LE(c->global_rect().right(), d.ventana->global_rect().right());
}

// The accounts service names the player asked for in its message: the name stays as written in
// an English or Portuguese menu, also when it spells a word of the catalogue and the player typed
// it in other letters than the account's.
TEST(AvisoDeAmistad, TheServicesMessageReadsInTheMenusLanguageWithNamesAsWritten) {
  struct Vuelta {
    ~Vuelta() { platform::tr_set_language("es"); }
  } vuelta;
  Json enviada{{"enviadas", Json::array({Json{{"id", 4}, {"nombre", "Noche"}}})}};
  Json amigo{{"amigos", Json::array({Json{{"id", 4}, {"nombre", "Noche"}}})}};
  struct Caso {
    const char *idioma, *msg, *visto;
    const Json* r;
  } casos[] = {
      {"en", "Solicitud enviada a Noche.", "Request sent to Noche.", &enviada},
      {"en", "¡Ahora Noche y tú son amigos!", "You and Noche are friends now!", &amigo},
      {"en", "Ya son amigos.", "You are already friends.", &amigo},
      {"pt", "Solicitud enviada a Noche.", "Solicitação enviada para Noche.", &enviada},
      {"pt", "¡Ahora Noche y tú son amigos!", "Agora você e Noche são amigos!", &amigo},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(platform::tr_set_language(c.idioma));
    Json r = *c.r;
    r["msg"] = c.msg;
    EXPECT_EQ(pantallas_red::aviso_de_amistad(r, "noche"), c.visto) << c.idioma << " " << c.msg;
  }
  EXPECT_EQ(pantallas_red::aviso_de_amistad(Json{{"msg", ""}}, "Noche"), "");
}
