// bench_kit's measurements. The main program (bench_kit.cpp) opens a 1600 x 900 window on a private
// Xvfb, measures the present floor and the kit's gallery, then runs every measurement registered
// here, each on an empty tree, and prints what they report as `key: value` lines.
//
// To add a measurement, add a source file to bench/kit (the folder is globbed) with:
//
//   #include "medidas.h"
//   namespace {
//   void mi_medida(MedidaKit& m) {
//     ... build a scene under platform::ui::tree().root(), then for each frame:
//     double ms = m.cuadro();          // steps the loop, draws the tree, presents; returns ms
//     m.imprimir("mi_clave_ms", valor);
//   }
//   const bool registrada = registrar_medida("mi_medida", mi_medida);
//   }  // namespace
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

struct MedidaKit {
  platform::ui::Window& ventana;
  double floor_ms = 0;  // the bare clear and present of this run, for ratios
  // One frame of the tree: events, a loop step of 1/60 s, drawing, present. Milliseconds.
  double cuadro();
  // Of the last `cuadro`: the processor time of every thread of the program (the renderer's
  // included), in milliseconds, which the machine's load moves far less than the wall clock; and
  // the share of the window it drew again (0..1).
  double cpu_ms = 0, redibujado = 0;
  int pases = 0;  // of the last cuadro(): passes another draw of the frame waited on
  // With LMR_BENCH_LISTA set, what the frames of `cuadro` drew again while `listando`, by the control on top at the
  // middle of each rectangle (its path in the tree), printed on the error output by `listar`: how
  // many frames drew there and how many pixels, most pixels first. `listar` empties the list.
  void listar(const char* titulo);
  bool listando = false;
  // A bare clear and present. Milliseconds.
  double cuadro_vacio();
  void imprimir(const std::string& clave, double valor);
  // The p-th fraction (0..1) of a list of times.
  static double percentil(std::vector<double> v, double p);
};

using Medida = std::function<void(MedidaKit&)>;
bool registrar_medida(std::string nombre, Medida m);
const std::vector<std::pair<std::string, Medida>>& medidas_registradas();
