// A deck as one 1920 x 1080 picture for sharing: its name and summary, the Adalid and Domain large
// on the left, and every distinct Basic and Elite card in a grid with its number of copies. The
// picture is laid out in an off-screen 2D view attached to a host element and captured after two
// drawn frames; `exportar` then saves it as a PNG in a "Lumarest" folder of the player's pictures
// (or hands it to the browser in the web build) and gives the message to show.
//
// Failures are told in the message: the picture could not be made (no display), or no file could
// be written in the chosen folder nor in the per-user data folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/task.h"
#include "platform/gfx/image.h"
#include "platform/ui/control.h"

namespace ImagenMazo {

using platform::Json;

inline constexpr int ANCHO = 1920, ALTO = 1080;
// Height of a card slot over its width.
inline constexpr float RATIO = 838.f / 600.f;
// The version text printed in the footer (the one players see everywhere).
inline constexpr std::string_view VERSION_MOSTRADA = "Beta 1.0.13";

// The distinct cards of a list of ids with their copies, strongest first, then by name.
struct Grupo {
  std::string id;
  int copias = 0;
};
std::vector<Grupo> agrupar(const Json& ids);

// Where the grid goes for so many distinct Basics and Elites: the slot width, the columns (rows
// evened out), the grid's left edge and top, and its size.
struct Rejilla {
  float ancho = 230;
  int columnas = 1;
  float x = 390, y = 210;
  float ancho_total = 0, alto_total = 0;
};
Rejilla rejilla(int basicas, int elites);

// The deck name without / \ : * ? " < > | and trimmed; "Mazo" when nothing is left.
std::string limpiar_nombre(std::string_view nombre);
// "Lumarest - <cleaned name>.png" (the pattern translated).
std::string nombre_archivo(std::string_view nombre);

// The picture's content, drawn over its rectangle (1920 x 1080).
class Lamina : public platform::ui::Control {
 public:
  explicit Lamina(Json mazo);
  Json mazo;
  void draw(platform::gfx::DrawList& dl) override;
};

// Renders the picture off-screen under `anfitrion` and gives it after two drawn frames; an empty
// picture when nothing is drawn (no window, or the host never shows).
platform::Task<platform::gfx::Image> generar(platform::ui::Control& anfitrion, Json mazo);
// Saves (or downloads) a picture of the deck named `nombre`; the message for the player: "Imagen
// guardada en " and the path actually written, "Imagen del mazo descargada", or the failure.
std::string guardar(const platform::gfx::Image& img, std::string_view nombre);
// generar, then guardar.
platform::Task<std::string> exportar(platform::ui::Control& anfitrion, Json mazo);

}  // namespace ImagenMazo
