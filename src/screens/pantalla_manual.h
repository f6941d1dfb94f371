// The rules manual (`pantalla_manual`): the sections of data/manual.json as a book, an index of
// their titles at the left, the open section on a parchment pane at the right, and "previous" and
// "next" under it (also the arrow keys). Section titles and texts are catalogue keys shown
// through `tr`; the section titled "Portada" is the cover. Escape closes the manual only.
#pragma once

#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text.h"

namespace UI {
class RaizPantalla;
class Boton;
}  // namespace UI

namespace screens {

namespace ui = platform::ui;

class PantallaManual : public ui::Control {
 public:
  static constexpr const char* ARCHIVO = "data/manual.json";
  static constexpr const char* PORTADA = "Portada";
  static constexpr const char* TITULO_PORTADA = "Lumarest TCG · Quelmora";
  static constexpr const char* SIN_MANUAL = "No se encontró el manual.";

  PantallaManual();
  platform::Json secciones = platform::Json::array();
  int actual = 0;
  std::vector<ui::Button*> botones;  // the index, one per section in file order
  UI::RaizPantalla* raiz = nullptr;
  ui::Label* titulo = nullptr;
  ui::RichTextLabel* texto = nullptr;
  UI::Boton* anterior = nullptr;
  UI::Boton* siguiente = nullptr;

  void ready() override;
  void unhandled_input(const ui::InputEvent& ev) override;
  // Shows that section; an index outside the sections is ignored.
  void _mostrar(int i);
  // A title as the index shows it: "3. LA RONDA" reads "3. La ronda".
  static std::string _bonito(const std::string& titulo);
  // The sections of a manual file's text: its array, or an empty one when it is not an array.
  static platform::Json leer(const std::string& texto);
};

}  // namespace screens
