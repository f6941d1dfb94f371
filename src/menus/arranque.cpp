#include "menus/arranque.h"

#include <ctime>
#include <filesystem>

#include "menus/servicios.h"
#include "platform/core/log.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/net/http.h"
#include "platform/pck/pck.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "red/config.h"
#include "ui_kit/paleta.h"
#include "ui_kit/tactil.h"
#include "ui_kit/ui.h"

namespace menus {

namespace fs = std::filesystem;
namespace json = platform::json;
namespace options = platform::options;
namespace features = platform::features;
using platform::fmt;
using platform::tr;
using platform::trf;

namespace {

void log_arranque(const std::string& s) {
  platform::log("[arranque] ", s);
}

void borrar(const std::string& ruta) {
  std::error_code ec;
  fs::remove(ruta, ec);
}

// Only web pages leave for the browser.
bool es_pagina(const std::string& url) {
  return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

}  // namespace

Arranque::Arranque() : ui::Control("Arranque") {
  set_anchors_preset(ui::Preset::FullRect);
  base = base_descargas();
  escena_siguiente = ESCENA_MENU;
}

void Arranque::ready() {
  spawn(_correr());
}

Task<void> Arranque::_correr() {
  version_base = version_proyecto();
  version_activa = version_base;
  bool android = features::has("android");
  bool empaquetado = features::has("exported") || options::has("--probar-actualizacion");
  // Touch as a mouse: one node under the root that outlives this screen.
  if (android || options::has("--tactil")) {
    auto& raiz = ui::tree().root();
    raiz.call_deferred([&raiz] {
      if (!raiz.find("Tactil")) raiz.add<Tactil>();
    });
  }
  if (android) empaquetado = false;
  if (options::has("--servidor") || features::has("web") || !empaquetado || options::has("--sin-actualizar")) {
    call_deferred([this] { _seguir(); });
    co_return;
  }
  _aplicar_local();
  _construir();
  // The host must be this computer or speak https: nothing else is asked at all.
  if (base.empty() || !Actualizacion::base_permitida(base)) {
    if (!base.empty()) log_arranque("servidor de actualizaciones sin https: " + base);
    call_deferred([this] { _seguir(); });
    co_return;
  }
  co_await _buscar();
}

void Arranque::_aplicar_local() {
  auto r = Actualizacion::leer_registro();
  if (!r || !Actualizacion::mayor(r->version, version_base)) return;
  if (!Actualizacion::nombre_valido(r->archivo) || !platform::paths::exists(Actualizacion::ruta_paquete(r->archivo)))
    return;
  if (_montar(*r)) version_activa = r->version;
}

bool Arranque::_montar(const Actualizacion::Registro& r) {
  // Hashed again before every mount: bytes that changed since the install are never mounted.
  auto ruta = Actualizacion::paquete_intacto(r);
  if (ruta && platform::pck::mount(*ruta)) return true;
  log_arranque(fmt("No se pudo aplicar la actualización %s", {Actualizacion::ruta_paquete(r.archivo)}));
  return false;
}

void Arranque::_construir() {
  auto& fondo = add<ui::ColorRect>();
  fondo.color = P::NOCHE_PROFUNDA;
  fondo.set_anchors_preset(ui::Preset::FullRect);
  fondo.mouse_filter = ui::MouseFilter::Ignore;

  auto& centro = add<ui::CenterContainer>();
  centro.set_anchors_preset(ui::Preset::FullRect);
  centro.mouse_filter = ui::MouseFilter::Ignore;
  auto& col = centro.add<ui::VBoxContainer>();
  col.separation = 18;
  col.alignment = ui::Alignment::Center;
  col.custom_minimum_size = {600, 0};

  if (auto tex = platform::gfx::texture_cache::get(TITULO)) {
    auto& t = col.add<ui::TextureRect>(tex);
    t.stretch = ui::Stretch::KeepAspectCentered;
    t.custom_minimum_size = {600, 128};
    t.mouse_filter = ui::MouseFilter::Ignore;
  } else {
    // Without the title picture, the name in the title font.
    auto& t = col.add<UI::Etiqueta>("LUMAREST", 72, P::ORO, "titulo");
    t.h_align = ui::HAlign::Center;
    t.outline_size = 8;
  }

  auto& e = col.add<UI::Etiqueta>("", 22, P::CREMA, "titulo");
  e.h_align = ui::HAlign::Center;
  e.autowrap = true;
  estado = &e;

  auto& b = col.add<ui::ProgressBar>();
  b.custom_minimum_size = {480, 14};
  b.size_flags_h = ui::SIZE_SHRINK_CENTER;
  b.track = UI::estilo("normal", 7);
  b.fill.bg = P::ORO;
  b.fill.set_radius(7);
  b.hide();
  barra = &b;

  auto& s = col.add<UI::Etiqueta>("", 15, P::CREMA.with_alpha(0.6f));
  s.h_align = ui::HAlign::Center;
  s.autowrap = true;
  s.custom_minimum_size = {560, 0};
  s.size_flags_h = ui::SIZE_SHRINK_CENTER;
  sub = &s;

  auto& fila = col.add<ui::HBoxContainer>();
  fila.separation = 16;
  fila.alignment = ui::Alignment::Center;
  fila.hide();
  botones = &fila;
}

void Arranque::_poner(const std::string& estado_txt, const std::string& sub_txt) {
  if (estado) estado->set_text(estado_txt);
  if (sub) sub->set_text(sub_txt);
}

Task<void> Arranque::_buscar() {
  fase = "buscando";
  _poner(tr("Buscando actualizaciones…"), "");
  platform::net::HttpRequest pedido;
  pedido.url = Actualizacion::url_manifiesto(base, static_cast<std::int64_t>(std::time(nullptr)));
  pedido.timeout = espera_max;
  pedido.max_body = 64u * 1024;
  auto r = co_await platform::net::http_request(std::move(pedido));
  if (!r.started || !r.ok || r.status != 200) {
    _seguir();
    co_return;
  }
  auto m = json::parse(r.body);
  if (!m || !m->is_object() || !Actualizacion::mayor(json::get_str(*m, "version"), version_activa)) {
    _seguir();
    co_return;
  }
  manifiesto = *m;
  // Nothing the manifest says is acted on unless its signature covers all of it.
  if (!Actualizacion::firma_valida(manifiesto, llave)) {
    log_arranque("manifiesto sin firma válida");
    co_await _error(tr("La actualización no pasó la revisión de seguridad y no se instaló."));
    co_return;
  }
  const Json& bm = json::at(manifiesto, "base_minima");
  if (Actualizacion::mayor(bm.is_string() ? bm.get<std::string>() : "0", version_base)) {
    _pedir_juego_completo();
    co_return;
  }
  if (!Actualizacion::nombre_valido(json::get_str(manifiesto, "archivo"))) {
    _seguir();
    co_return;
  }
  co_await _descargar();
}

Task<void> Arranque::_descargar() {
  std::error_code ec;
  fs::create_directories(Actualizacion::ruta_dir(), ec);
  std::string version = json::get_str(manifiesto, "version");
  std::string temporal = Actualizacion::ruta_temporal();
  fase = "descargando";
  _poner(trf("Descargando la versión %s…", {version}), "");
  if (barra) {
    barra->value = 0;
    barra->show();
  }
  platform::net::HttpRequest pedido;
  pedido.url = Actualizacion::sin_barra(base) + "/" + json::get_str(manifiesto, "archivo");
  pedido.timeout = 0;
  pedido.idle_timeout = espera_inactiva;
  pedido.to_file = temporal;
  pedido.max_file = Actualizacion::limite_descarga(manifiesto);
  // The transfer is cancelled with this screen's coroutine, so the callback never outlives it.
  pedido.on_progress = [this](std::uint64_t n) { recibidos = n; };
  recibidos = 0;
  descargando = true;
  set_process(true);
  auto r = co_await platform::net::http_request(std::move(pedido));
  descargando = false;
  if (!r.started) {
    co_await _error(tr("No se pudo empezar la descarga."));
    co_return;
  }
  if (!r.ok || r.status != 200) {
    borrar(temporal);
    if (!r.ok) log_arranque("descarga interrumpida: " + r.error);
    std::string msg = trf("No se pudo descargar la actualización (error %d / %d).", {r.code, static_cast<int>(r.status)});
    co_await _error(std::move(msg));
    co_return;
  }
  co_await _instalar(temporal);
}

Task<void> Arranque::_instalar(std::string temporal) {
  fase = "revisando";
  _poner(tr("Revisando la actualización…"), sub ? sub->text() : "");
  co_await platform::loop().next_frame();  // the line shows before the package is hashed
  if (!Actualizacion::verificar(temporal, manifiesto, llave)) {
    borrar(temporal);
    co_await _error(tr("La actualización no pasó la revisión de seguridad y no se instaló."));
    co_return;
  }
  Actualizacion::Registro nuevo{json::get_str(manifiesto, "version"), json::get_str(manifiesto, "archivo"),
                                json::get_str(manifiesto, "sha256")};
  auto previo = Actualizacion::leer_registro();
  std::error_code ec;
  fs::rename(temporal, Actualizacion::ruta_paquete(nuevo.archivo), ec);
  if (ec) {
    log_arranque("no se pudo mover el paquete: " + ec.message());
    borrar(temporal);
    co_await _error(tr("No se pudo instalar la actualización."));
    co_return;
  }
  if (!Actualizacion::escribir_registro(nuevo)) {
    // The old record stays: its package (or, under the same name, the hash it keeps) decides the
    // next start, which mounts nothing that does not match it.
    log_arranque("no se pudo escribir el registro de la actualización");
    co_await _error(tr("No se pudo instalar la actualización."));
    co_return;
  }
  if (previo && previo->archivo != nuevo.archivo && Actualizacion::nombre_valido(previo->archivo))
    borrar(Actualizacion::ruta_paquete(previo->archivo));
  if (_montar(nuevo)) version_activa = nuevo.version;
  fase = "instalado";
  std::string notas = json::get_str(manifiesto, "notas");
  _poner(trf("¡Actualizado a la versión %s!", {version_activa}), notas);
  if (barra) barra->value = barra->max_value;
  co_await platform::loop().seconds(notas.empty() ? ESPERA_SIN_NOTAS : ESPERA_CON_NOTAS, true);
  _seguir();
}

Task<void> Arranque::_error(std::string mensaje) {
  fase = "error";
  descargando = false;
  _poner(mensaje, tr("Puedes jugar igual; lo intentaremos la próxima vez que abras el juego."));
  if (barra) barra->hide();
  co_await platform::loop().seconds(ESPERA_ERROR, true);
  _seguir();
}

void Arranque::_pedir_juego_completo() {
  fase = "reinstalar";
  _poner(trf("Hay una versión nueva (%s)", {json::get_str(manifiesto, "version")}),
         tr("Esta versión necesita descargar el juego completo otra vez. Mientras tanto puedes seguir jugando "
            "contra la IA."));
  if (!botones) return;
  botones->show();
  auto& bajar = botones->add<UI::Boton>("  DESCARGAR  ", true, 20);
  bajar.pressed.connect([this] {
    std::string url = json::get_str(manifiesto, "descarga");
    if (!es_pagina(url)) url = red::config::PAGINA_DESCARGA();
    ui::os::open_url(url);
  });
  auto& jugar = botones->add<UI::Boton>("  JUGAR AHORA  ", false, 20);
  jugar.pressed.connect([this] { _seguir(); });
}

void Arranque::process(double) {
  if (!descargando || !barra || !sub) return;
  double tam = json::get_num(manifiesto, "tam");
  if (tam <= 0) return;
  barra->value = 100.0 * static_cast<double>(recibidos) / tam;
  sub->set_text(fmt("%.1f / %.1f MB", {static_cast<double>(recibidos) / 1048576.0, tam / 1048576.0}));
}

void Arranque::_seguir() {
  if (entregado_ || !is_inside_tree()) return;
  entregado_ = true;
  Ajustes::aplicar_idioma();
  Ajustes::aplicar_general(destino_ajustes());
  log_arranque(fmt("versión activa: %s (instalada %s)", {version_activa, version_base}));
  descargando = false;
  set_process(false);
  fase = "entregado";
  tree()->change_scene_to(escena_siguiente);
}

}  // namespace menus
