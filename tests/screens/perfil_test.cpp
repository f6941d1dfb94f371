// The profile screen and the playmat screen, headless on the manual clock: what the player card
// shows for a fresh and a played profile, the name field, the summary's decks and last matches,
// every appearance choice written and drawn again, locked backs, the tab kept within a run, the
// reactions taken into matches, and the playmat choices, uploads and the rivals' playmat switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../match/fixture.h"
#include "arbol.h"
#include "menus/pantallas.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "platform/gfx/image.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/widgets.h"
#include "platform/core/crypto.h"
#include "player_data/cuenta.h"
#include "player_data/misiones.h"
#include "player_data/ui/perfil_imagenes.h"
#include "player_data/perfil.h"
#include "screens/pantalla_perfil.h"
#include "screens/pantalla_playmat.h"
#include "ui_kit/ui.h"

namespace {

namespace ui = platform::ui;
using arbol::texto_de;
using arbol::todos;
using platform::Json;
using screens::PantallaPerfil;
using screens::PantallaPlaymat;

// Emits the signal directly, without pointer input or layout. The cast is to a reference, so a
// control that isn't a button throws instead of being skipped.
void pulsar(ui::Control& c) {
  dynamic_cast<ui::Button&>(c).pressed.emit();
}
// Texts of every control with that name, in the order the tree search finds them; empty when there
// are none. Tests compare the whole vector, which checks count and order together.
std::vector<std::string> textos(ui::Node& n, const std::string& nombre) {
  std::vector<std::string> v;
  for (ui::Control* c : todos(n, nombre)) v.push_back(texto_de(c));
  return v;
}
// A button counts as active when its normal style has both the border and the background of the
// kit's "activo" style. A null pointer, another kind of control or a button with no style gives
// false.
bool activo(ui::Control* c) {
  auto* b = dynamic_cast<ui::Button*>(c);
  return b && b->style_normal && b->style_normal->border_color == UI::estilo("activo").border_color &&
         b->style_normal->bg == UI::estilo("activo").bg;
}
// The text of the last toast shown.
std::string aviso_de(ui::Node& n) {
  // Each label overwrites the one before, so the last in tree order remains. With no toast the
  // result is empty.
  std::string t;
  for (ui::Control* a : todos(n, "Aviso"))
    for (ui::Control* l : todos(*a, "Etiqueta")) t = texto_de(l);
  return t;
}

// The account, the registered screens and the open tab are static and outlive a screen, so they
// are reset both before and after each test. Otherwise a test that signs in or changes tab would
// alter the next one.
class PerfilTest : public MesaTest {
 protected:
  PantallaPerfil* p = nullptr;
  void SetUp() override {
    MesaTest::SetUp();
    Cuenta::reiniciar_para_pruebas();
    menus::olvidar_pantallas();
    PantallaPerfil::pestana = "resumen";
  }
  void TearDown() override {
    Cuenta::reiniciar_para_pruebas();
    menus::olvidar_pantallas();
    PantallaPerfil::pestana = "resumen";
    MesaTest::TearDown();
  }
  // Each call adds a new screen and points p at it. A test that opens twice must first free the
  // old one and run a frame, or both would be in the tree.
  PantallaPerfil& abrir() {
    p = &ui::tree().root().add<PantallaPerfil>();
    frame(2);
    return *p;
  }
  // Needed after writing to the store directly, since such a write doesn't redraw the card by
  // itself. Controls found before this call may be gone afterwards, so tests look them up again.
  void pintar() {
    p->_pintar();
    frame(1);
  }
  // The card's four figures in order: matches, wins, percentage of wins and best streak.
  std::vector<std::string> cifras() { return textos(*p->tarjeta, "Valor"); }
  static void stats(int partidas, int victorias, int racha) {
    Perfil::s("stats", Json{{"partidas", partidas}, {"victorias", victorias}, {"mejor_racha", racha},
                            {"por_mazo", Json::object()}});
  }
};

TEST_F(PerfilTest, AFreshCardShowsTheDefaultsAndAPlayedOneItsFigures) {
  abrir();
  EXPECT_EQ(p->campo_nombre->text(), "Jugador");
  EXPECT_TRUE(p->campo_nombre->editable);
  EXPECT_EQ(p->campo_nombre->tooltip, "Toca para cambiar tu nombre.");
  // With no matches there is no share to compute, so the card shows a dash and not 0%.
  EXPECT_EQ(cifras(), (std::vector<std::string>{"0", "0", "—", "0"}));
  EXPECT_EQ(p->avatar->marco, "fundador");
  auto b = todos(*p->tarjeta, "BotonCuenta");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(texto_de(b[0]), "Entrar a tu cuenta");
  EXPECT_TRUE(dynamic_cast<ui::Button*>(b[0])->disabled) << "no account screen in this build";

  // Percentages round to the nearest whole, halves upwards: 1 of 8 is 12.5 and reads 13%, 1 of 200
  // is 0.5 and reads 1%, and 2 of 3 is 66.7 and reads 67%.
  struct Caso {
    int partidas, victorias;
    const char* pct;
  } casos[] = {{8, 1, "13%"}, {3, 2, "67%"}, {2, 1, "50%"}, {200, 1, "1%"}, {5, 5, "100%"}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.pct);
    stats(k.partidas, k.victorias, 4);
    pintar();
    EXPECT_EQ(cifras(), (std::vector<std::string>{std::to_string(k.partidas), std::to_string(k.victorias), k.pct, "4"}));
  }
  Perfil::s("titulo", "Aprendiz");
  Perfil::s("marco", "clasico");
  Perfil::sumar_auras(135);
  pintar();
  EXPECT_EQ(textos(*p->tarjeta, "Titulo"), (std::vector<std::string>{"APRENDIZ"}));
  EXPECT_EQ(p->avatar->marco, "clasico");
  auto auras = todos(*p->tarjeta, "AurasTarjeta");
  ASSERT_EQ(auras.size(), 1u);
  // Compared with the stored balance and not with 135, so the check holds whatever a fresh profile
  // starts with.
  EXPECT_EQ(dynamic_cast<UI::Auras*>(auras[0])->etiqueta().text(), std::to_string(Perfil::auras()));
}

TEST_F(PerfilTest, TheNameIsStoredTrimmedNeverBlankAndLockedWhileSignedIn) {
  abrir();
  p->campo_nombre->set_text("  Ana  ");
  // The signal is emitted by hand to run the screen's handler with the text just set, as typing
  // would.
  p->campo_nombre->text_changed.emit(p->campo_nombre->text());
  EXPECT_EQ(Perfil::g("nombre"), "Ana");
  // Neither an empty name nor one of spaces alone may replace the stored one. After trimming, the
  // two are the same case.
  for (const char* blanco : {"", "   "}) {
    p->campo_nombre->set_text(blanco);
    p->campo_nombre->text_changed.emit(p->campo_nombre->text());
    EXPECT_EQ(Perfil::g("nombre"), "Ana");
  }
  pintar();
  EXPECT_EQ(p->campo_nombre->text(), "Ana") << "the next drawing shows the stored name again";

  // Signed in: read-only, and the account button says what the account screen offers.
  p->queue_free();
  frame(1);
  {
    // The inner block closes the stream, which flushes the token to disk before the account is
    // read again.
    std::ofstream f(platform::paths::user("cuenta.json"));
    f << R"({"token": "t-123"})";
  }
  // Drops the account state held in memory so that the file just written is what counts; the
  // assertion below confirms the token was picked up.
  Cuenta::reiniciar_para_pruebas();
  ASSERT_TRUE(Cuenta::conectada());
  // The account button is enabled only when a screen is registered under this key. SetUp cleared
  // the registry, so registration has to come before the profile is opened.
  menus::registrar_pantalla("cuenta", [](const menus::Apertura&) { return std::make_unique<ui::Control>("Cuenta"); });
  abrir();
  EXPECT_FALSE(p->campo_nombre->editable);
  EXPECT_EQ(p->campo_nombre->tooltip, "Es el nombre de tu cuenta. Cámbialo en Cuenta.");
  auto* b = dynamic_cast<ui::Button*>(todos(*p->tarjeta, "BotonCuenta").at(0));
  EXPECT_EQ(b->text(), "Cuenta · Canjear código · Invitar amigos");
  ASSERT_FALSE(b->disabled);
  // The account screen lies over the profile; when it goes the card follows the store.
  pulsar(*b);
  frame(1);
  ASSERT_NE(p->encima.get(), nullptr);
  EXPECT_EQ(p->encima->name, "Cuenta");
  // Written while the account screen is still on top. No call to pintar() follows, so the new
  // figures can only come from the redraw that its closing sets off.
  stats(3, 3, 3);
  p->encima->queue_free();
  frame(2);
  EXPECT_EQ(cifras(), (std::vector<std::string>{"3", "3", "100%", "3"}));
}

TEST_F(PerfilTest, TheSummaryListsDecksByWinsAndTheLastMatchesWithTheirChips) {
  abrir();
  EXPECT_EQ(todos(*p->contenido, "SinMazos").size(), 1u);
  EXPECT_EQ(todos(*p->contenido, "SinPartidas").size(), 1u);

  // Given in name order so that the sorting shows. Brasa and Alba both have 5 wins, and Brasa's 6
  // matches beat Alba's 9; Faro passes Duna by 1 match to 8, and Cero passes Gris by 0 to 2. The
  // totals agree with the 29 matches and 14 wins stored below, while the best streak is left out.
  Json por = {{"Alba", {{"p", 9}, {"v", 5}}},  {"Brasa", {{"p", 6}, {"v", 5}}}, {"Cero", {{"p", 0}, {"v", 0}}},
              {"Duna", {{"p", 8}, {"v", 1}}},  {"Eco", {{"p", 3}, {"v", 2}}},    {"Faro", {{"p", 1}, {"v", 1}}},
              {"Gris", {{"p", 2}, {"v", 0}}}};
  Perfil::s("stats", Json{{"partidas", 29}, {"victorias", 14}, {"por_mazo", por}});
  Json h = Json::array();
  // One row for each result the chips know. The mode comes from the start of the rival deck's
  // name: "Torre de Leonhart" and even "Torres" count as Tower, while "la Torre", with the word
  // further in, counts as online.
  struct Fila {
    const char *r, *mazo_rival, *chip, *modo;
  } filas[] = {{"victoria", "Torre de Leonhart", "VICTORIA", "Torre"},
               {"empate", "Alba", "EMPATE", "En línea"},
               {"derrota", "Torres", "DERROTA", "Torre"},
               {"rendicion", "la Torre", "RENDICIÓN", "En línea"},
               {"abandono", "X", "ABANDONO", "En línea"}};
  for (const Fila& f : filas) h.push_back({{"r", f.r}, {"mazo", "[b]Mío"}, {"rival", "Rival"}, {"mazo_rival", f.mazo_rival}, {"auras", 20}});
  // This entry has no "auras" key, as a check that the row still draws and reads +0.
  h.push_back({{"r", "victoria"}, {"mazo", "A"}, {"rival", "B"}, {"mazo_rival", "C"}});
  Perfil::s("historial", h);
  pintar();

  // Most wins first; between equal wins the one with fewer games; 0 games shows 0 %.
  EXPECT_EQ(textos(*p->contenido, "Mazo"),
            (std::vector<std::string>{"Brasa", "Alba", "Eco", "Faro", "Duna", "Cero", "Gris"}));
  // Position 5 is Cero, where a division by zero matches has to be avoided.
  EXPECT_EQ(textos(*p->contenido, "Cuenta")[5], "0/0 · 0%");
  EXPECT_EQ(textos(*p->contenido, "Cuenta")[0], "5/6 · 83%");
  auto* sc = dynamic_cast<ui::ScrollContainer*>(todos(*p->contenido, "ScrollMazos").at(0));
  frame(1);
  // Six rows of 38 make 228 pixels. The seventh deck doesn't fit, which is why there must be
  // something to scroll.
  EXPECT_FLOAT_EQ(sc->size().y, 6 * 38) << "six rows in view, the seventh by scrolling";
  EXPECT_GT(sc->max_scroll().y, 0);

  auto partidas = todos(*p->contenido, "FilaPartida");
  ASSERT_EQ(partidas.size(), 6u);
  for (std::size_t i = 0; i < std::size(filas); ++i) {
    SCOPED_TRACE(filas[i].r);
    EXPECT_EQ(textos(*partidas[i], "TextoChip"), (std::vector<std::string>{filas[i].chip}));
    EXPECT_EQ(textos(*partidas[i], "Modo"), (std::vector<std::string>{filas[i].modo}));
    auto* t = dynamic_cast<ui::RichTextLabel*>(todos(*partidas[i], "Texto").at(0));
    // The deck's name contains a markup tag. It must reach the parsed text as plain characters, or
    // a name could change the formatting of the row.
    EXPECT_EQ(t->parsed_text(), std::string("[b]Mío vs Rival · ") + filas[i].mazo_rival) << "brackets shown as typed";
    EXPECT_EQ(textos(*partidas[i], "AurasPartida"), (std::vector<std::string>{"+20"}));
  }
  EXPECT_EQ(textos(*partidas[5], "AurasPartida"), (std::vector<std::string>{"+0"}));
  auto* fondo0 = dynamic_cast<ui::PanelContainer*>(partidas[0]);
  auto* fondo1 = dynamic_cast<ui::PanelContainer*>(partidas[1]);
  EXPECT_GT(fondo0->style.bg.a, fondo1->style.bg.a) << "stripes start with the first row";
}

TEST_F(PerfilTest, EachAppearanceChoiceIsWrittenAndTheScreenDrawnAgain) {
  abrir();
  pulsar(*p->tabs.at("apariencia"));
  frame(1);
  EXPECT_EQ(PantallaPerfil::pestana, "apariencia");

  // Avatars, in table order, the current one active.
  auto avs = todos(*p->contenido, "BotonAvatar");
  ASSERT_EQ(avs.size(), Perfil::AVATARES.size());
  const std::string otro = Perfil::AVATARES.back().first;
  pulsar(*avs.back());
  frame(1);
  EXPECT_EQ(Perfil::g("avatar"), otro);
  // The buttons are looked up again because the press drew the tab anew; those in avs belong to
  // the earlier drawing.
  EXPECT_TRUE(activo(todos(*p->contenido, "BotonAvatar").back()));
  EXPECT_FALSE(activo(todos(*p->contenido, "BotonAvatar").front()));

  // Frames and titles: a pill writes its key; the chosen pill shows on the card at once.
  struct Caso {
    const char *fila, *clave;
  } casos[] = {{"Marcos", "marco"}, {"Titulos", "titulo"}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.fila);
    auto pills = todos(*todos(*p->contenido, k.fila).at(0), "Pildora");
    ASSERT_GE(pills.size(), 2u);
    std::string valor = texto_de(pills[1]);
    pulsar(*pills[1]);
    frame(1);
    const Json v = Perfil::g(k.clave);
    ASSERT_TRUE(v.is_string());
    // Only titles are compared with the pill's caption. A frame's stored key isn't its caption, so
    // for frames the test settles for a string having been written.
    if (std::string(k.clave) == "titulo") EXPECT_EQ(v.get<std::string>(), valor);
    auto nuevas = todos(*todos(*p->contenido, k.fila).at(0), "Pildora");
    auto* b = dynamic_cast<ui::Button*>(nuevas[1]);
    // The pills keep their order between drawings, so position 1 is still the one pressed.
    EXPECT_EQ(*b->font_color, P::ORO) << "the chosen pill";
  }
  EXPECT_EQ(p->avatar->marco, Perfil::g("marco").get<std::string>());
  EXPECT_EQ(textos(*p->tarjeta, "Titulo")[0], platform::utf8_upper(Perfil::g("titulo").get<std::string>()));

  // Backs: the count of unlocked ones, an unlocked back written, a locked one refused with a toast.
  std::vector<std::string> ds = Perfil::dorsos();
  auto botones = todos(*p->contenido, "BotonDorso");
  ASSERT_EQ(botones.size(), ds.size());
  int libres = 0, bloqueado = -1, libre_otro = -1;
  for (std::size_t i = 0; i < ds.size(); ++i) {
    // One pass counts the unlocked backs and notes the first locked one and the first unlocked one
    // that isn't the default. The last may stay at -1 in a fresh profile, and then the final check
    // is skipped.
    bool l = Perfil::dorso_disponible(ds[i]);
    libres += l;
    if (!l && bloqueado < 0) bloqueado = int(i);
    if (l && ds[i] != "clasico" && libre_otro < 0) libre_otro = int(i);
  }
  EXPECT_EQ(textos(*p->contenido, "Subtitulo").back(),
            std::to_string(libres) + " de " + std::to_string(ds.size()));
  ASSERT_GE(bloqueado, 0);
  std::string bloqueo = "Bloqueado · " + PantallaPerfil::_mision_de_dorso(ds[std::size_t(bloqueado)]);
  EXPECT_EQ(botones[std::size_t(bloqueado)]->tooltip, bloqueo);
  EXPECT_EQ(todos(*botones[std::size_t(bloqueado)], "Candado").size(), 1u);
  // The refusal must leave the tab as drawn: the same button pointers are used again below for the
  // unlocked back.
  pulsar(*botones[std::size_t(bloqueado)]);
  frame(1);
  // The second argument is what comes back when the key was never written, so this passes whether
  // "dorso" is absent or holds the default. Either way the refused press has stored nothing else.
  EXPECT_EQ(Perfil::g("dorso", "clasico"), "clasico");
  EXPECT_EQ(aviso_de(*p), bloqueo);
  if (libre_otro >= 0) {
    pulsar(*botones[std::size_t(libre_otro)]);
    frame(1);
    EXPECT_EQ(Perfil::g("dorso"), ds[std::size_t(libre_otro)]);
    EXPECT_TRUE(activo(todos(*p->contenido, "BotonDorso")[std::size_t(libre_otro)]));
  }
}

TEST_F(PerfilTest, ThePhoneLayoutNarrowsThePlayerCard) {
  // An empty variable is set but must still count as a desktop, so being present isn't enough to
  // switch the layout.
  struct Caso {
    const char* celular;
    bool movil;
    float tarjeta;
  } casos[] = {{"", false, 350}, {"1", true, 300}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.celular);
    ::setenv("LMR_CELULAR", k.celular, 1);
    // The environment is read while the process runs, so each pass can change it. It belongs to
    // the whole process, and that is why it's unset after the loop.
    EXPECT_EQ(PantallaPerfil::_celular(), k.movil);
    abrir();
    EXPECT_EQ(p->tarjeta->custom_minimum_size.x, k.tarjeta);
    p->queue_free();
    frame(1);
  }
  ::unsetenv("LMR_CELULAR");
}

TEST_F(PerfilTest, TheLockTextNamesWhatUnlocksEachBack) {
  EXPECT_EQ(PantallaPerfil::_mision_de_dorso("alianzas"), "Exclusivo: Invita a 10 amigos");
  // Looks for the first collection mission that gives a back and checks that one only. Its lock
  // text is built from the mission's own words, while a back with no mission gets the general
  // sentence at the end.
  for (const Misiones::FilaColeccion& m : Misiones::coleccion_todas())
    if (m.premio_tipo == "dorso") {
      EXPECT_EQ(PantallaPerfil::_mision_de_dorso(m.premio_id), "Misión de colección: " + m.texto);
      break;
    }
  EXPECT_EQ(PantallaPerfil::_mision_de_dorso("sin_mision"), "Se gana con una misión de colección");
}

TEST_F(PerfilTest, TheTabLastChosenIsKeptForTheNextOpening) {
  abrir();
  EXPECT_EQ(todos(*p->contenido, "ScrollApariencia").size(), 0u) << "a run opens on the summary";
  pulsar(*p->tabs.at("apariencia"));
  frame(1);
  // The screen is really destroyed and built again, so the tab can only have been kept in the
  // static member.
  p->queue_free();
  frame(1);
  abrir();
  EXPECT_EQ(todos(*p->contenido, "ScrollApariencia").size(), 1u);
  // An open tab has dark lettering because its background is gold; a closed one must have another
  // colour.
  EXPECT_EQ(*p->tabs.at("apariencia")->font_color, P::NOCHE) << "its tab in gold";
  EXPECT_NE(*p->tabs.at("resumen")->font_color, P::NOCHE);
}

TEST_F(PerfilTest, ThePlaymatScreenOpensOverTheProfileAndItsChoiceShowsInThePreview) {
  PantallaPerfil::pestana = "apariencia";
  abrir();
  pulsar(*todos(*p->contenido, "CambiarPlaymat").at(0));
  frame(2);
  // The cast gives null both when nothing was opened and when another kind of screen was, so the
  // assertion covers the two cases.
  auto* pm = dynamic_cast<PantallaPlaymat*>(p->encima.get());
  ASSERT_NE(pm, nullptr);
  auto caps = textos(*pm, "NombrePlaymat");
  EXPECT_EQ(caps, (std::vector<std::string>{"Clásico", "Alba", "Crepúsculo", "Quelmora"}));
  // Position 1 follows the captions just checked, where "Alba" is the second; its stored key is
  // the lower-case "alba".
  pulsar(*todos(*pm, "BotonPlaymat").at(1));
  frame(1);
  EXPECT_EQ(Perfil::g("playmat"), "alba");
  EXPECT_TRUE(activo(todos(*pm, "BotonPlaymat").at(1)));
  // Closing it draws the profile again: the preview shows the chosen playmat.
  pm->queue_free();
  frame(2);
  auto* vista = dynamic_cast<ui::TextureRect*>(todos(*p->contenido, "Playmat").at(0));
  // Compares the textures themselves, which relies on tex_playmat giving an equal value each time
  // it's asked for the same key.
  EXPECT_EQ(vista->texture, PerfilUI::tex_playmat("alba"));
}

TEST_F(PerfilTest, UploadsAreCheckedAndASuccessAddsYourPictureSelected) {
  auto& pm = ui::tree().root().add<PantallaPlaymat>();
  frame(2);
  EXPECT_EQ(todos(pm, "BotonPlaymat").size(), 4u);
  // A width of 0 stands for a picture that couldn't be decoded and is passed as nullopt. In the
  // other case 500 is under 560, half the stated width, although a height of 400 would be enough.
  struct Caso {
    int w, h;
    const char* aviso;
  } casos[] = {{500, 400, "La imagen es muy pequeña: usa al menos 1120 × 356 píxeles."},
               {0, 0, "No se pudo leer la imagen."}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.w);
    pm._usar_imagen(k.w ? std::optional(platform::gfx::Image(k.w, k.h, {0.2f, 0.3f, 0.4f, 1})) : std::nullopt);
    frame(1);
    EXPECT_EQ(pm.aviso->text(), k.aviso);
    EXPECT_EQ(todos(pm, "BotonPlaymat").size(), 4u);
    // A refused picture must leave both the choice and the number of buttons as they were, with no
    // half-made custom entry.
    EXPECT_EQ(Perfil::playmat_elegido(), "clasico");
  }
  // A GIF named as such by the browser is decoded as JPEG and fails.
  pm._web_imagen({platform::crypto::base64_encode("GIF89a\x01\x00\x01\x00"), "image/gif"});
  EXPECT_EQ(pm.aviso->text(), "No se pudo leer la imagen.");
  pm._web_imagen({"solo-uno"});
  EXPECT_EQ(pm.aviso->text(), "No se pudo leer la imagen.") << "fewer than two arguments change nothing";

  // 800 × 300 passes (the store refuses only below half the stated minimum).
  pm._usar_imagen(platform::gfx::Image(800, 300, {0.2f, 0.3f, 0.4f, 1}));
  // 800 × 300 is under the stated minimum on both sides but over its half, 560 × 178.
  frame(1);
  EXPECT_EQ(pm.aviso->text(), "¡Listo! Tu imagen ya es tu playmat.");
  auto b = todos(pm, "BotonPlaymat");
  ASSERT_EQ(b.size(), 5u);
  // The custom picture goes after the four built-in playmats, at position 4, and is chosen without
  // a further press.
  EXPECT_TRUE(activo(b[4]));
  EXPECT_EQ(textos(pm, "NombrePlaymat").back(), "Tu imagen");
  EXPECT_EQ(Perfil::playmat_elegido(), "personal");
  // A web upload through the same path replaces it; there is only one custom playmat.
  platform::gfx::Image roja(1200, 400, {0.8f, 0.1f, 0.1f, 1});
  pm._web_imagen({platform::crypto::base64_encode(platform::gfx::encode_png(roja)), "image/png"});
  frame(1);
  EXPECT_EQ(todos(pm, "BotonPlaymat").size(), 5u);
  auto img = platform::gfx::load_image_file(platform::paths::user(Perfil::PLAYMAT_PERSONAL));
  ASSERT_TRUE(img);
  // The first upload had a red of only 0.2, so a centre above 0.6 proves the stored file was
  // replaced. The margin below 0.8 allows for changes from scaling or recoding.
  EXPECT_GT(img->get_pixel(img->width() / 2, img->height() / 2).r, 0.6f);
}

TEST_F(PerfilTest, TheRivalsPlaymatSwitchIsStoredAtOnce) {
  auto& pm = ui::tree().root().add<PantallaPlaymat>();
  frame(2);
  auto* t = dynamic_cast<ui::CheckBox*>(todos(pm, "VerRival").at(0));
  EXPECT_TRUE(t->button_pressed()) << "on when absent";
  t->set_pressed(false);
  // No save button is pressed: toggling the box must write the setting by itself.
  EXPECT_EQ(Perfil::g("ver_playmat_rival"), false);
  // Drops the profile held in memory, so the next read has to come from what was saved.
  Perfil::reiniciar_para_pruebas();
  EXPECT_EQ(Perfil::g("ver_playmat_rival"), false) << "saved";
  // The screen is drawn again from the reloaded profile, so the box must take its state from the
  // store and not from its own last press.
  pm._pintar();
  frame(1);
  EXPECT_FALSE(dynamic_cast<ui::CheckBox*>(todos(pm, "VerRival").at(0))->button_pressed());
}

// ---- The reactions tab

class ReaccionesTest : public PerfilTest {
 protected:
  // The base SetUp sets the tab to the summary, so the reactions tab is chosen after it. The
  // inherited TearDown puts the summary back.
  void SetUp() override {
    PerfilTest::SetUp();
    PantallaPerfil::pestana = "reacciones";
  }
  // Reads the stored list, which can hold more than the tab shows; an absent key reads as empty.
  std::vector<std::string> lista(const char* clave) {
    std::vector<std::string> v;
    for (const Json& x : Perfil::g(clave, Json::array())) v.push_back(x.get<std::string>());
    return v;
  }
  // Only filled slots carry a tooltip, so the empty places up to the cap aren't counted.
  std::vector<std::string> ranuras() {
    std::vector<std::string> v;
    for (ui::Control* b : todos(*p->contenido, "BotonRanura"))
      if (!b->tooltip.empty()) v.push_back(b->tooltip);
    return v;
  }
  // Finds the pill by its exact caption. Callers dereference the result at once, so the phrase
  // must be one the tab is showing.
  ui::Control* pildora(const std::string& frase) {
    for (ui::Control* c : todos(*p->contenido, "Pildora"))
      if (texto_de(c) == frase) return c;
    return nullptr;
  }
};

TEST_F(ReaccionesTest, TogglingKeepsOneEquippedAndStopsAtTheCaps) {
  abrir();
  Json datos = p->reacciones;
  // Four phrases are needed to reach the cap and a fifth to be refused.
  ASSERT_GE(datos["frases"].size(), 5u);
  // Phrases: down to one, which stays; then up to four, where a fifth is refused.
  std::vector<std::string> frases = lista("frases");
  ASSERT_FALSE(frases.empty());
  Perfil::s("frases", Json::array({frases[0]}));
  pintar();
  auto globos = todos(*p->contenido, "Globo");
  ASSERT_EQ(globos.size(), 1u);
  dynamic_cast<screens::Globo*>(globos[0])->pulsado.emit();
  frame(1);
  EXPECT_EQ(aviso_de(*p), "Deja al menos una equipada.");
  EXPECT_EQ(lista("frases"), (std::vector<std::string>{frases[0]}));
  std::vector<std::string> esperadas = {frases[0]};
  // The loop runs until four are equipped, not over a fixed count. The phrase already equipped is
  // skipped because pressing it would take it off; with five or more in the data, the first four
  // entries are always enough.
  for (std::size_t i = 0; esperadas.size() < 4; ++i) {
    std::string f = datos["frases"][i].get<std::string>();
    if (f == frases[0]) continue;
    pulsar(*pildora(f));
    frame(1);
    esperadas.push_back(f);
    EXPECT_EQ(lista("frases"), esperadas) << "a new phrase goes to the end";
  }
  EXPECT_EQ(todos(*p->contenido, "Globo").size(), 4u);
  // Presses the first phrase not yet equipped, then stops, so exactly one refusal is provoked.
  for (const Json& f : datos["frases"])
    if (std::find(esperadas.begin(), esperadas.end(), f.get<std::string>()) == esperadas.end()) {
      pulsar(*pildora(f.get<std::string>()));
      break;
    }
  frame(1);
  EXPECT_EQ(aviso_de(*p), "Máximo 4. Quita una para equipar otra.");
  EXPECT_EQ(lista("frases"), esperadas);

  // Stickers: a stored one no longer available is not shown but counts toward the cap of 8.
  std::vector<std::string> disponibles;
  for (const Json& s : datos["pegatinas"])
    if (Perfil::pegatina_disponible(s["id"].get<std::string>())) disponibles.push_back(s["id"].get<std::string>());
  // Seven go into the stored list and the eighth is the one to press.
  ASSERT_GE(disponibles.size(), 8u);
  Json guardadas = Json::array({"ya_no_existe"});
  // One unavailable id and seven available ones make 8 stored but 7 visible, so the tab seems to
  // have a free place while the cap is already reached.
  for (std::size_t i = 0; i < 7; ++i) guardadas.push_back(disponibles[i]);
  Perfil::s("pegatinas", guardadas);
  pintar();
  EXPECT_EQ(ranuras().size(), 7u);
  auto botones = todos(*p->contenido, "BotonPegatina");
  // The buttons follow the order of the data, so a position in disponibles is also the position of
  // its button.
  ASSERT_EQ(botones.size(), disponibles.size());
  pulsar(*botones[7]);
  frame(1);
  EXPECT_EQ(aviso_de(*p), "Máximo 8. Quita una para equipar otra.");
  EXPECT_EQ(Perfil::g("pegatinas"), guardadas);
  // Removing one from its slot frees a place; the next one chosen fills the last slot.
  pulsar(*todos(*p->contenido, "BotonRanura")[0]);
  frame(1);
  pulsar(*todos(*p->contenido, "BotonPegatina")[7]);
  frame(1);
  // The first visible slot held disponibles[0]. Taking it out leaves the hidden id and numbers 1
  // to 6, and number 7 joins at the end, making 8 again with the hidden id still in front.
  std::vector<std::string> g = lista("pegatinas");
  ASSERT_EQ(g.size(), 8u);
  EXPECT_EQ(g.back(), disponibles[7]);
  EXPECT_EQ(g.front(), "ya_no_existe");
  // Only the hidden one left: it still counts for the keep-one rule.
  Perfil::s("pegatinas", Json::array({"ya_no_existe", disponibles[0]}));
  pintar();
  pulsar(*todos(*p->contenido, "BotonRanura")[0]);
  frame(1);
  // The rule looks at the stored list, which had two entries, so the last visible sticker may be
  // removed even though no slot is then filled.
  EXPECT_EQ(lista("pegatinas"), (std::vector<std::string>{"ya_no_existe"}));
}

TEST_F(ReaccionesTest, GroupsCutAtTheDataAndStickersToEarnShowTheirProgress) {
  abrir();
  Json d = Json::object();
  d["frases"] = Json::array();
  for (int i = 0; i < 15; ++i) d["frases"].push_back("f" + std::to_string(i));
  // An initial sticker is available from the start, so it's the only one of the four that isn't to
  // be earned.
  const std::string lib = Perfil::PEGATINAS_INICIALES[0];
  d["pegatinas"] = Json::array({{{"id", lib}, {"nombre", "Libre · Uno"}, {"expresa", "Hola"}},
                                {{"id", "p_a"}, {"nombre", "Corta · Larga"}, {"mision", {{"id", "m_a"}, {"texto", "Gana"}, {"n", 3}}}},
                                {{"id", "p_b"}, {"nombre", "Sin"}},
                                {{"id", "p_c"}, {"nombre", "Hecha"}, {"mision", {{"id", "m_c"}, {"n", 2}}}}});
  // Replaces the data on the open screen, which lets the test choose its own phrases and stickers
  // whatever the game ships.
  p->reacciones = d;
  // Progress is 1 of 3 for m_a and 5 of 2 for m_c. Past its goal a sticker asks to be claimed and
  // doesn't show "5 / 2".
  Perfil::datos()["coleccion"] = {{"prog", {{"m_a", 1}, {"m_c", 5}}}};
  pintar();
  auto grupos = todos(*p->contenido, "Grupo");
  ASSERT_EQ(grupos.size(), 5u);
  // Fifteen phrases are dealt in order: 3, 3 and 5 use up eleven, the fourth group gets the last
  // four and the fifth none. An empty group still draws its heading.
  std::size_t esperado[] = {3, 3, 5, 4, 0};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(todos(*grupos[i], "Pildora").size(), esperado[i]) << i;
  EXPECT_EQ(textos(*grupos[4], "RotuloGrupo"), (std::vector<std::string>{"Cierre"}));
  auto cartas = todos(*p->contenido, "PorGanar");
  ASSERT_EQ(cartas.size(), 3u);
  // The short name is the part before " · ", or the whole name when there is no dot. A sticker
  // with no mission reads as 0 of 1 and has an empty mission text.
  struct Caso {
    const char *corto, *avance;
  } casos[] = {{"Corta", "1 / 3"}, {"Sin", "0 / 1"}, {"Hecha", "¡Cóbrala en Misiones!"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(textos(*cartas[i], "NombreCorto"), (std::vector<std::string>{casos[i].corto}));
    EXPECT_EQ(textos(*cartas[i], "Avance"), (std::vector<std::string>{casos[i].avance}));
  }
  EXPECT_EQ(textos(*cartas[1], "Mision"), (std::vector<std::string>{""}));
  // Every sticker available: no panel to earn.
  d["pegatinas"] = Json::array({d["pegatinas"][0]});
  // The only sticker left is available, so the whole panel goes, heading included, and not just
  // its cards.
  p->reacciones = d;
  pintar();
  EXPECT_TRUE(todos(*p->contenido, "PorGanar").empty());
  for (const std::string& t : textos(*p->contenido, "TituloPanel")) EXPECT_NE(t, "POR GANAR");
}

TEST_F(ReaccionesTest, AChangeFarDownKeepsTheScrollAndReopeningStartsAtTheTop) {
  abrir();
  // A function and not a stored pointer, because a change draws the tab again and the scroll
  // container must be looked up afresh.
  auto sc = [&] { return dynamic_cast<ui::ScrollContainer*>(todos(*p->contenido, "ScrollReacciones").at(0)); };
  // The scroll range is only known once the layout has run.
  frame(2);
  ASSERT_GT(sc()->max_scroll().y, 100) << "the tab is taller than its view";
  sc()->set_scroll_v(sc()->max_scroll().y);
  float abajo = sc()->scroll_v();
  // Entry 19 is far down the tab, so the data needs at least twenty phrases.
  std::string f = p->reacciones["frases"][19].get<std::string>();
  pulsar(*pildora(f));
  frame(3);
  // The position is carried across the redraw, to within a pixel. Without that, each press near
  // the bottom would throw the player back to the top.
  EXPECT_NEAR(sc()->scroll_v(), abajo, 1);
  p->queue_free();
  frame(1);
  abrir();
  frame(2);
  // Unlike the chosen tab, the scroll position belongs to one opening of the screen and isn't kept
  // for the next.
  EXPECT_EQ(sc()->scroll_v(), 0);
}

}  // namespace
