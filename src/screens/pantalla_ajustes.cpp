/*
 * Draws a full-screen panel with a rail of section buttons at the left and one scrolling column at
 * the right, and fills that column afresh for the section chosen. ready() builds the frame once;
 * _mostrar repaints the rail, empties the column and runs the section's builder, most of them
 * appending rows through _fila. Controls take their starting state from the Ajustes, Perfil and
 * Calif statics while a section is built, and handlers write Ajustes directly, so no copy of the
 * settings lives here. botones_sec, titulo_sec and contenido point to nodes the tree owns and stay
 * empty until ready() has run.
 */
#include "screens/pantalla_ajustes.h"

#include <algorithm>
#include <string>

#include "menus/main_menu.h"
#include "menus/pantallas.h"
#include "menus/servicios.h"
#include "platform/core/json.h"
#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#include "player_data/calif.h"
#include "player_data/perfil.h"
#include "red/version.h"
#include "screens/controles.h"
#include "screens/nivel.h"
#include "screens/comun.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace screens {

namespace json = platform::json;
using platform::Json;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

// Rail order. Each `clave` must match a branch at the end of _mostrar, or its button opens an
// empty column; `titulo` is kept untranslated and goes through tr() where it is shown.
const std::array<PantallaAjustes::Seccion, 7> PantallaAjustes::SECCIONES = {{{"sonido", "Sonido"},
                                                                               {"imagen", "Imagen"},
                                                                               {"juego", "Juego"},
                                                                               {"idioma", "Idioma"},
                                                                               {"cuenta", "Cuenta"},
                                                                               {"controles", "Controles"},
                                                                               {"enlaces", "Enlaces"}}};

namespace {

bool web() {
  return platform::features::has("web");
}
bool android() {
  return platform::features::has("android");
}

// The width applies to all four sides and the radius to all four corners; callers that want a
// single bar or two round corners change those fields on the returned box afterwards.
StyleBox caja(Color fondo, Color borde, float ancho, float radio) {
  StyleBox s;
  s.bg = fondo;
  s.set_border(ancho).set_radius(radio);
  s.border_color = borde;
  return s;
}
}  // namespace

PantallaAjustes::PantallaAjustes() : ui::Control("PantallaAjustes") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Stop;
}

void PantallaAjustes::ready() {
  // Loaded before any control is built, since the builders read the Ajustes fields directly for
  // their starting state.
  Ajustes::cargar();
  auto& velo = add<Velo>(Color(0.01f, 0.01f, 0.03f, 0.9f));
  velo.set_anchors_preset(ui::Preset::FullRect);
  auto& panel = add<UI::PanelOrnado>();
  panel.set_anchors_preset(ui::Preset::FullRect);
  Vec2 m = UI::margen_pantalla({90, 44});
  panel.set_offsets(m.x, m.y, -m.x, -m.y);
  panel.style = caja(Color(0.035f, 0.04f, 0.09f, 0.97f), P::ORO_MEDIO, 3, 6);
  panel.style.shadow_color = Color(0, 0, 0, 0.6f);
  panel.style.shadow_size = 30;
  panel.style.set_content_margin(22);
  auto& fila = panel.add<ui::HBoxContainer>();
  fila.separation = 22;

  // The rail.
  auto& riel = fila.add<ui::VBoxContainer>();
  riel.name = "Riel";
  riel.separation = 8;
  riel.set_custom_minimum_size({230, 0});
  auto& t = riel.add<UI::Etiqueta>("Ajustes", 30, P::ORO, "titulo");
  UI::mayus(t);
  auto& v = riel.add<UI::Etiqueta>("", 13, P::CREMA.with_alpha(0.5f));
  v.set_text(std::string(red::version::MOSTRAR));
  riel.add<UI::Separador>();
  for (const Seccion& s : SECCIONES) {
    auto& b = riel.add<ui::Button>();
    b.name = std::string("Sec_") + s.clave;
    // tr comes before utf8_upper so that the lookup sees the text as SECCIONES writes it;
    // upper-casing first would ask for a different key.
    b.set_text(platform::utf8_upper(tr(s.titulo)));
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.font = P::titulo();
    b.font_size = 16;
    b.alignment = ui::HAlign::Left;
    b.set_custom_minimum_size({0, 40});
    std::string clave = s.clave;
    b.pressed.connect([this, clave] {
      Sonido::play("ui_click");
      _mostrar(clave);
    });
    botones_sec[clave] = &b;
  }
  // An empty stretch that takes up the spare height, pushing the quit button to the foot of the
  // rail.
  auto& hueco = riel.add<ui::Control>();
  hueco.size_flags_v = ui::SIZE_EXPAND_FILL;
  hueco.mouse_filter = ui::MouseFilter::Ignore;
  if (!web()) {
    auto& salir = UI::poner(riel, UI::boton("SALIR DEL JUEGO", false, 15, {0, 40}));
    salir.name = "Salir";
    salir.pressed.connect([] { platform::Loop::get().quit(0); });
  }

  // The content area.
  auto& area = fila.add<ui::VBoxContainer>();
  area.size_flags_h = ui::SIZE_EXPAND_FILL;
  area.separation = 10;
  auto& cab = area.add<ui::HBoxContainer>();
  cab.separation = 14;
  auto& ts = cab.add<UI::Etiqueta>("", 28, P::ORO, "titulo");
  ts.name = "TituloSeccion";
  ts.uppercase = true;
  ts.size_flags_h = ui::SIZE_EXPAND_FILL;
  ts.v_align = ui::VAlign::Center;
  titulo_sec = &ts;
  auto& cerrar = cab.add<UI::BotonCerrar>();
  cerrar.size_flags_v = ui::SIZE_SHRINK_CENTER;
  cerrar.pressed.connect([this] {
    Sonido::play("ui_click");
    queue_free();
  });
  area.add<UI::Separador>();
  auto& scroll = area.add<ui::ScrollContainer>();
  scroll.horizontal = false;
  scroll.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& c = scroll.add<ui::VBoxContainer>();
  c.name = "Contenido";
  c.separation = 8;
  c.size_flags_h = ui::SIZE_EXPAND_FILL;
  contenido = &c;

  // Has to come once the rail, the heading and the column exist, because _mostrar paints all
  // three. The screen therefore opens on sound whatever `actual` held before.
  _mostrar("sonido");
  modulate.a = 0;
  create_tween()->tween_property(&modulate.a, 1.f, 0.2);
}

// Also serves to rebuild the section on show, as _recargar_menu does. A key outside SECCIONES
// leaves every rail button unlit, the old heading in place and the column empty.
void PantallaAjustes::_mostrar(const std::string& clave) {
  actual = clave;
  for (auto& [k, b] : botones_sec) {
    bool si = k == clave;
    StyleBox normal = si ? caja(P::ORO, P::ORO, 0, 6) : caja(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 6);
    StyleBox encima = si ? normal : caja(P::ORO.with_alpha(0.1f), P::ORO, 0, 6);
    if (!si) encima.border_left = 3;
    for (StyleBox* s : {&normal, &encima}) {
      s->content_left = 14;
      s->content_right = 10;
    }
    b->style_normal = normal;
    b->style_hover = b->style_pressed = encima;
    b->font_color = si ? P::NOCHE : P::CREMA;
    b->font_hover_color = b->font_pressed_color = si ? P::NOCHE : P::ORO;
  }
  for (const Seccion& s : SECCIONES)
    if (clave == s.clave && titulo_sec) titulo_sec->set_text(tr(s.titulo));
  // Before ready() there is no column: the call has then only recorded `actual`.
  if (!contenido) return;
  // Builders only append, so without this the new section would be stacked under the old one.
  for (auto& ch : contenido->children()) ch->queue_free();
  if (clave == "sonido") _sonido();
  else if (clave == "imagen") _imagen();
  else if (clave == "juego") _juego();
  else if (clave == "idioma") _idioma();
  else if (clave == "cuenta") _cuenta();
  else if (clave == "controles") controles::llenar(*contenido, 15);
  else if (clave == "enlaces") _enlaces();
}

// ---- Rows

ui::Control& PantallaAjustes::_fila(std::string_view titulo, std::string_view subtitulo, std::unique_ptr<ui::Control> control) {
  // Rows append to `contenido`, so the order of calls is the order on screen. An empty subtitle
  // adds no label and a null control leaves the right side bare. The nesting is a fixed contract:
  // the panel's first child is the horizontal box, whose first child is the text column, and
  // _enlaces reaches that column by those positions.
  auto& f = contenido->add<ui::PanelContainer>();
  f.name = "Fila";
  f.style = caja(Color(1, 1, 1, 0.035f), P::ORO_MEDIO, 0, 6);
  f.style.border_left = 3;
  f.style.content_left = 16;
  f.style.content_right = 14;
  f.style.content_top = f.style.content_bottom = 10;
  auto& h = f.add<ui::HBoxContainer>();
  h.separation = 18;
  auto& textos = h.add<ui::VBoxContainer>();
  textos.separation = 2;
  textos.size_flags_h = ui::SIZE_EXPAND_FILL;
  textos.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auto& t = textos.add<UI::Etiqueta>(titulo, 16, P::CREMA, "titulo");
  t.name = "Titulo";
  t.uppercase = true;
  if (!subtitulo.empty()) {
    auto& s = textos.add<UI::Etiqueta>(subtitulo, 13, P::CREMA.with_alpha(0.55f));
    s.name = "Subtitulo";
    s.set_autowrap(true);
  }
  if (control) {
    control->size_flags_v = ui::SIZE_SHRINK_CENTER;
    h.add_child(std::move(control));
  }
  return f;
}

void PantallaAjustes::_subtitulo(std::string_view texto) {
  UI::poner(*contenido, UI::seccion(texto));
}

// Builds the buttons, paints the chosen one, then connects the presses, so building calls nothing
// back. `elegido` is an index into `opciones`; a value outside the range would leave no button
// gold, which is why callers clamp stored numbers. The minimum width is per button: three at 100
// make a row of at least 300.
std::unique_ptr<ui::Control> PantallaAjustes::_segmentos(const std::vector<std::string>& opciones, int elegido,
                                                          std::function<void(int)> cambio, float ancho) {
  auto fila = std::make_unique<ui::HBoxContainer>();
  fila->name = "Segmentos";
  fila->separation = 0;
  std::vector<ui::Button*> botones;
  int n = static_cast<int>(opciones.size());
  for (int i = 0; i < n; ++i) {
    auto& b = fila->add<ui::Button>();
    b.name = "Segmento";
    b.set_text(tr(opciones[std::size_t(i)]));
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.font = P::titulo();
    b.font_size = 14;
    b.set_custom_minimum_size({ancho, 38});
    botones.push_back(&b);
  }
  // Holds copies of the button pointers because it outlives this function inside the press
  // handlers; the buttons that keep those handlers belong to the same row. Each call restyles the
  // whole row, which is how the earlier choice loses its gold.
  auto pintar = [botones](int sel) {
    int n = static_cast<int>(botones.size());
    for (int i = 0; i < n; ++i) {
      bool si = i == sel;
      StyleBox s = caja(si ? P::ORO : Color(0.07f, 0.08f, 0.15f, 1), P::ORO_MEDIO, 1.5f, 0);
      // Only the outer corners are round, so the buttons read as one bar; with a single option
      // both conditions hold and all four corners are round.
      if (i == 0) s.radius_tl = s.radius_bl = 8;
      if (i == n - 1) s.radius_tr = s.radius_br = 8;
      ui::Button* b = botones[std::size_t(i)];
      b->style_normal = b->style_hover = b->style_pressed = s;
      b->font_color = si ? P::NOCHE : P::CREMA;
      b->font_hover_color = b->font_pressed_color = si ? P::NOCHE : P::ORO;
    }
  };
  pintar(elegido);
  // The paint comes before the callback, since the callback may lead to the section or the whole
  // menu being rebuilt.
  for (int i = 0; i < n; ++i)
    botones[std::size_t(i)]->pressed.connect([i, pintar, cambio] {
      Sonido::play("ui_click");
      pintar(i);
      cambio(i);
    });
  return fila;
}

std::unique_ptr<ui::Control> PantallaAjustes::_no_si(bool valor, std::function<void(bool)> cambio) {
  // Index 1 is SÍ, so true maps to 1 on the way in and `i == 1` gives the bool back on the way
  // out.
  return _segmentos({"NO", "SÍ"}, valor ? 1 : 0, [cambio](int i) { cambio(i == 1); }, 70);
}

std::unique_ptr<ui::Control> PantallaAjustes::_barra(int nivel, std::function<void(int)> cambio) {
  auto fila = std::make_unique<ui::HBoxContainer>();
  fila->name = "Barra";
  fila->separation = 14;
  auto& sl = barra_de_nivel(*fila, nivel, 24, std::move(cambio));
  sl.set_custom_minimum_size({240, 24});
  return fila;
}

// ---- Sections

void PantallaAjustes::_sonido() {
  _subtitulo("Música");
  _fila("Música", "Menú principal y partidas (una canción al azar por partida)", _no_si(Ajustes::musica_activa, [](bool v) {
          Ajustes::musica_activa = v;
          Ajustes::guardar();
          Sonido::actualizar_musica();
        }));
  _fila("Volumen de la música", "Del 1 al 10", _barra(Ajustes::musica_nivel, [](int n) {
          Ajustes::musica_nivel = n;
          Sonido::actualizar_musica();
        }));
  _subtitulo("Efectos");
  _fila("Efectos de sonido", "Golpes, cartas, magia y avisos", _no_si(Ajustes::sonido_activo, [](bool v) {
          Ajustes::sonido_activo = v;
          Sonido::actualizar_ambiente();
          Ajustes::guardar();
          Sonido::play("chime");
        }));
  _fila("Volumen de los efectos", "Suena al moverlo", _barra(Ajustes::volumen_nivel, [](int n) {
          Ajustes::volumen_nivel = n;
          Sonido::actualizar_ambiente();
          Sonido::play("chime", 0.f, 0.f, 0.09);
        }));
  _fila("Voz del anunciador", "Canta la rareza de la carta especial al abrir sobres", _no_si(Ajustes::voz_activa, [](bool v) {
          Ajustes::voz_activa = v;
          Ajustes::guardar();
        }));
  _fila("Voces de las cartas", "Cada personaje dice una frase al entrar al Campo y otra al caer",
        _no_si(Ajustes::voces_cartas, [](bool v) {
          Ajustes::voces_cartas = v;
          Ajustes::guardar();
        }));
  _fila("Volumen de las voces", "Todas las cartas suenan igual de fuerte · Suena al moverlo",
        _barra(Ajustes::voces_nivel, [](int n) {
          // The bar calls back on each change during a drag, so each new level runs both the save
          // and the voice test, with the level already stored.
          Ajustes::voces_nivel = n;
          Ajustes::guardar();
          Sonido::probar_voz();
        }));
  _fila("Silenciar en segundo plano", "Sin sonido mientras usas otra ventana", _no_si(Ajustes::silenciar_fondo, [](bool v) {
          Ajustes::silenciar_fondo = v;
          Ajustes::guardar();
        }));
  auto& probar = UI::poner(*contenido, UI::boton("Probar sonido", false, 15, {220, 40}));
  probar.name = "ProbarSonido";
  probar.size_flags_h = ui::SIZE_SHRINK_BEGIN;
  probar.pressed.connect([] { Sonido::play("clash", 0.f, 0.f, 0.0); });
}

void PantallaAjustes::_imagen() {
  if (!web() && !android())
    _fila("Pantalla", "Ventana o pantalla completa", _segmentos({"VENTANA", "COMPLETA"}, Ajustes::pantalla_completa ? 1 : 0, [](int i) {
            Ajustes::pantalla_completa = i == 1;
            Ajustes::guardar();
            Ajustes::aplicar_video(&menus::destino_ajustes());
          }, 120));
  _fila("Efectos visuales", "Reducidos: sin partículas ni destellos",
        _segmentos({"REDUCIDOS", "COMPLETOS"}, Ajustes::efectos_completos ? 1 : 0, [](int i) {
          Ajustes::efectos_completos = i == 1;
          Ajustes::guardar();
        }, 120));
  _fila("Temblores y destellos", "Apágalo para quitar los temblores de pantalla y suavizar los destellos fuertes",
        _no_si(Ajustes::temblor, [](bool v) {
          Ajustes::temblor = v;
          Ajustes::guardar();
        }));
  // The field holds the segment index itself, so a stored number out of range is clamped to light
  // a real button: 5 would show as 1, NÍTIDA. The clamp affects the display only; the field
  // changes on a press.
  _fila("Nitidez de las cartas", "Nítida: más detalle · Suave: sin parpadeos al achicar",
        _segmentos({"SUAVE", "NÍTIDA"}, std::clamp(Ajustes::nitidez, 0, 1), [](int i) {
          Ajustes::nitidez = i;
          Ajustes::guardar();
          Ajustes::aplicar_video(&menus::destino_ajustes());
        }, 110));
  _fila("Suavizado de bordes", "Bordes de las cartas giradas sin dientes",
        _segmentos({"NO", "2x", "4x"}, std::clamp(Ajustes::suavizado, 0, 2), [](int i) {
          Ajustes::suavizado = i;
          Ajustes::guardar();
          Ajustes::aplicar_video(&menus::destino_ajustes());
        }, 70));
  // Ajustes::fps is a position in this list, not a frame rate: 2 stands for 120 and 3 for MÁX.
  // Reordering the labels would change the meaning of settings already saved.
  _fila("Cuadros por segundo", "Menos cuadros gastan menos batería",
        _segmentos({"30", "60", "120", "MÁX"}, std::clamp(Ajustes::fps, 0, 3), [](int i) {
          Ajustes::fps = i;
          Ajustes::guardar();
          Ajustes::aplicar_general(menus::destino_ajustes());
        }, 70));
  _fila("Mostrar FPS", "Muestra en una esquina cuántos cuadros por segundo dibuja el juego",
        _no_si(Ajustes::mostrar_fps, [](bool v) {
          Ajustes::mostrar_fps = v;
          Ajustes::guardar();
          Ajustes::aplicar_general(menus::destino_ajustes());
        }));
  if (!web())
    _fila("Sincronía vertical (VSync)", "Evita cortes en la imagen", _no_si(Ajustes::vsync, [](bool v) {
            Ajustes::vsync = v;
            Ajustes::guardar();
            Ajustes::aplicar_general(menus::destino_ajustes());
          }));
}

void PantallaAjustes::_juego() {
  _fila("Velocidad de las animaciones", "En la partida (también se cambia en el engranaje de la mesa)",
        _segmentos({"LENTA", "NORMAL", "RÁPIDA"}, std::clamp(Ajustes::velocidad, 0, 2), [](int i) {
          Ajustes::velocidad = i;
          Ajustes::guardar();
        }, 100));
  // The order is the reverse of the on/off rows: index 0 is dragging, so true maps to 0 and a
  // press on CON VENTANAS, index 1, stores false.
  _fila("Defender", "Arrastrando tus cartas a la Zona de Batalla, o eligiendo en una ventana",
        _segmentos({"ARRASTRANDO", "CON VENTANAS"}, Ajustes::defensa_arrastrando ? 0 : 1, [](int i) {
          Ajustes::defensa_arrastrando = i == 0;
          Ajustes::guardar();
        }, 140));
}

void PantallaAjustes::_idioma() {
  std::vector<std::string> nombres;
  // Stays at 0, the first language, when the active code is not in IDIOMAS.
  int elegido = 0;
  std::string activo = Ajustes::idioma_activo();
  for (std::size_t i = 0; i < Ajustes::IDIOMAS.size(); ++i) {
    nombres.push_back(Ajustes::IDIOMAS[i].second);
    if (Ajustes::IDIOMAS[i].first == activo) elegido = static_cast<int>(i);
  }
  // The names were pushed in the order of IDIOMAS, so a segment's index finds its language code
  // again. The reload is deferred because it can destroy the very button whose press is being
  // handled, along with the handler and its captures.
  auto seg = _segmentos(nombres, elegido, [this](int i) {
    Ajustes::idioma = Ajustes::IDIOMAS[std::size_t(i)].first;
    Ajustes::guardar();
    Ajustes::aplicar_idioma();
    call_deferred([this] { _recargar_menu(); });
  }, 120);
  // The languages' own names, never translated.
  auto* s = seg.get();
  // Child i of the row is segment i, since _segmentos adds nothing but its buttons. Setting the
  // texts again undoes the tr() applied there.
  for (std::size_t i = 0; i < nombres.size(); ++i)
    if (auto* b = dynamic_cast<ui::Button*>(s->child(static_cast<int>(i)))) b->set_text(nombres[i]);
  _fila("Idioma del juego", "Menús, botones, avisos y textos de las cartas. Las imágenes de las cartas siguen en español.",
        std::move(seg));
}

// The reload is kept for the main menu; under any other current scene the screen stays open and
// only the language section is built again.
void PantallaAjustes::_recargar_menu() {
  if (dynamic_cast<menus::MenuPrincipal*>(ui::tree().current_scene())) {
    ui::tree().reload_current_scene();
    return;
  }
  _mostrar("idioma");
}

void PantallaAjustes::_cuenta() {
  Perfil::cargar();
  auto nombre = std::make_unique<UI::Etiqueta>("", 18, P::ORO, "titulo");
  nombre->set_text(json::as_str(Perfil::g("nombre", "Jugador"), "Jugador"));
  _fila("Nombre", "Se cambia en tu Perfil", std::move(nombre));

  auto id = std::make_unique<ui::HBoxContainer>();
  id->separation = 12;
  auto& texto_id = id->add<UI::Etiqueta>("", 15, P::CREMA, "numero");
  texto_id.name = "IdPublico";
  std::string pub = Calif::id_publico();
  texto_id.set_text(pub);
  texto_id.v_align = ui::VAlign::Center;
  auto& copiar = UI::poner(*id, UI::boton("COPIAR", false, 14, {110, 36}));
  copiar.name = "Copiar";
  copiar.pressed.connect([this, pub] {
    ui::os::set_clipboard(pub);
    UI::aviso(*this, "ID copiado");
  });
  _fila("ID de jugador", "Identifica a tus cartas calificadas. Tu llave secreta nunca se muestra.", std::move(id));

  int n = static_cast<int>(Calif::mias().size());
  auto ver = UI::boton("", true, 15, {140, 40});
  ver->name = "VerColeccion";
  ver->set_text(trf("VER (%d)", {std::to_string(n)}));
  // The collection screen opens over this one, as its child, so closing it comes back here.
  const menus::Fabrica* f = menus::fabrica_pantalla("coleccion");
  ver->set_disabled(f == nullptr);
  // Looks the factory up again at press time instead of keeping the pointer, and adds nothing when
  // the factory returns null. `a.menu` is this screen's parent if that is the main menu, otherwise
  // null.
  ver->pressed.connect([this] {
    const menus::Fabrica* fab = menus::fabrica_pantalla("coleccion");
    if (!fab) return;
    menus::Apertura a;
    a.menu = dynamic_cast<menus::MenuPrincipal*>(parent());
    if (auto p = (*fab)(a)) {
      p->set_anchors_preset(ui::Preset::FullRect);
      add_child(std::move(p));
    }
  });
  _fila("Colección", "Tus cartas de sobres y misiones: califícalas, regálalas y verifica códigos", std::move(ver));

  auto auras = UI::auras(std::to_string(Perfil::auras()), 18);
  _fila("Auras", "Se ganan jugando partidas y misiones", std::move(auras));
  auto& nota = contenido->add<UI::Etiqueta>(
      "Tu progreso se guarda en este equipo. Las cuentas con correo llegarán más adelante.", 13, P::CREMA.with_alpha(0.5f));
  nota.name = "Nota";
  nota.set_autowrap(true);
}

void PantallaAjustes::_enlaces() {
  // Stays at its default when the resource cannot be read, does not parse or holds something other
  // than an object.
  Json enlaces;
  if (auto t = platform::paths::read_resource(ENLACES))
    if (auto j = json::parse(*t); j && j->is_object()) enlaces = *j;
  // This row's button asks the main menu to open the chooser, so the row appears only when that
  // menu is this screen's parent.
  if (auto* menu = dynamic_cast<menus::MenuPrincipal*>(parent())) {
    auto abrir = UI::boton("ABRIR", false, 14, {120, 38});
    abrir->name = "AbrirAprende";
    // The handler holds a weak reference and checks it, so a press after the menu is gone does
    // nothing.
    ui::Weak<menus::MenuPrincipal> w(menu);
    abrir->pressed.connect([w] {
      if (w.alive()) w->_abrir("aprende");
    });
    _fila("Aprende a jugar", "Tutorial guiado y reglas del juego", std::move(abrir));
  }
  struct Enlace {
    const char* clave;
    const char* titulo;
  };
  for (const Enlace& e : {Enlace{"web", "Página web"}, Enlace{"discord", "Discord"}}) {
    std::string url = json::get_str(enlaces, e.clave);
    if (url.empty()) continue;
    std::string sub;
    if (std::string(e.clave) == "web") {
      // The scheme has to go first: its "://" contains slashes, so cutting at the first '/'
      // straight away would leave only the scheme and a colon. Skipping 3 characters passes "://",
      // and the second cut then drops the path. A text without either mark is kept whole.
      std::string host = url;
      if (auto p = host.find("://"); p != std::string::npos) host = host.substr(p + 3);
      if (auto p = host.find('/'); p != std::string::npos) host = host.substr(0, p);
      sub = host + tr(": novedades, galería y constructor de mazos");
    } else {
      sub = tr("La comunidad de Lumarest");
    }
    auto abrir = UI::boton("ABRIR", false, 14, {120, 38});
    abrir->name = std::string("Abrir_") + e.clave;
    abrir->pressed.connect([url] { ui::os::open_url(url); });
    // The empty subtitle keeps _fila from adding its own label; the one built below takes its
    // place in the text column.
    auto& f = _fila(e.titulo, "", std::move(abrir));
    // The subtitle is a filled text: shown as it stands.
    auto* textos = f.child(0)->child(0);
    auto& s = textos->add<UI::Etiqueta>("", 13, P::CREMA.with_alpha(0.55f));
    s.name = "Subtitulo";
    s.set_text(sub);
    s.set_autowrap(true);
  }
  auto& credito = contenido->add<UI::Etiqueta>(
      "Lumarest TCG · Quelmora. Hecho con cariño por su equipo; las cartas, los mazos de las torres y las historias "
      "son de la casa.",
      13, P::CREMA.with_alpha(0.45f));
  credito.name = "Credito";
  credito.set_autowrap(true);
}

}  // namespace screens
