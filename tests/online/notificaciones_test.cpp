// The notification inbox in the profile: adding and updating by id, the 40-entry cap, reading and
// removing, the listeners, relative times and the folding of new cards.
#include "player_data/notificaciones.h"

#include "../player_data/fixture.h"
#include "platform/core/text.h"

using platform::Json;
namespace N = Notificaciones;

class InboxTest : public PlayerDataTest {
 protected:
  void SetUp() override {
    PlayerDataTest::SetUp();
    con_ = N::oyentes().connect([this](const Json& e, bool nueva) { oidos.emplace_back(e, nueva); });
  }
  std::vector<std::pair<Json, bool>> oidos;
  platform::ScopedConnection con_;
};

TEST_F(InboxTest, AddingAnIdTwiceUpdatesInPlaceAndOnlyAChangeIsHeard) {
  EXPECT_TRUE(N::agregar("sol_7", "amistad", "Ana quiere ser tu amigo", "Acepta", Json{{"de", 7}}));
  EXPECT_TRUE(N::agregar("chat_9", "chat", "Mensaje de Beto", "hola", Json{{"amigo", 9}}));
  ASSERT_EQ(oidos.size(), 2u);
  EXPECT_TRUE(oidos[1].second);
  EXPECT_EQ(N::lista()[0]["id"], "chat_9");
  N::marcar("sol_7");
  oidos.clear();
  auto guardados = Perfil::cambios();

  // Same title and text: no change heard, nothing saved, but the extra keys are written.
  platform::clock::advance(100);
  EXPECT_FALSE(N::agregar("sol_7", "amistad", "Ana quiere ser tu amigo", "Acepta", Json{{"de", 8}}));
  EXPECT_TRUE(oidos.empty());
  EXPECT_EQ(Perfil::cambios(), guardados);
  EXPECT_EQ(N::lista()[1]["de"], 8);
  EXPECT_EQ(N::lista()[1]["leida"], true);

  // A new text: unread again, a new stamp, the same place, heard as an update (no toast).
  EXPECT_FALSE(N::agregar("sol_7", "amistad", "Ana quiere ser tu amigo", "Acepta ya"));
  ASSERT_EQ(oidos.size(), 1u);
  EXPECT_FALSE(oidos[0].second);
  EXPECT_EQ(N::lista()[1]["id"], "sol_7");
  EXPECT_EQ(N::lista()[1]["leida"], false);
  EXPECT_EQ(N::lista()[1]["ts"], 1'800'000'100);
  EXPECT_EQ(N::sin_leer(), 2);
}

TEST_F(InboxTest, TheFortyFirstDropsTheOldestMadeEvenIfUpdatedLately) {
  for (int i = 0; i < 40; ++i) N::agregar(platform::fmt("n%d", {i}), "cuenta", "t", "x");
  N::agregar("n0", "cuenta", "t", "cambiado");
  N::agregar("n40", "cuenta", "t", "x");
  ASSERT_EQ(N::lista().size(), 40u);
  EXPECT_EQ(N::lista()[0]["id"], "n40");
  for (const Json& e : N::lista()) EXPECT_NE(e["id"], "n0");
}

TEST_F(InboxTest, ReadingAndRemovingChangeOnlyWhatIsThere) {
  N::agregar("a", "cuenta", "t", "x");
  N::agregar("b", "cuenta", "t", "x");
  oidos.clear();
  auto guardados = Perfil::cambios();
  N::quitar("nadie");
  N::marcar("nadie");
  EXPECT_TRUE(oidos.empty());
  N::marcar("a");
  N::marcar("a");  // already read
  EXPECT_EQ(oidos.size(), 1u);
  N::marcar_leidas();
  N::marcar_leidas();  // nothing unread any more
  EXPECT_EQ(oidos.size(), 2u);
  EXPECT_EQ(N::sin_leer(), 0);
  N::quitar("a");
  ASSERT_EQ(oidos.size(), 3u);
  EXPECT_EQ(oidos[2].first, Json::object());
  EXPECT_EQ(N::lista().size(), 1u);
  EXPECT_EQ(Perfil::cambios(), guardados + 3);
}

TEST_F(InboxTest, ABrokenInboxIsEmptyAndAGoneListenerIsNeverCalled) {
  Perfil::datos()["notifs"] = "roto";
  EXPECT_TRUE(N::lista().is_array());
  EXPECT_EQ(N::sin_leer(), 0);
  int otro = 0;
  {
    platform::ScopedConnection c = N::oyentes().connect([&](const Json&, bool) { ++otro; });
  }
  N::agregar("a", "cuenta", "t", "x");
  EXPECT_EQ(otro, 0);
  EXPECT_EQ(oidos.size(), 1u);
}

TEST_F(InboxTest, RelativeTimes) {
  struct {
    int hace;
    const char* texto;
  } casos[] = {{-30, "ahora"},        {59, "ahora"},      {60, "hace 1 min"},   {3599, "hace 59 min"},
               {3600, "hace 1 h"},    {86399, "hace 23 h"}, {86400, "ayer"},     {172799, "ayer"},
               {172800, "hace 2 días"}};
  std::int64_t ahora = N::ahora();
  for (auto& c : casos) EXPECT_EQ(N::hace(ahora - c.hace), c.texto) << c.hace;
}

TEST_F(InboxTest, NewCardsFoldForSixHoursWhileUnread) {
  for (const char* n : {"Kael", "Anaira", "Kael", "Orbrok", "Zafra", "Rokar"}) {
    N::carta_nueva(n);
    platform::clock::advance(3 * 3600);  // each addition renews the window
  }
  ASSERT_EQ(N::lista().size(), 1u);
  const Json& e = N::lista()[0];
  EXPECT_EQ(e["titulo"], "Cartas nuevas en tu colección");
  EXPECT_EQ(e["texto"], "Kael, Anaira, Orbrok, Zafra…");
  EXPECT_EQ(e["nombres"].size(), 5u);
  // Read, or more than six hours after the last addition: a new entry.
  N::marcar(e["id"].get<std::string>());
  N::carta_nueva("Marglotar");
  ASSERT_EQ(N::lista().size(), 2u);
  EXPECT_EQ(N::lista()[0]["titulo"], "Carta nueva en tu colección");
  platform::clock::advance(6 * 3600);
  N::carta_nueva("Leonhart");
  EXPECT_EQ(N::lista().size(), 3u);
}
