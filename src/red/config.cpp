#include "red/config.h"

#include "platform/core/options.h"

#ifndef LMR_WEB_HOST
#define LMR_WEB_HOST "lumarest.net"
#endif
#ifndef LMR_DESCARGAS_HOST
#define LMR_DESCARGAS_HOST "descargas.lumarest.net"
#endif
#ifndef LMR_CON_SERVIDOR
#define LMR_CON_SERVIDOR 1
#endif

namespace red::config {

std::string SERVIDOR() {
  // Tests point a client at a game server of their own; set and empty, the build has none.
  if (auto e = platform::env("LUMAREST_SERVIDOR")) return *e;
  return LMR_CON_SERVIDOR ? std::string("wss://") + LMR_WEB_HOST : std::string();
}
std::string DESCARGAS() {
  return std::string("https://") + LMR_DESCARGAS_HOST;
}
std::string PAGINA_DESCARGA() {
  return std::string("https://") + LMR_WEB_HOST + "/descargar";
}
std::string API() {
  return std::string("https://") + LMR_WEB_HOST + "/api";
}

std::string api_en_uso() {
  std::string v = platform::options::value("--api");
  if (v.empty()) return API();
  if (!v.empty() && v.back() == '/') v.pop_back();
  return v;
}

}  // namespace red::config
