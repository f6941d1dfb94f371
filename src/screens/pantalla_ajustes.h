// The settings screen (`pantalla_ajustes`): every player setting in seven sections (sound, image,
// game, language, account, controls, links), each change written to the settings store and applied
// at once; there is no cancel. Opened by the main menu's `_abrir("ajustes")` over itself. A change of
// language reloads the main menu in the new language, which closes this screen.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"

namespace screens {

namespace ui = platform::ui;

class PantallaAjustes : public ui::Control {
 public:
  struct Seccion {
    const char* clave;
    const char* titulo;
  };
  static const std::array<Seccion, 7> SECCIONES;
  static constexpr const char* ENLACES = "data/enlaces.json";

  PantallaAjustes();
  std::string actual = "sonido";
  std::map<std::string, ui::Button*> botones_sec;
  ui::Label* titulo_sec = nullptr;
  ui::VBoxContainer* contenido = nullptr;

  void ready() override;
  void _mostrar(const std::string& clave);

  // A row: the title in capitals and a small dim subtitle at the left, the control at the right.
  ui::Control& _fila(std::string_view titulo, std::string_view subtitulo, std::unique_ptr<ui::Control> control);
  void _subtitulo(std::string_view texto);
  // Joined buttons, one chosen (gold); any press, the chosen one included, chooses it again and
  // calls back with its index. Texts are shown translated.
  std::unique_ptr<ui::Control> _segmentos(const std::vector<std::string>& opciones, int elegido,
                                          std::function<void(int)> cambio, float ancho = 96);
  std::unique_ptr<ui::Control> _no_si(bool valor, std::function<void(bool)> cambio);
  std::unique_ptr<ui::Control> _barra(int nivel, std::function<void(int)> cambio);

  void _recargar_menu();

 private:
  void _sonido();
  void _imagen();
  void _juego();
  void _idioma();
  void _cuenta();
  void _enlaces();
};

}  // namespace screens
