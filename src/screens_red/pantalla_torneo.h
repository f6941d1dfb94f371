// The weekend challenge screen ("Reto del fin de semana"): from Friday to Sunday the first quick
// matches of each 4-hour block earn points and the three best players win copies of a featured
// champion. The screen asks the accounts service for the challenge's status when it opens (and
// again when a block ends while it is open) and shows the prize, the player's block, points and
// place, the standings and the countdowns, on the service's clock. "JUGAR PARTIDA RÁPIDA" starts a
// quick match through the menu and the screen stays open underneath.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/task.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "screens_red/comun.h"
#include "screens_red/menu_red.h"

class Estuche;

namespace pantallas_red {

extern const char* const REGLAS_TORNEO;

// One result dot of the block: "v" a win (filled green), "d" a loss (amber), "a" a match given up
// (red), "" a match still to play (a dashed white ring of 16 segments, every other one drawn).
class Bolita : public ui::Control {
 public:
  explicit Bolita(std::string letra = "", float lado = 20);
  std::string letra;
  void draw(platform::gfx::DrawList& dl) override;
};

class PantallaTorneo : public ui::Control {
 public:
  PantallaTorneo();
  ~PantallaTorneo() override;

  MenuRed menu;
  Json info = Json::object();  // the last good reply (empty while loading or after a failure)
  std::int64_t _dif_reloj = 0;  // the service's time minus the local clock

  // "%d d %02d h %02d min" with whole days, else "%d h %02d min"; negative counts as 0.
  static std::string _duracion(std::int64_t segundos);
  // The accounts service writes the challenge's dates and block in Spanish ("12 al 14 de junio",
  // "Bloque 2 de 4 · sábado 16:00 a 20:00"): in the player's language, the shape by the catalogue
  // and the day and month names one by one.
  static std::string texto_del_servicio(const std::string& s);

  // ---- widgets (tests read them) ----
  ui::Label* titulo = nullptr;
  ui::Label* reloj = nullptr;
  Estuche* estuche = nullptr;
  ui::Label* premio = nullptr;
  ui::Label* bloque = nullptr;
  ui::Label* bloque_sub = nullptr;
  ui::HBoxContainer* bolitas = nullptr;
  ui::Label* pts = nullptr;
  ui::Label* puesto = nullptr;
  ui::Label* racha = nullptr;
  ui::Button* jugar = nullptr;
  ui::Label* nota = nullptr;
  ui::VBoxContainer* tabla = nullptr;
  ui::Label* anterior = nullptr;

  void ready() override;
  void unhandled_input(const platform::ui::InputEvent& ev) override;

  platform::Task<void> _cargar();
  void _mostrar();
  // The countdowns of one tick (once a second while `info` holds a reply); a tick that finds the
  // block over while the challenge runs loads again, unless `recargar` is false (the paint that
  // follows a reply).
  void _tic(bool recargar = true);
  void _cerrar();
  // The screen's current time: the local Unix time plus the service's difference.
  std::int64_t ahora() const;

 private:
  void _construir();
  bool cargando_ = false;
};

}  // namespace pantallas_red
