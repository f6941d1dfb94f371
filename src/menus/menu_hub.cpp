/*
 * Builds the home screen's widgets once, then fills them from the player's data and routes their
 * presses to the main menu. `ready` creates the children in drawing order, keeps raw pointers to
 * them and connects their signals, then calls `refrescar`, which reloads the profile, rewrites the
 * texts and ends in `_layout`. `process` polls for what has no signal here: an open screen, a new
 * size and the 30-second mission timer. Choosing a play mode writes the profile, and `_modo` reads
 * it back for both the picker and JUGAR. The `menu` pointer may be null, so handlers check it
 * before using it.
 */
#include "menus/menu_hub.h"

#include <algorithm>
#include <set>

#include "engine/mazos.h"
#include "menus/main_menu.h"
#include "menus/pantalla_novedades.h"
#include "menus/pantallas.h"
#include "menus/widgets_menu.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/gfx/texture.h"
#include "platform/ui/tree.h"
#include "player_data/coleccion.h"
#include "player_data/misiones.h"
#include "player_data/notificaciones.h"
#include "player_data/perfil.h"
#include "player_data/sobres.h"
#include "player_data/ui/perfil_imagenes.h"
#include "red/version.h"
#include "ui_kit/fondos_lista.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sonido.h"
#include "ui_kit/ui.h"

namespace menus {

namespace ui = platform::ui;
namespace json = platform::json;
namespace tc = platform::gfx::texture_cache;
using platform::fmt;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;

namespace {

// The function-local static is built at first use, so registering works at any point of start-up.
// An empty function means that no dock was registered.
FabricaMuelle& fabrica_muelle() {
  static FabricaMuelle f;
  return f;
}

struct DatosPestana {
  const char* titulo;
  const char* destino;
  const char* icono;  // a file of the hub's folder when it ends in ".png", else an icon name
  bool pronto, verde;
};
// The order here is the left-to-right order of the tabs, since `_layout` walks them as created.
// The last entry has an empty icon name and so gets no picture.
constexpr DatosPestana PESTANAS[] = {
    {"INICIO", "inicio", "casa.png", false, false},     {"SALAS", "salas", "glifo_salas", false, false},
    {"TORRES", "torres", "glifo_torres", false, false}, {"TIENDA", "tienda", "glifo_sobres", true, false},
    {"APRENDE A JUGAR", "aprende", "", false, true},
};

struct DatosPanel {
  const char* arte;
  const char* icono;
  const char* titulo;
  const char* pantalla;
  float foco;
};
// The order matters: `_paneles` writes the subtitles by index, 0 for the collection, 1 for the
// deck and 2 for the inventory.
constexpr DatosPanel PANELES[] = {
    {"p_col.webp", "glifo_coleccion", "TU COLECCIÓN", "coleccion", 0.42f},
    {"p_maz.webp", "glifo_mazos", "CONSTRUYE TU MAZO", "mazos", 0.5f},
    {"p_inv.webp", "glifo_sobres", "TU INVENTARIO", "sobres", 0.58f},
};

// The avatar menu: four entries, each opening a screen.
constexpr std::pair<const char*, const char*> ENTRADAS_AVATAR[] = {
    {"Mi perfil", "perfil"},
    {"Mi cuenta · canjear código", "cuenta"},
    {"Novedades", "novedades"},
    {"Manual del juego", "manual"},
};

// A layer over the whole hub that closes itself on any press that reaches it (outside its panel).
class Capa : public ui::Control {
 public:
  explicit Capa(std::string n) : ui::Control(std::move(n)) {
    set_anchors_preset(ui::Preset::FullRect);
    mouse_filter = ui::MouseFilter::Stop;
    set_process_unhandled_input(true);
  }
  void gui_input(const ui::InputEvent& ev) override {
    // Only the downward press closes the layer; a button release or a pointer movement leaves it
    // open.
    if (ev.type != ui::InputEvent::Type::MouseButton || !ev.pressed) return;
    ev.accept();
    // The deletion is queued, not immediate, because this method still runs on the object being
    // removed.
    queue_free();
  }
  void unhandled_input(const ui::InputEvent& ev) override {
    // While the hub is hidden behind an open screen, the cancel key is left to that screen and the
    // layer stays.
    if (!ev.is_action_pressed("ui_cancel") || !is_visible_in_tree()) return;
    ev.accept();
    queue_free();
  }
};

}  // namespace

// Has to run before a hub's `ready`, which reads the factory once; a later registration reaches
// only hubs made afterwards.
void registrar_muelle_amigos(FabricaMuelle f) {
  fabrica_muelle() = std::move(f);
}

void registrar_hub() {
  registrar_pantalla("hub", [](const Apertura& a) -> std::unique_ptr<ui::Control> {
    auto h = std::make_unique<MenuHub>();
    // Set before the hub is handed over, because `ready` connects to the menu's refresh signal
    // only when this pointer is filled.
    h->menu = a.menu;
    return h;
  });
}

MenuHub::MenuHub() : ui::Control("MenuHub") {
  set_anchors_preset(ui::Preset::FullRect);
  mouse_filter = ui::MouseFilter::Ignore;
  set_process(true);
}

MenuHub::~MenuHub() = default;

// ---- pictures

TexturePtr MenuHub::icono(std::string_view n) {
  if (n == "espadas") return tc::get("assets/ui/espadas.png");
  if (n == "aura") return tc::get(UI::AURA_ICONO);
  std::string a = "assets/ui/iconos/" + std::string(n) + ".png";
  // The plain name wins over the prefixed one. "clasificatoria" tries iconos/clasificatoria.png
  // first and then iconos/glifo_clasificatoria.png, while a name that already starts with "glifo_"
  // is expected to match at the first try.
  if (tc::exists(a)) return tc::get(a);
  return tc::get("assets/ui/iconos/glifo_" + std::string(n) + ".png");
}

TexturePtr MenuHub::tex(std::string_view archivo) {
  return tc::get(std::string(hub::HUB) + std::string(archivo));
}

// The second path is loaded only when the first gives no texture, so a missing news picture falls
// back to another one.
TexturePtr MenuHub::_img(std::string_view ruta, std::string_view alterna) {
  if (TexturePtr t = tc::get(ruta)) return t;
  return tc::get(alterna);
}

// ---- set-up

void MenuHub::ready() {
  for (const DatosPestana& d : PESTANAS) {
    auto& p = add<hub::Pestana>();
    p.titulo = tr(d.titulo);
    std::string ico = d.icono;
    if (!ico.empty()) p.ico = ico.ends_with(".png") ? tex(ico) : icono(ico);
    p.pronto = d.pronto;
    p.verde = d.verde;
    p.activa = std::string_view(d.destino) == "inicio";
    std::string destino = d.destino;
    // The handler keeps its own copy of the destination and a pointer to the tab, which is a child
    // of this hub; the loop's variables are gone by the time it runs.
    p.pressed.connect([this, destino, pp = &p] { _pestana(destino, *pp); });
    pestanas.push_back(&p);
  }

  auto& caja = add<ui::HBoxContainer>();
  caja.name = "AurasHub";
  caja.separation = 6;
  caja.mouse_filter = ui::MouseFilter::Stop;
  caja.tooltip = tr("Auras: se ganan con misiones, partidas y la Clasificatoria");
  auto& ia = caja.add<UI::IconoAura>(20);
  ia.size_flags_v = ui::SIZE_SHRINK_CENTER;
  auras_lbl = &caja.add<UI::Etiqueta>("", 20, P::CIAN, "titulo");
  auras_lbl->set_text("0");
  auras_lbl->size_flags_v = ui::SIZE_SHRINK_CENTER;

  campana = &add<hub::BotonRedondo>();
  campana->name = "Campana";
  campana->signo = "!";
  campana->tooltip = tr("Notificaciones");
  campana->pressed.connect([this] { _abrir_notifs(); });

  engranaje = &add<hub::BotonRedondo>();
  engranaje->name = "Engranaje";
  engranaje->ico = icono("glifo_ajustes");
  if (!engranaje->ico) engranaje->signo = "⚙";
  engranaje->tooltip = tr("Ajustes");
  engranaje->pressed.connect([this] {
    Sonido::play("ui_click");
    if (menu) menu->_abrir("ajustes");
  });

  avatar = &add<hub::Avatar>();
  avatar->tooltip = tr("Tu perfil y tu cuenta");
  avatar->pressed.connect([this] { _menu_avatar(); });

  noticias = &add<hub::Noticias>();

  for (const DatosPanel& d : PANELES) {
    auto& p = add<hub::PanelHub>();
    p.arte = tex(d.arte);
    p.ico = icono(d.icono);
    p.titulo = d.titulo;
    p.foco = d.foco;
    std::string pantalla = d.pantalla;
    p.pressed.connect([this, pantalla] {
      Sonido::play("ui_click");
      if (menu) menu->_abrir(pantalla);
    });
    paneles.push_back(&p);
  }

  misiones_titulo = &add<UI::Etiqueta>("MISIONES DE HOY", 18, P::ORO, "titulo");
  misiones_sub = &add<UI::Etiqueta>("", 14, P::CREMA.with_alpha(0.75f), "texto");
  for (const std::string& dif : Misiones::DIFS) {
    auto& m = add<hub::MedallaMision>();
    m.dif = dif;
    // `_refrescar_misiones` sets this again, but it skips a slot without a mission, and then this
    // first value is what the medal keeps.
    m.premio = Misiones::RECOMPENSA(dif);
    m.pressed.connect([this, pm = &m] { _tocar_mision(*pm); });
    misiones_box.push_back(&m);
  }

  // The buttons are created in the order of MODOS_HUB, and `refrescar_modo` relies on it by using
  // one index for both lists.
  for (const ModoHub& md : MODOS_HUB) {
    auto& b = add<hub::BotonModo>();
    b.id = md.id;
    b.ico = icono(md.icono);
    // The bubble is created after these buttons, so the handler looks at `globo` when it runs, not
    // now. The button's rectangle is also read at that moment and so follows the latest layout.
    b.mouse_entered.connect([this, pb = &b, md] {
      if (globo) globo->mostrar(md.titulo, md.globo, pb->rect());
    });
    b.mouse_exited.connect([this] {
      if (globo) globo->hide();
    });
    b.pressed.connect([this, id = std::string(md.id)] {
      Sonido::play("ui_click");
      // The choice is stored first and then read back by `refrescar_modo`, so the picker and JUGAR
      // show what the profile holds.
      Perfil::s("modo_hub", id);
      refrescar_modo();
    });
    modos.push_back(&b);
  }

  jugar = &add<hub::BotonJugar>();
  jugar->pressed.connect([this] { _jugar(); });

  globo = &add<hub::Globo>();  // last: above the others

  // Both an unregistered factory and one that returns null leave `amigos` null, which `_layout`
  // checks.
  if (const FabricaMuelle& f = fabrica_muelle()) {
    if (auto m = f()) {
      // The dock gets its hub before it joins the tree, so it can already use the pointer while it
      // is being added.
      m->hub = this;
      amigos = &static_cast<MuelleAmigos&>(add_child(std::move(m)));
    }
  }

  oyente_ = Notificaciones::oyentes().connect([this](const Json& e, bool nueva) { _al_notif(e, nueva); });
  if (menu) refresco_ = menu->refrescado.connect([this] { refrescar(); });
  // Comes after the creation of every widget, because the refresh writes to them through the
  // stored pointers without null checks.
  refrescar();
  // The hub is passed as a parameter, not captured: captures live in the lambda object, which is
  // gone after this statement, while parameters are kept in the coroutine's own frame across its
  // waits.
  spawn([](MenuHub* h) -> platform::Task<void> {
    co_await platform::Loop::get().next_frame();
    // The layout inside `refrescar` does nothing while the hub is under 400 by 300, so it is
    // repeated after a frame has passed.
    h->_layout();
    co_await h->_revisar_avisos();
  }(this));
}

// Cuts both connections when the hub leaves the tree, so that neither a notification nor a menu
// refresh calls into widgets that are going away.
void MenuHub::exit_tree() {
  oyente_.disconnect();
  refresco_.disconnect();
}

void MenuHub::process(double dt) {
  ui::Control* abierta = menu ? menu->pantalla_abierta.get() : nullptr;
  // A screen already queued for deletion counts as closed, so the hub comes back without waiting
  // for it to be destroyed. Since visibility is decided here, this method has to keep running
  // while the hub is hidden.
  bool mostrar = !(abierta && !abierta->is_queued_for_deletion());
  if (visible() != mostrar) set_visible(mostrar);
  // `_layout` records only sizes it accepts. Below its minimum this test stays true, and the call
  // returns early on each frame until the window grows.
  if (size() != ultimo_tam_) _layout();
  if (!_toasts.empty()) _ordenar_toasts();
  // The timer keeps the "renuevan en" countdown current and picks up renewed missions even when
  // nothing else triggers a refresh.
  _t_misiones += dt;
  if (_t_misiones > CADA_MISIONES) {
    _t_misiones = 0;
    _refrescar_misiones();
    spawn(_cuentas_regresivas());
  }
}

void MenuHub::tapas(std::vector<Rect>& out) const {
  if (noticias) agregar_tapa(*noticias, noticias->tapa(), out);
  for (const hub::PanelHub* p : paneles) agregar_tapa(*p, p->tapa(), out);
}

void MenuHub::draw(platform::gfx::DrawList& dl) {
  float W = size().x;
  // The top bar: a dark band, a gold line along its lower edge and a faint shadow below.
  Vec2 banda[4] = {{0, 0}, {W, 0}, {W, BARRA_H}, {0, BARRA_H}};
  // The colours go with the corners in the order top left, top right, bottom right, bottom left,
  // so the first two and last two form a vertical gradient.
  Color cb[4] = {Color::rgb8(0x0a, 0x0c, 0x1a, 0xf4), Color::rgb8(0x0a, 0x0c, 0x1a, 0xf4),
                 Color::rgb8(0x13, 0x15, 0x2a, 0xf4), Color::rgb8(0x13, 0x15, 0x2a, 0xf4)};
  dl.polygon(banda, cb);
  Vec2 sombra[4] = {{0, BARRA_H}, {W, BARRA_H}, {W, BARRA_H + 14}, {0, BARRA_H + 14}};
  Color cs[4] = {Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0), Color(0, 0, 0, 0)};
  dl.polygon(sombra, cs);
  // The gold line: full width, brightest in the middle, fading toward both ends.
  const float xs[4] = {0, W * 0.2f, W * 0.8f, W};
  const float as[4] = {0.25f, 1.f, 1.f, 0.25f};
  // Three strips meet at 20 % and 80 % of the width, and both sides of a joint use the same
  // opacity, so no seam shows. For W = 1500 they are 0-300, 300-1200 and 1200-1500.
  for (int i = 0; i < 3; ++i) {
    Vec2 q[4] = {{xs[i], BARRA_H - 2}, {xs[i + 1], BARRA_H - 2}, {xs[i + 1], BARRA_H}, {xs[i], BARRA_H}};
    Color c[4] = {P::ORO_MEDIO.with_alpha(as[i]), P::ORO_MEDIO.with_alpha(as[i + 1]), P::ORO_MEDIO.with_alpha(as[i + 1]),
                  P::ORO_MEDIO.with_alpha(as[i])};
    dl.polygon(q, c);
  }
  // The logo, 150 px wide at the left; the game's name in gold when the picture is missing.
  if (TexturePtr t = tc::get(MenuPrincipal::TITULO_IMG)) {
    // The height follows the picture's proportions: a 600 x 200 logo is drawn 50 px tall, starting
    // at y = 10. The lower bound of 1 avoids a division by zero.
    float h = 150.f * t->size().y / std::max(1.f, t->size().x);
    dl.texture_rect(t, {{24, (BARRA_H - h) * 0.5f}, {150, h}});
  } else {
    const auto& f = P::negra();
    const int tam = 27;
    Vec2 m = f->measure("LUMAREST", tam);
    // Centres the text in the same 150 px slot, starting at x = 24, that the picture would fill.
    Vec2 pos{24 + (150 - m.x) * 0.5f, (BARRA_H - m.y) * 0.5f};
    f->draw(dl, pos + Vec2{0, 2}, "LUMAREST", tam, Color(0, 0, 0, 0.6f));
    f->draw(dl, pos, "LUMAREST", tam, P::ORO, 1.f, P::ORO_OSCURO);
    P::gema(dl, {pos.x - 9, BARRA_H * 0.5f}, 4, P::CIAN, 0.6f);
    P::gema(dl, {pos.x + m.x + 9, BARRA_H * 0.5f}, 4, P::CIAN, 0.6f);
  }
}

// ---- layout

void MenuHub::_layout() {
  Vec2 s = size();
  if (s.x < 400 || s.y < 300) return;  // too small: the previous layout stays
  // `refrescar` also calls this at an unchanged size, and then an open pop-up stays where it is.
  if (s != ultimo_tam_) {
    // The pop-ups stand where the old size put their buttons: they close instead of hanging off
    // the bar or past the window's edge.
    for (auto* w : {popup_avatar.get(), lista_notif.get()})
      if (w) w->queue_free();
  }
  ultimo_tam_ = s;
  float W = s.x, H = s.y;
  // The logo ends at x = 174, so the tabs start at 200. With the widths below they stand at 200,
  // 300, 400, 500 and 600, the last one ending at 760.
  float x = 200;
  for (auto* p : pestanas) {
    float w = p->verde ? 160.f : 100.f;
    p->set_rect({{x, 0}, {w, BARRA_H}});
    x += w;
  }
  // The right side is placed from the edge inward. For W = 1920 the avatar starts at 1842, the
  // gear at 1786 and the bell at 1732.
  float dx = W - 30 - 48;
  avatar->set_rect({{dx, (BARRA_H - 48) * 0.5f}, {48, 48}});
  dx -= 12 + 44;
  engranaje->set_rect({{dx, (BARRA_H - 44) * 0.5f}, {44, 44}});
  dx -= 10 + 44;
  campana->set_rect({{dx, (BARRA_H - 44) * 0.5f}, {44, 44}});
  if (auto* caja = auras_lbl->parent_control()) {
    // The box is as wide as its number needs and grows to the left, its right edge staying 18 px
    // from the bell. That is why a new balance has to be followed by a layout.
    Vec2 m = caja->combined_minimum_size();
    caja->set_rect({{dx - 18 - m.x, (BARRA_H - m.y) * 0.5f}, m});
  }

  float cw = std::min(W - 120, 1480.f);
  float cx = (W - cw) * 0.5f;
  // A window taller than 4:3 (a desktop window stood upright) keeps the content one block, from
  // the news to JUGAR, in the middle of its height, instead of JUGAR alone at the bottom.
  float hc = std::min(H, std::max(900.f, 0.75f * W));
  // Half of the unused height goes above the block. At 1080 x 1920, `hc` is 900 and the shift 510;
  // at 1920 x 1080, `hc` is the full 1080 and the shift 0.
  float oy = 0.5f * (H - hc);
  float top = BARRA_H + 34 + oy;
  float a = std::clamp(0.55f * hc, 380.f, 620.f);
  float nw = 0.61f * cw;
  noticias->set_rect({{cx, top}, {nw, a + hub::Noticias::PUNTOS_H}});
  // The 52 is two gaps of 26 px, so three panels end level with the news picture: for a = 594 each
  // is about 180.7 px tall. A fourth panel would need another divisor and another gap.
  float px = cx + nw + 26, pw = cx + cw - px, ph = (a - 52) / 3;
  for (std::size_t i = 0; i < paneles.size(); ++i)
    paneles[i]->set_rect({{px, top + static_cast<float>(i) * (ph + 26)}, {pw, ph}});

  float jw = std::clamp(0.24f * W, 330.f, 420.f), jh = jw * 334.f / 760.f;
  Rect rj{{cx + cw + 10 - jw, oy + hc - 12 - jh}, {jw, jh}};
  jugar->set_rect(rj);
  for (std::size_t i = 0; i < modos.size(); ++i) {
    // The mode buttons are centred at 20, 50 and 80 % of JUGAR's width, 8 px above it. The factors
    // fit exactly three modes.
    float cxm = rj.left() + rj.size.x * (0.2f + 0.3f * static_cast<float>(i));
    modos[i]->set_rect({{cxm - 32, rj.top() - 8 - 64}, {64, 64}});
  }

  float my = top + a + hub::Noticias::PUNTOS_H + 10;
  Vec2 mt = misiones_titulo->combined_minimum_size();
  misiones_titulo->set_rect({{cx, my}, mt});
  Vec2 ms = misiones_sub->combined_minimum_size();
  misiones_sub->set_rect({{cx + mt.x + 14, my + (mt.y - ms.y) * 0.5f + 1}, {std::max(ms.x, 200.f), ms.y}});
  float fin = rj.left() - 30;
  // The medals share the room between the column's left edge and 30 px before JUGAR. The lower
  // bound of 1 avoids dividing by zero when there are no medals.
  float parte = (fin - cx) / std::max<float>(1, static_cast<float>(misiones_box.size()));
  for (std::size_t i = 0; i < misiones_box.size(); ++i)
    misiones_box[i]->set_rect({{cx + parte * static_cast<float>(i), my + 30}, {std::max(0.f, parte - 8), 130}});

  if (amigos) amigos->colocar({cx, H}, W, H);
}

// ---- refresh

void MenuHub::refrescar() {
  // The profile is loaded before anything reads it, and the layout comes last because the new
  // texts change the sizes it measures.
  Perfil::cargar();
  auras_lbl->set_text(_miles(Perfil::auras()));
  avatar->tx = PerfilUI::tex_avatar("");
  _paneles();
  _refrescar_misiones();
  refrescar_modo();
  _noticias();
  _contador();
  _layout();
}

std::string MenuHub::_miles(long long n) {
  // The sign is removed in unsigned arithmetic, because negating the smallest `long long` would
  // overflow.
  unsigned long long v = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string d = std::to_string(v), r;
  for (std::size_t i = 0; i < d.size(); ++i) {
    // A dot goes in wherever the digits left are a multiple of three: 1234567 gets one before
    // positions 1 and 4 and becomes "1.234.567". The test on `i` prevents a leading dot.
    if (i > 0 && (d.size() - i) % 3 == 0) r += '.';
    r += d[i];
  }
  return n < 0 ? "-" + r : r;
}

std::string MenuHub::texto_coleccion(int propias, int total) {
  // The total is raised to the owned count, so an empty catalogue with 5 owned cards reads "5 de
  // 5" and not "5 de 0".
  return trf("%d de %d cartas", {propias, std::max(total, propias)});
}

std::string MenuHub::texto_mazos(const std::string& nombre, int cartas) {
  return trf("%s · %d/30 %s", {nombre, cartas, tr("cartas")});
}

std::string MenuHub::texto_inventario(int sobres) {
  if (sobres <= 0) return tr("Sobres, cajas y productos");
  if (sobres == 1) return tr("1 sobre por abrir");
  return trf("%d sobres por abrir", {sobres});
}

void MenuHub::_paneles() {
  // The part of a key before "|" is the card's id. Collecting ids in a set counts two versions of
  // one card once; a key without "|" counts whole.
  std::set<std::string> ids;
  const Json& dic = Coleccion::_dic();
  if (dic.is_object())
    for (auto it = dic.begin(); it != dic.end(); ++it) ids.insert(it.key().substr(0, it.key().find('|')));
  paneles[0]->sub = texto_coleccion(static_cast<int>(ids.size()), static_cast<int>(Mazos::catalogo().size()));
  // Without a menu the deck is an empty object, which gives the name "Alba" and 0 cards.
  Json m = menu ? menu->mazo_activo() : Json::object();
  paneles[1]->sub = texto_mazos(Mazos::nombre_visible(json::get_str(m, "nombre", "Alba")), static_cast<int>(json::get_arr(m, "cartas").size()));
  paneles[2]->sub = texto_inventario(static_cast<int>(Sobres::mis_sobres().size()));
}

void MenuHub::_refrescar_misiones() {
  Json slots = Misiones::actualizar();
  std::int64_t primera = 0;
  for (auto* m : misiones_box) {
    const Json& s = json::at(slots, m->dif);
    Misiones::Definicion d = Misiones::definicion(json::get_str(s, "id"));
    if (d.vacia()) continue;  // the medal stays as it was
    m->texto_m = tr(d.texto);
    m->total = d.n;
    m->prog = static_cast<int>(json::get_int(s, "prog"));
    m->hecha = json::get_bool(s, "ok");
    // Ready to claim means that the goal is reached but not yet marked done; `_tocar_mision`
    // claims only in this state.
    m->lista = !m->hecha && m->prog >= m->total;
    m->premio = Misiones::RECOMPENSA(m->dif);
    std::int64_t e = json::get_int(s, "exp");
    // Keeps the earliest expiry and ignores values of zero or less: 500, 300 and 0 give 300. With
    // none, the subtitle is empty.
    if (e > 0 && (primera == 0 || e < primera)) primera = e;
  }
  misiones_sub->set_text(
      primera > 0 ? trf("renuevan en %s", {Misiones::texto_tiempo(std::max<std::int64_t>(0, primera - Misiones::ahora()))})
                  : std::string());
}

std::string MenuHub::_modo() const {
  std::string m = json::as_str(Perfil::g("modo_hub", "rapida"), "rapida");
  for (const ModoHub& md : MODOS_HUB)
    if (m == md.id) return m;
  // A stored value that matches no mode becomes "rapida", so callers get one of the three known
  // ids.
  return "rapida";
}

void MenuHub::refrescar_modo() {
  std::string m = _modo();
  const char* titulo = MODOS_HUB[0].titulo;
  for (std::size_t i = 0; i < modos.size(); ++i) {
    modos[i]->elegido = modos[i]->id == m;
    if (modos[i]->elegido) titulo = MODOS_HUB[i].titulo;
  }
  Json mazo = menu ? menu->mazo_activo() : Json::object();
  jugar->sub = tr(titulo) + " · " + Mazos::nombre_visible(json::get_str(mazo, "nombre", "Alba"));
}

void MenuHub::_noticias() {
  if (!noticias->laminas.empty()) return;  // built once; the carousel keeps its place
  std::string mostrar(red::version::MOSTRAR);
  std::vector<hub::Lamina> l(3);
  l[0].img = _img("assets/mesa/mesas/bosque.webp", FondosLista::FONDOS[0]);
  l[0].etiqueta = tr("NOVEDADES · ") + mostrar;
  l[0].titulo = TITULO;
  l[0].texto = RESUMEN;
  l[0].foco = 0.5f;
  l[0].accion = [this] {
    if (menu) menu->_abrir("novedades");
  };
  l[1].img = _img(std::string(hub::HUB) + "noticia_temporada.webp", "assets/ui/mesa_quelm.webp");
  l[1].etiqueta = "CLASIFICATORIA";
  l[1].titulo = "Temporada Beta";
  l[1].texto = "Sube de Aprendiz a Gran Maestro y gana el arte alternativo de Kael, títulos y dorsos.";
  l[1].foco = 0.35f;
  l[1].accion = [this] {
    if (menu) menu->abrir_clasificatoria();
  };
  l[2].img = _img(std::string(hub::HUB) + "noticia_reto.webp", "assets/ui/torres_fondo.webp");
  l[2].etiqueta = "RETO DEL FIN DE SEMANA";
  l[2].titulo = "Reto del fin de semana";
  l[2].texto =
      "De viernes a domingo cuentan tus partidas rápidas. El primer lugar gana la carta del Adalid toda de oro.";
  l[2].foco = 0.4f;
  l[2].accion = [this] {
    if (menu) menu->abrir_torneo();
  };
  noticias->poner(std::move(l));
}

// ---- presses

void MenuHub::_tocar_mision(hub::MedallaMision& m) {
  Sonido::play("ui_click");
  if (m.lista) {
    int n = Misiones::reclamar(m.dif);
    // A claim that pays nothing falls through and opens the missions screen instead. A paid one
    // refreshes the balance and the medals, then returns so that no screen opens.
    if (n > 0) {
      Sonido::play("chime");
      UI::aviso(*this, trf("+%d Auras", {n}), P::ORO);
      refrescar();
      return;
    }
  }
  if (menu) menu->_abrir("misiones");
}

void MenuHub::_jugar() {
  Sonido::play("ui_click");
  if (!menu) return;
  std::string m = _modo();
  if (m == "clasif")
    menu->abrir_clasificatoria();
  else if (m == "bot")
    menu->jugar_solo();
  else
    menu->_buscar_casual();
}

// "inicio" matches no branch: its tab only plays the click, as the hub is already the home screen.
void MenuHub::_pestana(const std::string& destino, hub::Pestana& p) {
  Sonido::play("ui_click");
  if (!menu) return;
  if (destino == "salas")
    menu->_abrir_red();
  else if (destino == "torres")
    menu->spawn(menu->_abrir_torres_en_linea());
  else if (destino == "tienda")
    menu->_aviso_pronto(p, MenuPrincipal::TEXTO_TIENDA);
  else if (destino == "aprende")
    menu->_abrir("aprende");
}

void MenuHub::_menu_avatar() {
  Sonido::play("ui_click");
  if (auto* v = popup_avatar.get()) v->queue_free();
  auto& capa = add<Capa>("MenuAvatar");
  capa.z_index = 40;
  // The layer can delete itself, so only a weak reference is kept; it reads as null once the layer
  // is gone.
  popup_avatar = ui::Weak<ui::Control>(&capa);
  auto& panel = capa.add<ui::PanelContainer>();
  panel.style.bg = Color::rgb8(0x0b, 0x0d, 0x1c, 0xf6);
  panel.style.set_radius(10).set_border(1);
  panel.style.border_color = P::ORO_MEDIO;
  panel.style.set_content_margin(6);
  panel.style.shadow_size = 16;
  panel.style.shadow_color = Color(0, 0, 0, 0.5f);
  Rect ra = avatar->rect();
  panel.set_position({ra.left() - 170, ra.top() + 56});
  panel.set_size({220, 0});
  panel.custom_minimum_size = {220, 0};
  auto& col = panel.add<ui::VBoxContainer>();
  col.separation = 2;
  for (const auto& [texto, pantalla] : ENTRADAS_AVATAR) {
    auto& b = col.add<ui::Button>(tr(texto));
    b.flat = true;
    b.focus_mode = ui::FocusMode::None;
    b.cursor = ui::CursorShape::Hand;
    b.alignment = ui::HAlign::Left;
    b.custom_minimum_size = {0, 40};
    b.font = P::titulo_chico();
    b.font_size = 15;
    b.font_color = P::CREMA;
    b.font_hover_color = P::ORO;
    b.font_pressed_color = P::ORO;
    b.style_normal = UI::estilo("normal");
    b.style_normal->draw_center = false;
    b.style_normal->border_left = b.style_normal->border_right = b.style_normal->border_top =
        b.style_normal->border_bottom = 0;
    b.style_normal->set_content_margin(12);
    // Hover starts as a copy of the finished normal style, with the same margins, so the text does
    // not shift under the pointer. The order of these assignments matters, since pressed copies
    // hover in turn.
    b.style_hover = *b.style_normal;
    b.style_hover->draw_center = true;
    b.style_hover->bg = Color(1, 1, 1, 0.06f);
    b.style_pressed = b.style_hover;
    std::string pant = pantalla;
    // The button is inside the layer, so the raw pointer is valid whenever the button can be
    // pressed. The layer is closed before the screen opens.
    b.pressed.connect([this, pant, pc = &capa] {
      pc->queue_free();
      if (menu) menu->_abrir(pant);
    });
  }
  // A longer translation widens the panel: it keeps 10 px from the window's right edge.
  float ancho = std::max(220.f, panel.combined_minimum_size().x);
  // With the hub 1920 wide and the avatar at x = 1842, a 220 px panel stays at 1672, while a 300
  // px one moves left to 1610.
  panel.set_position({std::min(ra.left() - 170, size().x - 10 - ancho), ra.top() + 56});
}

}  // namespace menus
