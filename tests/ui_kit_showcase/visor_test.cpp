// The 3D card viewer and its modal, headless: the rest position after a release, taps against
// drags, presses outside the card, the touch latch, the framing over a followed element, the
// finish tables, slab mode and what is freed with the widget.
#include <glm/geometric.hpp>

#include "fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "ui_kit/estuche.h"
#include "ui_kit/visor_carta.h"

using platform::Json;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Vec2;
using platform::ui::Control;
using platform::ui::InputEvent;
using platform::ui::MouseButton;
namespace ui = platform::ui;

namespace {

InputEvent toque(Vec2 p, bool pulsado) {
  InputEvent e;
  e.type = InputEvent::Type::Touch;
  e.position = p;
  e.pressed = pulsado;
  return e;
}

void enviar(const InputEvent& e) {
  ui::SceneTree::get().input(e);
}

// A drag of `pasos` one-pixel moves to the right from p, then the release.
void arrastrar(Vec2 p, int pasos) {
  // The mask lists the buttons still held during an event: left for the press and the moves, none
  // for the release.
  unsigned izq = ui::button_bit(MouseButton::Left);
  enviar(InputEvent::mouse_button(p, MouseButton::Left, true, izq));
  for (int i = 1; i <= pasos; ++i) enviar(InputEvent::mouse_motion(p + Vec2(i, 0), {1, 0}, izq));
  // The release repeats the last move's position, so the total travel is exactly `pasos` pixels.
  enviar(InputEvent::mouse_button(p + Vec2(pasos, 0), MouseButton::Left, false, 0));
}

// Reads a material parameter as a float, widening an int. -1 stands for a parameter that is not
// set or has another type, so a check against an expected 0 or 1 still fails when the parameter is
// missing.
float param(const platform::fx::Material3DPtr& m, const char* n) {
  const auto* v = m->get(n);
  if (!v) return -1;
  if (auto* f = std::get_if<float>(v)) return *f;
  if (auto* i = std::get_if<int>(v)) return float(*i);
  return -1;
}

struct Visor : Vitrina {
  // A card frame of 300 x 280 at (250, 160) in a panel that takes the presses the viewer passes on.
  void SetUp() override {
    Vitrina::SetUp();
    panel = &root().add<Control>();
    panel->set_rect({{0, 0}, {800, 600}});
    // Only presses are counted, so the release that follows a press passed on to the panel does
    // not raise al_panel again.
    panel->gui_event.connect([this](const InputEvent& e) {
      if (e.type == InputEvent::Type::MouseButton && e.pressed) ++al_panel;
    });
    marco = &panel->add<Control>();
    marco->set_rect({{250, 160}, {300, 280}});
    visor = &VisorCarta3D::reemplazar(*marco, VisorCarta3D::datos_de("leonhart", "a"));
    visor->tocada.connect([this] { ++tocadas; });
    visor->fuera.connect([this] { ++fueras; });
    frame();
  }
  Control* panel = nullptr;
  Control* marco = nullptr;
  VisorCarta3D* visor = nullptr;
  int tocadas = 0, fueras = 0, al_panel = 0;
};

}  // namespace

TEST_F(Visor, AReleasedCardComesToRestOnTheNearestWholeTurn) {
  struct Caso {
    Vec2 desde, hasta;
  } casos[] = {
      {{170, 0}, {0, 0}}, {{190, 0}, {360, 0}}, {{-190, 20}, {-360, 0}}, {{30, -175}, {0, 0}}, {{0, 185}, {0, 360}},
  };
  // Each axis goes to its own nearest multiple of 360°: 170 is closer to 0, 190 to 360, and -190
  // to -360. The velocity is cleared so that the starting angle alone decides, with nothing left
  // over from the previous case.
  for (const auto& c : casos) {
    visor->rot = c.desde;
    visor->vel = {0, 0};
    frame(180);
    EXPECT_NEAR(visor->rot.x, c.hasta.x, 0.5f) << c.desde.x;
    EXPECT_NEAR(visor->rot.y, c.hasta.y, 0.5f) << c.desde.y;
  }

  // A fling well above 140°/s spins on past whole turns before it is caught.
  visor->rot = {0, 0};
  visor->vel = {0, 0};
  // No frame runs between the pushes, so the velocity is read before any stepping can slow it
  // down.
  for (int i = 0; i < 8; ++i) visor->empujar({40, 0});
  EXPECT_GT(visor->vel.x, 2000.f);
  frame(12);
  EXPECT_GT(visor->rot.x, 200.f) << "still spinning freely";
  frame(400);
  EXPECT_GE(visor->rot.x, 359.5f);
  // The half degree added before fmod keeps a card resting just short of a turn from wrapping:
  // 719.8 becomes 720.3 and leaves 0.3, where a plain fmod would give 359.8. Any rest within half
  // a degree of a whole turn passes.
  EXPECT_NEAR(std::fmod(visor->rot.x + 0.5f, 360.f), 0.5f, 0.5f) << "at rest on a whole turn: " << visor->rot.x;
}

TEST_F(Visor, ShortTravelIsATapLongerIsADrag) {
  Vec2 centro = marco->rect().center();
  // Seven pixels at 0.55° each turn the card 3.85°, so even a tap moves it a little. The angle is
  // read before any frame runs, while the pull back to rest has not yet reduced it.
  arrastrar(centro, 7);
  EXPECT_EQ(tocadas, 1) << "7 px of travel is a tap";
  EXPECT_GT(visor->rot.x, 3.5f) << "a drag to the right turns the front to the right (0.55° per pixel)";
  arrastrar(centro, 8);
  EXPECT_EQ(tocadas, 1) << "8 px is a drag";
  EXPECT_FALSE(visor->arrastrando);
  EXPECT_EQ(al_panel, 0) << "presses on the card stay with the viewer";

  // Outside the touch zone (the frame grown by 12% of its larger side): `fuera`, no drag, and the
  // press goes on to the element beneath.
  Rect zona = visor->zona_toque;
  // The frame is 300 x 280, so the margin is 0.12 * 300 = 36 px on every side: the left edge moves
  // from 250 to 214 and the bottom from 440 to 476.
  EXPECT_NEAR(zona.left(), 250 - 36, 0.5f);
  EXPECT_NEAR(zona.bottom(), 440 + 36, 0.5f);
  enviar(InputEvent::mouse_button({zona.right() + 4, centro.y}, MouseButton::Left, true,
                                  ui::button_bit(MouseButton::Left)));
  EXPECT_EQ(fueras, 1);
  EXPECT_FALSE(visor->arrastrando);
  EXPECT_EQ(al_panel, 1);
  // A release counts as a tap only when its press began on the card, so the count stays at 1.
  enviar(InputEvent::mouse_button({zona.right() + 4, centro.y}, MouseButton::Left, false, 0));
  EXPECT_EQ(tocadas, 1);
}

TEST_F(Visor, AfterTheFirstTouchTheMouseNoLongerTurnsTheCard) {
  Vec2 centro = marco->rect().center();
  enviar(toque(centro, true));
  enviar(toque(centro, false));
  EXPECT_EQ(tocadas, 1) << "a touch tap";
  visor->rot = {0, 0};
  arrastrar(centro, 30);
  EXPECT_EQ(visor->rot.x, 0.f) << "emulated mouse events are ignored once touches came";
  EXPECT_EQ(tocadas, 1);

  // The touch latch is cleared by hand so that the automatic mode alone has to block the mouse;
  // with the latch still set, the drag would be ignored anyway.
  visor->tactil = false;
  visor->automatico = true;
  arrastrar(centro, 30);
  enviar(toque(centro, true));
  // No frame has run since the angle was set to zero, so the exact comparison covers input only
  // and not the motion of the automatic mode.
  EXPECT_EQ(visor->rot.x, 0.f) << "nothing turns it while it runs by itself";
  EXPECT_FALSE(visor->arrastrando);
}

TEST_F(Visor, TheCardStandsOverTheFollowedFrame) {
  // The frame is wider than a card: the card fills its height, centred on it.
  auto& vista = visor->vista();
  Vec2 c = marco->rect().center();
  // pivote is the card's centre in the 3D view. Projecting the points half a card height above and
  // below it gives the card's top and bottom on screen, where y grows downwards.
  glm::vec3 p{visor->pivote().x, visor->pivote().y, 0};
  auto arriba = vista.project(p + glm::vec3(0, VisorCarta3D::ALTO / 2, 0));
  auto abajo = vista.project(p - glm::vec3(0, VisorCarta3D::ALTO / 2, 0));
  ASSERT_TRUE(arriba && abajo);
  EXPECT_NEAR((arriba->x + abajo->x) / 2, c.x, 1.f);
  EXPECT_NEAR((arriba->y + abajo->y) / 2, c.y, 1.f);
  EXPECT_NEAR(abajo->y - arriba->y, 280, 1.5f);
  EXPECT_FALSE(marco->visible()) << "the flat element it replaces is hidden";
  // The viewer is inserted as the next sibling of the frame, not as its child. That is why it
  // survives below when the frame is freed.
  EXPECT_EQ(visor->index_in_parent(), marco->index_in_parent() + 1);

  // Once the frame is gone the card is framed in the whole viewer with its margin.
  marco->queue_free();
  // queue_free takes effect when a frame runs, and the viewer notices the loss of the frame it
  // follows in that same step.
  frame();
  EXPECT_EQ(visor->pivote(), Vec2(0, 0));
  EXPECT_EQ(visor->zona_toque, (Rect{{0, 0}, {800, 600}}));
  float alto = 0;
  // If either projection fails, alto stays 0 and the check below fails without reading an empty
  // result. The expected height is 600 / 1.2 = 500 px.
  if (auto a = vista.project({0, VisorCarta3D::ALTO / 2, 0}), b = vista.project({0, -VisorCarta3D::ALTO / 2, 0});
      a && b)
    alto = b->y - a->y;
  EXPECT_NEAR(alto, 600 / 1.2f, 2.f);
}

TEST(VisorTablas, FinishIdealColoursAndVersionInPlay) {
  struct Foil {
    const char* version;
    int modo;
    float fuerza;
  } foils[] = {{"b", 0, 0.3f}, {"ef", 1, 0.8f}, {"alt", 2, 1.0f}, {"alt_f", 3, 1.0f}, {"zzz", 0, 0.3f}};
  // The last row is an unknown version, which falls back to the same finish as "b".
  for (const auto& f : foils) {
    auto a = VisorCarta3D::acabado(f.version);
    EXPECT_EQ(a.modo, f.modo) << f.version;
    EXPECT_FLOAT_EQ(a.fuerza, f.fuerza) << f.version;
  }
  EXPECT_EQ(VisorCarta3D::acabado("a").tono, Color::hex("#ffd75e"));

  const Color AUDACIA = Color::hex("#e7c33c"), SABIDURIA = Color::hex("#3f7fe0"), IMPETU = Color::hex("#d6403a");
  EXPECT_EQ(VisorCarta3D::colores_ideales({}), std::make_pair(AUDACIA, SABIDURIA));
  EXPECT_EQ(VisorCarta3D::colores_ideales({"Ímpetu"}), std::make_pair(IMPETU, IMPETU));
  auto [a, b] = VisorCarta3D::colores_ideales({"Ímpetu", "Nada"});
  EXPECT_EQ(a, IMPETU);
  // Worked out for green: 0x40 is 0.251, and 0.251 + 0.749 * 0.4 gives about 0.551.
  EXPECT_NEAR(b.g, IMPETU.g + (1 - IMPETU.g) * 0.4f, 1e-4f) << "an unknown second Ideal: the first, 40% toward white";
  EXPECT_EQ(VisorCarta3D::colores_ideales({"Nada"}).first, AUDACIA);

  struct Arte {
    const char* ruta;
    bool elite;
    const char* version;
  } artes[] = {
      {"", false, "b"},
      {"", true, "e"},
      {"assets/cards/torre/x_firmada.webp", false, "alt_f"},
      {"assets/cards/alt_mision/m1.webp", true, "m"},
      {"assets/cards/torre/kael.webp", false, "t"},
      {"assets/cards/alt/kael.webp", false, "alt"},
  };
  // Without a path the elite flag decides between "b" and "e". With one, the path wins: the
  // alt_mision row is an elite and still gives "m", and a signed file in the torre folder gives
  // "alt_f", not "t".
  for (const auto& c : artes) EXPECT_EQ(VisorCarta3D::version_partida(c.ruta, c.elite), c.version) << c.ruta;
}

TEST_F(Visor, AGradedRecordShowsBothSlabFacesAndPlainCardsShowNone) {
  auto dorso = platform::gfx::Texture::from_image(platform::gfx::Image(4, 4, Color(0, 0, 1, 1)));
  Json calif = {{"carta", "solarion"}, {"version", "alt"}, {"nota", 10}, {"codigo", "LMR-ABCD-EFGH"}};
  DatosVisor d = VisorCarta3D::datos_de("solarion", "alt", calif);
  d.dorso = dorso;
  visor->configurar(d);
  ASSERT_TRUE(visor->modo_estuche());
  const auto& f = visor->material_frente();
  EXPECT_EQ(param(f, "modo"), 2.f);
  EXPECT_EQ(param(f, "fuerza"), 1.f);
  EXPECT_EQ(param(f, "acrilico"), 1.f);
  EXPECT_NEAR(param(f, "aspecto"), 1.635067f, 1e-3f);
  // The zone is the slab's window as x, y, width and height in fractions of the face. The side
  // margins are 0.06 each, and 0.7517 * 1.635 / 0.88 is about 1.397, so the window keeps a card's
  // proportions.
  glm::vec4 zona = std::get<glm::vec4>(*f->get("zona"));
  EXPECT_NEAR(zona.x, 0.06f, 1e-4f);
  EXPECT_NEAR(zona.y, 0.2116f, 1e-3f);
  EXPECT_NEAR(zona.z, 0.88f, 1e-4f);
  EXPECT_NEAR(zona.w, 0.7517f, 1e-3f);
  EXPECT_NEAR(visor->pieza.y, 0.6f * 1.635067f, 1e-3f);
  ASSERT_NE(visor->estuche_dorso(), nullptr);
  EXPECT_EQ(visor->estuche_dorso()->tex, dorso) << "the back face is the slab with the card back in its window";
  EXPECT_EQ(visor->estuche_frente()->estilo, "perfecta");
  EXPECT_EQ(param(visor->material_dorso(), "fuerza"), 0.f);

  // The weak handle has to be taken before the next configurar. No frame runs before it is
  // checked, so the old slab must be freed within the call itself.
  ui::Weak<Estuche> viejo(visor->estuche_frente());
  visor->configurar(VisorCarta3D::datos_de("leonhart", "e"));
  EXPECT_FALSE(viejo.valid()) << "the slab renders of the last call are freed";
  EXPECT_FALSE(visor->modo_estuche());
  EXPECT_NEAR(param(visor->material_frente(), "aspecto"), 0.88f / 0.63f, 1e-3f) << "back to a plain card";
  EXPECT_EQ(param(visor->material_frente(), "acrilico"), 0.f);
  EXPECT_EQ(visor->pieza, Vec2(VisorCarta3D::ANCHO, VisorCarta3D::ALTO));
}

TEST_F(Visor, EverythingOffScreenIsFreedWithTheWidget) {
  visor->configurar(VisorCarta3D::datos_de("solarion", "alt", {{"carta", "solarion"}, {"nota", 11}}));
  ui::Weak<Estuche> frente(visor->estuche_frente()), dorso(visor->estuche_dorso());
  // std::get returns a reference, so only a weak pointer is kept here; a strong copy in the test
  // would keep the texture alive and the expiry check could not pass.
  std::weak_ptr<platform::gfx::Texture> textura =
      std::get<platform::gfx::TexturePtr>(*visor->material_frente()->get("textura"));
  ASSERT_TRUE(frente.valid() && dorso.valid());
  ASSERT_FALSE(textura.expired());
  visor->queue_free();
  frame();
  EXPECT_FALSE(frente.valid());
  EXPECT_FALSE(dorso.valid());
  EXPECT_TRUE(textura.expired()) << "no render of the viewer outlives it";
}

TEST_F(Vitrina, CentredPanelFollowsItsSize) {
  auto& pc = root().add<ui::VBoxContainer>();
  auto& hijo = pc.add<Control>();
  hijo.custom_minimum_size = {100, 200};
  pc.set_position({40, 0});
  VisorCarta3D::centrar_vertical(pc);
  // In a 600 px high window a 200 px panel goes to (600 - 200) / 2 = 200, and x is left alone. At
  // 700 px the same sum gives -50, which the lower limit turns into 8.
  frame(2);
  EXPECT_EQ(pc.position(), Vec2(40, 200));
  hijo.set_custom_minimum_size({100, 700});
  frame(3);
  EXPECT_EQ(pc.position().y, 8.f) << "never above 8 px";
}

// ---- the modal --------------------------------------------------------------------------------------

namespace {
struct Modal : Vitrina {
  VisorModal& abrir(Vec2 ventana = {800, 600}) {
    ui::SceneTree::get().set_viewport_size(ventana);
    padre = &root().add<Control>();
    padre->set_anchors_preset(ui::Preset::FullRect);
    frame();
    auto& m = VisorModal::abrir(*padre, VisorCarta3D::datos_de("leonhart", "a"), "Leonhart", "Adalid");
    // The modal frees itself after closing, so the cases ask these weak handles whether it still
    // exists. abrir may be called repeatedly; each call replaces the parent and both handles.
    modal = ui::Weak<VisorModal>(&m);
    visor = ui::Weak<VisorCarta3D>(m.visor());
    frame();
    return m;
  }
  Control* padre = nullptr;
  ui::Weak<VisorModal> modal;
  ui::Weak<VisorCarta3D> visor;
};
}  // namespace

TEST_F(Modal, OpensFadingInWithTheCardInItsFrame) {
  auto& m = abrir();
  // abrir has run a single frame since the modal was created, so the fade and the growth of the
  // card are still near their start.
  EXPECT_LT(m.modulate.a, 0.5f);
  EXPECT_LT(m.visor()->scale.x, 1.f);
  frame(20);
  EXPECT_FLOAT_EQ(m.modulate.a, 1.f);
  EXPECT_FLOAT_EQ(m.visor()->scale.x, 1.f);
  Rect r = m.marco()->rect();
  // In the 800 x 600 window the frame is 420 px high, which leaves (600 - 420) / 2 = 90 px above
  // it, and 420 / 1.3956 makes it about 301 px wide.
  EXPECT_NEAR(r.size.y, 420, 0.01f);
  EXPECT_NEAR(r.size.x, 420 / 1.3956f, 0.01f);
  EXPECT_NEAR(r.center().x, 400, 0.01f);
  EXPECT_NEAR(r.top(), 90, 0.01f);
}

TEST_F(Modal, ClosesOnTheDimmedAreaEscapeAndTheCloseButtonButNotOnTheCard) {
  unsigned izq = ui::button_bit(MouseButton::Left);
  struct Caso {
    const char* como;
    std::function<void(VisorModal&)> hacer;
    bool cierra;
  } casos[] = {
      {"dimmed area",
       [&](VisorModal&) {
         enviar(InputEvent::mouse_button({40, 300}, MouseButton::Left, true, izq));
       },
       true},
      {"Escape", [](VisorModal&) { enviar(InputEvent::key_event(platform::ui::Key::Escape, true)); }, true},
      {"close button",
       [](VisorModal& m) {
         // The signal is emitted directly, so this case covers what the button is connected to and
         // does not depend on where it is placed.
         for (auto& c : m.children())
           if (auto* b = dynamic_cast<ui::Button*>(c.get())) b->pressed.emit();
       },
       true},
      {"tap on the card",
       [&](VisorModal& m) {
         Vec2 c = m.marco()->rect().center();
         enviar(InputEvent::mouse_button(c, MouseButton::Left, true, izq));
         enviar(InputEvent::mouse_button(c, MouseButton::Left, false, 0));
       },
       false},
  };
  for (const auto& c : casos) {
    auto& m = abrir();
    frame(20);
    c.hacer(m);
    // The dimmed area case only presses, so the button is let go here before the next round;
    // otherwise the tree would still see it as held.
    if (m.visor()) enviar(InputEvent::mouse_button({0, 0}, MouseButton::Left, false, 0));
    frame(15);
    EXPECT_EQ(!modal.valid(), c.cierra) << c.como;
    // The tap on the card leaves the modal open, so it is freed by hand. The frame after this
    // carries out the queued frees, and the next round begins without the old parent.
    if (modal.valid()) modal->queue_free();
    if (padre) padre->queue_free();
    frame();
  }
}

TEST_F(Modal, ClosedMidOpeningItFreesEverything) {
  auto& m = abrir();
  m.visor()->configurar(VisorCarta3D::datos_de("gorak", "e", {{"carta", "gorak"}, {"nota", 9}}));
  ui::Weak<Estuche> losa(m.visor()->estuche_frente());
  frame(2);
  m.cerrar();
  // The second call checks that closing again while the modal is already closing does no harm.
  m.cerrar();
  frame(12);
  EXPECT_FALSE(modal.valid());
  EXPECT_FALSE(visor.valid());
  EXPECT_FALSE(losa.valid());
}

TEST_F(Modal, OnALowWindowAPressJustOutsideTheCardNeitherTurnsNorCloses) {
  auto& m = abrir({800, 400});
  frame(20);
  Rect r = m.marco()->rect();
  // The viewer takes presses within 12% of the frame's larger side. At a height of 420 px that is
  // 50.4 px, and a press 37 px out would start a drag; the low window keeps the margin small
  // enough for the press to miss the card.
  ASSERT_LT(0.12f * r.size.y, 40.f);
  Vec2 p{r.right() + 37, r.center().y};
  enviar(InputEvent::mouse_button(p, MouseButton::Left, true, ui::button_bit(MouseButton::Left)));
  EXPECT_FALSE(m.visor()->arrastrando);
  enviar(InputEvent::mouse_button(p, MouseButton::Left, false, 0));
  // The wait is as long as in the closing cases above, so a close started by the press would have
  // finished by now.
  frame(15);
  EXPECT_TRUE(modal.valid());
}
