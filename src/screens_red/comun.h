// What the online screens share: the game server's address, the shared client node's signals as
// one subscription, taking a handled message off the client's queue, the hello record, the
// friends' presence table, the scene of the match, and the small drawn widgets of the social
// screens (a face with a presence dot, a presence dot, a round icon button).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "red/cliente.h"

namespace pantallas_red {

namespace ui = platform::ui;
using platform::Json;
using platform::gfx::Color;

// The match scene's path (the top-level scene the hand-off leads to).
inline constexpr const char* ESCENA_PARTIDA = "scenes/Main";

// The build's game server, empty when it has none (the screens then use the typed address).
std::string servidor_oficial();
// The address the search and ranked screens use: the official server, else the profile's
// `red_servidor` ("127.0.0.1").
std::string direccion_juego();

// The client node's signals a screen listens to while it is open. Unset handlers are not connected;
// `soltar` (and the destructor) disconnects all of them.
struct Suscripcion {
  std::function<void()> conectado;
  std::function<void(const Json&)> mensaje;
  std::function<void(const std::string&)> cerrado;
  std::function<void(const Json&)> online_cambio;
  std::function<void(const Json&)> salas_cambio;
  void atar(red::RedCliente& c);
  void soltar();
  bool atada() const { return !conexiones_.empty(); }

 private:
  std::vector<platform::ScopedConnection> conexiones_;
};

// Takes a message that a screen handled off the client's queue: the newest queued copy of it (a
// handler runs while its message is the last one queued), so older messages stay for others.
void quitar_de_cola(red::RedCliente& c, const Json& m);

// The hello ("hola") with the player's name, account token and graded-card key; `mazo` is the hello
// deck record. The client node blanks the token and key for servers that may not receive them.
Json hola(const Json& mazo, bool con_llave = true);

// A friend request to the accounts service for the account named `nombre` (not empty): `aviso`
// is what to tell the player (the service's message translated, empty when it sends none), and
// when `ok`, `datos` is the service's new friends record. Without a signed-in account nothing is
// sent.
struct PeticionAmistad {
  bool ok = false;
  std::string aviso;
  Json datos;
};
platform::Task<PeticionAmistad> pedir_amistad(std::string nombre);
// The accounts service's message about a friend request ("Solicitud enviada a Noche.") in the
// player's language, the players' names in it as written: the one asked for and every name of the
// service's friends record `r` ("Noche" stays "Noche", not "Night").
std::string aviso_de_amistad(const Json& r, const std::string& nombre);
// Asks the game server for the presence of the friends in `datos` (the accounts service's friends
// record); nothing when the list is empty.
void pedir_estado_amigos(red::RedCliente& c, const Json& datos);

// A friend's presence from the last "amigos_estado" list (account id as text -> entry).
struct Presencia {
  std::string estado;  // "" offline, "menu", "jugando", "buscando" (another value reads "menu")
  std::string texto;   // as shown
  Color color;
  bool en_linea() const { return !estado.empty(); }
  bool en_menu() const { return estado == "menu"; }
  bool jugando() const { return estado == "jugando"; }
};
Presencia presencia_de(const Json& lista, std::int64_t id);
inline const Color VERDE = Color::rgb8(0x4f, 0xd2, 0x7a);
inline const Color AMBAR = Color::rgb8(0xe8, 0xb0, 0x4a);
inline const Color ROJO_AVISO = Color::rgb8(0xff, 0x8a, 0x7a);

// A dark framed panel under `padre` that grows downward, holding a vertical scroll area and, in it,
// the list that is returned (named `nombre`).
ui::VBoxContainer& lista_en_marco(ui::Control& padre, const std::string& nombre, float separacion = 8);
// The style of the dock's floating windows (its panel and the chat window).
platform::gfx::StyleBox estilo_flotante();

// The local time of a Unix time as "HH:MM" (24 hours).
std::string hora_local(std::int64_t ts);

// A face: a disc whose hue follows from the name, a thin gold ring, the name's first letter in
// capitals, and a presence dot at the lower right when `punto` is visible.
class Cara : public ui::Control {
 public:
  Cara();
  std::string nombre;
  Color punto{0, 0, 0, 0};
  void draw(platform::gfx::DrawList& dl) override;
  // The disc's colour for a name (the same name always gets the same colour).
  static Color tono(const std::string& nombre);
};

// A small filled disc of that colour.
class Punto : public ui::Control {
 public:
  explicit Punto(Color c = Color(1, 1, 1, 0.3f));
  Color col;
  void draw(platform::gfx::DrawList& dl) override;
};

// A round 34 x 34 icon button without focus: "chat", "desafiar" (crossed swords) or "ver" (an eye);
// faint while disabled.
class Mini : public ui::Button {
 public:
  explicit Mini(std::string tipo);
  std::string tipo;
  void draw(platform::gfx::DrawList& dl) override;
};

}  // namespace pantallas_red
