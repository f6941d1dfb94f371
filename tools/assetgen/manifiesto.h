// The one list of everything the generator makes: each job names the files it writes (paths
// under the resource root, "assets/cards/kael_b.webp") and how to make them. The client's
// lookups, the lookup test and the generator all read this list, so a path that is not here is
// never expected and a path that is here always exists after a run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogo.h"
#include "salida.h"

namespace assetgen {

struct Entradas {
  std::vector<Carta> cartas;
  std::vector<Pegatina> pegatinas;
  std::vector<std::string> torres;  // tower leaders
};
// Reads data/cartas.json, data/reacciones.json and data/torres.json under a resource root.
Entradas leer_entradas(const std::string& raiz);

struct Trabajo {
  std::vector<std::string> rutas;
  std::function<void(Salida&)> hacer;
  float peso = 1;  // rough cost, so that the heaviest jobs start first
};

std::vector<Trabajo> trabajos(const Entradas& e);
// Every path the jobs write, sorted.
std::vector<std::string> manifiesto(const Entradas& e);

// One run of the generator: makes every job (or those with a path containing `solo`) with
// `hilos` threads (0: one per core) into the folder `salida`.
struct Resultado {
  std::size_t archivos = 0, bytes = 0;
  double segundos = 0;
  int errores = 0;
  std::vector<std::pair<std::string, double>> tiempos;  // job's first path, processor seconds it took
};
Resultado generar(const Entradas& e, const std::string& salida, int hilos = 0, const std::string& solo = "");

// Folders holding only generated files (the fonts folder is not one of them).
const std::vector<std::string>& CARPETAS_GENERADAS();

}  // namespace assetgen
