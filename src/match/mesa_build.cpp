// The table build: every layer, row, zone, pile, plate, button and panel of the match table,
// made once in code, and the centring of the table in the window (with the phone spread).
#include <algorithm>
#include <cmath>

#include "match/dibujo.h"
#include "match/fondo_franjas.h"
#include "match/main_screen.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/image.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "player_data/perfil.h"
#include "player_data/ui/perfil_imagenes.h"
#include "ui_kit/movil.h"
#include "ui_kit/paleta.h"
#include "ui_kit/sprites.h"

namespace match {

using platform::tr;
using platform::trf;
using platform::gfx::GradientStop;
using platform::gfx::Image;
using platform::gfx::StyleBox;
using platform::gfx::Texture;

namespace {

// Built on the first call and kept in a function static, so later calls share one texture. The
// radius runs from the centre (0.5, 0.48) to (1.05, 1.0), about 0.757 and just past the lower
// right corner, so the corners come close to the darkest stop without reaching it.
TexturePtr degradado_vineta() {
  static TexturePtr t;
  if (!t) {
    float radio = std::hypot(1.05f - 0.5f, 1.0f - 0.48f);
    Image img = Image::radial_gradient(
        256, 256, {{0, Color(0, 0, 0, 0.08f)}, {0.55f, Color(0, 0, 0, 0.12f)}, {1, Color(0, 0, 0, 0.6f)}},
        {0.5f, 0.48f}, radio);
    t = Texture::from_image(std::move(img));
  }
  return t;
}

TexturePtr degradado_divisor() {
  static TexturePtr t;
  if (!t) {
    // The end stops keep the gold hue at alpha 0, so between 0 and 0.2 just the opacity changes
    // and the line fades out without a dark tint.
    Color oro{0.95f, 0.84f, 0.59f, 0};
    Image img = Image::linear_gradient(256, 4,
                                       {{0, oro},
                                        {0.2f, oro.with_alpha(0.7f)},
                                        {0.5f, Color(1, 0.94f, 0.78f, 0.95f)},
                                        {0.8f, oro.with_alpha(0.7f)},
                                        {1, oro}});
    t = Texture::from_image(std::move(img));
  }
  return t;
}

// The radius of 0.5 brings the alpha to 0 at the middle of each side, so the stretched shadow
// shows no square edge.
TexturePtr degradado_sombra_zoom() {
  static TexturePtr t;
  if (!t)
    t = Texture::from_image(Image::radial_gradient(
        128, 128, {{0, Color(0, 0, 0, 0.72f)}, {0.55f, Color(0, 0, 0, 0.5f)}, {1, Color(0, 0, 0, 0)}}, {0.5f, 0.5f}, 0.5f));
  return t;
}

// A slanted streak: it is transparent up to 0.42, brightest at 0.5 and transparent again from
// 0.58. The 349 px height matches the zoomed card it sweeps over.
TexturePtr degradado_banda() {
  static TexturePtr t;
  if (!t)
    t = Texture::from_image(Image::linear_gradient(520, 349,
                                                   {{0, Color(1, 1, 1, 0)},
                                                    {0.42f, Color(0.55f, 0.9f, 1.0f, 0)},
                                                    {0.5f, Color(1, 0.95f, 1.0f, 0.55f)},
                                                    {0.58f, Color(1.0f, 0.7f, 0.95f, 0)},
                                                    {1, Color(1, 1, 1, 0)}},
                                                   {0, 0}, {1, 0.35f}));
  return t;
}

void lleno(ui::Control& c) {
  c.set_anchors_preset(ui::Preset::FullRect);
}

StyleBox estilo_boton_mesa(Color borde) {
  StyleBox sb;
  sb.bg = Color(0.04f, 0.03f, 0.02f, 0.62f);
  sb.set_border(1).set_radius(13);
  sb.border_color = borde;
  sb.shadow_size = 0;
  return sb;
}

}  // namespace

StyleBox Main::_panel_style(Color c, float radio) {
  StyleBox sb;
  sb.bg = c;
  sb.set_radius(radio);
  sb.shadow_size = 0;
  sb.content_left = 8, sb.content_right = 8, sb.content_top = 6, sb.content_bottom = 6;
  return sb;
}

// Reads a size of 0 as "leave it alone". With both sides positive the size is set; with {204, 0}
// the width becomes a minimum as well and the current height stays; with no positive width just
// the position is set, even if a height was given.
void Main::_poner(ui::Control& c, Vec2 pos, Vec2 size) {
  c.set_position(pos);
  if (size.x > 0 && size.y > 0) {
    c.set_size(size);
  } else if (size.x > 0) {
    c.set_custom_minimum_size({size.x, c.custom_minimum_size.y});
    c.set_size({size.x, c.size().y});
  }
}

// Adds straight to `mesa`, so the table node has to exist before the first call. The same holds
// for the helpers below that build on it.
ui::Label& Main::_etq_mesa(const std::string& text, int size, Color color) {
  auto& l = mesa->add<ui::Label>(text);
  l.font = P::texto();
  l.font_size = size;
  l.color = color;
  l.outline_size = 3;
  l.outline_color = Color(0, 0, 0, 0.7f);
  l.mouse_filter = ui::MouseFilter::Ignore;
  return l;
}

ui::HBoxContainer& Main::_fila_campo(Vec2 pos) {
  auto& f = mesa->add<ui::HBoxContainer>();
  f.separation = CAMPO_SEP;
  // Centred, so a row with fewer than seven tokens gathers in the middle of its 812 px.
  f.alignment = ui::Alignment::Center;
  f.mouse_filter = ui::MouseFilter::Ignore;
  _poner(f, pos, {CAMPO_ANCHO, FICHA_LADO});
  return f;
}

// Returns the text inside the box, not the box. To move or hide the whole thing a caller goes
// through parent_control(), as _build_ui does for `detail` and `ultima_info`.
ui::RichTextLabel& Main::_caja_info(Vec2 pos, Vec2 size, Color borde) {
  auto& p = mesa->add<ui::PanelContainer>();
  p.style.bg = Color(0.03f, 0.07f, 0.12f, 0.88f);
  p.style.set_border(1).set_radius(12);
  p.style.border_color = borde;
  p.style.shadow_size = 0;
  p.style.content_left = 12, p.style.content_right = 12, p.style.content_top = 8, p.style.content_bottom = 8;
  _poner(p, pos, size);
  auto& r = p.add<ui::RichTextLabel>();
  r.scroll_active = false;
  r.font = P::texto();
  r.font_size = 13;
  r.default_color = hex("#f1e6cc");
  return r;
}

CorazonVida& Main::_life_orb() {
  return mesa->add<CorazonVida>();
}

// Reads `human` to choose the back, so the player's seat must be settled before the table is
// built. The seat is an index into both arrays below.
PilaMazo& Main::_deck_pile(int seat, Vec2 pos) {
  auto& p = mesa->add<PilaMazo>();
  p.dorso = seat == human ? CardView::back_texture(nullptr) : CardView::_load_tex("dorso");
  _poner(p, pos, {108, 150});
  // One node fills both roles: deck_piles and pile_labels point at the same object for a seat.
  deck_piles[seat] = pile_labels[seat] = &p;
  return p;
}

// Builds one player's corner at p: plate, medallion, heart, name and info line, with offsets
// relative to p. `lado` is 0 for the rival and 1 for the player. The array's order (medallion,
// name, info) is a contract, because the caller casts each entry back to its own type by position.
std::array<ui::Control*, 3> Main::_jugador_lado(Vec2 p, CorazonVida& corazon, int lado) {
  auto& placa = mesa->add<Placa>();
  _poner(placa, p + Vec2(30, 6), {192, 80});
  placas[lado] = &placa;
  auto& med = mesa->add<Medallon>();
  _poner(med, p, {92, 92});
  // The heart was added to the table before this plate and medallion, so without the raise they
  // would cover it.
  corazon.raise();
  _poner(corazon, p + Vec2(56, 58), {46, 42});
  corazon.num->font_size = 17;
  corazon.num->outline_size = 5;
  auto& nombre = mesa->add<ui::Label>();
  nombre.font = P::deco();
  nombre.font_size = 18;
  nombre.color = hex("#f6e7bf");
  nombre.ellipsis = true;
  nombre.clip_contents = true;
  _poner(nombre, p + Vec2(102, 16), {114, 28});
  auto& info = mesa->add<ui::Label>();
  info.font = P::texto();
  info.font_size = 12;
  info.color = hex("#f2d696").with_alpha(0.8f);
  info.autowrap = true;
  info.clip_contents = true;
  _poner(info, p + Vec2(102, 44), {114, 36});
  return {&med, &nombre, &info};
}

// `text` is the translation key: it is translated first and put in capitals afterwards, so callers
// pass the plain wording. The new button belongs to `parent`, and the returned reference lives as
// long as that node does.
ui::Button& Main::_game_btn(const std::string& text, Color color, std::function<void()> cb, ui::Control& parent) {
  auto& b = parent.add<ui::Button>(platform::utf8_upper(tr(text)));
  b.set_custom_minimum_size({122, 54});
  b.font = P::titulo_para(16);
  b.font_size = 16;
  // One style box is reused for the four states. Assigning it copies it, so changing `bg`
  // afterwards leaves the earlier states alone, while the radius and the border taken from the
  // base colour carry over, even to the disabled state.
  StyleBox sb;
  sb.bg = color;
  sb.set_radius(10).set_border(2);
  sb.border_color = color.lightened(0.35f);
  b.style_normal = sb;
  sb.bg = color.lightened(0.12f);
  b.style_hover = sb;
  sb.bg = color.darkened(0.2f);
  b.style_pressed = sb;
  sb.bg = color.darkened(0.5f).with_alpha(0.6f);
  b.style_disabled = sb;
  b.focus_mode = ui::FocusMode::None;
  b.pressed.connect(std::move(cb));
  // The animation hook is optional; without it the button still works and just changes style.
  if (fabricas().animar_boton) fabricas().animar_boton(b, 1.05f);
  return b;
}

// Glows start hidden and are raised to z 3, so a shown one lies over table parts at the default
// depth whatever order they were added in.
BrilloZona& Main::_brillo(Vec2 pos, Vec2 size, Color color) {
  auto& b = mesa->add<BrilloZona>();
  _poner(b, pos, size);
  b.color = color;
  b.z_index = 3;
  b.hide();
  return b;
}

IconoRedondo& Main::_icono_redondo(const std::string& cual, const std::string& tip) {
  auto& b = mesa->add<IconoRedondo>(cual);
  b.tooltip = tr(tip);
  return b;
}

// Builds the screen back to front: siblings added later draw over earlier ones unless a z_index
// says otherwise, so moving a block also changes what covers what. `human` and `mesa_nueva` are
// read on the way and need their values before the call. The final placing waits for _centrar_mesa
// at the end of the chain.
void Main::_build_ui() {
  // The settings come first because the lines below read the animation speed and efectos_completos
  // from them.
  Ajustes::cargar();
  // A negative speed means none has been chosen yet; a value of 0 or more set beforehand is kept.
  if (anim_speed < 0) anim_speed = Ajustes::anim_de_velocidad();
  // The factories are optional hooks. Each one is tested before use, so the table is built without
  // the matching part when a hook is empty, and code that uses those pointers has to test them
  // too, as _centrar_mesa does.
  auto& fab = fabricas();
  // Backgrounds, drawn band by band with a clock of each band's own (fondo_franjas.h).
  fondo_franjas = &add<FondoEnFranjas>();
  lleno(*fondo_franjas);
  fondo_franjas->ajustar = [this](platform::gfx::Material& copia, const ui::Control& capa, const Rect& zona) {
    _luces_de_franja(copia, capa, zona);
  };
  fondo_franjas->cortar = [this](const Rect& banda, std::vector<float>& cortes) { _cortes_de_franja(banda, cortes); };
  // The table's lights: laid per piece by _luces_de_franja.
  fondo_franjas->por_piezas = [](const std::string& p) { return p.starts_with("luz_pos[") || p.starts_with("luz_col["); };
  // Thin bands, three drawn again on each of the backdrop's steps: a fourth of the window every
  // third frame for the clock's share, and none of it on the frames between.
  fondo_franjas->franjas = 12;
  fondo_franjas->a_pasos = true;
  // From here the four background layers go in from back to front: colour, backdrop picture,
  // filler, table picture. They are children of fondo_franjas, not of the screen, so that they are
  // drawn through its bands.
  bg = &fondo_franjas->add<ui::ColorRect>(hex("#1d2238"));
  lleno(*bg);
  bg->mouse_filter = ui::MouseFilter::Ignore;
  bg_mat = platform::fx::material("tablero_fondo");
  bg->draw_material = bg_mat;
  fondo_tex = &fondo_franjas->add<ui::TextureRect>();
  lleno(*fondo_tex);
  fondo_tex->stretch = ui::Stretch::KeepAspectCovered;
  fondo_tex->self_modulate = Color(0.78f, 0.76f, 0.74f, 1);
  fondo_tex->mouse_filter = ui::MouseFilter::Ignore;
  if (Ajustes::efectos_completos) fondo_tex->draw_material = platform::fx::material("fondo_rio");
  mesa_relleno = &fondo_franjas->add<ui::TextureRect>();
  lleno(*mesa_relleno);
  mesa_relleno->stretch = ui::Stretch::KeepAspectCovered;
  mesa_relleno->mouse_filter = ui::MouseFilter::Ignore;
  mesa_relleno->hide();
  // Unlike the three layers behind it, this one gets no full-window anchors: it stretches to
  // whatever rectangle it is given.
  mesa_arte = &fondo_franjas->add<ui::TextureRect>();
  mesa_arte->stretch = ui::Stretch::Scale;
  mesa_arte->mouse_filter = ui::MouseFilter::Ignore;
  mesa_arte->hide();
  if (fab.ambiente) {
    auto a = fab.ambiente();
    a->setup(*this);
    // The raw pointer has to be taken before the move: add_child receives the ownership and leaves
    // `a` empty. The other factory-made parts follow the same pattern.
    ambiente = a.get();
    add_child(std::move(a));
    lleno(*ambiente);
  }
  const auto& temas = Perfil::FONDOS_MESA;
  // A random theme is drawn for each build. The call stands after the background layers and the
  // ambience have been made.
  poner_fondo(temas[platform::global_rng().below(temas.size())]);
  // Added between the background and the board, so it darkens the backdrop and leaves the table
  // itself untouched.
  _vineta = &add<ui::TextureRect>(degradado_vineta());
  lleno(*_vineta);
  _vineta->mouse_filter = ui::MouseFilter::Ignore;
  // `board` follows the window, while `mesa` keeps its logical 1600 x 900. Table parts use mesa's
  // coordinates, so fitting them to a window takes one position and one scale on that node.
  board = &add<ui::Control>("Tablero");
  lleno(*board);
  board->mouse_filter = ui::MouseFilter::Ignore;
  mesa = &board->add<ui::Control>("Mesa");
  mesa->set_size(MESA);
  mesa->mouse_filter = ui::MouseFilter::Ignore;
  // The effects layer is a later sibling of the board, so it draws over the table. It is set up
  // before it joins the tree, and the ambient effect is made once it fills the window.
  if (fab.efectos) {
    auto e = fab.efectos();
    efx = e.get();
    e->setup(*this);
    add_child(std::move(e));
    lleno(*efx);
    efx->make_ambient(*this, 1);
  }

  // The flat table's playmat.
  auto& base = mesa->add<ui::Panel>();
  base.style.bg = Color(0.055f, 0.055f, 0.07f, 0.5f);
  base.style.set_radius(30);
  base.style.shadow_color = Color(0, 0, 0, 0.6f);
  base.style.shadow_size = 40;
  base.style.shadow_offset = {0, 16};
  base.mouse_filter = ui::MouseFilter::Ignore;
  _poner(base, MAT_R.pos, MAT_R.size);
  // _mesa_plana gathers what belongs to the flat style: mat, two halves, frame, divider and the
  // field strips further down. A new flat-style piece has to be pushed here as well, or it is left
  // out when the group is handled together.
  _mesa_plana.push_back(&base);
  // Half 0 is the rival's (y 58 to 414) and half 1 the player's (y 414 to 770). Together they
  // cover the 712 px mat and meet on the middle line.
  for (int i = 0; i < 2; ++i) {
    auto& pm = mesa->add<ui::TextureRect>();
    pm.stretch = ui::Stretch::Scale;
    pm.mouse_filter = ui::MouseFilter::Ignore;
    pm.modulate.a = 0.93f;
    // The material may be missing; the picture is then drawn without it. `tam` repeats the 1120 x
    // 356 of a half, so the two must change together.
    if (auto m = platform::fx::material("redondeo")) {
      m->set("tam", Vec2(1120, 356));
      m->set("radio", 30.f);
      m->set("esquinas", Color(0, 0, 1, 1));
      m->set("brillo", 1.f);
      pm.draw_material = m;
    }
    if (i == 0) {
      // Flipping on both axes is a half turn, so the rival's mat faces the rival.
      pm.flip_h = pm.flip_v = true;
      pm.texture = PerfilUI::tex_playmat("clasico");
      _poner(pm, {240, 58}, {1120, 356});
    } else {
      pm.texture = PerfilUI::tex_playmat();
      _poner(pm, {240, 414}, {1120, 356});
    }
    playmat_tex[std::size_t(i)] = &pm;
    _mesa_plana.push_back(&pm);
  }
  auto& borde = mesa->add<ui::Panel>();
  borde.style.draw_center = false;
  borde.style.set_border(1).set_radius(30);
  borde.style.border_color = hex("#f2d696").with_alpha(0.34f);
  borde.style.shadow_size = 0;
  borde.mouse_filter = ui::MouseFilter::Ignore;
  _poner(borde, MAT_R.pos, MAT_R.size);
  _mesa_plana.push_back(&borde);
  auto& divisor = mesa->add<ui::TextureRect>(degradado_divisor());
  divisor.mouse_filter = ui::MouseFilter::Ignore;
  // Two pixels high from y 413, it straddles the middle line at 414, and it stops 12 px short of
  // the mat on each side.
  _poner(divisor, {252, 413}, {1096, 2});
  _mesa_plana.push_back(&divisor);

  opp_hand_row = &mesa->add<ui::Control>("ManoRival");
  opp_hand_row->mouse_filter = ui::MouseFilter::Ignore;
  // Starts 58 px above the table's top edge and ends at y 40, so the rival's hand hangs in from
  // above.
  _poner(*opp_hand_row, {540, -58}, {520, 98});
  // Each strip frames a field row with 12 px above and below and 16 px at the sides: 80 to 208
  // around the rival's 92 to 196, 620 to 748 around the player's 632 to 736. The rows are added
  // afterwards, so the tokens lie on top.
  for (float y : {80.f, 620.f}) {
    auto& franja = mesa->add<ui::Panel>();
    franja.style.bg = Color(1, 1, 1, 0.022f);
    franja.style.set_border(1).set_radius(20);
    franja.style.border_color = Color(1, 1, 1, 0.06f);
    franja.style.shadow_size = 0;
    franja.mouse_filter = ui::MouseFilter::Ignore;
    _poner(franja, {378, y}, {844, 128});
    _mesa_plana.push_back(&franja);
  }
  opp_field_row = &_fila_campo(fila_campo(true).pos);
  my_field_row = &_fila_campo(fila_campo(false).pos);
  // Spans both zones and the gap between them, x 318 to 1282. The zones are its siblings, not its
  // children, so moving this node does not move them.
  battle_zone_panel = &mesa->add<ui::Control>("ZonasBatalla");
  battle_zone_panel->mouse_filter = ui::MouseFilter::Ignore;
  _poner(*battle_zone_panel, {318, 255}, {964, 318});
  for (int z = 0; z < 2; ++z) {
    auto& area = mesa->add<ui::Panel>();
    area.style.bg = Color(0.5f, 0.08f, 0.13f, 0.2f);
    area.style.set_border(2).set_radius(24);
    area.style.border_color = Color(1.0f, 0.43f, 0.35f, 0.4f);
    area.style.shadow_color = Color(1.0f, 0.27f, 0.16f, 0.08f);
    area.style.shadow_size = 18;
    area.mouse_filter = ui::MouseFilter::Ignore;
    _poner(area, ZONAS_R[z].pos, ZONAS_R[z].size);
    _zonas_sb[std::size_t(z)] = &area;
    // The backdrops are made before the boxes in a loop of their own, so that neither side's
    // backdrop can cover a card in the other side's slot. They stay hidden and get no rectangle
    // here.
    for (int k = 0; k < 2; ++k) {
      auto& df = mesa->add<DomFondo>();
      df.stretch = ui::Stretch::Scale;
      df.draw_material = platform::fx::material("dominio_fondo");
      df.hide();
      dom_fondos[std::size_t(z)][std::size_t(k)] = &df;
    }
    for (int k = 0; k < 2; ++k) {
      auto& box = mesa->add<ui::CenterContainer>();
      box.mouse_filter = ui::MouseFilter::Ignore;
      Rect r = zona_slot(z, k);
      _poner(box, r.pos, r.size);
      zone_boxes[std::size_t(z)][std::size_t(k)] = &box;
    }
  }
  // A second pass over the zones puts the domain boxes after both battle areas in the drawing
  // order.
  for (int z = 0; z < 2; ++z)
    for (int k = 0; k < 2; ++k) {
      auto& box = mesa->add<ui::CenterContainer>();
      box.mouse_filter = ui::MouseFilter::Ignore;
      _poner(box, dom_pos(z, k), DOM_TAM);
      dom_boxes[std::size_t(z)][std::size_t(k)] = &box;
    }
  emblema = &mesa->add<ui::Control>("Emblema");
  // A width of 1 matters on phones: columna_movil ignores anything up to 2 px wide, whereas a
  // wider node at x 0 that ends by 252 would count as part of the left column.
  emblema->set_size({1, 1});
  emblema->hide();
  round_label = &_etq_mesa("", 11, hex("#19c3e6"));
  round_label->set_size({1, 1});
  round_label->hide();
  // `1 - human` is the rival's seat, so the table assumes two seats numbered 0 and 1. Both piles
  // start at x 1424, within the right column of the phone layout.
  _deck_pile(1 - human, {1424, 44});
  _deck_pile(human, {1424, 610});
  _poner_mesa_nueva(mesa_nueva);

  // Graveyard and exhausted-cards buttons, the player's then the rival's.
  for (int lado = 0; lado < 2; ++lado) {
    // Here `lado` 0 is the player, the reverse of the zones and plates, where 0 is the rival. The
    // button arrays are indexed by seat, not by `lado`: with `human` 1, the first round fills
    // entry 1.
    int seat = lado == 0 ? human : 1 - human;
    float y = lado == 0 ? 568 : 212;
    for (int agot = 0; agot < 2; ++agot) {
      auto& b = mesa->add<ui::Button>(agot ? trf("Agotadas %d", {0}) : trf("Cementerio %d", {0}));
      b.font = P::titulo_chico();
      b.font_size = 12;
      b.font_color = b.font_hover_color = b.font_pressed_color = hex("#f2d696");
      b.style_normal = estilo_boton_mesa(hex("#f2d696").with_alpha(0.35f));
      b.style_hover = b.style_pressed = estilo_boton_mesa(P::ORO);
      b.focus_mode = ui::FocusMode::None;
      b.cursor = ui::CursorShape::Hand;
      b.clip_text = true;
      b.tooltip = agot ? tr("Ver las cartas agotadas") : tr("Ver el Cementerio");
      // The graveyard button spans x 1388 to 1488 and the exhausted one 1494 to 1590, a 6 px gap.
      _poner(b, {agot ? 1494.f : 1388.f, y}, {agot ? 96.f : 100.f, 26});
      // Seat and kind are captured by value because both are gone by the time the button is
      // pressed.
      b.pressed.connect([this, seat, agot] { _show_grave(seat, agot != 0); });
      (agot ? agot_btns : grave_btns)[std::size_t(seat)] = &b;
    }
  }
  my_hand_row = &mesa->add<ui::Control>("Mano");
  my_hand_row->mouse_filter = ui::MouseFilter::Ignore;
  // Runs to y 949, so the lowest 49 px of the hand row hang below the table's edge at 900.
  _poner(*my_hand_row, {300, 774}, {1000, 175});
  // The hearts come first because _jugador_lado takes a finished one and styles its number. The
  // life labels are the hearts' own `num` nodes, not separate ones.
  opp_life_orb = &_life_orb();
  my_life_orb = &_life_orb();
  opp_life = opp_life_orb->num;
  my_life = my_life_orb->num;
  auto rival = _jugador_lado({16, 22}, *opp_life_orb, 0);
  // These casts are unchecked and depend on the order in which _jugador_lado returns its nodes.
  opp_avatar = static_cast<Medallon*>(rival[0]);
  opp_name = static_cast<ui::Label*>(rival[1]);
  opp_info = static_cast<ui::Label*>(rival[2]);
  auto mio = _jugador_lado({16, 786}, *my_life_orb, 1);
  my_avatar = static_cast<Medallon*>(mio[0]);
  my_name = static_cast<ui::Label*>(mio[1]);
  my_info = static_cast<ui::Label*>(mio[2]);
  historial_mini = &mesa->add<ui::VBoxContainer>();
  historial_mini->separation = 8;
  historial_mini->mouse_filter = ui::MouseFilter::Ignore;
  _poner(*historial_mini, {30, 280}, {150, 262});

  hist_btn = &_icono_redondo("historial", "Historial de jugadas");
  chat_btn = &_icono_redondo("chat", "Chat");
  // The two buttons rest at 85 % opacity and brighten under the pointer. _centrar_movil removes
  // these handlers and fixes the opacity at 1 for phones.
  for (auto* b : {hist_btn, chat_btn}) {
    b->modulate.a = 0.85f;
    b->mouse_entered.connect([b] { b->modulate.a = 1.f; });
    b->mouse_exited.connect([b] { b->modulate.a = 0.85f; });
  }
  // Slot 2 starts at x 10 + 2 * 54 = 118 and the chat's slot 1 at 64. Slots 0 and 3 belong to
  // buttons outside the table, which _centrar_mesa places.
  _poner(*hist_btn, boton_circular(2).pos, boton_circular(2).size);
  _poner(*chat_btn, boton_circular(1).pos, boton_circular(1).size);
  hist_btn->pressed.connect([this] { _abrir_cajon("historial"); });
  chat_btn->pressed.connect([this] { _abrir_cajon("chat"); });
  {
    // The unread badge: a red disc with the count, shown while there are unread lines.
    auto& disco = chat_btn->add<ui::PanelContainer>();
    disco.style.bg = hex("#b3261e");
    disco.style.set_border(2).set_radius(10);
    disco.style.border_color = hex("#07131f");
    disco.style.shadow_size = 0;
    disco.style.set_content_margin(0);
    disco.mouse_filter = ui::MouseFilter::Ignore;
    // Being a child of the chat button, the badge moves with it. On the 48 px button it sticks out
    // 2 px to the right and 4 px above, and its radius of 10 makes the 20 px square a circle.
    disco.set_rect({{30, -4}, {20, 20}});
    disco.hide();
    chat_badge = &disco.add<ui::Label>();
    chat_badge->font = P::texto();
    chat_badge->font_size = 11;
    chat_badge->h_align = ui::HAlign::Center;
    chat_badge->v_align = ui::VAlign::Center;
  }

  // Hidden placeholders other operations write into.
  ultima_linea = &_etq_mesa("", 12, hex("#f1e6cc"));
  preview = &mesa->add<ui::TextureRect>();
  detail = &_caja_info({0, 0}, {1, 1}, hex("#b08a3a"));
  ultima_tex = &mesa->add<ui::TextureRect>();
  ultima_info = &_caja_info({0, 0}, {1, 1}, hex("#8b2fc9"));
  // `detail` and `ultima_info` are the texts inside their boxes, so the list names their parents;
  // hiding the texts alone would leave the framed boxes showing.
  for (ui::Control* c : {static_cast<ui::Control*>(ultima_linea), static_cast<ui::Control*>(preview),
                         detail->parent_control(), static_cast<ui::Control*>(ultima_tex), ultima_info->parent_control()}) {
    c->set_rect({{0, 0}, {1, 1}});
    c->hide();
  }

  // The prompt panel, centred on the middle line whatever its height.
  prompt_panel = &mesa->add<ui::PanelContainer>();
  prompt_panel->style.bg = Color(0.04f, 0.03f, 0.02f, 0.78f);
  prompt_panel->style.set_radius(10).set_border(1);
  prompt_panel->style.border_color = hex("#f2d696").with_alpha(0.3f);
  prompt_panel->style.shadow_size = 0;
  prompt_panel->style.content_left = 10, prompt_panel->style.content_right = 10;
  prompt_panel->style.content_top = 8, prompt_panel->style.content_bottom = 8;
  prompt_panel->mouse_filter = ui::MouseFilter::Ignore;
  // The height of 0 takes _poner's width-only path: 204 px is the minimum width and the content
  // decides the height.
  _poner(*prompt_panel, {1386, 414}, {204, 0});
  // Runs again whenever the text or the log changes the height: at 100 px the panel goes to y 414
  // - 50 = 364. It changes the position and not the size, so it does not set itself off, and it
  // reads x back so that the sideways shift of the phone layout survives.
  prompt_panel->resized.connect([this] {
    prompt_panel->set_position({prompt_panel->position().x, std::round(MESA_MEDIO - prompt_panel->size().y / 2)});
  });
  auto& col = prompt_panel->add<ui::VBoxContainer>();
  col.separation = 6;
  col.mouse_filter = ui::MouseFilter::Ignore;
  prompt = &col.add<ui::Label>();
  prompt->autowrap = true;
  // The panel's 204 px less 10 px of padding on each side.
  prompt->set_custom_minimum_size({184, 0});
  prompt->font = P::texto();
  prompt->font_size = 13;
  prompt->color = hex("#ffe9a8");
  // The divider and the title start hidden, so an empty log adds no heading under the prompt.
  mini_log_sep = &col.add<ui::ColorRect>(hex("#f2d696").with_alpha(0.25f));
  mini_log_sep->set_custom_minimum_size({0, 1});
  mini_log_sep->hide();
  mini_log_tit = &col.add<ui::Label>(tr("ÚLTIMAS JUGADAS"));
  mini_log_tit->font = P::titulo_chico();
  mini_log_tit->font_size = 11;
  mini_log_tit->color = hex("#f2d696").with_alpha(0.8f);
  mini_log_tit->hide();
  mini_log = &col.add<ui::VBoxContainer>();
  mini_log->separation = 4;
  mini_log->mouse_filter = ui::MouseFilter::Ignore;

  turn_pill = &mesa->add<ui::Control>("TurnPill");
  turn_pill->set_size({1, 1});
  turn_pill->hide();
  // Hidden here, but boton_listo receives this pointer further down, so the clock has to be made
  // first.
  reloj = &mesa->add<RelojTurno>();
  reloj->set_size({10, 10});
  reloj->hide();

  // The action buttons: their enabled and visible flags are the action state LISTO reads.
  _caja_atacar = &mesa->add<ui::VBoxContainer>();
  btn_attack = &_game_btn("Atacar", hex("#b3261e"), [this] { _on_attack_pressed(); }, *_caja_atacar);
  auto& caja_pasar = mesa->add<ui::VBoxContainer>();
  btn_pass = &_game_btn("Pasar", hex("#1f5fa8"), [this] { _on_pass_pressed(); }, caja_pasar);
  btn_confirm = &_game_btn("Confirmar", hex("#2e7d32"), [this] { _on_confirm_pressed(); }, caja_pasar);
  auto& caja_cancelar = mesa->add<ui::HBoxContainer>();
  btn_cancel = &_game_btn("Cancelar", hex("#5f6368"), [this] { _on_cancel_pressed(); }, caja_cancelar);
  btn_rendirse = &_game_btn("Rendirse", hex("#3a2f18"), [this] { _on_menu_pressed(); }, caja_cancelar);
  btn_rendirse->tooltip = tr("Rendirse y volver: la victoria es para el rival.");
  for (ui::Control* c : {_caja_atacar, static_cast<ui::Control*>(&caja_pasar), static_cast<ui::Control*>(&caja_cancelar)}) {
    c->set_position({0, 0});
    c->hide();
  }
  // The tutorial's Attack button stands under LISTO, between the two battle zones.
  _caja_atacar->set_position({739, 548});

  boton_listo = &mesa->add<BotonListo>();
  // Centred on (800, 414), the middle of the table's width and of its dividing line.
  _poner(*boton_listo, {680, 294}, {240, 240});
  boton_listo->reloj = reloj;
  // The button gets functions instead of values, so it can ask for the current state at any time.
  // With no game or no players yet, the answers are day and round 0, and the game's fields are not
  // touched.
  boton_listo->estado = [this] { return _estado_listo(); };
  boton_listo->es_dia = [this] { return !game || game->players.empty() || game->is_day; };
  boton_listo->ronda = [this] { return game && !game->players.empty() ? game->round_num : 0; };
  boton_listo->poner_piezas(tema);
  boton_listo->pulsado.connect([this] { _on_listo_pressed(); });

  if (fab.emblema_ciclo)
    for (int i = 0; i < 2; ++i) {
      auto e = fab.emblema_ciclo();
      EmblemaCiclo* m = e.get();
      mesa->add_child(std::move(e));
      // The centres lie at x 282 and 1318, each 518 px from the table's middle. Half of the 72 px
      // size is taken off to get the corner, and the pivot of 36 makes scaling or turning work
      // around the centre.
      _poner(*m, {(i == 0 ? 282.f : 1318.f) - 36, MESA_MEDIO - 36}, {72, 72});
      m->pivot = {36, 36};
      m->encendido = 0;
      m->poner_piezas(tema);
      ciclo_meds[std::size_t(i)] = m;
    }

  // Glows are looked up by these names. The field's reaches 12 px past the row at the sides and 10
  // px above and below; the domain ones use side 1, the player's.
  brillos["campo"] = &_brillo({382, 622}, {836, 124}, hex("#7fd2ff"));
  brillos["zona0"] = &_brillo(ZONAS_R[0].pos, ZONAS_R[0].size, P::ORO);
  brillos["zona1"] = &_brillo(ZONAS_R[1].pos, ZONAS_R[1].size, P::ORO);
  brillos["dom0"] = &_brillo(dom_pos(0, 1), DOM_TAM, hex("#c79bff"));
  brillos["dom1"] = &_brillo(dom_pos(1, 1), DOM_TAM, hex("#c79bff"));

  // The hover zoom, a child of the screen.
  zoom_tex = &add<ui::TextureRect>();
  zoom_tex->stretch = ui::Stretch::KeepAspectCentered;
  zoom_tex->mouse_filter = ui::MouseFilter::Ignore;
  zoom_tex->set_size({250, 349});
  zoom_tex->z_index = 15;
  zoom_tex->hide();
  if (platform::fx::material("arte_vivo") && Ajustes::efectos_completos) zoom_tex->draw_material = platform::fx::material("arte_vivo");
  {
    auto& sombra = zoom_tex->add<ui::TextureRect>(degradado_sombra_zoom());
    sombra.name = "SombraFondo";
    sombra.z_index = -1;  // the shadows lie behind the picture they belong to
    sombra.mouse_filter = ui::MouseFilter::Ignore;
    // Reaches 110 px past the card on the left and right and 100 px above and below: 250 + 220 =
    // 470, 349 + 200 = 549.
    sombra.set_rect({{-110, -100}, {470, 549}});
    auto& sc = zoom_tex->add<ui::TextureRect>(sprites::tex_sombra_carta());
    sc.name = "SombraCarta";
    sc.z_index = -1;
    sc.mouse_filter = ui::MouseFilter::Ignore;
    // A tenth larger than the card in both directions and pushed right and down, so it shows
    // mainly along those two edges.
    sc.set_rect({{14, 23}, {275, 383.9f}});
    sc.modulate.a = 0.5f;
    auto& cap = zoom_tex->add<ui::PanelContainer>();
    cap.style.bg = Color(0.04f, 0.03f, 0.02f, 0.85f);
    cap.style.set_radius(8);
    cap.style.shadow_size = 0;
    cap.style.content_left = cap.style.content_right = 8;
    cap.style.content_top = cap.style.content_bottom = 3;
    // Begins 3 px under the picture; the height of 0 leaves it to the caption's text.
    cap.set_rect({{0, 352}, {250, 0}});
    cap.mouse_filter = ui::MouseFilter::Ignore;
    zoom_cap = &cap.add<ui::Label>();
    zoom_cap->font = P::titulo_chico();
    zoom_cap->font_size = 13;
    zoom_cap->color = hex("#fff3c4");
    zoom_cap->h_align = ui::HAlign::Center;
    zoom_holo = &zoom_tex->add<ui::Control>("Holo");
    // Clipping keeps the light streak inside the card's rectangle. The streak is parked at x -520,
    // its full width to the left, so nothing of it shows until it is moved across.
    zoom_holo->clip_contents = true;
    zoom_holo->mouse_filter = ui::MouseFilter::Ignore;
    zoom_holo->set_rect({{0, 0}, {250, 349}});
    zoom_holo->hide();
    auto& banda = zoom_holo->add<ui::TextureRect>(degradado_banda());
    banda.name = "Banda";
    banda.set_rect({{-520, 0}, {520, 349}});
    banda.draw_material = platform::fx::shared_additive();
    zoom_kw = &zoom_tex->add<ui::PanelContainer>();
    zoom_kw->style.bg = Color(0.03f, 0.04f, 0.07f, 0.94f);
    zoom_kw->style.set_border(1).set_radius(8);
    zoom_kw->style.border_color = hex("#c9a24a");
    zoom_kw->style.shadow_color = Color(0, 0, 0, 0.45f);
    zoom_kw->style.shadow_size = 8;
    zoom_kw->style.shadow_offset = {3, 5};
    zoom_kw->style.content_left = 10, zoom_kw->style.content_right = 10;
    zoom_kw->style.content_top = 6, zoom_kw->style.content_bottom = 8;
    zoom_kw->mouse_filter = ui::MouseFilter::Ignore;
    zoom_kw->hide();
    zoom_kw_txt = &zoom_kw->add<ui::RichTextLabel>();
    zoom_kw_txt->mouse_filter = ui::MouseFilter::Ignore;  // the zoom never stands between the pointer and the table
    zoom_kw_txt->fit_content = true;
    zoom_kw_txt->scroll_active = false;
    // The text has a fixed minimum width and grows downwards with its content; the padding of 10
    // on each side makes the panel at least 240 px wide.
    zoom_kw_txt->set_custom_minimum_size({220, 0});
    zoom_kw_txt->font = P::texto();
    zoom_kw_txt->font_size = 14;
  }

  _build_cajon();
  if (fab.ceremonias) {
    auto c = fab.ceremonias(*this);
    cere = c.get();
    add_child(std::move(c));
    // One step above the reactions at 4, so a ceremony covers them although they are added later.
    cere->z_index = 5;
  }
  if (fab.ajustes_rapidos) {
    auto a = fab.ajustes_rapidos(*this);
    ajustes_rapidos = a.get();
    add_child(std::move(a));
  }
  if (fab.reacciones) {
    auto r = fab.reacciones(*this);
    reac = r.get();
    add_child(std::move(r));
    reac->z_index = 4;
  }
  // Deferred, not called on the spot: the tutorial panel is made further down, and
  // _colocar_tutorial does nothing without it. By the time this runs, the build has finished.
  call_deferred([this] { _centrar_mesa(); });

  // The dialog host.
  modal = &add<ui::Control>("Modal");
  lleno(*modal);
  // A question stays above the table's effects: the notices, the rising numbers, the hover zoom.
  modal->z_index = Z_DIALOGO;
  modal->hide();
  _modal_fondo = &modal->add<ui::ColorRect>(Color(0, 0, 0, 0.5f));
  lleno(*_modal_fondo);
  if (Ajustes::efectos_completos) _modal_fondo->draw_material = platform::fx::material("fondo_modal");
  // The container keeps the dialog in the middle of the window while its height changes with the
  // content; its width is at least 520.
  auto& centro = modal->add<ui::CenterContainer>();
  lleno(centro);
  _modal_panel = &centro.add<ui::PanelContainer>();
  _modal_panel->style.bg = P::PURPURA;
  _modal_panel->style.set_radius(14).set_border(2);
  _modal_panel->style.border_color = hex("#b8963e");
  _modal_panel->style.content_left = _modal_panel->style.content_right = 20;
  _modal_panel->style.content_top = _modal_panel->style.content_bottom = 16;
  _modal_panel->set_custom_minimum_size({520, 0});
  modal_box = &_modal_panel->add<ui::VBoxContainer>();
  modal_box->separation = 12;
  // Starts the match screen with the four action flags off. It comes after the action buttons and
  // LISTO have been created.
  _set_buttons(false, false, false, false);

  // The tutorial panel.
  tut_panel = &add<ui::PanelContainer>();
  tut_panel->style.bg = Color(0.09f, 0.07f, 0.14f, 0.96f);
  tut_panel->style.set_radius(12).set_border(2);
  tut_panel->style.border_color = P::ORO;
  tut_panel->style.shadow_color = Color(0, 0, 0, 0.6f);
  tut_panel->style.shadow_size = 12;
  tut_panel->style.content_left = tut_panel->style.content_right = 16;
  tut_panel->style.content_top = tut_panel->style.content_bottom = 12;
  tut_panel->set_custom_minimum_size({780, 0});
  tut_panel->hide();
  auto& tcol = tut_panel->add<ui::VBoxContainer>();
  tcol.separation = 10;
  auto& ttit = tcol.add<ui::Label>(tr("TUTORIAL"));
  ttit.font = P::titulo_chico();
  ttit.font_size = 13;
  ttit.color = P::ORO;
  tut_text = &tcol.add<ui::RichTextLabel>();
  tut_text->fit_content = true;
  tut_text->scroll_active = false;
  // 780 less 16 px of padding on each side; _colocar_tutorial does the same sum again for narrow
  // windows.
  tut_text->set_custom_minimum_size({748, 0});
  tut_text->font = P::texto();
  tut_text->font_size = 17;
  auto& fila = tcol.add<ui::HBoxContainer>();
  fila.alignment = ui::Alignment::End;
  tut_btn = &fila.add<ui::Button>(tr("Siguiente"));
  tut_btn->set_custom_minimum_size({140, 38});
  // The button changes no text itself: it just sends the signal, and whoever runs the tutorial
  // decides what comes next.
  tut_btn->pressed.connect([this] { tutor_next.emit(); });
}

// ---- centring ----

void Main::_centrar_mesa() {
  // Nothing can be placed before the table node exists, so an early call ends here without effect.
  if (!mesa) return;
  Vec2 tam = size();
  // Before the first layout the screen may still have no width; the viewport's size then stands in
  // for it.
  if (tam.x <= 0) tam = ui::tree().viewport_size();
  Vec2 o = origen_mesa(tam);
  const float k = escala_mesa(tam);
  // Position and scale are set before the helpers below run, because _colocar_tutorial and
  // _centrar_movil read them back from `mesa` instead of receiving them.
  mesa->set_position(o);
  mesa->scale = {k, k};
  // The two round buttons that stand outside the table shrink with it.
  for (ui::Control* b : {ajustes_rapidos ? ajustes_rapidos->boton : nullptr, reac ? reac->boton : nullptr})
    if (b) b->scale = {k, k};
  _alinear_fondo(tam);
  // The phone layout places the round buttons, the tutorial and the drawer itself, so the desktop
  // placing below must not run after it.
  if (movil) {
    _centrar_movil(tam);
    return;
  }
  if (ajustes_rapidos && ajustes_rapidos->boton) {
    ajustes_rapidos->boton->set_size({48, 48});
    // This button is not a child of `mesa`, so its place is converted by hand as origin + point *
    // scale. In a 1920 x 1080 window the origin is (160, 90) and slot 3 at (172, 722) becomes
    // (332, 812).
    ajustes_rapidos->pos_fija = o + boton_circular(3).pos * k;
    ajustes_rapidos->_ubicar();
  }
  if (reac && reac->boton) {
    reac->boton->set_size({48, 48});
    reac->pos_fija = o + boton_circular(0).pos * k;
    reac->_ubicar();
  }
  _colocar_tutorial(tam);
  if (cajon) {
    // The drawer keeps its current x, so a resize does not slide it in or out; just its top, width
    // and height are set again.
    cajon->set_position({cajon->position().x, 0});
    cajon->set_size({360, tam.y});
  }
}

// The tutorial's panel: over the table's upper half, 780 wide; on a window held upright, where the
// table is a band across the middle, below it and no wider than the window.
void Main::_colocar_tutorial(Vec2 ventana) {
  // The hand row is not in this test because the code below copes without it.
  if (!tut_panel || !tut_text || !mesa) return;
  // In a 600 x 1000 window the scale is 0.375 and the panel 584 px wide, at x 8. The table starts
  // at y 331, and with a hand row ending at 949 the panel goes to 331 + 949 * 0.375 + 8, about
  // 695.
  const float k = mesa->scale.x, ancho = std::min(780.f, ventana.x - 16);
  tut_panel->set_custom_minimum_size({ancho, 0});
  tut_text->set_custom_minimum_size({ancho - 32, 0});
  // Both minimum widths are set first; asking for height 0 then lets the panel shrink again when
  // its text needs fewer lines at the new width.
  tut_panel->set_size({ancho, 0});
  Vec2 o = mesa->position();
  float abajo = std::max(MESA.y, my_hand_row ? my_hand_row->rect().bottom() : 0.f);  // a phone's hand hangs lower
  tut_panel->set_position({(ventana.x - ancho) / 2, k < 1 ? o.y + abajo * k + 8 : o.y + 96});
}

// The first call sorts the table's children into side columns and notes where they were built.
// Later calls work from those notes and not from the current positions, so repeated resizes do not
// add up the shifts. A node added to the table after that first call is in neither column.
void Main::_centrar_movil(Vec2 ventana) {
  if (!_columnas_hechas) {
    _columnas_hechas = true;
    for (auto& ch : mesa->children()) {
      auto* c = ch->as_control();
      // The hands stay out of the columns: the player's gets its own rectangle below and the
      // rival's stays where it was built.
      if (!c || c == my_hand_row || c == opp_hand_row) continue;
      bool pila = c == deck_piles[0] || c == deck_piles[1];
      // On the new table the deck piles are left out as well and do not move outward with the
      // right column.
      if (pila && mesa_nueva) continue;
      // Must see the rectangle before any shift. The small history ends at x 180 and goes left;
      // the prompt panel starts at 1386 and goes right.
      int col = columna_movil(c->rect());
      // Weak references, because a child may be freed between two calls; the loops below skip
      // those that are gone.
      if (col < 0) _col_izq.push_back({ui::Weak<ui::Control>(c), c->position()});
      if (col > 0) _col_der.push_back({ui::Weak<ui::Control>(c), c->position()});
    }
    // The phone icons (the drawn buttons stay when a picture is missing).
    for (auto [b, n] : {std::pair{chat_btn, "chat"}, std::pair{hist_btn, "historial"}}) {
      if (auto t = Movil::icono(n)) b->icono_tex = t;
      b->modulate.a = 1.f;
      // Drops the hover handlers from _build_ui, which would otherwise dim the buttons to 85 %
      // again after a touch. Any other listener on these two signals goes with them.
      b->mouse_entered.disconnect_all();
      b->mouse_exited.disconnect_all();
    }
  }
  auto [izq, der] = Movil::margen_seguro(ventana.x);
  // The larger inset counts for both sides, so the columns move out equally and the table stays
  // symmetrical.
  float margen = std::max(izq, der);
  // A 2000 px window with an inset of 50 gives (200 - 50) * 0.92 = 138. Up to 1600 px it is 0, and
  // the loops below then put the columns back in their built places.
  float dx = separacion_movil(ventana.x, margen);
  _dx_movil = dx;
  for (auto& [w, p] : _col_izq)
    if (auto* c = w.get()) c->set_position(p - Vec2(dx, 0));
  for (auto& [w, p] : _col_der)
    if (auto* c = w.get()) c->set_position(p + Vec2(dx, 0));
  Vec2 o = mesa->position();
  const float k = mesa->scale.x;
  // Follows the left column outward: with a shift of 138, x0 is -128 in table coordinates, outside
  // the logical rectangle.
  float x0 = 10 - dx;
  Rect r;
  // Places buttons that are children of the table, in its coordinates. Chat and history also moved
  // with the left column above, so this has to come after that loop to have the last word. A step
  // of 64 leaves 6 px between the 58 px buttons.
  auto boton = [&](ui::Control* b, int i) {
    if (!b) return;
    b->set_position({x0 + 64.f * float(i), 704});
    b->set_size({58, 58});
    b->set_custom_minimum_size({58, 58});
  };
  boton(chat_btn, 1);
  boton(hist_btn, 2);
  if (reac && reac->boton) {
    reac->boton->set_size({58, 58});
    reac->poner_icono(Movil::icono("reacciones"));
    // Slot 0 of the same row, but in window coordinates, since this button lies outside the table;
    // the settings button below takes slot 3 at 3 * 64 = 192.
    reac->pos_fija = o + Vec2(x0, 704) * k;
    reac->_ubicar();
  }
  if (ajustes_rapidos && ajustes_rapidos->boton) {
    ajustes_rapidos->boton->set_size({58, 58});
    ajustes_rapidos->poner_icono(Movil::icono("ajustes"));
    ajustes_rapidos->pos_fija = o + Vec2(x0 + 192, 704) * k;
    ajustes_rapidos->_ubicar();
  }
  Rect mano = mano_movil(dx);
  // Set before _colocar_tutorial, which reads the bottom of this row to keep the panel clear of
  // the hand. Here the row ends at 748 + 215 = 963.
  my_hand_row->set_rect(mano);
  _colocar_tutorial(ventana);
  if (cajon) {
    cajon->set_position({cajon->position().x, 0});
    cajon->set_size({360, ventana.y});
  }
}

}  // namespace match
