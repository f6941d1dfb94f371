// The tutorial's dialogue box (`dialogo_ink`): plays knots of an ink story one line at a time in a
// large box with a typewriter and a round portrait of the speaker. A line's tags choose who speaks
// (`quien`), a short mood of the portrait (`animo`), the area of the table the spotlight frames
// (`resalta`) and whether the line stays up while the player acts on the table (`espera`). Lines and
// choices are shown through the translation catalogue.
//
// The box lives on its own drawing layer above the match screen and covers the screen: it catches
// every click while a line is read (a click finishes the typing, the next one moves on) and lets
// the pointer through to the table while a line waits. Between knots it is transparent and lets
// everything through.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/capas.h"
#include "match_fx/retrato.h"
#include "platform/core/signal.h"
#include "platform/ink/ink.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/tween.h"

namespace match_fx {

namespace ui = platform::ui;
using platform::Json;
using platform::Task;
using platform::gfx::Rect;

// A line's tags as the box reads them (the first of a repeated key wins).
struct EtiquetasLinea {
  std::string quien = "leonhart";
  std::string animo;
  std::string resalta;
  bool resaltar = false;
  bool espera = false;
};
EtiquetasLinea leer_etiquetas(const std::vector<std::string>& tags);
// How long the typewriter takes for a (translated) line.
double tiempo_tecleo(const std::string& linea_mostrada);
// The name line of a speaker: its display name, else its id with spaces for underscores; upper case.
std::string nombre_de(const Json& nombres, const std::string& id);

// The spotlight: a veil around a target rectangle with a pulsing gold frame.
class Foco : public ui::Control {
 public:
  Foco();
  Rect objetivo;
  float a = 0;       // presence
  float oscuro = 1;  // 1 dims around the target, 0 only frames it
  double t = 0;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
};

class DialogoInk : public match::CajaTutorial {
 public:
  static constexpr double VEL_LETRAS = 42.0;

  DialogoInk();
  Task<bool> cargar(std::string ruta_json) override;
  Task<void> reproducir(std::string nudo) override;
  Task<void> reponer() override;
  void soltar(bool animar = true) override;
  Json variable(const std::string& n) const override;
  bool poner_variable(const std::string& n, const Json& v) override;
  // The player's click or touch on the box.
  void avanzar();

  std::unique_ptr<platform::ink::Story> story;
  std::map<std::string, ui::Weak<Retrato>> retratos;
  Json _recortes, _nombres;
  bool _escribiendo = false;
  bool _movil = false;
  int _eleccion = -1;

  // The pieces (tests look at them).
  Foco* foco = nullptr;
  ui::Panel* panel = nullptr;  // its pieces are placed by hand, beside the portraits
  ui::Label* nombre = nullptr;
  ui::RichTextLabel* texto = nullptr;
  ui::Label* marca = nullptr;
  std::vector<ui::Button*> opciones;

  void ready() override;
  void gui_input(const ui::InputEvent& ev) override;

 private:
  struct Espera {
    std::string linea;
    std::vector<std::string> tags;
  };
  Task<void> _entrar();
  Task<void> _salir();
  Task<void> _mostrar(std::string linea, std::vector<std::string> tags);
  Task<int> _elegir();
  void _layout(int lado);
  Retrato& _retrato(const std::string& id);
  Vec2 _pos_retrato(int lado) const;
  void _animo(Retrato& r, const std::string& animo);
  std::optional<Espera> _ultima_espera;
  platform::Signal<> siguiente_;
  ui::TweenPtr fundido_, tecleo_;
  std::map<std::string, int> lado_de_;
  float s_ = 250;
};

}  // namespace match_fx
