// The desktop hub: the client's home screen on a desktop, laid over the main menu by its start-up
// (`_poner_hub`, which builds the screen registered as "hub"). A top bar (logo, tabs, Auras, the
// notification bell, settings, avatar), the news carousel, three shortcut panels, the three timed
// missions as medals, the play-mode picker with JUGAR, and the friends dock at the lower left.
//
// The hub keeps nothing of its own but the profile keys `modo_hub` (its play mode) and
// `version_vista` (the release the player was last told about); everything else is read on each
// refresh from the profile, the missions, the collection, the products and the main menu. It opens
// no screen itself: every action goes through the main menu (`_abrir`, the launchers,
// `_aviso_pronto`). It hides itself while the menu has a screen open.
//
// The bell's notification centre, the toasts of new entries, the weekend-challenge countdown
// entries and the window shown after an update live here too (menus/notificaciones_hub.cpp).
// Layers inside the hub, bottom to top: its widgets and the friends dock, the list (z 40), the
// toasts (z 45), the post-update window (z 50).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "menus/hub_widgets.h"
#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"

namespace menus {

class MenuPrincipal;
class MenuHub;
using platform::Json;

// The friends dock as the hub sees it; the social screens provide it (registrar_muelle_amigos).
class MuelleAmigos : public platform::ui::Control {
 public:
  MuelleAmigos() : platform::ui::Control("MuelleAmigos") {}
  MenuHub* hub = nullptr;
  // Lays the dock out from its base point (the content column's left edge at the window's bottom).
  virtual void colocar(platform::gfx::Vec2 base, float W, float H) = 0;
  virtual void abrir_panel() = 0;
  virtual void abrir_chat(std::int64_t amigo, std::string nombre) = 0;
  virtual void responder(std::int64_t de, bool aceptar) = 0;
};
using FabricaMuelle = std::function<std::unique_ptr<MuelleAmigos>()>;
void registrar_muelle_amigos(FabricaMuelle f);

// Registers the hub as the screen "hub" that the main menu lays over itself on a desktop.
void registrar_hub();

// A play mode of the hub's picker: id, title, icon name, bubble text (texts shown translated).
struct ModoHub {
  const char* id;
  const char* titulo;
  const char* icono;
  const char* globo;
};
inline constexpr std::array<ModoHub, 3> MODOS_HUB{{
    {"rapida", "Partida rápida", "espadas", "En línea contra un rival de tu nivel"},
    {"clasif", "Clasificatoria", "clasificatoria", "Temporada Beta · sube de rango"},
    {"bot", "Contra Bot", "glifo_perfil", "Practica sin presión"},
}};

class MenuHub : public platform::ui::Control {
 public:
  static constexpr float BARRA_H = 70;
  static constexpr double CADA_MISIONES = 30.0;
  static constexpr double ESPERA_VENTANA = 1.2;
  static constexpr double DURA_TOAST = 5.5;
  static constexpr double DURA_SOLICITUD = 12.0;

  MenuHub();
  ~MenuHub() override;

  MenuPrincipal* menu = nullptr;  // set by the opener before the hub enters the window

  std::vector<hub::Pestana*> pestanas;
  platform::ui::Label* auras_lbl = nullptr;
  hub::BotonRedondo* campana = nullptr;
  hub::BotonRedondo* engranaje = nullptr;
  hub::Avatar* avatar = nullptr;
  hub::Noticias* noticias = nullptr;
  std::vector<hub::PanelHub*> paneles;  // collection, decks, inventory
  platform::ui::Label* misiones_titulo = nullptr;
  platform::ui::Label* misiones_sub = nullptr;
  std::vector<hub::MedallaMision*> misiones_box;  // "facil", "media", "dificil"
  std::vector<hub::BotonModo*> modos;             // MODOS_HUB order
  hub::BotonJugar* jugar = nullptr;
  hub::Globo* globo = nullptr;
  MuelleAmigos* amigos = nullptr;  // null when no friends dock is registered
  platform::ui::Weak<platform::ui::Control> lista_notif;
  platform::ui::Weak<platform::ui::Control> filas_notif;  // the list's rows, inside its scroll area
  std::vector<platform::ui::Weak<platform::ui::Control>> _toasts;
  platform::ui::Weak<platform::ui::Control> ventana;       // the post-update window
  platform::ui::Weak<platform::ui::Control> popup_avatar;  // the avatar menu
  double _t_misiones = 0;
  bool revisado = false;  // the version check of this hub ran

  void ready() override;
  void exit_tree() override;
  void process(double dt) override;
  void draw(platform::gfx::DrawList& dl) override;
  // Adds the parts of the window (the tree's coordinates) that the hub covers with no see-through
  // pixel this frame: the news pictures and the shortcut panels' fields.
  void tapas(std::vector<platform::gfx::Rect>& out) const;

  // ---- what it shows
  void refrescar();
  void refrescar_modo();
  std::string _modo() const;
  void _layout();
  void _paneles();
  void _refrescar_misiones();
  void _noticias();

  // ---- what its presses do
  void _tocar_mision(hub::MedallaMision& m);
  void _jugar();
  void _pestana(const std::string& destino, hub::Pestana& p);
  void _menu_avatar();

  // ---- notifications (notificaciones_hub.cpp)
  void _al_notif(const Json& entrada, bool nueva);
  void _contador();
  void _abrir_notifs();
  void _pintar_notifs();
  void _accion_notif(const Json& entrada);
  platform::ui::Control& toast(const Json& entrada);
  void _cerrar_toast(platform::ui::Control* t);
  void _ordenar_toasts();
  platform::Task<void> _revisar_avisos();
  platform::Task<void> _cuentas_regresivas();
  void ventana_actualizacion();

  // The screenshot run ("--menushot"): the hub with unread entries and their toasts, the list open,
  // the avatar menu, a friend request's toast and the post-update window, each handed to `guardar`
  // (which draws the frame and saves it under the given name). The entries it adds to the inbox
  // are taken out again at the end.
  platform::Task<void> capturas(std::function<void(const std::string&)> guardar);

  // ---- pictures
  // "espadas" and "aura" name their own pictures; any other n the first of
  // assets/ui/iconos/<n>.png and assets/ui/iconos/glifo_<n>.png. Null when missing.
  static platform::gfx::TexturePtr icono(std::string_view n);
  static platform::gfx::TexturePtr tex(std::string_view archivo);  // in the hub's folder
  static platform::gfx::TexturePtr _img(std::string_view ruta, std::string_view alterna);

  // ---- rules of the texts
  // Digits grouped by threes with ".", "-" in front of a negative number.
  static std::string _miles(long long n);
  // The shortcut panels' subtitles.
  static std::string texto_coleccion(int propias, int total);
  static std::string texto_mazos(const std::string& nombre, int cartas);
  static std::string texto_inventario(int sobres);
  // A release-note line cut at its first ". " found after 40 and before 170 characters, else
  // whole below 170 characters, else 167 characters and "…".
  static std::string _corto(std::string_view linea);
  // The release-note lines the window shows for a version: the last block of that label, else
  // the first block; at most four.
  static std::vector<std::string> lineas_version(std::string_view version);
  // The challenge entry {titulo, texto} for an accounts reply of "torneo"; none when nothing is
  // to be said (not running and three days or more away, or the start is past).
  static std::optional<std::pair<std::string, std::string>> aviso_reto(const Json& r);

 private:
  platform::ScopedConnection oyente_, refresco_;
  platform::gfx::Vec2 ultimo_tam_{0, 0};
  bool con_capa_ = false;
};

}  // namespace menus
