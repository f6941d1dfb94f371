// The main menu's start-up, its plain arrangement of entries, the backgrounds and the refresh.
#include "menus/main_menu.h"

#include <cmath>
#include <ctime>

#include "engine/mazos.h"
#include "menus/aviso_apk.h"
#include "menus/servicios.h"
#include "platform/core/log.h"
#include "platform/core/options.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "player_data/calif.h"
#include "player_data/cuenta.h"
#include "player_data/misiones.h"
#include "player_data/notificaciones.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "red/version.h"
#include "ui_kit/fondos_lista.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/postfx.h"
#include "ui_kit/sonido.h"

namespace menus {

namespace json = platform::json;
namespace options = platform::options;
using platform::fmt;
using platform::loop;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Vec2;
using platform::gfx::DrawList;

namespace {

constexpr Color ROJO_CHIP = Color::rgb8(0xd6, 0x3a, 0x3a);

// A soft glow: the colour at the centre fading to nothing at radius r (an ellipse of r x r * alto).
void resplandor(DrawList& dl, Vec2 c, float r, float alto, Color col) {
  constexpr int LADOS = 64;
  std::vector<platform::gfx::Vertex> v;
  std::vector<std::uint32_t> idx;
  v.push_back(platform::gfx::Vertex::make(c, platform::gfx::SOLID_UV, col));
  for (int i = 0; i <= LADOS; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / LADOS;
    v.push_back(platform::gfx::Vertex::make(c + Vec2{std::cos(a) * r, std::sin(a) * r * alto}, platform::gfx::SOLID_UV,
                                            col.with_alpha(0)));
    if (i > 0) idx.insert(idx.end(), {0u, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
  }
  dl.triangles(v, idx);
}

// A background layer: the picture covering the window, or, while the picture is not packaged, a
// night gradient with a warm glow behind the title.
class CapaFondo : public ui::Control {
 public:
  CapaFondo() : Control("Fondo") {
    set_anchors_preset(ui::Preset::FullRect);
    mouse_filter = ui::MouseFilter::Ignore;
  }
  platform::gfx::TexturePtr tex;
  void draw(DrawList& dl) override {
    Vec2 s = size();
    if (tex) {
      Vec2 t = tex->size();
      float k = std::max(s.x / std::max(t.x, 1.f), s.y / std::max(t.y, 1.f));
      Vec2 d = t * k;
      dl.texture_rect(tex, {(s - d) * 0.5f, d});
      return;
    }
    Color arriba = P::NOCHE, abajo = P::NOCHE_PROFUNDA;
    std::array<Vec2, 4> pts{Vec2{0, 0}, Vec2{s.x, 0}, s, Vec2{0, s.y}};
    std::array<Color, 4> cols{arriba, arriba, abajo, abajo};
    dl.polygon(pts, cols);
    resplandor(dl, {s.x * 0.5f, s.y * 0.28f}, s.x * 0.42f, 0.7f, P::ORO_MEDIO.with_alpha(0.16f));
    resplandor(dl, {s.x * 0.5f, s.y * 0.62f}, s.x * 0.5f, 0.45f, P::NOCHE_CLARA.with_alpha(0.55f));
  }
};

// Darkens from one edge toward the middle of the window.
class Degradado : public ui::Control {
 public:
  explicit Degradado(bool abajo_) : Control("Degradado"), abajo(abajo_) {
    set_anchors_preset(ui::Preset::FullRect);
    mouse_filter = ui::MouseFilter::Ignore;
  }
  bool abajo;
  void draw(DrawList& dl) override {
    Vec2 s = size();
    float h = s.y * 0.35f;
    Color fuerte = P::NOCHE_PROFUNDA.with_alpha(0.75f), nada = P::NOCHE_PROFUNDA.with_alpha(0);
    float y0 = abajo ? s.y - h : 0, y1 = abajo ? s.y : h;
    Color c0 = abajo ? nada : fuerte, c1 = abajo ? fuerte : nada;
    std::array<Vec2, 4> pts{Vec2{0, y0}, Vec2{s.x, y0}, Vec2{s.x, y1}, Vec2{0, y1}};
    std::array<Color, 4> cols{c0, c0, c1, c1};
    dl.polygon(pts, cols);
  }
};

// A small pill with a text (the red "PRÓXIMAMENTE" chip, the "BETA" badge).
ui::PanelContainer& pastilla(ui::Control& padre, const std::string& texto, Color fondo, int tam) {
  auto& p = padre.add<ui::PanelContainer>();
  p.name = "Pastilla";
  p.mouse_filter = ui::MouseFilter::Ignore;
  p.style.bg = fondo;
  p.style.set_radius(tam * 0.8f);
  p.style.content_left = p.style.content_right = tam * 0.6f;
  p.style.content_top = 1;
  p.style.content_bottom = 2;
  auto& l = p.add<UI::Etiqueta>(texto, tam, Color(1, 1, 1, 1), "titulo");
  l.outline_size = 0;
  return p;
}

// A dot on a control's top-right corner (the missions badge, the account mark).
ui::Control& punto(ui::Control& padre, Color col) {
  auto& d = padre.add<ui::Control>();
  d.name = "Punto";
  d.mouse_filter = ui::MouseFilter::Ignore;
  d.set_anchors_preset(ui::Preset::TopRight);
  d.set_offsets(-14, 4, -4, 14);
  d.on_draw = [col](ui::Control& c, DrawList& dl) {
    dl.circle(c.size() * 0.5f, c.size().x * 0.5f + 1.5f, P::NOCHE_PROFUNDA);
    dl.circle(c.size() * 0.5f, c.size().x * 0.5f, col);
  };
  d.hide();
  return d;
}

const char* pantalla_de_modo(std::string_view modo) {
  if (modo == "clasif") return "clasificatoria";
  if (modo == "torneo") return "torneo";
  if (modo == "torres") return "torres";
  if (modo == "salas") return "red";
  return "busqueda";
}

}  // namespace

MenuPrincipal::MenuPrincipal() : ui::Control("MainMenu") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  movil = Movil::activo();
}

MenuPrincipal::~MenuPrincipal() = default;

void MenuPrincipal::ready() {
  // The server role builds no menu: the program's entry starts the game server before any screen.
  if (options::has("--servidor")) return;
  Ajustes::cargar();
  Ajustes::aplicar_video(&destino_ajustes());
  Perfil::cargar();
  Cuenta::iniciar();
  if (!Cuenta::abrir_url) Cuenta::abrir_url = [](const std::string& u) { return ui::os::open_url(u); };
  Sonido::preparar();
  Sonido::play_music("menu");
  _construir();
  if (movil) Movil::preparar(ui::tree());
  if (!movil && !options::has("--menu_viejo")) _poner_hub();

  conexiones_.emplace_back(ui::tree().size_changed.connect([this] { _al_evento_ventana(true); }));
  if (auto* w = ui::Window::current()) {
    conexiones_.emplace_back(w->focus_gained.connect([this] { _al_evento_ventana(false); }));
    conexiones_.emplace_back(w->resumed.connect([this] { _al_evento_ventana(false); }));
  }
  _colocar();
  refrescar();
  _entrada();
  _enrutar_regreso();
  call_deferred([this] {
    spawn(_avisos_regalo());
    spawn(_sync_cuenta());
  });
  add_timer().start(CADA_PREMIOS, [this] { spawn(_mostrar_premios()); }, true, true);
  // The first frame on screen (start-up time is measured to it).
  primer_cuadro_ = ui::tree().frame_drawn.connect([this] {
    platform::log("[menú] ", fmt("primer cuadro a los %d ms", {static_cast<long long>(platform::ticks_ms())}));
    primer_cuadro_.disconnect();
  });
}

// ---- building

void MenuPrincipal::_construir() {
  _construir_fondos();
  _construir_barra();
  _construir_centro();
  _construir_barra_mazo();
  _conectar_social();
  AvisoApk::revisar(*this, [this] { _hay_version_nueva(); });

  auto& version = add<UI::Etiqueta>(std::string(red::version::MOSTRAR), 13, P::CREMA.with_alpha(0.45f));
  version.set_anchors_preset(ui::Preset::BottomRight);
  version.set_offsets(-220, -30, -16, -10);
  version.h_align = ui::HAlign::Right;
  etiqueta_version = &version;
}

void MenuPrincipal::_construir_fondos() {
  auto& a = add<CapaFondo>();
  auto& b = add<CapaFondo>();
  b.modulate.a = 0;
  fondo_a = &a;
  fondo_b = &b;
  std::string elegido = json::as_str(Perfil::g("vitrina_fondo", ""));
  if (elegido.empty())
    elegido = FondosLista::FONDOS[platform::global_rng().below(static_cast<int>(FondosLista::FONDOS.size()))];
  _poner_fondo(a, elegido);
  add_timer().start(ROTAR_FONDO, [this] { _rotar_fondo(); }, true);
  add<Degradado>(false);
  add<Degradado>(true);
  if (auto* pfx = postfx::poner(*this)) pfx->poner_bloom(0.2f);
}

void MenuPrincipal::_poner_fondo(ui::Control& capa, const std::string& ruta) {
  fondo_actual_ = ruta;
  static_cast<CapaFondo&>(capa).tex = platform::gfx::texture_cache::get(ruta);
}

void MenuPrincipal::_rotar_fondo() {
  if (!fondo_a || !fondo_b) return;
  const auto& lista = FondosLista::FONDOS;
  std::string nuevo = fondo_actual_;
  for (int i = 0; i < 8 && nuevo == fondo_actual_; ++i)
    nuevo = lista[platform::global_rng().below(static_cast<int>(lista.size()))];
  // The hidden layer takes the new picture and fades in over the shown one; then they swap roles.
  ui::Control& entra = fondo_en_b_ ? *fondo_a : *fondo_b;
  ui::Control& sale = fondo_en_b_ ? *fondo_b : *fondo_a;
  _poner_fondo(entra, nuevo);
  move_child(&entra, 1);
  move_child(&sale, 0);
  entra.modulate.a = 0;
  auto tw = create_tween();
  tw->tween_property(entra, &entra.modulate.a, 1.f, 1.2);
  fondo_en_b_ = !fondo_en_b_;
  _reparar("reloj");
}

void MenuPrincipal::_construir_barra() {
  auto& barra = add<ui::PanelContainer>();
  barra.name = "BarraSuperior";
  barra.set_anchors_preset(ui::Preset::TopWide);
  barra.set_offsets(0, 0, 0, BAR_H);
  barra.style.bg = P::NOCHE_PROFUNDA.with_alpha(0.82f);
  barra.style.border_bottom = 2;
  barra.style.border_color = P::ORO_OSCURO;
  barra.style.content_left = 24;
  barra.style.content_right = 24;
  barra.style.content_top = barra.style.content_bottom = 10;
  barra_superior = &barra;
  auto& fila = barra.add<ui::HBoxContainer>();
  fila.separation = 14;

  // The profile block: avatar, name, title and Auras.
  auto& perfil = fila.add<ui::HBoxContainer>();
  perfil.name = "BloquePerfil";
  perfil.separation = 12;
  bloque_perfil = &perfil;
  auto& av = perfil.add<UI::Avatar>();
  av.custom_minimum_size = {68, 68};
  av.size_flags_v = ui::SIZE_SHRINK_CENTER;
  avatar = &av;
  auto& datos = perfil.add<ui::VBoxContainer>();
  datos.separation = 0;
  datos.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auto& nombre = datos.add<UI::Etiqueta>("", 22, P::ORO, "titulo");
  nombre_jugador = &nombre;
  auto& titulo = datos.add<UI::Etiqueta>("", 12, P::ORO_MEDIO, "titulo");
  titulo_jugador = &titulo;
  auto& au = datos.add<UI::Auras>("0", 16);
  auras = &au;

  auto& hueco = fila.add<ui::Control>();
  hueco.size_flags_h = ui::SIZE_EXPAND_FILL;
  hueco.mouse_filter = ui::MouseFilter::Ignore;

  auto& tabs = fila.add<ui::HBoxContainer>();
  tabs.name = "Pestanas";
  tabs.separation = 6;
  tabs.size_flags_v = ui::SIZE_SHRINK_CENTER;
  pestanas = &tabs;
  _entrada_menu(tabs, "MAZOS", "mazos");
  _entrada_menu(tabs, "COLECCIÓN", "coleccion");
  _entrada_menu(tabs, "SOBRES", "sobres");
  auto& mis = _entrada_menu(tabs, "MISIONES", "misiones");
  marca_misiones = &punto(mis, ROJO_CHIP);
  auto& tienda = tabs.add<UI::Boton>("TIENDA", false, 15, Vec2{0, 44});
  tienda.pressed.connect([this, &tienda] { _aviso_pronto(tienda, tr(TEXTO_TIENDA)); });
  _entrada_menu(tabs, "NOVEDADES", "novedades");
  _entrada_menu(tabs, "AJUSTES", "ajustes");
  auto& cuenta = _entrada_menu(tabs, "CUENTA", "cuenta");
  marca_cuenta = &punto(cuenta, Color::rgb8(0x7b, 0xe0, 0x8a));
}

ui::Button& MenuPrincipal::_entrada_menu(ui::Control& padre, const std::string& texto, const std::string& pantalla,
                                         bool primario) {
  auto& b = padre.add<UI::Boton>(texto, primario, primario ? 20 : 15, Vec2{0, 44});
  bool lista = pantalla == "novedades" || hay_pantalla(pantalla);
  if (!lista) {
    // A screen this build does not have yet: marked, and answered with the coming-soon notice.
    auto& chip = pastilla(b, tr("PRÓXIMAMENTE"), ROJO_CHIP, 8);
    chip.set_anchors_preset(ui::Preset::CenterBottom);
    chip.set_offsets(-36, -9, 36, 5);
  }
  b.pressed.connect([this, &b, pantalla, lista] {
    if (lista)
      _abrir(pantalla);
    else
      _aviso_pronto(b, tr("Llegará muy pronto."));
  });
  return b;
}

void MenuPrincipal::_construir_centro() {
  // The title: the packaged picture, or the name in the title font, with the "BETA" badge.
  auto& cab = add<ui::Control>();
  cab.name = "Titulo";
  cab.mouse_filter = ui::MouseFilter::Ignore;
  cab.set_anchors_preset(ui::Preset::CenterTop);
  cab.set_offsets(-300, BAR_H + 28, 300, BAR_H + 28 + 128);
  titulo_img = &cab;
  if (auto tex = platform::gfx::texture_cache::get(TITULO_IMG)) {
    auto& t = cab.add<ui::TextureRect>(tex);
    t.stretch = ui::Stretch::KeepAspectCentered;
    t.set_anchors_preset(ui::Preset::FullRect);
    t.mouse_filter = ui::MouseFilter::Ignore;
  } else {
    auto& t = cab.add<UI::Etiqueta>("LUMAREST", 84, P::ORO, "titulo");
    t.set_anchors_preset(ui::Preset::FullRect);
    t.h_align = ui::HAlign::Center;
    t.v_align = ui::VAlign::Center;
    t.outline_size = 10;
  }
  auto& beta = pastilla(cab, "BETA", ROJO_CHIP, 13);
  beta.name = "Beta";

  // The weekend-challenge chip, shown once the accounts service gives it a text.
  auto& chip = add<UI::Boton>("", false, 14, Vec2{0, 34});
  chip.name = "ChipReto";
  chip.set_anchors_preset(ui::Preset::CenterTop);
  chip.set_offsets(-130, BAR_H + 166, 130, BAR_H + 200);
  chip.hide();
  chip.pressed.connect([this] { abrir_torneo(); });
  chip_reto = &chip;
  spawn(_refrescar_reto());
  add_timer().start(CADA_RETO, [this] { spawn(_refrescar_reto()); }, true, true);

  // The play column: the mode selector, the play button and the other ways into a match.
  auto& col = add<ui::VBoxContainer>();
  col.name = "Juego";
  col.separation = 18;
  col.alignment = ui::Alignment::Center;
  col.set_anchors_preset(ui::Preset::Center);
  col.set_offsets(-470, -110, 470, 250);

  auto& modos = col.add<ui::HBoxContainer>();
  modos.name = "SelectorModo";
  modos.separation = 12;
  modos.alignment = ui::Alignment::Center;
  selector_modo = &modos;
  for (const Modo& m : MODOS) {
    auto& b = modos.add<UI::Boton>("", false, 15, Vec2{172, 92});
    b.name = m.id;
    auto& v = b.add<ui::VBoxContainer>();
    v.set_anchors_preset(ui::Preset::FullRect);
    v.alignment = ui::Alignment::Center;
    v.separation = 2;
    v.mouse_filter = ui::MouseFilter::Ignore;
    auto icono = std::string_view(m.id) == "rapida" ? platform::gfx::texture_cache::get("assets/ui/espadas.png")
                                                     : Movil::icono(m.icono);
    if (icono) {
      auto& t = v.add<ui::TextureRect>(icono);
      t.stretch = ui::Stretch::KeepAspectCentered;
      t.custom_minimum_size = {0, 30};
      t.mouse_filter = ui::MouseFilter::Ignore;
    }
    auto& t = v.add<UI::Etiqueta>(m.titulo, 16, P::CREMA, "titulo");
    t.h_align = ui::HAlign::Center;
    auto& s = v.add<UI::Etiqueta>(m.subtitulo, 12, P::ORO_MEDIO);
    s.h_align = ui::HAlign::Center;
    std::string id = m.id;
    b.pressed.connect([this, id] { _elegir_modo(id); });
    if (!hay_pantalla(pantalla_de_modo(id))) {
      auto& chip_p = pastilla(b, tr("PRÓXIMAMENTE"), ROJO_CHIP, 8);
      chip_p.set_anchors_preset(ui::Preset::CenterTop);
      chip_p.set_offsets(-36, -7, 36, 7);
    }
    botones_modo.emplace_back(id, &b);
  }

  auto& jugar = col.add<UI::Boton>("JUGAR", true, 34, Vec2{340, 84});
  jugar.name = "Jugar";
  jugar.size_flags_h = ui::SIZE_SHRINK_CENTER;
  jugar.tooltip = tr("Buscar partida");
  jugar.pressed.connect([this] { _jugar(); });
  boton_jugar = &jugar;

  auto& otros = col.add<ui::HBoxContainer>();
  otros.separation = 14;
  otros.alignment = ui::Alignment::Center;
  auto& solo = otros.add<UI::Boton>("CONTRA LA IA", false, 18, Vec2{230, 52});
  solo.name = "ContraIA";
  solo.pressed.connect([this] { jugar_solo(); });
  auto& aprende = otros.add<UI::Boton>("APRENDE A JUGAR", false, 18, Vec2{230, 52});
  aprende.name = "Aprende";
  aprende.pressed.connect([this] {
    if (hay_pantalla("aprende"))
      _abrir("aprende");
    else
      empezar_tutorial();  // no learn chooser in this build: its tutorial option directly
  });
  boton_aprende = &aprende;
}

void MenuPrincipal::_construir_barra_mazo() {
  auto& panel = add<UI::PanelOrnado>();
  panel.name = "BarraMazo";
  panel.set_anchors_preset(ui::Preset::BottomLeft);
  panel.set_offsets(24, -150, 444, -24);
  panel.style = UI::estilo("normal", 12);
  panel.style.bg = P::NOCHE_PROFUNDA.with_alpha(0.88f);
  panel.style.content_left = panel.style.content_right = 20;
  panel.style.content_top = panel.style.content_bottom = 12;
  barra_mazo = &panel;
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 6;
  col.add_child(UI::seccion("Mazo activo"));
  auto& fila = col.add<ui::HBoxContainer>();
  fila.separation = 10;
  auto& nombre = fila.add<UI::Etiqueta>("", 24, P::ORO, "titulo");
  nombre.size_flags_h = ui::SIZE_EXPAND_FILL;
  nombre.ellipsis = true;
  nombre_mazo = &nombre;
  auto& cambiar = fila.add<UI::Boton>("CAMBIAR MAZO", false, 14, Vec2{0, 36});
  cambiar.pressed.connect([this] { _elegir_mazo(); });
  auto& ideales = col.add<ui::HBoxContainer>();
  ideales.separation = 8;
  ideales_mazo = &ideales;
}

void MenuPrincipal::_colocar() {
  // The "BETA" badge sits under the drawn title, 2 px above its lower edge (the picture's aspect
  // is 1400 x 299; the name drawn in text stands about 80 px high).
  if (titulo_img) {
    if (auto* beta = titulo_img->find_as<ui::Control>("Beta")) {
      Vec2 s = titulo_img->size();
      bool imagen = platform::gfx::texture_cache::exists(TITULO_IMG);
      float alto = imagen ? std::min(s.y, s.x * 299.f / 1400.f) : 80.f;
      float abajo = s.y * 0.5f + alto * 0.5f - 2.f;
      Vec2 m = beta->combined_minimum_size();
      beta->set_rect({{(s.x - m.x) * 0.5f, abajo - m.y * 0.5f}, m});
    }
  }
  ui::tree().request_layout();
}

void MenuPrincipal::_elegir_modo(const std::string& id) {
  Perfil::s("modo_menu", id);
  _refrescar_modos();
}

void MenuPrincipal::_refrescar_modos() {
  std::string actual = _modo_actual();
  auto activos = UI::estilo("activo", 8);
  for (auto& [id, b] : botones_modo) {
    if (id == actual) {
      b->style_normal = b->style_hover = activos;
    } else {
      b->style_normal = UI::estilo("normal", 8);
      b->style_hover = UI::estilo("hover", 8);
    }
  }
}

std::vector<std::pair<const char*, ui::Control*>> MenuPrincipal::widgets_menu() const {
  return {{"barra superior", barra_superior}, {"título", titulo_img},     {"perfil", bloque_perfil},
          {"pestañas", pestanas},             {"chip del reto", chip_reto}, {"carrusel", carrusel},
          {"aprende", boton_aprende},         {"enlaces", iconos_enlaces}, {"vista", cambio_vista},
          {"acción de mesa", accion_mesa},    {"mesa", mesa3d},             {"rango", caja_rango},
          {"barra de mazo", barra_mazo},      {"modos", selector_modo},     {"jugar", boton_jugar},
          {"versión", etiqueta_version},      {"adalid", carta_adalid},     {"vitrina", rejilla_vitrina},
          {"novedades", caja_novedades},      {"caja de enlaces", caja_enlaces}, {"caja de modo", caja_modo}};
}

// ---- the start-up's waits

Task<void> MenuPrincipal::_sync_cuenta() {
  if (!Cuenta::conectada()) co_return;
  Json r = co_await Cuenta::sincronizar();
  if (!is_inside_tree()) co_return;
  if (json::get_bool(r, "perfil_cambio")) refrescar();
  co_await _mostrar_premios();
}

Task<void> MenuPrincipal::_mostrar_premios() {
  if (marca_cuenta) marca_cuenta->set_visible(Cuenta::conectada());
  if (_mostrando_premios) co_return;
  std::vector<std::string> textos = Cuenta::tomar_premios();
  if (textos.empty()) co_return;
  _mostrando_premios = true;
  refrescar();
  for (const auto& t : textos) {
    if (!is_inside_tree()) co_return;
    Sonido::play("chime");
    UI::aviso(*this, tr(t), P::ORO);
    co_await loop().seconds(PAUSA_PREMIO, true);
  }
  _mostrando_premios = false;
}

Task<void> MenuPrincipal::_avisos_regalo() {
  bool pendientes = !Perfil::lista_de("avisos_regalo").empty();
  if (Calif::mias().empty() && !pendientes) co_return;
  co_await loop().seconds(ESPERA_REGALOS, true);
  if (!is_inside_tree()) co_return;
  if (!pendientes) {
    co_await Calif::sincronizar();
    if (!is_inside_tree()) co_return;
  }
  Json avisos = Calif::tomar_avisos();
  if (!avisos.is_array()) co_return;
  int i = 0;
  for (const Json& a : avisos) {
    UI::aviso_regalo(*this, a, i);
    Notificaciones::agregar(fmt("inter_%d_%s", {static_cast<long long>(std::time(nullptr)), json::get_str(a, "carta")}),
                            "intercambio", tr("¡Canjearon lo que diste!"), Calif::texto_aviso(a));
    ++i;
  }
}

bool MenuPrincipal::_necesita_cuenta(std::function<void()> siguiente, const std::string& motivo) {
  if (Cuenta::conectada()) return false;
  if (auto* p = pantalla_abierta.get()) p->queue_free();
  if (hay_pantalla("cuenta")) {
    Apertura a;
    a.menu = this;
    a.campos = Json{{"motivo", tr(motivo)}, {"cerrar_al_entrar", true}};
    a.accion = std::move(siguiente);
    _abrir_por_nombre("cuenta", std::move(a), true);
  } else {
    // No account screen in this build: the reason is all the player can be told.
    UI::aviso(*this, tr(motivo), ROJO_CHIP);
  }
  return true;
}

void MenuPrincipal::_poner_hub() {
  const Fabrica* f = fabrica_pantalla("hub");
  if (!f) return;  // no hub in this build: the menu's own arrangement stays
  _esconder_menu_viejo();
  auto& velo = add<ui::ColorRect>();
  velo.name = "VeloHub";
  velo.color = Color(0.01f, 0.01f, 0.03f, 0.42f);
  velo.set_anchors_preset(ui::Preset::FullRect);
  velo.mouse_filter = ui::MouseFilter::Ignore;
  Apertura a;
  a.menu = this;
  auto h = (*f)(a);
  if (!h) return;
  h->set_anchors_preset(ui::Preset::FullRect);
  hub = ui::Weak<ui::Control>(&static_cast<ui::Control&>(add_child(std::move(h))));
}

void MenuPrincipal::_esconder_menu_viejo() {
  for (auto& [tipo, w] : widgets_menu()) {
    if (!w) continue;
    w->hide();
    w->process_mode = ui::ProcessMode::Disabled;
  }
}

void MenuPrincipal::_enrutar_regreso() {
  if (MainMenu::abrir_red) {
    MainMenu::abrir_red = false;
    call_deferred([this] {
      const std::string& o = MainMenu::red_origen;
      if (o == "clasif")
        _buscar_clasif();
      else if (o == "torneo")
        abrir_torneo();
      else if (o == "casual")
        _buscar_casual();
      else
        _abrir_red();
    });
  }
  if (MainMenu::abrir_torres) {
    MainMenu::abrir_torres = false;
    call_deferred([this] { abrir_torres_pantalla(); });
  }
}

void MenuPrincipal::_al_evento_ventana(bool tamano) {
  if (!is_inside_tree()) return;
  if (tamano) _colocar();
  if (movil && !tamano) Movil::preparar(ui::tree());
  spawn([](MenuPrincipal* m) -> Task<void> {
    co_await loop().next_frame();
    m->_reparar("ventana");
  }(this));
}

// ---- refresh

void MenuPrincipal::refrescar() {
  ++refrescos;
  Perfil::cargar();
  refrescado.emit();  // the hub's own refresh
  if (avatar) {
    avatar->tex = PerfilUI::tex_avatar("");
    avatar->marco = json::as_str(Perfil::g("marco", "fundador"), "fundador");
  }
  if (nombre_jugador) nombre_jugador->set_text(json::as_str(Perfil::g("nombre", "Jugador"), "Jugador"));
  if (titulo_jugador) titulo_jugador->set_text(platform::utf8_upper(tr(json::as_str(Perfil::g("titulo", "")))));
  if (auras) auras->etiqueta().set_text(std::to_string(Perfil::auras()));
  if (marca_misiones) marca_misiones->set_visible(Misiones::hay_reclamable());
  if (marca_cuenta) marca_cuenta->set_visible(Cuenta::conectada());
  int cobradas = Misiones::tomar_auto();
  if (cobradas > 0) {
    if (auras) auras->etiqueta().set_text(std::to_string(Perfil::auras()));
    UI::aviso(*this, trf("Misiones completadas cobradas automáticamente: +%d Auras", {cobradas}), P::CIAN);
  }
  Json m = mazo_activo();
  MainMenu::chosen_deck = json::get_str(m, "nombre", "Alba");
  if (nombre_mazo) nombre_mazo->set_text(platform::utf8_upper(MainMenu::chosen_deck));
  if (ideales_mazo) {
    for (auto& c : ideales_mazo->children()) c->queue_free();
    for (const auto& ideal : Mazos::ideales_de(json::get_str(m, "adalid"))) {
      auto& med = ideales_mazo->add<UI::Medallon>();
      med.ideal = ideal;
      med.custom_minimum_size = {32, 32};
      auto& l = ideales_mazo->add<UI::Etiqueta>(tr(ideal), 14, P::color_ideal(ideal).lightened(0.35f), "titulo");
      l.size_flags_v = ui::SIZE_SHRINK_CENTER;
    }
  }
  _refrescar_modos();
  _colocar();
  call_deferred([this] { _colocar(); });
}

}  // namespace menus
