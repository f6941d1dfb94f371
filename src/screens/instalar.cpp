#include "screens/instalar.h"

#include "match/capas.h"
#include "match/main_screen.h"
#include "screens/ajustes_rapidos.h"

namespace screens {

void instalar() {
  match::fabricas().ajustes_rapidos = [](match::Main& m) -> std::unique_ptr<match::PanelConBoton> {
    return std::make_unique<AjustesRapidos>([&m] { m._on_menu_pressed(); });
  };
}

}  // namespace screens
