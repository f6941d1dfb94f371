// The boot screen, the first scene of every client start. It installs the touch layer where touch
// stands in for the mouse, and in a packaged desktop build keeps the game up to date: it mounts the
// update installed on an earlier start (after hashing it again against its record), asks the
// download host for the signed manifest, and may download, check, install and mount a newer
// package. Whatever happens it hands over to the main menu (`_seguir`); no failure holds it: the
// manifest has ESPERA_MAX seconds, a package download that stops receiving fails after
// ESPERA_INACTIVA seconds or once it passes the announced size, and every error shows for
// ESPERA_ERROR seconds. The panel asking for a full reinstall waits for the player.
//
// The update runs only in an exported build (or with "--probar-actualizacion"), never on
// Android, in the browser, with "--servidor" (that role mounts its patches before any screen) or
// with "--sin-actualizar". The host must be https unless it is this computer; the manifest's
// signature (Actualizacion) must cover everything it says before anything it says is acted on,
// and only a plain ".pck" file name is ever requested.
//
// Log lines start with "[arranque] ".
#pragma once

#include <cstdint>
#include <string>

#include "menus/actualizacion.h"
#include "platform/core/json.h"
#include "platform/core/task.h"
#include "platform/net/net.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"

namespace menus {

using platform::Json;
using platform::Task;
namespace ui = platform::ui;

class Arranque : public ui::Control {
 public:
  static constexpr double ESPERA_ERROR = 2.5;
  static constexpr double ESPERA_SIN_NOTAS = 1.6;
  static constexpr double ESPERA_CON_NOTAS = 3.0;
  static constexpr const char* TITULO = "assets/ui/titulo.webp";

  Arranque();

  // Set before the screen enters the tree (tests use their own host, key and limits).
  std::string base;                                 // download base; base_descargas() by default
  std::string llave = Actualizacion::LLAVE_PUBLICA;  // PEM public key of update signatures
  double espera_max = Actualizacion::ESPERA_MAX;
  double espera_inactiva = Actualizacion::ESPERA_INACTIVA;
  std::string escena_siguiente;  // scene handed over to; ESCENA_MENU by default

  std::string version_base, version_activa;
  Json manifiesto;  // the manifest once it announced a newer version
  bool descargando = false;
  std::uint64_t recibidos = 0;
  // Where the pass stands: "decidiendo", "buscando", "reinstalar", "descargando", "revisando",
  // "instalado", "error" or "entregado".
  std::string fase = "decidiendo";

  // The screen's parts (null until built; the pass may hand over without building them).
  ui::Label* estado = nullptr;
  ui::ProgressBar* barra = nullptr;
  ui::Label* sub = nullptr;
  ui::HBoxContainer* botones = nullptr;

  void ready() override;
  void process(double dt) override;
  // The hand-over: language and general settings, the version line, then the main menu. Does
  // nothing once done or when the screen has left the tree.
  void _seguir();

 private:
  Task<void> _correr();
  Task<void> _buscar();
  Task<void> _descargar();
  Task<void> _instalar(std::string temporal);
  Task<void> _error(std::string mensaje);
  void _aplicar_local();
  bool _montar(const Actualizacion::Registro& r);
  void _construir();
  void _pedir_juego_completo();
  void _poner(const std::string& estado_txt, const std::string& sub_txt);

  bool entregado_ = false;
  platform::net::Pump pump_;
};

}  // namespace menus
