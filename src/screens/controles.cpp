/*
 * Keeps the controls table as constant data and turns it into labels on demand. LISTA points at
 * the two row arrays, `llenar` walks it to add headings and rows to a container, and `pantalla`
 * wraps that same call in a modal screen with scrolling. A row added to an array therefore shows
 * up in both places with no other change.
 */
#include "screens/controles.h"

#include <iterator>

#include "platform/ui/label.h"
#include "platform/ui/tree.h"
#include "ui_kit/paleta.h"
#include "ui_kit/ui.h"

namespace controles {

namespace {

// Figures such as the 60 seconds here, or the 100 Auras below, are plain text: they do not follow
// the rules they describe and must be edited by hand.
const Fila PARTIDA[] = {
    {"Clic izquierdo en una carta de tu mano", "Jugarla (si la Ronda lo permite)"},
    {"ATACAR y luego clic en tus cartas del Campo", "Elegir 1 o 2 atacantes; después CONFIRMAR"},
    {"Clic derecho en cualquier carta", "Verla en grande con sus efectos"},
    {"Pasar el mouse sobre una carta", "La levanta y la muestra a la izquierda"},
    {"Placas IZQUIERDA / DERECHA", "Elegir por qué lado de la Zona de Batalla atacas"},
    {"Botones de Cementerio", "Ver las cartas derrotadas de cada jugador"},
    {"Historial y Chat (arriba a la izquierda)", "Ver todas las jugadas y las reacciones"},
    {"Botón de reacciones", "Enviar pegatinas y frases"},
    {"Reloj de turno", "Tienes 60 segundos; si se acaba se juega al azar"},
    {"Engranaje", "Música, volumen, efectos y estos controles"},
};

const Fila MENUS[] = {
    {"Clic derecho en una carta", "Verla en grande (Mazos, Sobres y Vitrina)"},
    {"Esc", "Cerrar la carta ampliada o el manual"},
    {"Sobres: desliza sobre el sello", "Romper el sello y abrir el sobre"},
    {"Sobres: clic, Espacio o SIGUIENTE", "Ver la carta siguiente"},
    {"Colección: toca una carta → CALIFICAR", "Calificar una carta tuya (desde 100 Auras)"},
    {"Manual: flechas ← y →", "Sección anterior o siguiente"},
};

ui::Label& texto(ui::Control& padre, const char* t, int tam, platform::gfx::Color col) {
  auto& l = padre.add<UI::Etiqueta>(t, tam, col);
  l.set_autowrap(true);
  return l;
}

}  // namespace

// Keeps pointers into the arrays above, with the counts taken from their real sizes.
const std::array<Grupo, 2> LISTA = {{
    {"En la partida", PARTIDA, static_cast<int>(std::size(PARTIDA))},
    {"En los menús", MENUS, static_cast<int>(std::size(MENUS))},
}};

void llenar(ui::Container& caja, int tam) {
  for (const Grupo& g : LISTA) {
    UI::poner(caja, UI::seccion(g.titulo));
    for (int i = 0; i < g.n; ++i) {
      auto& linea = caja.add<ui::HBoxContainer>();
      linea.name = "Fila";
      linea.separation = 16;
      auto& c = texto(linea, g.filas[i].control, tam, P::ORO);
      c.name = "Control";
      // Each row is a container of its own, so this shared minimum width is what lines up the
      // actions from row to row.
      c.set_custom_minimum_size({ANCHO_CONTROL, 0});
      auto& a = texto(linea, g.filas[i].accion, tam, P::CREMA);
      a.name = "Accion";
      a.size_flags_h = ui::SIZE_EXPAND_FILL;
    }
  }
}

ui::Control& pantalla(ui::Control& padre) {
  UI::Pantalla p = UI::pantalla(padre, "Controles", {260, 60});
  // Held weakly, so a press that comes after the screen has gone does nothing. The returned
  // reference likewise ends with the screen and should not be kept.
  ui::Weak<UI::RaizPantalla> raiz(p.raiz);
  p.cerrar->pressed.connect([raiz] {
    if (raiz.alive()) raiz->queue_free();
  });
  auto& scroll = p.cuerpo->add<ui::ScrollContainer>();
  // With no sideways scrolling and the column expanding, long texts wrap to the visible width.
  scroll.horizontal = false;
  scroll.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& col = scroll.add<ui::VBoxContainer>();
  col.separation = 10;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;
  llenar(col, 16);
  return *p.raiz;
}

}  // namespace controles
