/*
 * Fills the match screen's table of factories with functions that build this folder's classes.
 * Nothing is built here: each lambda runs when its factory is called, and those that make an
 * object hand its ownership to the caller.
 */
#include "match_fx/instalar.h"

#include "match/capas.h"
#include "match_fx/ambiente.h"
#include "match_fx/ceremonias.h"
#include "match_fx/dialogo_ink.h"
#include "match_fx/efectos.h"
#include "match_fx/cinta.h"
#include "match_fx/medallon.h"
#include "match_fx/reacciones.h"

namespace match_fx {

void instalar() {
  auto& f = match::fabricas();
  f.efectos = [] { return std::make_unique<Efectos>(); };
  f.emblema_ciclo = [] { return std::make_unique<MedallonCiclo>(); };
  f.animar_boton = [](ui::Control& b, float amount) { Efectos::animar_boton(b, amount); };
  // The return type is spelled out so that crear's result converts to a pointer to the base
  // control.
  f.cinta_anuncio = [](const std::string& t, const std::string& s, Color c, bool grande, float ancho)
      -> std::unique_ptr<ui::Control> { return crear(t, s, c, grande, ancho); };
  f.ambiente = [] { return std::make_unique<Ambiente>(); };
  f.ceremonias = [](match::Main& m) { return std::make_unique<Ceremonias>(m); };
  f.reacciones = [](match::Main& m) { return std::make_unique<Reacciones>(m); };
  f.dialogo_ink = [] { return std::make_unique<DialogoInk>(); };
}

}  // namespace match_fx
