// The news screen: every version's release notes, newest first, in the standard screen frame,
// with the phone notice's box on top when a newer phone build is known. Opened by the main menu's
// `_abrir("novedades")`; its close button frees it.
//
// The same module holds what announces the current release elsewhere: `TITULO` (headline),
// `RESUMEN` (one sentence) and the table `NOTAS`, whose first label is the version shown to
// players (red::version::MOSTRAR).
#pragma once

#include <vector>

#include "platform/ui/control.h"

namespace menus {

inline constexpr const char* TITULO = "Un dorso para cada mazo";
inline constexpr const char* RESUMEN =
    "Elige el dorso de cada mazo y los Dominios calzan dentro de la Zona de Batalla.";

struct BloqueNotas {
  const char* version;               // "Beta 1.0.13", "Versión 0.12.4", "Versión 0.7.0 – 0.7.5"
  std::vector<const char*> lineas;  // one change each, as the player sees it
};
extern const std::vector<BloqueNotas> NOTAS;

class PantallaNovedades : public platform::ui::Control {
 public:
  PantallaNovedades();
  void ready() override;
  // The list the notes are in (a scroll area's vertical list), once built.
  platform::ui::Control* lista = nullptr;
};

}  // namespace menus
