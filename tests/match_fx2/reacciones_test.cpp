// In-match reactions: what the panel offers, the player's cooldown, showing and silencing, sending
// online, and the computer opponent's greeting and replies (none online).
#include "fixture.h"
#include "match_fx/reacciones.h"
#include "platform/ui/rich_text.h"

namespace fx2 {
namespace {

using match_fx::Reacciones;
using platform::Json;

Json catalogo() {
  Json c = Json::parse(R"({"pegatinas": [], "frases": ["¡Hola!", "GG", "¡Uy!"]})");
  // Ten earned stickers first, then the eight starters, then an Ideal icon.
  for (int i = 0; i < 10; ++i)
    c["pegatinas"].push_back({{"id", "extra" + std::to_string(i)}, {"adalid", i < 2 ? "gorak" : ""}, {"tono", "alegre"}});
  for (const std::string& id : Perfil::PEGATINAS_INICIALES) c["pegatinas"].push_back({{"id", id}, {"adalid", ""}});
  c["pegatinas"].push_back({{"id", "ideal_impetu"}, {"adalid", ""}});
  return c;
}

TEST_F(Fx2Test, PanelOffersTheFirstEightAvailableInCatalogueOrder) {
  Json c = catalogo();
  Json ganadas = Json::array();
  for (int i = 0; i < 10; ++i) ganadas.push_back("extra" + std::to_string(i));
  Perfil::datos()["pegatinas_ganadas"] = ganadas;
  // Equipped in another order, ten of them available.
  Json equipadas = Json::array({"extra9", "extra3", "leonhart_respeto", "extra0", "extra1", "extra2", "extra4", "extra5",
                                "extra6", "extra7"});
  auto o = match_fx::oferta_panel(c, equipadas, Json::array({"GG"}));
  ASSERT_EQ(o.pegatinas.size(), 8u);
  EXPECT_EQ(o.pegatinas[0]["id"], "extra0");
  EXPECT_EQ(o.pegatinas[7]["id"], "extra7") << "catalogue order, not the order equipped";
  EXPECT_EQ(o.frases, (std::vector<std::string>{"GG"}));
  // Nothing equipped is available: the starter stickers; no phrase equipped: every phrase.
  Perfil::datos()["pegatinas_ganadas"] = Json::array();
  o = match_fx::oferta_panel(c, Json::array({"extra1", "extra2"}), Json::array({"no está"}));
  ASSERT_EQ(o.pegatinas.size(), 8u);
  EXPECT_EQ(o.pegatinas[0]["id"], Perfil::PEGATINAS_INICIALES[0]);
  EXPECT_EQ(o.frases.size(), 3u);
  // The computer's pool: its champion's stickers and the neutral ones but the Ideal icons.
  auto pool = match_fx::pool_ia(c, "gorak");
  EXPECT_EQ(pool.size(), 18u);
  for (const Json& p : pool) EXPECT_NE(p["id"], "ideal_impetu");
}

struct ReaccionesTest : Fx2Test {
  Quieta* m = nullptr;
  Reacciones* r = nullptr;
  void SetUp() override {
    Fx2Test::SetUp();
    m = &pantalla();
    r = dynamic_cast<Reacciones*>(m->reac);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(game_->setup("Alba", "Crepúsculo", "Tú", "Bruno", 3));
    m->game = game_.get();
    r->azar = [] { return 0.0; };  // every chance roll passes
  }
  void TearDown() override {
    if (m) m->game = nullptr;
    Fx2Test::TearDown();
  }
  std::string chat() { return m->chat_text ? m->chat_text->parsed_text() : ""; }
  ui::Control* visible(int lado) { return r->_visibles[std::size_t(lado)].get(); }
};

TEST_F(ReaccionesTest, TheCooldownKeepsASecondChoiceFromGoing) {
  r->azar = [] { return 0.99; };  // no replies
  r->alternar();
  segundos(0.3);
  ASSERT_TRUE(r->abierto);
  auto frases = todos<ui::Button>(*r->panel);
  ui::Button* frase = nullptr;
  for (auto* b : frases)
    if (b->name == "Frase" && !frase) frase = b;
  ASSERT_NE(frase, nullptr);
  clic(*frase);
  EXPECT_FALSE(r->abierto) << "sending closes the panel";
  segundos(1.0);
  ASSERT_NE(visible(0), nullptr);
  EXPECT_NE(chat().find("«¡Hola!»"), std::string::npos);
  r->alternar();
  segundos(0.3);
  auto* antes = visible(0);
  clic(*frase);
  EXPECT_TRUE(r->abierto) << "within 2.5 s the press does nothing and the panel stays open";
  EXPECT_EQ(visible(0), antes);
  EXPECT_LT(r->boton_r->listo, 1.f);
  segundos(1.3);
  EXPECT_FLOAT_EQ(r->boton_r->listo, 1.f);
  clic(*frase);
  EXPECT_FALSE(r->abierto);
}

TEST_F(ReaccionesTest, ReactionsShowByTheirAvatarAndSilenceHidesTheRivals) {
  r->mostrar(1, "frase", "¡Bien jugado!");
  frame(2);
  auto* v = visible(1);
  ASSERT_NE(v, nullptr);
  Rect a = m->opp_avatar->global_rect();
  EXPECT_GT(v->global_position().y, a.bottom()) << "the rival's shows below the rival's avatar";
  EXPECT_NE(chat().find("Bruno"), std::string::npos);
  // A new one of the same side replaces it at once.
  r->mostrar(1, "frase", "GG");
  frame(2);
  EXPECT_NE(visible(1), v);
  // Silencing removes it at once; later ones only reach the chat.
  auto* silencio = buscar<ui::Button>(*r->panel, "Silenciar");
  ASSERT_NE(silencio, nullptr);
  r->alternar();
  segundos(0.3);
  clic(*silencio);
  EXPECT_TRUE(r->silenciado);
  frame(1);
  EXPECT_EQ(visible(1), nullptr);
  int lineas = m->chat_sin_leer;
  r->mostrar(1, "frase", "¡Uy!");
  frame(2);
  EXPECT_EQ(visible(1), nullptr);
  EXPECT_EQ(m->chat_sin_leer, lineas + 1);
  // The own side still shows, above its avatar; and it lasts 3.55 s in all.
  r->mostrar(0, "frase", "¡Uy!");
  frame(2);
  ASSERT_NE(visible(0), nullptr);
  EXPECT_LT(visible(0)->global_position().y + visible(0)->size().y, m->my_avatar->global_rect().top());
  ui::Weak<ui::Control> w(visible(0));
  segundos(3.45);
  EXPECT_TRUE(w.alive());
  segundos(0.2);
  EXPECT_FALSE(w.alive());
}

TEST_F(ReaccionesTest, TheComputerGreetsRepliesOnceInSixSecondsAndNeverOnline) {
  r->preparar_ia("solarion");
  ASSERT_FALSE(r->_ia_pool.empty());
  r->evento("inicio");
  segundos(0.55);
  EXPECT_EQ(visible(1), nullptr);
  segundos(0.1);
  ASSERT_NE(visible(1), nullptr) << "the greeting 0.6 s later";
  // Two hits within 6 s: one reply.
  int antes = m->chat_sin_leer;
  r->evento("humano_dañado");
  segundos(2);
  r->evento("humano_dañado");
  segundos(2);
  EXPECT_EQ(m->chat_sin_leer, antes + 1);
  segundos(3);
  r->evento("ia_dañada");
  segundos(1);
  EXPECT_EQ(m->chat_sin_leer, antes + 2) << "6 s after the last decision it may answer again";

  // Online: no greeting, no replies; the player's reaction shows and goes to the room.
  struct Sala : match::CanalSala {
    std::vector<Json> enviados;
    bool puede_enviar() const override { return true; }
    void enviar(const Json& msg) override { enviados.push_back(msg); }
  };
  auto sala = std::make_shared<Sala>();
  m->efx->canal = sala;
  m->en_red = true;
  segundos(7);
  antes = m->chat_sin_leer;
  r->evento("inicio");
  r->evento("humano_dañado");
  r->evento("ia_dañada");
  r->_enviar("pegatina", "gorak_aprueba");
  segundos(4);
  EXPECT_EQ(m->chat_sin_leer, antes + 1) << "only the own reaction";
  ASSERT_EQ(sala->enviados.size(), 1u);
  EXPECT_EQ(sala->enviados[0], (Json{{"t", "reaccion"}, {"tipo", "pegatina"}, {"valor", "gorak_aprueba"}}));
}

TEST_F(ReaccionesTest, ButtonAndPanelPlaces) {
  Vec2 V = ui::tree().viewport_size();
  r->pos_fija = {-1, -1};
  r->_ubicar();
  EXPECT_EQ(r->boton->position(), Vec2(6, V.y / 2 + 40));
  Vec2 mp = r->panel->combined_minimum_size();
  EXPECT_FLOAT_EQ(r->panel->position().x, -mp.x - 20) << "waiting off screen on the left";
  // A button on the right: the panel opens to its left, bottom-aligned with it.
  r->pos_fija = {V.x - 80, 600};
  r->_ubicar();
  r->alternar();
  segundos(0.35);
  EXPECT_FLOAT_EQ(r->panel->position().x, V.x - 80 - mp.x - 12);
  EXPECT_FLOAT_EQ(r->panel->position().y, std::clamp(600 + 58 - mp.y, 10.f, V.y - mp.y - 10));
  // A press elsewhere closes it, and still reaches what lies beneath.
  clic(Vec2(10, 10));
  segundos(0.35);
  EXPECT_FALSE(r->abierto);
  EXPECT_FALSE(r->panel->visible());
}

}  // namespace
}  // namespace fx2
