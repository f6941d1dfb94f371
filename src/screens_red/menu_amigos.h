// The friends dock: the hub's social corner. At the lower left a pill shows the friends online
// and a badge for pending requests and unread messages; above it a panel lists received requests,
// friends online with their presence and actions (chat, challenge to a room, watch the match) and
// friends offline with their last-seen time, with a row to add a friend and a search field. The
// same object keeps the conversations (friend chat): one chat window at a time, chat heads beside
// the pill for minimised conversations and unread messages, received challenges as cards, and the
// local history file `chats.json`, bound to the signed-in account and at most 60 entries per
// friend.
//
// The friend list comes from the accounts service; presence, chat, challenges and spectating
// travel over the shared game-server connection, whose message signal the dock listens to (it never
// takes from the client's queue and never opens the connection). Texts from other players (names,
// messages) are shown as plain text, never read as markup.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "screens_red/comun.h"
#include "screens_red/menu_red.h"

namespace pantallas_red {

inline constexpr double CADA_PRESENCIA = 5.0;
inline constexpr double CADA_LISTA = 60.0;
inline constexpr int MAX_CHAT = 60;            // entries kept per friend
inline constexpr int MAX_MENSAJE = 240;        // characters typed in one message
inline constexpr int MAX_CABEZAS = 4;          // minimised conversations kept as heads
inline constexpr std::int64_t VIGENCIA_DESAFIO = 60;  // seconds a received challenge may be accepted
inline constexpr const char* ARCHIVO_CHATS = "chats.json";

// The pill: friends online, and a red badge with requests plus unread messages ("9+" from 10).
class Dock : public ui::Button {
 public:
  Dock();
  int en_linea = 0, solicitudes = 0, mensajes = 0;
  bool abierto = false;
  // The badge's text ("" when there is nothing pending).
  std::string insignia() const;
  void draw(platform::gfx::DrawList& dl) override;
};

class MenuAmigos : public ui::Control {
 public:
  MenuAmigos();
  ~MenuAmigos() override;

  MenuRed menu;

  // ---- state ----
  Json datos = Json::object();      // the friends record of the last good accounts reply
  Json presencia = Json::object();  // the last "amigos_estado" list
  bool espectando = false;          // a spectate request from the dock is pending
  double t_presencia = 0, t_lista = 0;
  std::map<std::string, int> sin_leer;                     // friend id -> unread messages
  std::vector<std::pair<std::int64_t, std::string>> cabezas;  // chat heads, in order
  std::int64_t chat_id = 0;
  std::string chat_nombre;
  Json chats = Json::object();  // friend id -> entries, oldest first

  // ---- called by the hub ----
  void colocar(platform::gfx::Vec2 base, float W, float H);
  void abrir_panel();
  void cerrar_panel();
  void responder(std::int64_t id, bool aceptar);
  void abrir_chat(std::int64_t id, std::string nombre);

  // ---- friend chat ----
  // Appends an entry for a friend (ids of 0 or less store nothing), keeps the last MAX_CHAT and
  // writes the history file.
  void guardar_chat(std::int64_t id, Json entrada);
  void enviar_chat();
  void _al_chat(const Json& m);
  void _al_chat_res(const Json& m);
  void _al_invitacion(const Json& m);
  void minimizar_chat();
  void cerrar_chat();
  void pintar_cabezas();
  void pintar_chat();
  void actualizar_cabecera();
  void aceptar_desafio(const std::string& codigo);

  // ---- friends ----
  platform::Task<void> cargar_lista();
  void pedir_presencia();
  void refrescar();
  void pintar_lista();
  platform::Task<void> agregar(std::string nombre);
  void desafiar(std::int64_t id, const std::string& nombre);
  void espectar(const std::string& codigo, std::int64_t cuenta);
  std::string nombre_de(std::int64_t id) const;
  int total_sin_leer() const;
  bool chat_visible() const;
  bool panel_visible() const;

  // ---- widgets (tests read them) ----
  Dock* pill = nullptr;
  ui::HBoxContainer* fila_cabezas = nullptr;
  ui::PanelContainer* panel = nullptr;
  ui::Control* fila_agregar = nullptr;
  ui::LineEdit* campo_agregar = nullptr;
  ui::Label* aviso = nullptr;
  ui::LineEdit* buscador = nullptr;
  ui::VBoxContainer* lista = nullptr;
  ui::PanelContainer* ventana = nullptr;  // the chat window
  Cara* chat_cara = nullptr;
  ui::Label* chat_titulo = nullptr;
  ui::Label* chat_estado = nullptr;
  ui::Button* chat_desafiar = nullptr;
  ui::ScrollContainer* chat_scroll = nullptr;
  ui::VBoxContainer* conversacion = nullptr;
  ui::LineEdit* entrada = nullptr;

  void enter_tree() override;
  void exit_tree() override;
  void ready() override;
  void process(double dt) override;

 private:
  void _construir_panel();
  void _construir_chat();
  void _recolocar();
  void _al_mensaje(const Json& m);
  void _leer_historial();
  void _escribir_historial();
  void _notar(const std::string& texto, Color col = ROJO_AVISO);
  ui::Control& _fila_amigo(const Json& a, bool en_linea);
  platform::Task<void> _responder(std::int64_t id, bool aceptar);
  platform::Task<void> _bajar_chat();
  platform::gfx::Vec2 base_{24, 0};
  float W_ = 1600, H_ = 900;
  platform::ScopedConnection mensaje_;
};

}  // namespace pantallas_red
