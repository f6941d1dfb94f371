// Endpoints of the deployment. The host names are build settings (see CMakeLists.txt).
#pragma once

#include <string>

namespace red::config {

// The official game server, "wss://" and the game's web host; empty in a build without one. The
// environment variable LUMAREST_SERVIDOR, when set, takes its place (tests; empty: none).
std::string SERVIDOR();
// Download host for updates, the download page and the accounts-service base.
std::string DESCARGAS();
std::string PAGINA_DESCARGA();
std::string API();
// The accounts base in effect: the value of "--api" (trailing "/" removed) or API().
std::string api_en_uso();

}  // namespace red::config
