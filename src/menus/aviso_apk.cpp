/*
 * Checks the download host for a newer phone build and tells the player about it. The three
 * process-wide values carry everything: revisar raises revisado and fills nueva, nombre and notas
 * read nueva, and cartel shows the box from recuadro once, guarded by cartel_mostrado. So revisar
 * has to find a manifest before cartel does anything, and recuadro expects nueva to be filled.
 */
#include "menus/aviso_apk.h"

#include <ctime>

#include "menus/actualizacion.h"
#include "menus/capa_modal.h"
#include "menus/servicios.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/text.h"
#include "platform/net/http.h"
#include "platform/ui/containers.h"
#include "platform/ui/window.h"
#include "red/config.h"
#include "red/version.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace AvisoApk {

namespace ui = platform::ui;
namespace json = platform::json;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Vec2;

Json nueva = Json::object();
bool revisado = false;
bool cartel_mostrado = false;

namespace {
constexpr Color AMBAR = Color::rgb8(0xf2, 0xb6, 0x32);

std::string forzado() {
  return platform::env("LMR_AVISO_APK").value_or("");
}

// "Beta 1.2: text" splits at its first colon; any other note stays whole.
bool partida(const std::string& n) {
  // Searching from position 1 matches the searches in nombre and notas, so all three agree on one
  // colon. "Beta 1.2: text" has it at 8, giving "Beta 1.2" and, once trimmed, "text".
  return n.rfind("Beta", 0) == 0 && n.find(':', 1) != std::string::npos;
}
}  // namespace

std::string URL_APK() {
  return red::config::PAGINA_DESCARGA() + "-android";
}

bool aplica() {
  return platform::features::has("android") || !forzado().empty();
}

void revisar(ui::Control& padre, std::function<void()> listo) {
  if (!aplica()) return;
  if (revisado) {
    // A later call gets its callback only if a version is already known; while the first answer is
    // pending, or after it failed, listo is dropped.
    if (!nueva.empty() && listo) listo();
    return;
  }
  // Raised before the address is checked and the request sent, so a refused base or a failed
  // download is not retried in this process.
  revisado = true;
  std::string base = menus::base_descargas();
  if (base.empty() || !Actualizacion::base_permitida(base)) return;
  // base and listo are parameters rather than captures: parameters live in the coroutine's own
  // frame, while the lambda object is gone once this statement ends.
  padre.spawn([](std::string base, std::function<void()> listo) -> platform::Task<void> {
    platform::net::HttpRequest r;
    r.url = Actualizacion::url_manifiesto(base, static_cast<std::int64_t>(std::time(nullptr)));
    r.timeout = ESPERA;
    r.max_body = 64u * 1024;
    auto res = co_await platform::net::http_request(std::move(r));
    if (!res.ok || res.status != 200) co_return;
    auto m = json::parse(res.body);
    if (!m || !m->is_object()) co_return;
    // The forced value is tested first, so the version comparison is then not needed.
    if (forzado() == "forzar" ||
        Actualizacion::mayor(json::get_str(*m, "version"), std::string(red::version::TEXTO))) {
      nueva = *m;
      if (listo) listo();  // the coroutine belongs to padre: it only runs while padre exists
    }
  }(std::move(base), std::move(listo)));
}

std::string nombre() {
  std::string n = json::get_str(nueva, "notas");
  if (partida(n)) return n.substr(0, n.find(':', 1));
  return json::get_str(nueva, "version");
}

std::string notas() {
  std::string n = json::get_str(nueva, "notas");
  if (partida(n)) return platform::trim(n.substr(n.find(':', 1) + 1));
  return n;
}

void descargar() {
  ui::os::open_url(URL_APK());
}

std::unique_ptr<ui::Control> recuadro(float ancho) {
  auto panel = std::make_unique<ui::PanelContainer>();
  panel->name = "AvisoApk";
  panel->style.bg = Color(0.03f, 0.04f, 0.09f, 0.97f);
  panel->style.set_border(2);
  panel->style.border_color = AMBAR;
  panel->style.set_radius(14);
  panel->style.set_content_margin(18);
  auto& col = panel->add<ui::VBoxContainer>();
  // cartel looks this column up by name to append its second button; renaming it here would break
  // that lookup.
  col.name = "Columna";
  col.separation = 10;
  auto& t = col.add<UI::Etiqueta>(trf("Hay una versión nueva (%s)", {nombre()}), 26, AMBAR, "titulo");
  UI::mayus(t);
  t.autowrap = true;
  t.custom_minimum_size = {ancho, 0};
  auto& a = col.add<UI::Etiqueta>(
      "Descarga la nueva versión para Android e instálala encima de la actual: conservas tu progreso.", 16);
  a.autowrap = true;
  a.custom_minimum_size = {ancho, 0};
  if (std::string n = notas(); !n.empty()) {
    auto& l = col.add<UI::Etiqueta>("", 15, P::CREMA.with_alpha(0.72f));
    l.set_text(n);  // the note as published, not a catalogue key
    l.autowrap = true;
    l.custom_minimum_size = {ancho, 0};
  }
  auto& b = col.add<UI::Boton>("DESCARGAR", true, 20, Vec2{260, 58});
  b.size_flags_h = ui::SIZE_SHRINK_CENTER;
  b.pressed.connect([] { descargar(); });
  return panel;
}

void cartel(ui::Control& padre) {
  if (cartel_mostrado || nueva.empty()) return;
  // Set before anything is built, so a second call cannot stack another notice.
  cartel_mostrado = true;
  auto& capa = menus::capa_modal(padre, "CartelApk", 0.75f);
  auto& caja = static_cast<ui::Control&>(capa.add_child(recuadro(560)));
  auto* col = caja.find_as<ui::Control>("Columna");
  auto& luego = col->add<UI::Boton>("MÁS TARDE", false, 16, Vec2{200, 44});
  luego.size_flags_h = ui::SIZE_SHRINK_CENTER;
  luego.pressed.connect([&capa] { capa.queue_free(); });
  // The task belongs to capa, the parent of caja, so the pointer stays good while it runs.
  capa.spawn([](ui::Control* caja) -> platform::Task<void> {
    co_await platform::loop().next_frame();
    // Measured a frame after the box is added. With all anchors at the centre, a 600x300 minimum
    // gives offsets of -300, -150, 300 and 150.
    Vec2 m = caja->combined_minimum_size();
    caja->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    caja->set_offsets(-m.x * 0.5f, -m.y * 0.5f, m.x * 0.5f, m.y * 0.5f);
    Sonido::play("chime", -6.f, 0.f, 0.0);
  }(&caja));
}

void reiniciar_para_pruebas() {
  nueva = Json::object();
  revisado = false;
  cartel_mostrado = false;
}

}  // namespace AvisoApk
