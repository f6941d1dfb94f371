// The card showcase's measurements: the viewer's modal turning a graded copy in its slab
// (viewer_frame_p99_ms, with its ratio to the present floor) and one deck picture, rendered
// off-screen and encoded as PNG (deck_image_ms).
#include <chrono>
#include <string>
#include <vector>

#include "engine/mazos.h"
#include "medidas.h"
#include "platform/core/loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/tree.h"
#include "ui_kit/imagen_mazo.h"
#include "ui_kit/visor_carta.h"

namespace {

using platform::Json;
namespace ui = platform::ui;
using reloj = std::chrono::steady_clock;

double ms_desde(reloj::time_point t0) {
  return std::chrono::duration<double, std::milli>(reloj::now() - t0).count();
}

void visor(MedidaKit& m) {
  auto& raiz = ui::tree().root();
  Json calif = {{"carta", "solarion"}, {"version", "alt"}, {"nota", 10}, {"codigo", "LMR-7Q2K-99XA"}};
  auto& modal =
      VisorModal::abrir(raiz, VisorCarta3D::datos_de("solarion", "alt", calif), "Solarion", "Arte alternativo · 10");
  for (int i = 0; i < 30; ++i) m.cuadro();
  // A drag back and forth with a little tilt, so both faces of the slab come round; blocks of bare
  // frames in between give this measurement's own floor on a machine whose load changes.
  std::vector<double> ms, vacio;
  int f = 0;
  for (int bloque = 0; bloque < 15; ++bloque) {
    for (int i = 0; i < 20; ++i, ++f) {
      if (auto* v = modal.visor()) {
        v->arrastrando = true;
        v->empujar({f % 120 < 60 ? 3.f : -3.f, f % 60 < 30 ? 0.6f : -0.6f});
      }
      ms.push_back(m.cuadro());
    }
    for (int i = 0; i < 20; ++i) vacio.push_back(m.cuadro_vacio());
  }
  double p99 = MedidaKit::percentil(ms, 0.99), suelo = MedidaKit::percentil(vacio, 0.5);
  m.imprimir("viewer_frame_p50_ms", MedidaKit::percentil(ms, 0.5));
  m.imprimir("viewer_frame_p99_ms", p99);
  m.imprimir("viewer_present_floor_ms", suelo);
  if (suelo > 0) m.imprimir("viewer_p99_over_floor", p99 / suelo);
}

platform::Task<void> generar_en(ui::Control& host, Json mazo, platform::gfx::Image* out, bool* listo) {
  *out = co_await ImagenMazo::generar(host, std::move(mazo));
  *listo = true;
}

// A full deck: 14 distinct Basics and 14 distinct Elites, the largest grid.
Json mazo_lleno() {
  std::vector<std::string> unidades;
  for (const auto& [id, c] : Mazos::db().items())
    if (platform::json::get_str(c, "tipo") == "unidad") unidades.push_back(id);
  Json b = Json::array(), e = Json::array();
  for (int i = 0; i < 14 && i + 14 < int(unidades.size()); ++i) {
    b.push_back(unidades[i]);
    e.push_back(unidades[i + 14]);
  }
  return {{"nombre", "Luz del Alba"},
          {"adalid", "leonhart"},
          {"dominio", "templo_de_luminaria"},
          {"basicas", b},
          {"elites", e}};
}

void imagen(MedidaKit& m) {
  auto& raiz = ui::tree().root();
  std::vector<double> ms;
  for (int k = 0; k < 5; ++k) {
    platform::gfx::Image img;
    bool listo = false;
    auto t0 = reloj::now();
    raiz.spawn(generar_en(raiz, mazo_lleno(), &img, &listo));
    for (int i = 0; i < 60 && !listo; ++i) m.cuadro();
    std::string png = platform::gfx::encode_png(img);
    if (listo && !png.empty()) ms.push_back(ms_desde(t0));
  }
  if (!ms.empty()) m.imprimir("deck_image_ms", MedidaKit::percentil(ms, 0.5));
}

const bool registrada_visor = registrar_medida("visor", visor);
const bool registrada_imagen = registrar_medida("imagen_mazo", imagen);

}  // namespace
