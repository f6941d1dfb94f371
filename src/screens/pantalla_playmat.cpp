/*
 * Lets the player switch between playmats or bring in a picture, then saves the choice in the
 * profile. ready() builds the frame once; _pintar() fills it with one block and is called again
 * after each change, so the marks and previews come from the stored profile and not from widget
 * state. Both ways of picking a file, the desktop dialog and the browser script, end in
 * _usar_imagen(), the one place that saves a picture and reports the result. Their answers arrive
 * later, so they hold the screen through a weak reference.
 */
#include "screens/pantalla_playmat.h"

#include <string>
#include <utility>

#include "platform/core/crypto.h"
#include "platform/core/json.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/stylebox.h"
#include "platform/ui/button.h"
#include "platform/ui/widgets.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace screens {

using platform::Json;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Vec2;

namespace {

// The page function that opens the browser's picker and answers with the Base64 content and the
// MIME type of the chosen file.
constexpr const char* SCRIPT_WEB = R"JS(
window._lumarestElegirImagen = function (cb) {
  var input = document.createElement('input');
  input.type = 'file';
  input.accept = 'image/png,image/jpeg,image/webp';
  input.onchange = function () {
    var f = input.files && input.files[0];
    if (!f) return;
    var r = new FileReader();
    r.onload = function () {
      var url = String(r.result);
      cb(url.substring(url.indexOf(',') + 1), f.type);
    };
    r.readAsDataURL(f);
  };
  input.click();
};
)JS";

}  // namespace

PantallaPlaymat::PantallaPlaymat() : ui::Control("PantallaPlaymat") {
  set_anchors_preset(ui::Preset::FullRect);
  // Stops the mouse over the full rectangle, so clicks do not fall through to the screen below.
  mouse_filter = ui::MouseFilter::Stop;
}

// The file is looked up on every call, so the repaint after a first upload already shows the extra
// choice.
std::vector<std::string> PantallaPlaymat::opciones() {
  std::vector<std::string> v;
  for (const auto& p : Perfil::PLAYMATS) v.push_back(p.first);
  if (platform::paths::exists(platform::paths::user(Perfil::PLAYMAT_PERSONAL))) v.push_back("personal");
  return v;
}

void PantallaPlaymat::ready() {
  UI::Pantalla p = UI::pantalla(*this, "Tu playmat", {150, 50});
  p.cerrar->pressed.connect([this] {
    Sonido::play("ui_click");
    queue_free();
  });
  // Must be set before _pintar(), which returns at once while it is null.
  cuerpo = p.cuerpo;
  _pintar();
}

void PantallaPlaymat::_pintar() {
  if (!cuerpo) return;
  Perfil::cargar();
  // Queued, not deleted on the spot: the press that leads here can come from a button inside this
  // very block. Only the block goes; other children of cuerpo stay.
  if (bloque_) bloque_->queue_free();
  auto& col = cuerpo->add<ui::VBoxContainer>();
  col.name = "Bloque";
  col.separation = 12;
  col.size_flags_v = ui::SIZE_EXPAND_FILL;
  bloque_ = &col;
  col.add<UI::Etiqueta>("Así se ve tu mitad de la mesa. Tu rival ve el suyo arriba, girado hacia él.", 16, P::CREMA);

  // The preview, its corners rounded.
  auto& cv = col.add<ui::CenterContainer>();
  auto& v = cv.add<ui::TextureRect>(PerfilUI::tex_playmat());
  v.name = "Vista";
  v.stretch = ui::Stretch::Scale;
  // 840 / 267 is about 3.15, the proportion the help text asks for, so Scale does not distort a
  // picture cut to it. The shader's "tam" repeats this size, and the two must change together.
  v.set_custom_minimum_size({840, 267});
  v.mouse_filter = ui::MouseFilter::Ignore;
  if (auto m = platform::fx::material("redondeo")) {
    m->set("tam", Vec2{840, 267});
    m->set("radio", 22.f);
    m->set("esquinas", Color(1, 1, 1, 1));
    m->set("brillo", 1.0f);
    v.draw_material = m;
  }
  vista = &v;

  UI::poner(col, UI::seccion("Elige tu playmat"));
  auto& fila = col.add<ui::HBoxContainer>();
  fila.name = "Opciones";
  fila.separation = 14;
  std::string elegido = Perfil::playmat_elegido();
  for (const std::string& id : opciones()) {
    auto& c = fila.add<ui::VBoxContainer>();
    c.name = "Opcion";
    c.separation = 4;
    auto& b = c.add<ui::Button>();
    b.name = "BotonPlaymat";
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.set_custom_minimum_size({190, 82});
    bool si = id == elegido;
    // The chosen option keeps its active style under the pointer too, so hovering never hides
    // which one is in use.
    b.style_normal = UI::estilo(si ? "activo" : "normal");
    b.style_hover = UI::estilo(si ? "activo" : "hover");
    b.style_pressed = UI::estilo("pressed");
    auto& img = b.add<ui::TextureRect>(PerfilUI::tex_playmat(id));
    img.set_anchors_preset(ui::Preset::FullRect);
    // Leaves 4 pixels on each side, 182 x 74 inside a 190 x 82 button, so the button's style shows
    // around the picture as a frame.
    img.set_offsets(4, 4, -4, -4);
    img.stretch = ui::Stretch::KeepAspectCovered;
    img.mouse_filter = ui::MouseFilter::Ignore;
    // Stays for an id that PLAYMATS does not list, which is how "personal" gets its caption.
    std::string nombre = "Tu imagen";
    for (const auto& [pid, pn] : Perfil::PLAYMATS)
      if (pid == id) nombre = pn;
    auto& cap = c.add<UI::Etiqueta>(nombre, 14, si ? P::ORO : P::CREMA, "titulo");
    cap.name = "NombrePlaymat";
    cap.h_align = ui::HAlign::Center;
    // id is captured by value because the handler outlives the loop. The choice is stored before
    // the repaint, which reads it back to mark the new option.
    b.pressed.connect([this, id] {
      Sonido::play("ui_click");
      Perfil::s("playmat", id);
      _pintar();
    });
  }

  UI::poner(col, UI::seccion("Usa tu propia imagen"));
  auto& sube = col.add<ui::HBoxContainer>();
  sube.separation = 18;
  auto& bs = UI::poner(sube, UI::boton("SUBIR IMAGEN", true, 18, {240, 48}));
  bs.name = "Subir";
  bs.size_flags_v = ui::SIZE_SHRINK_BEGIN;
  bs.pressed.connect([this] { _elegir_archivo(); });
  auto& txt = sube.add<ui::VBoxContainer>();
  txt.separation = 4;
  txt.size_flags_h = ui::SIZE_EXPAND_FILL;
  txt.set_custom_minimum_size({600, 0});
  // Adds one wrapped help line. Callers pass text that is already translated and filled in, so it
  // goes through set_text on an empty label.
  auto linea = [&txt](const std::string& t) {
    auto& l = txt.add<UI::Etiqueta>("", 14, P::CREMA.with_alpha(0.8f));
    l.set_text(t);
    l.set_autowrap(true);
  };
  linea(trf("Formato PNG, JPG o WebP · ideal %d × %d píxeles (proporción 3,15 : 1, horizontal) · mínimo %d × %d.",
            {Perfil::PLAYMAT_TAM[0], Perfil::PLAYMAT_TAM[1], Perfil::PLAYMAT_MIN[0], Perfil::PLAYMAT_MIN[1]}));
  linea(tr("Si tu imagen tiene otra proporción se recorta al centro. Deja lo importante en el centro y en la parte de "
           "abajo: arriba (junto a la línea del medio) y en los costados queda tapado por cartas."));
  linea(tr("Prefiere imágenes oscuras o de poco contraste para que las cartas se lean bien."));

  auto& a = col.add<UI::Etiqueta>("", 16, P::ORO, "titulo");
  a.name = "Aviso";
  // Points at the label of the newest block; each repaint replaces it with an empty one, so a
  // message has to be written after _pintar().
  aviso = &a;

  auto& ver = col.add<ui::CheckBox>(tr("Ver los playmats personalizados de tus rivales en línea"));
  ver.name = "VerRival";
  ver.focus_mode = ui::FocusMode::None;
  ver.cursor = ui::CursorShape::Hand;
  ver.font = P::texto();
  ver.font_size = 16;
  const Json vr = Perfil::g("ver_playmat_rival", true);
  // Anything stored that is not a boolean counts as on; only an explicit false clears the box. The
  // handler is connected after this, so setting the initial state does not write to the profile.
  ver.set_pressed(!vr.is_boolean() || vr.get<bool>(), true);
  ver.toggled.connect([](bool on) { Perfil::s("ver_playmat_rival", on); });
}

void PantallaPlaymat::_elegir_archivo() {
  Sonido::play("ui_click");
  if (platform::features::has("web")) {
    _elegir_web();
    return;
  }
  // One dialog at a time: a second press while it runs does nothing, and a finished one is
  // replaced below.
  if (dialogo && dialogo->running()) return;
  dialogo = ui::FileDialog::open(tr("Elige la imagen de tu playmat"),
                                 {{tr("Imágenes"), {"*.png", "*.jpg", "*.jpeg", "*.webp"}}},
                                 [w = ui::Weak<ui::Control>(this)](const std::string& ruta) {
                                   // The screen may have been closed before the answer comes; then
                                   // the cast gives null and the path is dropped. An empty path is
                                   // ignored as well.
                                   auto* p = dynamic_cast<PantallaPlaymat*>(w.get());
                                   if (p && !ruta.empty()) p->_archivo_elegido(ruta);
                                 },
                                 900, 600);
}

void PantallaPlaymat::_archivo_elegido(const std::string& ruta) {
  _usar_imagen(platform::gfx::load_image_file(ruta));
}

void PantallaPlaymat::_elegir_web() {
  // Defines the page function that the call below names, so it has to run first.
  platform::page::run_script(SCRIPT_WEB);
  // Kept in a member because the browser answers long after this method returns; choosing again
  // replaces the earlier callback.
  _js_cb = std::make_unique<platform::page::Callback>(
      [w = ui::Weak<ui::Control>(this)](const std::vector<std::string>& args) {
        if (auto* p = dynamic_cast<PantallaPlaymat*>(w.get())) p->_web_imagen(args);
      });
  platform::page::call_with_callback("_lumarestElegirImagen", *_js_cb);
}

// args[0] comes without the "data:...;base64," prefix, since the script cuts the URL after its
// first comma. With fewer than two arguments nothing changes on screen.
void PantallaPlaymat::_web_imagen(const std::vector<std::string>& args) {
  if (args.size() < 2) return;
  std::optional<platform::gfx::Image> img;
  if (auto bytes = platform::crypto::base64_decode(args[0])) {
    using platform::gfx::ImageFormat;
    const std::string& mime = args[1];
    // "image/png" gives Png and "image/webp" gives Webp; every other type, an empty one included,
    // is tried as Jpeg. If the bytes disagree, or the Base64 is bad, img stays empty and
    // _usar_imagen() takes over.
    ImageFormat pedido = mime.find("png") != std::string::npos    ? ImageFormat::Png
                         : mime.find("webp") != std::string::npos ? ImageFormat::Webp
                                                                  : ImageFormat::Jpeg;
    // Decoded as the type names it: bytes of another kind do not decode.
    if (platform::gfx::detect_format(*bytes) == pedido) img = platform::gfx::decode_image(*bytes);
  }
  _usar_imagen(img);
}

void PantallaPlaymat::_usar_imagen(const std::optional<platform::gfx::Image>& img) {
  // A picture that could not be read is passed on as a default Image, so the function that checks
  // also supplies the message. An empty string back means it was saved.
  std::string error = PerfilUI::guardar_playmat_personal(img ? *img : platform::gfx::Image());
  if (!error.empty()) {
    if (aviso) aviso->set_text(error);
    Sonido::play("ui_click", -4);
    return;
  }
  Sonido::play("chime");
  // Repaint first: it creates the aviso label that receives the success text, and a text set
  // earlier would vanish with the old block.
  _pintar();
  if (aviso) aviso->set_text(tr("¡Listo! Tu imagen ya es tu playmat."));
}

}  // namespace screens
