// The playmat screen (`pantalla_playmat`): the playmat drawn under the player's half of the table,
// chosen among the packaged ones or made from a picture of the player's own, and whether online
// rivals' own pictures are shown. The checks, the cut and the file belong to the profile's
// pictures (PerfilUI); this screen picks the file (the desktop's dialog, the browser's picker) and
// hands the decoded picture over. Opened by the profile screen over itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/page.h"
#include "platform/gfx/image.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/label.h"

namespace screens {

namespace ui = platform::ui;

class PantallaPlaymat : public ui::Control {
 public:
  PantallaPlaymat();
  void ready() override;

  ui::VBoxContainer* cuerpo = nullptr;
  ui::Control* vista = nullptr;
  ui::Label* aviso = nullptr;
  std::unique_ptr<ui::FileDialog> dialogo;
  std::unique_ptr<platform::page::Callback> _js_cb;

  // The playmats offered: the packaged ones in order, then "personal" when its file exists.
  static std::vector<std::string> opciones();
  void _pintar();
  void _elegir_archivo();
  void _elegir_web();
  void _archivo_elegido(const std::string& ruta);
  // The browser's answer: the Base64 content and the MIME type.
  void _web_imagen(const std::vector<std::string>& args);
  void _usar_imagen(const std::optional<platform::gfx::Image>& img);

 private:
  ui::Control* bloque_ = nullptr;
};

}  // namespace screens
