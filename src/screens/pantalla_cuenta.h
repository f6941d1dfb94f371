// The account screen (`pantalla_cuenta`): signing in to the accounts service (password, a new
// account, a password-reset mail, Google or Discord in the system browser), choosing which progress
// to keep on a first sign-in, and, once signed in, the account view (player name, ways of signing
// in, the cloud save, the launch packs, the friend code, redeeming codes, signing out). Everything
// goes through the accounts client `Cuenta`; the screen keeps no data of its own and repaints its
// body whole on every change. A typed password lives only in its field and its request.
//
// Opened by the main menu (`_abrir("cuenta")`, and `_necesita_cuenta` before ranked play and the
// weekend challenge, with `motivo`, `al_entrar` and `cerrar_al_entrar`).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/task.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "ui_kit/ui.h"

namespace screens {

namespace ui = platform::ui;

class PantallaCuenta : public ui::Control {
 public:
  PantallaCuenta();
  std::string motivo;
  std::function<void()> al_entrar;
  bool cerrar_al_entrar = false;

  std::string _modo = "entrar";  // "entrar", "crear" or "olvide"
  bool _ocupado = false;
  ui::Weak<ui::Control> _espera;
  ui::Label* _msg = nullptr;
  ui::VBoxContainer* cuerpo = nullptr;

  void ready() override;
  void _pintar();
  void _decir(const std::string& texto, bool error = true);
  void _esperar(const std::string& texto, std::function<void()> cancelar = {});
  void _quitar_espera();

 private:
  void _pintar_entrar();
  void _pintar_cuenta();
  ui::Control& _columna(ui::Container& padre, const std::string& titulo);
  std::string _texto_nube() const;
  void _revisar_proveedores(std::vector<std::pair<std::string, ui::Weak<ui::Button>>> botones, bool esconder);
  platform::Task<void> _ejecutar(std::function<platform::Task<platform::Json>()> accion, std::string espera);
  platform::Task<void> _oauth(std::string prov);
  void _resultado_entrar(const platform::Json& r);
  void _listo();
  void _elegir_progreso(const platform::Json& nube, std::int64_t rev);
  UI::RaizPantalla* raiz_ = nullptr;
};

}  // namespace screens
