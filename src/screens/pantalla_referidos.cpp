/*
 * Shows the player's friend code, the rewards earned by inviting, a field for a friend's code and
 * the list of allies. _pintar() discards the whole body and rebuilds it from one Cuenta::info()
 * snapshot, which it hands to a method per section; those methods only read it. The screen paints
 * first from what is already held, then again when Cuenta::refrescar() succeeds or a code is
 * accepted. Handlers and coroutines outlive the snapshot and perhaps the widgets, so they copy the
 * values they need.
 */
#include "screens/pantalla_referidos.h"

#include <algorithm>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/json.h"
#include "platform/core/paths.h"
#include "platform/core/task.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window.h"
#include "player_data/cuenta.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "screens/comun.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace screens {

namespace json = platform::json;
using platform::Json;
using platform::Task;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;

namespace {

const Color VERDE = Color::hex("#5fd4a0");
const Color AMBAR = Color::hex("#ffb86b");
const Color ROJO = Color::hex("#ff8a7a");
const Color VERDE_AVISO = Color::hex("#8fe39b");
// These two only feed wording: PARTIDAS the text above the code field, DIAS the footer. Goals for
// the bars come from the account data, with their own fallbacks, and the step text in
// _como_funciona() spells out its 5 separately.
constexpr int PARTIDAS = 5;
constexpr int DIAS = 7;

// Takes text that is ready to show, already translated or made from data. Wrapping is on by
// default; callers that need a single line inside a row turn it off on the returned label.
ui::Label& texto(ui::Control& padre, const std::string& t, int tam, Color col, const char* fuente = "texto") {
  auto& l = padre.add<UI::Etiqueta>("", tam, col, fuente);
  l.set_text(t);
  l.set_autowrap(true);
  return l;
}

// A title: upper-cased before it is translated.
ui::Label& titulo(ui::Control& padre, const std::string& t, int tam = 18, Color col = P::ORO) {
  auto& l = padre.add<UI::Etiqueta>(platform::utf8_upper(t), tam, col, "titulo");
  return l;
}

// Returns the panel so the caller can set its stretch and replace the generic name; contador() and
// the sections do so.
ui::PanelContainer& panel(ui::Control& padre, Color borde = P::ORO_MEDIO.with_alpha(0.6f)) {
  auto& p = padre.add<ui::PanelContainer>();
  p.name = "Panel";
  p.style.bg = Color(1, 1, 1, 0.035f);
  p.style.set_border(1.5f).set_radius(10);
  p.style.border_color = borde;
  p.style.set_content_margin(16);
  return p;
}

// One colour drives the whole chip: 12% of it as background, full strength for border and text.
// The shrink flags keep it as small as its text instead of stretching with the row or column.
ui::Control& chip(ui::Control& padre, const std::string& t, Color col) {
  auto& c = padre.add<ui::PanelContainer>();
  c.name = "Chip";
  c.style.bg = col.with_alpha(0.12f);
  c.style.set_border(1).set_radius(6);
  c.style.border_color = col;
  c.style.content_left = c.style.content_right = 8;
  c.style.content_top = c.style.content_bottom = 2;
  c.size_flags_h = ui::SIZE_SHRINK_BEGIN;
  c.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auto& l = c.add<UI::Etiqueta>("", 12, col, "titulo");
  l.name = "ChipTexto";
  l.set_text(t);
  return c;
}
// n is a finished number and goes in through set_text, while pie is handed to the label's
// constructor. Callers rename the returned panel, so the three counters can be told apart.
ui::Control& contador(ui::Control& padre, const std::string& n, const char* pie, Color col) {
  auto& p = panel(padre, col.with_alpha(0.6f));
  p.name = "Contador";
  auto& c = p.add<ui::VBoxContainer>();
  c.separation = 0;
  auto& num = c.add<UI::Etiqueta>("", 28, col, "numero");
  num.name = "Numero";
  num.set_text(n);
  num.h_align = ui::HAlign::Center;
  auto& l = c.add<UI::Etiqueta>(pie, 11, P::CREMA.with_alpha(0.7f), "titulo");
  l.h_align = ui::HAlign::Center;
  return p;
}

// Spaces the code out for reading: "AB12C" becomes "A B 1 2 C". It steps by UTF-8 character, not
// by byte, so a letter such as "Ñ" (lead byte 0xC3, two bytes) stays whole. An empty code gives an
// empty string.
std::string con_espacios(const std::string& codigo) {
  std::string r;
  for (std::size_t i = 0; i < codigo.size();) {
    std::size_t n = 1;
    unsigned char c = static_cast<unsigned char>(codigo[i]);
    // The tests run from the highest lead byte down, since each range also satisfies the ones
    // after it: 0xE2 stops at 3 bytes and never reaches the test for 2. If the last character is
    // cut short, substr takes what is left and the loop ends.
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    if (!r.empty()) r += ' ';
    r += codigo.substr(i, n);
    i += n;
  }
  return r;
}

}  // namespace

// ---- Drawn widgets

PasoAlianza::PasoAlianza(int n_) : ui::Control("Paso"), n(n_) {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({46, 46});
}

// Everything scales from the shorter side. At the minimum 46 x 46 the outer disc has radius 23,
// the inner one 20.5, which leaves a 2.5 pixel rim, and the number is drawn at size 26 (1.15 x 23,
// truncated). It is centred by its measured width and line height.
void PasoAlianza::draw(DrawList& dl) {
  Vec2 s = size();
  float r = std::min(s.x, s.y) * 0.5f;
  Vec2 c = s * 0.5f;
  dl.circle(c, r, Color::hex("#7a5c22"));
  dl.circle(c, r - 2.5f, Color::hex("#ffd75e"));
  const auto& f = P::titulo();
  int tam = static_cast<int>(1.15f * r);
  std::string t = std::to_string(n);
  f->draw(dl, {c.x - f->width(t, tam) * 0.5f, c.y - f->line_height(tam) * 0.5f}, t, tam, Color::hex("#1d2238"));
}

FlechaAlianza::FlechaAlianza() : ui::Control("Flecha") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_custom_minimum_size({54, 46});
}

// At 54 x 46 the shaft runs from x 2 to 40 at mid height and the head is the triangle (40,15),
// (54,23), (40,31). The shaft stops where the head begins, so its 3 pixel thickness does not blunt
// the tip.
void FlechaAlianza::draw(DrawList& dl) {
  Vec2 s = size();
  Color oro = Color::hex("#c9a24a");
  float y = s.y * 0.5f;
  dl.line({2, y}, {s.x - 14, y}, oro, 3);
  Vec2 punta[3] = {{s.x - 14, y - 8}, {s.x, y}, {s.x - 14, y + 8}};
  dl.polygon(punta, oro);
}

// ---- The screen

PantallaReferidos::PantallaReferidos() : ui::Control("PantallaReferidos") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
}

void PantallaReferidos::ready() {
  UI::Pantalla p = UI::pantalla(*this, "Invita a tus amigos", {40, 26});
  cuerpo = p.cuerpo;
  // The close button may fire when the screen is already gone, hence the check before queue_free.
  ui::Weak<PantallaReferidos> w(this);
  p.cerrar->pressed.connect([w] {
    if (w.alive()) w->queue_free();
  });
  // Paints at once from the data already held, so the body is not blank while the request runs. If
  // the refresh fails, this first painting stays.
  _pintar();
  // The screen is passed as an argument, not captured: arguments are copied into the coroutine's
  // frame, while captures live in the lambda object, which is destroyed at the end of this
  // statement, before the coroutine resumes.
  spawn([](PantallaReferidos* self) -> Task<void> {
    Json r = co_await Cuenta::refrescar();
    if (json::get_bool(r, "ok")) self->_pintar();
  }(this));
}

// Takes Unix seconds and counts whole spans of 86400, not calendar dates: 80000 seconds gives 0,
// today; 90000 gives 1, yesterday; 260000 gives 3 days. A date ahead of the clock also reads as
// today.
std::string PantallaReferidos::_hace(std::int64_t desde, std::int64_t ahora) {
  std::int64_t d = (ahora - desde) / 86400;
  if (d <= 0) return tr("se unió hoy");
  if (d == 1) return tr("se unió ayer");
  return trf("se unió hace %d días", {std::to_string(d)});
}

void PantallaReferidos::_pintar() {
  if (!cuerpo) return;
  // The whole body goes, the code field and its messages included. Anything that must survive a
  // repaint has to come from Cuenta.
  for (auto& c : cuerpo->children()) c->queue_free();
  // Held in a local for the whole repaint, because the sections and ref below keep references into
  // it. It ends with this method, so no handler may refer to it.
  Json info = Cuenta::info();
  auto& arriba = cuerpo->add<ui::HBoxContainer>();
  arriba.separation = 16;
  _como_funciona(arriba);
  _ganancias(arriba, info);
  auto& abajo = cuerpo->add<ui::HBoxContainer>();
  abajo.separation = 16;
  abajo.size_flags_v = ui::SIZE_EXPAND_FILL;
  auto& izq = abajo.add<ui::VBoxContainer>();
  izq.separation = 8;
  izq.set_custom_minimum_size({500, 0});
  titulo(izq, "Tu código");
  _tu_codigo(izq, info);
  titulo(izq, "¿Tienes un código de amigo?");
  _poner_codigo(izq, info);
  _aliados(abajo, info);
  auto& pie = cuerpo->add<ui::HBoxContainer>();
  pie.separation = 10;
  const Json& ref = json::get_obj(info, "referidos");
  // The day limit is the constant above, while the monthly cap comes from the account data and
  // falls back to 10.
  auto& n = texto(pie, trf("Tu amigo necesita una cuenta nueva con el correo confirmado (o entrar con Google o Discord) y poner "
                           "tu código en sus primeros %d días. Hasta %d sobres por invitar al mes. Los sobres se abren en el "
                           "lanzamiento oficial.",
                           {std::to_string(DIAS), std::to_string(json::get_int(ref, "max_mes", 10))}),
                  12, P::CREMA.with_alpha(0.55f));
  n.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& terminos = pie.add<ui::Button>();
  terminos.set_text(tr("Términos de uso"));
  terminos.flat = true;
  terminos.focus_mode = ui::FocusMode::None;
  terminos.cursor = ui::CursorShape::Hand;
  terminos.font_size = 13;
  terminos.font_color = P::ORO;
  terminos.size_flags_v = ui::SIZE_SHRINK_CENTER;
  // Captures nothing, so it does not depend on the screen being alive.
  terminos.pressed.connect([] { Cuenta::abrir_url(sitio_cuentas() + "/terminos"); });
}

void PantallaReferidos::_como_funciona(ui::Container& padre) {
  auto& p = panel(padre);
  p.size_flags_h = ui::SIZE_EXPAND_FILL;
  // Weighs against the 1 in _ganancias(): 1.6 of 2.6 shares, about 62% of the width the two panels
  // split.
  p.stretch_ratio = 1.6f;
  auto& c = p.add<ui::VBoxContainer>();
  c.separation = 12;
  auto& cab = c.add<ui::HBoxContainer>();
  cab.separation = 12;
  auto& cinta = cab.add<ui::PanelContainer>();
  cinta.style.bg = P::ORO;
  cinta.style.set_radius(4);
  cinta.style.content_left = cinta.style.content_right = 12;
  cinta.style.content_top = cinta.style.content_bottom = 4;
  auto& ct = cinta.add<UI::Etiqueta>("PROGRAMA DE ALIANZAS", 14, P::NOCHE, "titulo");
  // No outline, as this is dark text on the gold ribbon.
  ct.outline_size = 0;
  auto& lema = cab.add<UI::Etiqueta>("CADA AMIGO ES UN SOBRE PARA EL LANZAMIENTO", 14, P::ORO, "titulo");
  lema.v_align = ui::VAlign::Center;
  auto& pasos = c.add<ui::HBoxContainer>();
  pasos.alignment = ui::Alignment::Center;
  pasos.separation = 10;
  const char* TEXTOS[3] = {"Comparte tu código", "Tu amigo juega 5 partidas en línea o en las Torres", "Los dos reciben un sobre"};
  for (int i = 0; i < 3; ++i) {
    // An arrow goes before each step but the first, so three steps get two arrows between them.
    if (i > 0) pasos.add<FlechaAlianza>().size_flags_v = ui::SIZE_SHRINK_CENTER;
    pasos.add<PasoAlianza>(i + 1).size_flags_v = ui::SIZE_SHRINK_CENTER;
    auto& t = texto(pasos, tr(TEXTOS[i]), 14, P::CREMA);
    t.set_custom_minimum_size({150, 0});
    t.size_flags_v = ui::SIZE_SHRINK_CENTER;
  }
  texto(c, tr("Sin límite de amigos. ¿Tu amigo ya jugó sus partidas antes de poner tu código? También cuentan, y los dos "
              "reciben el sobre al instante."),
        13, P::CREMA.with_alpha(0.65f));
}

// Reads two separate figures: "sobres_alianza" is the big number, while "referidos.completados"
// only fills the milestone bars below.
void PantallaReferidos::_ganancias(ui::Container& padre, const Json& info) {
  auto& p = panel(padre);
  p.name = "Ganancias";
  p.size_flags_h = ui::SIZE_EXPAND_FILL;
  p.stretch_ratio = 1.f;
  auto& c = p.add<ui::VBoxContainer>();
  c.separation = 8;
  titulo(c, "GANANCIAS", 16);
  auto& fila = c.add<ui::HBoxContainer>();
  fila.separation = 12;
  // Without the picture the row simply starts at the number.
  if (platform::paths::resource_exists("assets/ui/sobre.webp")) {
    auto& img = fila.add<ui::TextureRect>();
    img.texture = platform::gfx::texture_cache::get("assets/ui/sobre.webp");
    img.stretch = ui::Stretch::KeepAspectCentered;
    img.set_custom_minimum_size({42, 56});
    img.mouse_filter = ui::MouseFilter::Ignore;
  }
  auto& col = fila.add<ui::VBoxContainer>();
  col.separation = 0;
  auto& n = col.add<UI::Etiqueta>("", 34, P::ORO, "numero");
  n.name = "SobresGanados";
  n.set_text(std::to_string(json::get_int(info, "sobres_alianza")));
  col.add<UI::Etiqueta>("SOBRES GANADOS", 11, P::CREMA.with_alpha(0.7f), "titulo");
  int completados = static_cast<int>(json::get_int(json::get_obj(info, "referidos"), "completados"));
  const Json& hitos = json::get_obj(info, "hitos");
  // The same word is the key in "hitos" and the ending of the widget names, as in Hito_titulo and
  // BarraHito_dorso, so renaming one changes the other.
  for (const char* cual : {"titulo", "dorso"}) {
    const Json& h = json::get_obj(hitos, cual);
    bool es_titulo = std::string(cual) == "titulo";
    // Without a goal in the data, the title asks for 5 friends and the card back for 10.
    int meta = static_cast<int>(json::get_int(h, "meta", es_titulo ? 5 : 10));
    // Whether a milestone is reached is taken from the account data, not worked out from the
    // count. It decides the tick and the colour, while the bar follows the count.
    bool logrado = json::get_bool(h, "logrado");
    std::string premio = es_titulo ? trf("Título «%s»", {tr(json::get_str(h, "nombre", "Forjador de Alianzas"))})
                                   : tr("Dorso exclusivo (solo se consigue así)");
    std::string linea = logrado ? "✓ " + premio : trf("%d amigos · ", {std::to_string(meta)}) + premio;
    auto& l = texto(c, linea, 13, logrado ? P::ORO : P::CREMA);
    l.name = std::string("Hito_") + cual;
    // Capped at the goal: with 7 completed friends the bar for 5 shows 5 of 5 and the one for 10
    // shows 7 of 10.
    auto& b = c.add<BarraProgreso>(std::min(completados, meta), meta, logrado ? P::ORO : P::ORO_MEDIO, Vec2{120, 10});
    b.name = std::string("BarraHito_") + cual;
  }
}

void PantallaReferidos::_tu_codigo(ui::Container& padre, const Json& info) {
  auto& p = panel(padre);
  p.name = "TuCodigo";
  auto& c = p.add<ui::VBoxContainer>();
  c.separation = 8;
  std::string codigo = json::get_str(info, "codigo_amigo");
  auto& fila = c.add<ui::HBoxContainer>();
  fila.separation = 14;
  auto& cod = fila.add<UI::Etiqueta>("", 30, P::ORO, "numero");
  cod.name = "Codigo";
  // Five dashes hold the place until the account data brings a code. The spaces are for display
  // only.
  cod.set_text(con_espacios(codigo.empty() ? "-----" : codigo));
  cod.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& copiar = UI::poner(fila, UI::boton("COPIAR CÓDIGO", true, 14, {170, 40}));
  copiar.name = "Copiar";
  copiar.size_flags_v = ui::SIZE_SHRINK_CENTER;
  // Copies the code without the display spaces. It is captured by value because info is gone by
  // the time the button is pressed.
  copiar.pressed.connect([this, codigo] {
    ui::os::set_clipboard(codigo);
    UI::aviso(*this, tr("Código copiado. ¡Compártelo!"), VERDE_AVISO);
  });
  std::vector<std::string> provs;
  // Entries that are not strings are skipped before get<std::string>(), which expects one.
  for (const Json& m : json::get_arr(info, "proveedores"))
    if (m.is_string()) provs.push_back(m.get<std::string>());
  auto tiene = [&](const char* x) { return std::find(provs.begin(), provs.end(), x) != provs.end(); };
  if (json::get_bool(info, "verificado")) {
    // The first match wins, so an account linked to both shows Google; with neither, the confirmed
    // mail is given as the reason. This is reached only for a verified account.
    const char* como = tiene("google") ? "GOOGLE VERIFICADO" : tiene("discord") ? "DISCORD VERIFICADO" : "CORREO CONFIRMADO";
    chip(c, "✓ " + tr(como), VERDE);
    texto(c, tr("Tu cuenta está verificada: puedes ganar sobres invitando y siendo invitado."), 13, P::CREMA.with_alpha(0.7f));
  } else {
    chip(c, tr("SIN CONFIRMAR"), AMBAR);
    texto(c, tr("Confirma tu correo (te llegó un enlace) para ganar sobres al invitar y al ser invitado."), 13,
          P::CREMA.with_alpha(0.7f));
  }
}

// Shows one of three states, tested in this order: already invited by someone, too late to enter a
// code, or the entry form. The inviter comes first so that an invited player goes on seeing the
// progress whatever "puede_usar_codigo" says.
void PantallaReferidos::_poner_codigo(ui::Container& padre, const Json& info) {
  auto& p = panel(padre);
  p.name = "PonerCodigo";
  auto& c = p.add<ui::VBoxContainer>();
  c.separation = 8;
  std::string por = json::get_str(info, "referido_por");
  if (!por.empty()) {
    texto(c, trf("Te invitó %s.", {por}), 15, P::CREMA).name = "Invito";
    const Json& pr = json::get_obj(info, "progreso_referido");
    // Once the reward has been given there is no progress left to show, so the panel ends here.
    if (json::get_bool(pr, "premiado")) {
      texto(c, tr("✓ Ya recibieron su sobre los dos."), 14, VERDE).name = "Premiado";
      return;
    }
    int partidas = static_cast<int>(json::get_int(pr, "partidas")), meta = static_cast<int>(json::get_int(pr, "meta", 5));
    texto(c, trf("Partidas jugadas: %d/%d (en línea o en las Torres)", {std::to_string(partidas), std::to_string(meta)}), 14,
          P::CREMA)
        .name = "Partidas";
    c.add<BarraProgreso>(partidas, meta, P::ORO, Vec2{120, 10});
    // Games alone are not enough: the reminder appears beside the progress while the account is
    // unverified.
    if (!json::get_bool(info, "verificado")) texto(c, tr("Confirma tu correo para recibir el premio."), 13, AMBAR);
    return;
  }
  // The account data decides this; the DIAS constant plays no part.
  if (!json::get_bool(info, "puede_usar_codigo")) {
    texto(c, tr("El código de un amigo solo se puede poner en los primeros días de una cuenta nueva."), 14,
          P::CREMA.with_alpha(0.7f))
        .name = "Tarde";
    return;
  }
  texto(c, trf("Escribe el código de quien te invitó. Cuando juegues %d partidas en línea o en las Torres (las que ya jugaste "
               "también cuentan), los dos reciben un sobre.",
               {std::to_string(PARTIDAS)}),
        14, P::CREMA);
  auto& fila = c.add<ui::HBoxContainer>();
  fila.separation = 10;
  auto& campo = fila.add<ui::LineEdit>();
  campo.name = "CodigoAmigo";
  campo.placeholder = tr("5 CARACTERES");
  campo.max_length = 8;
  campo.font = P::numero();
  campo.font_size = 18;
  campo.set_custom_minimum_size({200, 40});
  campo.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& boton = UI::poner(fila, UI::boton("INTRODUCIR CÓDIGO", false, 14, {190, 40}));
  boton.name = "Introducir";
  // Doubles as the place for errors: a rejected code replaces the days left with the reason, in
  // red, until the next repaint.
  auto& msg = texto(c, trf("Te quedan %d días para ponerlo.", {std::to_string(json::get_int(info, "dias_para_codigo"))}), 13,
                    P::CREMA.with_alpha(0.7f));
  msg.name = "Mensaje";
  // Shared by the button and the Enter key. The pointers are read right when the handler fires;
  // for the wait that follows they become weak references, as a repaint in the meantime can free
  // the widgets.
  auto hacer = [this, pc = &campo, pb = &boton, pm = &msg] {
    std::string t = pc->text();
    // A field with nothing but spaces counts as empty and sends no request. The trimmed copy
    // serves only this test.
    if (platform::trim(t).empty()) return;
    pb->set_disabled(true);
    // All that the coroutine needs comes in as arguments, which its frame keeps across the waits;
    // captures would be gone with the lambda.
    spawn([](PantallaReferidos* self, std::string t, ui::Weak<ui::Button> wb, ui::Weak<ui::Label> wm) -> Task<void> {
      Json r = co_await Cuenta::usar_codigo_amigo(t);
      // Comes before the result is looked at, so the button works again after a rejected code as
      // well.
      if (wb.alive()) wb->set_disabled(false);
      if (json::get_bool(r, "ok")) {
        Sonido::play("chime");
        UI::aviso(*self, tr("¡Ya son aliados!"), VERDE_AVISO);
        // Has to precede the repaint, which reads Cuenta::info(): with the inviter in it,
        // _poner_codigo() shows the progress in place of the form. The repaint runs even if this
        // refresh fails.
        co_await Cuenta::refrescar();
        self->_pintar();
        co_return;
      }
      if (wm.alive()) {
        wm->set_text(json::get_str(r, "msg"));
        wm->color = ROJO;
      }
    }(this, t, ui::Weak<ui::Button>(pb), ui::Weak<ui::Label>(pm)));
  };
  boton.pressed.connect(hacer);
  campo.text_submitted.connect([hacer](const std::string&) { hacer(); });
}

void PantallaReferidos::_aliados(ui::Container& padre, const Json& info) {
  auto& col = padre.add<ui::VBoxContainer>();
  col.name = "Aliados";
  col.separation = 8;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;
  const Json& lista = json::get_arr(info, "aliados");
  // Completed takes precedence over games played, and an ally with no games appears only in the
  // total. Six allies, two completed, three with games and one idle, give 6, 3 and 2.
  int en_curso = 0, completos = 0;
  for (const Json& a : lista) {
    if (json::get_bool(a, "completado")) ++completos;
    else if (json::get_int(a, "partidas") > 0) ++en_curso;
  }
  auto& cab = col.add<ui::HBoxContainer>();
  cab.separation = 10;
  auto& t = titulo(cab, "Tus aliados");
  t.size_flags_h = ui::SIZE_EXPAND_FILL;
  t.v_align = ui::VAlign::Center;
  contador(cab, std::to_string(lista.size()), "INVITADOS", P::CREMA).name = "Invitados";
  contador(cab, std::to_string(en_curso), "EN CURSO", P::CIAN).name = "EnCurso";
  contador(cab, std::to_string(completos), "COMPLETADOS", P::ORO).name = "Completados";
  auto& p = panel(col);
  p.size_flags_v = ui::SIZE_EXPAND_FILL;
  // An empty list gets a centred hint in place of the scroll area; the counters above still show
  // zeros.
  if (lista.empty()) {
    auto& v = p.add<ui::VBoxContainer>();
    v.alignment = ui::Alignment::Center;
    v.separation = 8;
    auto& h = titulo(v, "Todavía no tienes aliados", 18, P::CREMA);
    h.name = "SinAliados";
    h.h_align = ui::HAlign::Center;
    auto& x = texto(v, tr("Comparte tu código con tus amigos: cuando lo pongan, aparecen aquí con su avance."), 14,
                    P::CREMA.with_alpha(0.65f));
    x.h_align = ui::HAlign::Center;
    return;
  }
  auto& scroll = p.add<ui::ScrollContainer>();
  // Scrolls only up and down; the rows expand to the width of the panel.
  scroll.horizontal = false;
  auto& filas = scroll.add<ui::VBoxContainer>();
  filas.separation = 8;
  filas.size_flags_h = ui::SIZE_EXPAND_FILL;
  for (const Json& a : lista) _fila_aliado(filas, a);
}

// Builds one row from left to right: avatar, then name, age and chip over the progress bar, and
// the state at the far end.
void PantallaReferidos::_fila_aliado(ui::Container& padre, const Json& a) {
  auto& f = padre.add<ui::HBoxContainer>();
  f.name = "Aliado";
  f.separation = 12;
  auto& av = f.add<UI::Avatar>();
  av.marco = "clasico";
  std::string id = json::get_str(a, "avatar");
  // An id missing from AVATARES, an empty one included, falls back to "leonhart", so tex_avatar()
  // is asked only for a listed id or that one.
  bool conocido = std::any_of(Perfil::AVATARES.begin(), Perfil::AVATARES.end(), [&](const auto& x) { return x.first == id; });
  av.tex = PerfilUI::tex_avatar(conocido ? id : "leonhart");
  av.set_custom_minimum_size({48, 48});
  av.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auto& col = f.add<ui::VBoxContainer>();
  col.separation = 4;
  col.size_flags_h = ui::SIZE_EXPAND_FILL;
  auto& arriba = col.add<ui::HBoxContainer>();
  arriba.separation = 10;
  auto& n = arriba.add<UI::Etiqueta>("", 15, P::CREMA, "titulo");
  n.name = "Nombre";
  n.set_text(platform::utf8_upper(json::get_str(a, "nombre")));
  auto& hace = texto(arriba, _hace(json::get_int(a, "desde"), platform::clock::unix_now()), 12, P::CREMA.with_alpha(0.55f));
  hace.name = "Hace";
  // In this row the age must stay on one line beside the name, so the wrapping that texto() turns
  // on is undone.
  hace.set_autowrap(false);
  hace.v_align = ui::VAlign::Center;
  if (json::get_bool(a, "verificado"))
    chip(arriba, "✓ " + tr("VERIFICADO"), VERDE);
  else
    chip(arriba, tr("SIN CONFIRMAR"), AMBAR);
  bool completo = json::get_bool(a, "completado");
  int meta = static_cast<int>(json::get_int(a, "meta", 5)), partidas = static_cast<int>(json::get_int(a, "partidas"));
  // A completed ally shows a full bar whatever the game count says: with a goal of 5 and 3 games,
  // 5/5 if completed and 3/5 if not.
  int valor = completo ? meta : partidas;
  auto& progreso = col.add<ui::HBoxContainer>();
  progreso.separation = 10;
  auto& b = progreso.add<BarraProgreso>(valor, meta, completo ? P::ORO : P::ORO_MEDIO, Vec2{120, 10});
  b.size_flags_h = ui::SIZE_EXPAND_FILL;
  b.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auto& cuenta = texto(progreso, std::to_string(valor) + "/" + std::to_string(meta), 13, P::CREMA);
  cuenta.name = "Cuenta";
  cuenta.set_autowrap(false);
  // Uses the same three-way split as the counters in _aliados(), so the rows and the totals agree;
  // change both together.
  const char* estado = completo ? "✓ COMPLETADO" : partidas > 0 ? "EN CURSO" : "SIN EMPEZAR";
  auto& e = texto(f, tr(estado), 14, completo ? P::ORO : partidas > 0 ? P::CREMA : P::CREMA.with_alpha(0.45f));
  e.name = "Estado";
  e.set_autowrap(false);
  // A shared minimum width with right alignment keeps the states in one column and the bars of
  // equal length, as long as the text fits in 130 pixels.
  e.set_custom_minimum_size({130, 0});
  e.h_align = ui::HAlign::Right;
  e.size_flags_v = ui::SIZE_SHRINK_CENTER;
}

}  // namespace screens
