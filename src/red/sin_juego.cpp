// Without the rules and profile tables the lobby keeps its stand-ins (see ServiciosJuego).
#include "red/servidor.h"

namespace red {

ServiciosJuego servicios_por_defecto() {
  return {};
}

}  // namespace red
