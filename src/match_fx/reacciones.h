// In-match reactions (`reacciones`): a round button beside the player's plate opens a panel with
// the player's equipped stickers and phrases and a toggle that silences the rival. A reaction shows
// by its player's avatar (a sticker picture or a speech bubble, with a trail of dots) and is written
// as a chat line. Against the computer, the opponent greets, answers damage and answers the
// player's reactions by itself; online the reaction goes to the rival as a "reaccion" message and
// the computer's reactions are off.
//
// Catalogue data/reacciones.json: `pegatinas` (records with `id`, `nombre`, `adalid`, `tono`, ...)
// and `frases` (Spanish texts), in catalogue order. Phrases and sticker names are stored, sent and
// logged as their Spanish texts and translated only when shown.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "match/capas.h"
#include "platform/core/json.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/tween.h"

namespace match_fx {

namespace ui = platform::ui;
using platform::Json;
using platform::gfx::Color;
using platform::gfx::Vec2;

// The round button: its picture (or its drawn face), hover glow and cooldown progress.
class BotonReaccion : public ui::Button {
 public:
  BotonReaccion();
  platform::gfx::TexturePtr icono_tex;
  float brillo = 0;
  float listo = 1;
  void draw(platform::gfx::DrawList& dl) override;
};

// The trail of three dots from an avatar to its reaction.
class Estela : public ui::Control {
 public:
  Estela();
  Vec2 desde{0, 0}, hasta{0, 0};
  float avance = 0;
  void draw(platform::gfx::DrawList& dl) override;
};

// What the panel offers: the stickers (records) and phrases of a profile, from the catalogue.
struct Oferta {
  std::vector<Json> pegatinas;
  std::vector<std::string> frases;
};
Oferta oferta_panel(const Json& catalogo, const Json& equipadas, const Json& frases_equipadas);
// The computer opponent's stickers for a rival deck led by that champion.
std::vector<Json> pool_ia(const Json& catalogo, const std::string& adalid);

class Reacciones : public match::CapaReacciones {
 public:
  static constexpr double ESPERA = 2.5;    // between two of the player's reactions
  static constexpr double DURACION = 2.8;  // how long a reaction stays at full size
  static constexpr double ESPERA_IA = 6.0;

  explicit Reacciones(match::Main& m);
  match::Main& main;

  void alternar() override;
  platform::gfx::TexturePtr textura(const std::string& id) override;
  void mostrar(int lado, const std::string& tipo, const std::string& valor) override;
  void preparar_ia(const std::string& adalid) override;
  void evento(const std::string& e) override;
  void _ubicar() override;
  void poner_icono(const platform::gfx::TexturePtr& t) override;

  // The player chose a reaction on the panel.
  void _enviar(const std::string& tipo, const std::string& valor);

  std::vector<Json> pegatinas, _todas, _ia_pool;
  std::vector<std::string> frases;
  BotonReaccion* boton_r = nullptr;
  ui::Button* silencio = nullptr;
  bool silenciado = false;
  double _ultima = -100;
  double _ia_ultima = -100;
  std::array<ui::Weak<ui::Control>, 2> _visibles;
  // The chance behind the computer's choices (tests replace it).
  std::function<double()> azar;

  void ready() override;
  void process(double dt) override;
  void input(const ui::InputEvent& ev) override;

 private:
  bool _en_red() const;
  double ahora() const;
  void _cargar();
  void _crear_panel();
  void _pintar_silencio();
  ui::Control& _globo(const std::string& txt, int lado);
  void _ia_frase(std::vector<std::string> opciones, double demora);
  void _ia_responder(double demora, const std::string& tono);
  std::map<std::string, platform::gfx::TexturePtr> _tex;
  std::map<std::string, bool> _sin_tex;
};

}  // namespace match_fx
