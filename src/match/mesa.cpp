/*
 * Works out positions and sizes on the logical table from the constants in mesa.h and keeps no
 * state, so equal arguments give equal results. The table build places its nodes with these
 * rectangles as they are. For a window, origen_mesa relies on escala_mesa, and table point p then
 * lands at origin + p * scale. On phones, columna_movil sorts the built rectangles, and the shift
 * from separacion_movil is what mano_movil takes as dx.
 */
#include "match/mesa.h"

#include <algorithm>
#include <cmath>

namespace match {

Rect zona_slot(int z, int side) {
  const Rect& zr = ZONAS_R[z & 1];
  float x = zr.center().x - 55.f;
  float y = side == 0 ? MESA_MEDIO - 19.f - 110.f : MESA_MEDIO + 19.f;
  return {{x, y}, {110, 110}};
}

Vec2 dom_pos(int z, int side) {
  const Rect& zr = ZONAS_R[z & 1];
  float x = (z & 1) == 0 ? zr.left() + 18.f : zr.right() - 18.f - DOM_TAM.x;
  float y = side == 0 ? zr.top() + 22.f : zr.bottom() - 22.f - DOM_TAM.y;
  return {x, y};
}

Rect fila_campo(bool rival) {
  return {{CAMPO_X, rival ? CAMPO_Y_RIVAL : CAMPO_Y_MIO}, {CAMPO_ANCHO, FICHA_LADO}};
}

Rect boton_circular(int i) {
  return {{OPC_X + i * OPC_PASO, OPC_Y}, {48, 48}};
}

Rect dom_fondo_rect(int z, int side, bool viva) {
  if (viva) {
    const Rect& p = DOM_PANEL[z & 1];
    float medio_alto = MESA_MEDIO - DOM_HUECO / 2;
    float medio_bajo = MESA_MEDIO + DOM_HUECO / 2;
    if (side == 0) return {p.pos, {p.size.x, medio_alto - p.top()}};
    return {{p.left(), medio_bajo}, {p.size.x, p.bottom() - medio_bajo}};
  }
  const Rect& zr = ZONAS_R[z & 1];
  float h = zr.size.y / 2 - 3;
  return {{zr.left() + 3, zr.top() + 3 + h * side}, {zr.size.x - 6, h}};
}

Vec2 tam_carta(int w, bool small, bool big) {
  if (w > 0) return {float(w), std::round(w * 838.f / 600.f)};
  if (big) return {150, 210};
  if (small) return {60, 84};
  return CARTA_TAM;
}

std::vector<PosAbanico> abanico(int n, float ancho, float w, float h, float curva) {
  std::vector<PosAbanico> out;
  if (n <= 0) return out;
  // Cards stand 10 px apart while they fit and overlap once they don't: with ancho 1000 and w 104,
  // 5 cards step by 114 and 12 cards by about 81.
  float paso = std::min(w + 10.f, (ancho - w) / float(std::max(1, n - 1)));
  float total = paso * float(n - 1) + w;
  float x0 = (ancho - total) / 2;
  float mitad = float(n - 1) / 2.f;
  for (int i = 0; i < n; ++i) {
    // The floor of 1 avoids 0 / 0 for a single card and puts two cards at k -0.5 and 0.5.
    float k = (float(i) - mitad) / std::max(1.f, mitad);
    out.push_back({{x0 + paso * i, std::abs(k) * curva * 0.6f}, {w / 2, h}, k * curva * 0.25f});
  }
  return out;
}

float separacion_movil(float ancho_ventana, float margen_seguro) {
  return std::max(0.f, (ancho_ventana - MESA.x) / 2 - margen_seguro) * 0.92f;
}

int columna_movil(const Rect& r) {
  if (r.size.x <= 2) return 0;
  if (r.right() <= 252) return -1;
  if (r.left() >= 1380) return 1;
  return 0;
}

Rect mano_movil(float dx) {
  return {{300 - 0.7f * dx, 748}, {1000 + 1.4f * dx, 215}};
}

float escala_mesa(Vec2 ventana) {
  // A 900 x 1600 window gives min(0.5625, 1.78) = 0.5625; a square one stays at 1.
  if (ventana.x >= MESA.x || ventana.x >= ventana.y || ventana.x <= 0) return 1.f;
  return std::min(ventana.x / MESA.x, ventana.y / MESA.y);
}

Vec2 origen_mesa(Vec2 ventana) {
  float k = escala_mesa(ventana);
  return {std::floor((ventana.x - MESA.x * k) / 2), std::floor((ventana.y - MESA.y * k) / 2)};
}

}  // namespace match
