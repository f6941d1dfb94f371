// The main menu (`MenuPrincipal`): the scene every client start lands on after the boot screen,
// and the one the match returns to. Its start-up loads settings, profile, account, sound and music,
// builds the menu and (on a desktop, unless "--menu_viejo") the hub over it when one is
// registered, reopens the path the last match asked for, and starts the cloud sync and the reward
// and gift notices. Every other screen is opened over it by name (`_abrir`) or by a launcher, and
// every match starts from its hand-off fields (match/entrega.h, namespace MainMenu).
//
// The menu interface, called by name by the hub, the friends dock and the screens (they keep the
// menu as `Apertura::menu` or as their parent): `pantalla_abierta`, `_abrir`, `mazo_activo`, the
// launchers (`jugar_solo`, `_buscar_casual`, `_buscar_clasif`, `buscar_torneo`,
// `abrir_clasificatoria`, `abrir_torneo`, `abrir_torres_pantalla`, `_abrir_torres_en_linea`,
// `_abrir_red`), `_aviso_pronto`, `invitar_amigo` and `refrescar`.
//
// The widgets below are the plain arrangement of the menu's entries; each is optional (null when
// not built) so that a dressed layout can replace any of them. Everything that waits (sync,
// notices, the connectivity wait, the invitation countdown) is owned by the menu and ends with it.
// Log lines start with "[menú] ".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "match/entrega.h"
#include "menus/menu_mesa.h"
#include "menus/widgets_menu.h"
#include "menus/pantallas.h"
#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/net/net.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/widgets.h"
#include "ui_kit/ui.h"

class Insignia;
namespace platform {
class Rng;
}
namespace platform::fx {
class ParticlesNode;
}

namespace menus {

class Carrusel;
using platform::Json;
using platform::Task;
namespace ui = platform::ui;

// A play mode of the menu: id, title, icon name, subtitle (titles and subtitles are shown
// translated).
struct Modo {
  const char* id;
  const char* titulo;
  const char* icono;
  const char* subtitulo;
};
inline constexpr std::array<Modo, 5> MODOS{{
    {"rapida", "Partida rápida", "glifo_salas", "en línea"},
    {"clasif", "Clasificatoria", "clasificatoria", "con rango"},
    {"torneo", "Reto", "torres", "del fin de semana"},
    {"torres", "Torres de Desafío", "torres", "8 torres de 8 pisos"},
    {"salas", "Salas", "salas", "con amigos"},
}};

// The weekend-challenge chip's text for an answer of the accounts route "torneo" (empty: no chip).
std::string texto_reto(const Json& r, bool conectado);

class MenuPrincipal : public ui::Control {
 public:
  static constexpr int BAR_H = 92;
  static constexpr float PERFIL_MOVIL_MIN = 220;  // the phone's profile block: avatar and name
  static constexpr double ROTAR_FONDO = 60.0;
  static constexpr double CADA_PREMIOS = 3.0;
  static constexpr double PAUSA_PREMIO = 2.8;
  static constexpr double ESPERA_REGALOS = 2.5;
  static constexpr double CADA_RETO = 300.0;
  static constexpr double ENTRADA = 2.5;
  static constexpr int INVITACION_S = 45;
  static constexpr double ESPERA_CONEXION = 4.0;
  static constexpr double PASO_CONEXION = 0.25;
  static constexpr double PAUSA_PRONTO_MS = 1500;
  static constexpr const char* TITULO_IMG = "assets/ui/titulo.webp";
  static constexpr float ZOOM_FONDO = 1.07f;
  static inline const char* const MOTIVO_CUENTA =
      "La Clasificatoria necesita una cuenta para guardar tu rango. JUGAR, Torres y Salas se pueden jugar sin "
      "cuenta.";
  static inline const char* const MOTIVO_RETO =
      "El Reto del fin de semana necesita una cuenta para guardar tus puntos y entregarte el premio.";
  static inline const char* const TEXTO_TIENDA = "La tienda llegará con las cuentas en línea.";

  MenuPrincipal();
  ~MenuPrincipal() override;

  bool movil = false;
  ui::Weak<ui::Control> hub;
  ui::Weak<ui::Control> pantalla_abierta;
  bool _mostrando_premios = false;
  bool _entrada_lista = false;
  ui::Weak<ui::Control> _cartel_inv;
  double ultimo_aviso = -10000;  // ms of the last coming-soon toast
  // How many times the menu refreshed, and the signal of each refresh (the hub refreshes with it).
  int refrescos = 0;
  platform::Signal<> refrescado;

  // ---- start-up (runs when the scene enters the tree)
  void ready() override;
  Task<void> _sync_cuenta();
  Task<void> _mostrar_premios();
  Task<void> _avisos_regalo();
  // The account gate: false when signed in; else opens the account screen with `motivo`, running
  // `siguiente` after a successful sign-in, and returns true (the caller stops).
  bool _necesita_cuenta(std::function<void()> siguiente, const std::string& motivo = MOTIVO_CUENTA);
  void _poner_hub();
  void _esconder_menu_viejo();

  // ---- hand-off and play dispatch
  Json mazo_activo();
  std::string _modo_actual() const;
  static const Modo& _modo_info(std::string_view id);
  void _jugar();
  void jugar_solo();
  void _buscar_casual(bool clasif = false, bool torneo = false);
  void _buscar_clasif();
  void buscar_torneo();
  void abrir_clasificatoria();
  void abrir_torneo();
  Task<void> _abrir_torres_en_linea();
  void abrir_torres_pantalla();
  void _abrir_red();
  // True (and the notice shown) when the game server did not answer within ESPERA_CONEXION.
  Task<bool> _sin_conexion();
  void _aviso_conexion();
  void empezar_tutorial();

  // ---- navigation, refresh, invitations, the chip
  void _abrir(const std::string& cual);
  void refrescar();
  void _aviso_pronto(ui::Control& b, const std::string& texto);
  void _elegir_mazo();
  void _reparar(const std::string& motivo);
  void _entrada();
  void _conectar_social();
  void invitar_amigo(std::int64_t id, const std::string& nombre);
  void _al_mensaje_menu(const Json& m);
  Task<void> _refrescar_reto();
  // The new-version reaction handed to the phone notice's check.
  void _hay_version_nueva();

  // ---- the look: backgrounds, placement, the bottom row's fills (aspecto.cpp)
  // The background a change shows: the pinned one (`fijado`, when it is one of the menu's
  // backgrounds) or a random one other than `actual`; empty when nothing changes (a tick that picks
  // what is shown already).
  static std::string _elegir_fondo(const std::string& actual, const std::string& fijado, bool inmediato,
                                   platform::Rng& rng);
  void _cambiar_fondo(bool inmediato);
  void _acercar(ui::Control& capa);
  const std::string& bg_actual() const { return fondo_actual_; }
  // Places every widget for the menu's size; nothing below 400 x 300 or for a size that is not finite.
  void _layout();
  void _layout_pc(float W, float H);
  void _layout_movil(float W, float H);
  float _colocar_rango_movil(Rect caja);
  void refrescar_modo();
  void _refrescar_rango();
  void _abrir_popup_modo();
  // Where the mode popup's panel of that height goes over the selector: at least 420 + its margins
  // wide, centred over it, 10 inside the window's sides, its bottom 10 above the selector.
  static platform::gfx::Rect rect_popup_modo(platform::gfx::Rect selector, platform::gfx::Vec2 ventana, float alto);
  static const char* _sub_modo(std::string_view id);
  // The phone's side margin for the safe area's left and right insets.
  static float margen_movil_de(float izq, float der);
  static platform::gfx::TexturePtr _icono_modo(std::string_view id);
  void _refrescar_carrusel(const std::string& adalid);
  // The link file data/enlaces.json: link id to web address (empty when missing or unreadable).
  static Json _enlaces();
  // "mazo" when the profile's `menu_vista` says so, else "vitrina".
  static std::string _vista();
  void _estilo_vista();
  void _llenar_mesa(const Json& mazo);
  void _ver_carta_mesa(int i);
  // The table's tiles for a deck's [card, version] list: all of at most 12 cards, else the first
  // 11 and one tile standing for the rest.
  static std::vector<CartaMesa> tiles_de_mazo(const Json& cartas);

  // ---- the menu's widgets (any may be null)
  ui::Control* fondo_a = nullptr;  // the two stacked background layers (first children)
  ui::Control* fondo_b = nullptr;
  ui::Control* barra_superior = nullptr;
  ui::Control* titulo_img = nullptr;
  ui::Control* bloque_perfil = nullptr;
  ui::Control* pestanas = nullptr;
  ui::Button* chip_reto = nullptr;
  ui::Control* carrusel = nullptr;
  ui::Control* boton_aprende = nullptr;
  ui::Control* iconos_enlaces = nullptr;
  ui::Control* cambio_vista = nullptr;
  ui::Control* accion_mesa = nullptr;
  ui::Control* mesa3d = nullptr;
  ui::Control* caja_rango = nullptr;
  ui::Control* barra_mazo = nullptr;
  ui::Control* selector_modo = nullptr;
  ui::Button* boton_jugar = nullptr;
  ui::Control* etiqueta_version = nullptr;
  ui::Control* carta_adalid = nullptr;
  ui::Control* rejilla_vitrina = nullptr;
  ui::Control* caja_novedades = nullptr;
  ui::Control* caja_enlaces = nullptr;
  ui::Control* caja_modo = nullptr;
  ui::Control* barra_movil = nullptr;  // phone layout: bottom navigation and top bar
  ui::Control* barra_movil_sup = nullptr;
  // Parts the refresh fills.
  UI::Avatar* avatar = nullptr;
  ui::Label* nombre_jugador = nullptr;
  ui::Label* titulo_jugador = nullptr;
  UI::Auras* auras = nullptr;
  ui::Control* marca_misiones = nullptr;
  ui::Control* marca_cuenta = nullptr;
  ui::Label* nombre_mazo = nullptr;
  ui::HBoxContainer* ideales_mazo = nullptr;
  // Adds the parts of the window (the tree's coordinates) that what is drawn over the embers (and
  // the backgrounds under them) covers with no see-through pixel this frame: the hub's news
  // pictures and panels, the showcase table and the menu's own JUGAR.
  void tapas_brasas(std::vector<platform::gfx::Rect>& out) const;
  // The drawn widgets of the look, typed.
  platform::fx::ParticlesNode* brasas = nullptr;
  BotonJugar* jugar_btn = nullptr;
  SelectorModo* modo_sel = nullptr;
  Carrusel* carrusel_menu = nullptr;
  ui::Button* boton_solo = nullptr;  // "CONTRA LA IA", while the build has no search screen
  Insignia* rango_insignia = nullptr;
  ui::Label* rango_nombre = nullptr;
  ui::Label* rango_sub = nullptr;
  BarraRango* rango_barra = nullptr;
  Abanico* mazo_abanico = nullptr;
  // Whose marks tell of a claimable mission and of a signed-in account.
  Pestana* badge_misiones = nullptr;
  Pestana* pestana_cuenta = nullptr;
  NavItem* nav_misiones = nullptr;
  std::vector<NavItem*> nav_items;  // MAZOS, COLECCIÓN, MISIONES, PERFIL
  ui::Weak<ui::Control> _popup_modo;
  MesaMenu* mesa = nullptr;
  std::array<ui::Button*, 2> vista_btns{};  // "vitrina", "mazo"
  std::vector<CartaMesa> _datos_mesa;

  // Every widget of the older layout, by the kind the repair notes name.
  std::vector<std::pair<const char*, ui::Control*>> widgets_menu() const;

 private:
  void _construir();
  void _construir_fondos();
  // Lays a veil of colour c over the backgrounds and the embers (the hub's, under it): it goes into
  // the backgrounds' bands, and the embers, added over them, are dimmed as much as the veil would.
  void _velar_fondo(platform::gfx::Color c);
  std::function<void(platform::gfx::Color)> velar_;
  void _construir_barra();
  void _construir_mazo_bar();
  void _construir_nuevo();
  void _construir_mesa();
  void _construir_movil();
  static float _margen_movil(float W);
  // The screenshot run of "--menushot": the menu and the screens it opens, saved as PNG pictures
  // in the per-user folder ("m_*.png"), then with the hub shown the hub's own ("h_*.png"); then the
  // program ends.
  Task<void> _capturas();
  void _colocar() { _layout(); }
  void _colocar_beta();
  void _colocar_brasas(float W, float H);
  void _poner_marcas();
  void _poner_fondo(ui::Control& capa, const std::string& ruta);
  void _abrir_por_nombre(const std::string& nombre, Apertura a, bool refrescar_al_cerrar);
  // Closes the open screen and opens that one, handed the menu.
  void _en_lugar_de_la_abierta(const std::string& nombre);
  void _enrutar_regreso();
  void _al_evento_ventana(bool tamano);

  platform::net::Pump pump_;
  std::string fondo_actual_;
  bool fondo_en_b_ = false;
  std::vector<platform::ScopedConnection> conexiones_;
  platform::ScopedConnection social_, primer_cuadro_;
};

}  // namespace menus
