// The profile screen (`pantalla_perfil`): the player card (avatar, name, title, frame, Auras and
// four figures) beside one of three tabs: the summary (results by deck, the last matches), the
// appearance (avatar, frame, title and card back, with a preview of the player's side of the table
// and the way to the playmat screen) and the reactions taken into matches.
//
// The screen keeps nothing of its own: every choice is written to the profile at once and the whole
// screen is drawn again from it. Opened by the main menu's `_abrir("perfil")`; it opens the playmat
// screen, and the account screen when one is registered, over itself, and draws itself again when
// either closes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/node.h"
#include "ui_kit/ui.h"

namespace screens {

namespace ui = platform::ui;

class PantallaPerfil : public ui::Control {
 public:
  static constexpr const char* REACCIONES = "data/reacciones.json";
  // The open tab for the whole run, shared by every instance: "resumen", "apariencia" or
  // "reacciones". A new run opens on the summary.
  static std::string pestana;
  // The phone layout: a mobile platform, the web build on a touch screen, or LMR_CELULAR set.
  static bool _celular();
  // The lock text of a card back that is not unlocked.
  static std::string _mision_de_dorso(const std::string& d);
  // "%d%%" of 100 × won / played rounded half away from zero ("—" with nothing played).
  static std::string porcentaje(long long ganadas, long long jugadas);

  PantallaPerfil();
  void ready() override;

  std::map<std::string, ui::Button*> tabs;
  ui::Control* tarjeta = nullptr;
  ui::VBoxContainer* contenido = nullptr;
  UI::Avatar* avatar = nullptr;
  ui::LineEdit* campo_nombre = nullptr;
  platform::Json reacciones = platform::Json::object();
  // The reactions tab's scroll position while the screen is open.
  float _scroll_reac = 0;
  // The screen laid over this one (account or playmat), while it is open.
  ui::Weak<ui::Control> encima;

  void _pintar();
  void _pintar_tarjeta();
  void _pintar_resumen();
  void _pintar_apariencia();
  void _pintar_reacciones();
  // Equips or removes `valor` in the profile list `clave` ("pegatinas" or "frases"): at least one
  // stays, at most the profile's cap; then saves and draws again.
  void _alternar(const std::string& clave, const std::string& valor);
  // A sticker button's picture, and its press putting the sticker on or taking it off.
  void _boton_pegatina(ui::Button& b, const std::string& id);
  void _por_ganar(ui::Container& padre, const platform::Json& pegatina, const platform::Json& mision, int prog, int n);
  // Lays a screen over this one; when it leaves while this one is open, this one draws again.
  void _abrir_encima(std::unique_ptr<ui::Control> s);
  void _abrir_cuenta();
  void _abrir_playmat();

 private:
  // A section panel: its column for the content. The title is shown in capitals, translated, and
  // filled with `n` when one is given.
  ui::VBoxContainer& _panel(ui::Container& padre, const std::string& titulo, const std::string& subtitulo = "",
                            bool expandir = false, int n = -1);
  // A pill button: gold border, glow and gold text on violet when selected.
  ui::Button& _pildora(ui::Container& padre, const std::string& texto, bool sel);
  // A wrapping row of pills over `lista`, the one equal to `actual` selected.
  void _opciones(ui::Container& padre, const std::vector<std::string>& lista, const std::string& actual,
                 std::function<void(const std::string&)> al_elegir,
                 std::function<std::string(const std::string&)> nombres, const std::string& nombre_fila);
  ui::Control& _dorso_btn(ui::Container& padre, const std::string& d);
  void _elegir(const char* clave, const std::string& valor);
  ui::HBoxContainer* cuerpo_fila_ = nullptr;
  bool vivo_ = true;
};

// A speech balloon showing one of the player's phrases; a left press emits `pulsado`.
class Globo : public ui::Control {
 public:
  explicit Globo(const std::string& texto);
  std::string texto;
  platform::Signal<> pulsado;
  void draw(platform::gfx::DrawList& dl) override;
  void gui_input(const ui::InputEvent& ev) override;
};

// The reactions tab's scroll: once laid out it goes back to the position it is given.
class ScrollReacciones : public ui::ScrollContainer {
 public:
  float pendiente = 0;
  void sort_children() override;

 private:
  int pasadas_ = 0;
};

// A thin gold line fading from the left.
class Linea : public ui::Control {
 public:
  Linea();
  void draw(platform::gfx::DrawList& dl) override;
};

// A 12-pixel track filled from the left over `valor` (0..1) with a shade of gold.
class Barra : public ui::Control {
 public:
  Barra();
  float valor = 0;
  void draw(platform::gfx::DrawList& dl) override;
};

// A padlock: a gold shackle over a dark body with a gold outline and keyhole.
class Candado : public ui::Control {
 public:
  Candado();
  void draw(platform::gfx::DrawList& dl) override;
};

// The avatar picture across the top of the card, fading out toward its bottom edge.
class Estandarte : public ui::Control {
 public:
  Estandarte();
  platform::gfx::TexturePtr tex;
  void draw(platform::gfx::DrawList& dl) override;
};

}  // namespace screens
