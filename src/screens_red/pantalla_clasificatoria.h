// The ranked screen ("Clasificatoria"): the player's place on the ladder (badge and division,
// points toward the next division, streak, protection, the season's clock and record), the rules,
// and the Grand Master ranking. It talks to the game server only to read these; "BUSCAR PARTIDA"
// closes it and starts a ranked search through the menu. The last rank message is kept in the
// hand-off's `rango_clasif`, so reopening shows it at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/json.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/widgets.h"
#include "screens_red/comun.h"
#include "screens_red/menu_red.h"

class Insignia;

namespace pantallas_red {

// The rules as one translatable text of six lines ([b] marks the bold spans).
extern const char* const REGLAS_CLASIF;

class PantallaClasificatoria : public ui::Control {
 public:
  PantallaClasificatoria();
  ~PantallaClasificatoria() override;

  MenuRed menu;
  std::int64_t fin_temporada = 0;

  // Adds every title of `tits` (a list) that the profile's `titulos_ganados` lacks, saving once when
  // one was added; anything but a non-empty list does nothing.
  static void _guardar_titulos(const Json& tits);

  // ---- widgets (tests read them) ----
  ui::Label* temporada = nullptr;
  Insignia* insignia = nullptr;
  ui::Label* division = nullptr;
  ui::Control* barra = nullptr;  // the progress bar (a drawn control)
  float barra_valor = 0, barra_max = 1;
  ui::Label* puntos = nullptr;
  ui::Label* racha = nullptr;
  ui::Label* aviso = nullptr;
  ui::Label* record = nullptr;
  ui::Label* mazo = nullptr;
  ui::Button* buscar = nullptr;
  ui::Label* pronto = nullptr;
  ui::Label* estado = nullptr;
  ui::RichTextLabel* reglas = nullptr;
  ui::VBoxContainer* ranking = nullptr;

  void ready() override;
  void exit_tree() override;
  void process(double dt) override;

  void _mostrar(const Json& r);
  void _abierta(bool si);
  void _ranking(const Json& lista);
  void _buscar();
  void _cerrar();
  // The season line for `r` seconds left in season `t`.
  static std::string texto_temporada(int t, std::int64_t r);

 private:
  void _construir();
  void _al_mensaje(const Json& m);
  Suscripcion sus_;
};

}  // namespace pantallas_red
