// The drawer that slides in from the left (the match history, the chat and the animation speed),
// the chat's lines and unread badge, and the full-screen preview of a hand card on phones.
#include <algorithm>
#include <cmath>

#include "engine/glosario.h"
#include "match/dibujo.h"
#include "match/main_screen.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/ui.h"
#include "ui_kit/sonido.h"

namespace match {

using platform::fmt;
using platform::tr;
using platform::trf;
using platform::gfx::StyleBox;

// Builds the sliding panel once, hidden beyond the left edge, and keeps pointers to the parts that
// later calls change. Opening picks the log or the chat and slides the panel in; closing slides it
// out and then hides it. Its visibility and the current tab together decide whether a new chat
// line counts as unread. The phone preview is separate: a full-screen layer built anew for each
// card, whose handlers hold weak references to it and whose play button goes back through the
// ordinary card click.
void Main::_build_cajon() {
  cajon = &add<ui::PanelContainer>();
  cajon->name = "Cajon";
  auto& st = cajon->style;
  st.bg = Color(0.03f, 0.07f, 0.12f, 0.98f);
  st.set_border(0);
  st.border_right = 3;
  st.border_color = hex("#b08a3a");
  st.shadow_color = Color(0, 0, 0, 0.6f);
  st.shadow_size = 30;
  st.set_content_margin(16);
  // With a width of 360 at x -380, the right edge rests at -20. The height is provisional, as
  // _abrir_cajon sets it on each call that opens or switches.
  cajon->set_rect({{-380, 0}, {360, 900}});
  cajon->z_index = 7;
  cajon->hide();
  auto& col = cajon->add<ui::VBoxContainer>();
  col.separation = 10;
  auto& tabs = col.add<ui::HBoxContainer>();
  tabs.separation = 8;
  for (auto [clave, texto] : {std::pair{"historial", "HISTORIAL"}, std::pair{"chat", "CHAT"}}) {
    auto& b = tabs.add<ui::Button>(tr(texto));
    b.toggle_mode = true;
    b.size_flags_h = ui::SIZE_EXPAND_FILL;
    b.set_custom_minimum_size({0, 38});
    b.font = P::texto();
    b.font_size = 14;
    b.focus_mode = ui::FocusMode::None;
    // An owned copy, so that the handler below keeps its key after the loop has moved on.
    std::string tab = clave;
    b.pressed.connect([this, tab] { _abrir_cajon(tab); });
    cajon_tabs[tab] = &b;
  }
  auto& cerrar = tabs.add<UI::BotonCerrar>();
  cerrar.pressed.connect([this] { _cerrar_cajon(); });

  log_text = &col.add<ui::RichTextLabel>();
  log_text->scroll_following = true;
  log_text->size_flags_v = ui::SIZE_EXPAND_FILL;
  log_text->font = P::texto();
  log_text->font_size = 14;

  auto& chat = col.add<ui::VBoxContainer>();
  chat.size_flags_v = ui::SIZE_EXPAND_FILL;
  chat.separation = 6;
  // The log and the chat share the same expanding space, so one is hidden whenever the other
  // shows. The log is the one visible at the start.
  chat.hide();
  chat_box = &chat;
  chat_text = &chat.add<ui::RichTextLabel>();
  chat_text->scroll_following = true;
  chat_text->size_flags_v = ui::SIZE_EXPAND_FILL;
  chat_text->font = P::texto();
  chat_text->font_size = 15;
  auto& fila = chat.add<ui::HBoxContainer>();
  fila.separation = 6;
  chat_input = &fila.add<ui::LineEdit>();
  chat_input->placeholder = tr("Escribe un mensaje…");
  // The same limit as the cut made in _send_chat before a line goes out.
  chat_input->max_length = 140;
  chat_input->size_flags_h = ui::SIZE_EXPAND_FILL;
  chat_input->font_size = 14;
  StyleBox campo;
  campo.bg = Color(0.08f, 0.07f, 0.12f, 0.9f);
  campo.set_border(1).set_radius(6);
  campo.border_color = hex("#8c7440");
  campo.shadow_size = 0;
  campo.content_left = campo.content_right = 8;
  campo.content_top = campo.content_bottom = 4;
  // Stored before the border colour changes, so the normal and focused styles differ in that
  // colour alone.
  chat_input->style_normal = campo;
  campo.border_color = P::ORO;
  chat_input->style_focus = campo;
  // The submitted text is ignored because _send_chat reads the field itself, which lets the Enter
  // key and the button share one path.
  chat_input->text_submitted.connect([this](const std::string&) { _send_chat(); });
  auto& enviar = fila.add<ui::Button>(tr("Enviar"));
  enviar.set_custom_minimum_size({76, 0});
  enviar.pressed.connect([this] { _send_chat(); });

  auto& vel = col.add<ui::HBoxContainer>();
  vel.separation = 8;
  auto& etq = vel.add<ui::Label>(tr("Velocidad"));
  etq.font = P::texto();
  etq.font_size = 13;
  velocidad = &vel.add<ui::Slider>();
  velocidad->min_value = 0.2;
  velocidad->max_value = 2.0;
  velocidad->step = 0.1;
  velocidad->size_flags_h = ui::SIZE_EXPAND_FILL;
  // A negative value means that no speed has been chosen yet; a speed already set is kept over the
  // stored setting.
  if (anim_speed < 0) anim_speed = Ajustes::anim_de_velocidad();
  // The slider shows speed while anim_speed grows as the animation slows, so each is 2.2 minus the
  // other: 0.7 puts the slider at 1.5, and the ends 0.2 and 2.0 swap. The handler is connected
  // afterwards, so clamping here changes only the slider and leaves anim_speed alone.
  velocidad->set_value(std::clamp(2.2 - anim_speed, 0.2, 2.0), true);
  velocidad->value_changed.connect([this](double v) { anim_speed = 2.2 - v; });
}

void Main::_abrir_cajon(const std::string& tab) {
  if (!cajon) return;
  // Asking for the tab already on view closes the drawer, so each tab button also works as a
  // switch.
  if (cajon->visible() && cajon_actual == tab) {
    _cerrar_cajon();
    return;
  }
  cajon_actual = tab;
  // A click flips a toggle button by itself, so every button is set again from the chosen tab.
  for (auto& [k, b] : cajon_tabs) b->set_pressed(k == tab, true);
  log_text->set_visible(tab == "historial");
  chat_box->set_visible(tab == "chat");
  // Showing the chat counts as reading it, so the counter goes to zero before the badge is
  // redrawn.
  if (tab == "chat") {
    chat_sin_leer = 0;
    _badge_chat();
  }
  // Falls back on 900 while the screen has no size yet.
  float alto = size().y > 0 ? size().y : 900.f;
  cajon->set_size({360, alto});
  cajon->raise();
  // A drawer already visible only changes its content; the slide is for one that was hidden.
  if (!cajon->visible()) {
    cajon->set_position({-380, 0});
    cajon->show();
    auto tw = cajon->create_tween();
    tw->tween_value<float>([this] { return cajon->position().x; }, [this](const float& x) { cajon->set_position({x, 0}); },
                           0.f, 0.22)
        .set_trans(ui::Trans::Cubic)
        .set_ease(ui::Ease::Out);
  }
  Sonido::play("ui_click", -6.f);
}

void Main::_cerrar_cajon() {
  if (!cajon || !cajon->visible()) return;
  auto tw = cajon->create_tween();
  tw->tween_value<float>([this] { return cajon->position().x; }, [this](const float& x) { cajon->set_position({x, 0}); },
                         -380.f, 0.18);
  // Queued behind the slide, since hiding at once would cut the movement short.
  tw->tween_callback([this] { cajon->hide(); });
}

void Main::_badge_chat() {
  if (!chat_badge) return;
  // The number sits inside a disc, and hiding that parent removes both.
  auto* disco = chat_badge->parent_control();
  disco->set_visible(chat_sin_leer > 0);
  // The label stops at 9 while the counter goes on: 12 unread lines still show 9.
  chat_badge->set_text(std::to_string(std::min(chat_sin_leer, 9)));
}

void Main::registrar_chat(const std::string& who, const std::string& text, const std::string& color) {
  if (!chat_text) return;
  // Both the name and the text come from outside: neither may open markup of its own.
  std::string linea = fmt("[color=%s][b]%s:[/b][/color] [color=#ffffff]%s[/color]\n",
                          {color, ui::escape_bbcode(who), ui::escape_bbcode(text)});
  chat_text->append_text(linea);
  // A line is read on arrival only if the drawer is visible and on the chat tab; with the history
  // open it still counts as unread.
  if (!(cajon && cajon->visible() && cajon_actual == "chat")) {
    ++chat_sin_leer;
    _badge_chat();
  }
}

void Main::_send_chat() {
  if (!chat_input) return;
  std::string t = platform::trim(chat_input->text());
  // A message of blanks alone ends here, before the field is cleared or anything is shown.
  if (t.empty()) return;
  chat_input->clear();
  // The player's own line is added locally, with or without a network match, and does not wait for
  // the send.
  registrar_chat(tr("Tú"), t);
  Sonido::play("ui_click", -6.f);
  // Online, the line also goes to the rival, as long as a reaction may be.
  if (en_red && enviar_red) enviar_red(Json{{"t", "reaccion"}, {"tipo", "chat"}, {"valor", platform::utf8_cut(t, 140)}});
}

// The button is added directly to the screen. A caller that wants it in a row has to detach it and
// pass it on, as _vista_movil does.
ui::Button& Main::_boton_movil(const std::string& text, bool oro) {
  auto& b = add<ui::Button>(text);
  b.set_custom_minimum_size({300, 96});
  b.font = P::deco();
  b.font_size = 38;
  b.focus_mode = ui::FocusMode::None;
  StyleBox sb;
  sb.set_radius(18).set_border(3);
  sb.shadow_size = 0;
  if (oro) {
    sb.bg = hex("#e6b84e");
    sb.border_color = hex("#ffe9a8");
    sb.shadow_color = Color(1.0f, 0.8f, 0.35f, 0.45f);
    sb.shadow_size = 22;
    b.style_normal = b.style_hover = sb;
    // The normal and hover styles are already stored, so this darker gold applies to the pressed
    // state alone.
    sb.bg = hex("#c99a33");
    b.style_pressed = sb;
    b.font_color = b.font_hover_color = b.font_pressed_color = hex("#1a1206");
  } else {
    sb.bg = hex("#141b34");
    sb.border_color = hex("#b08a3a");
    b.style_normal = b.style_hover = b.style_pressed = sb;
    b.font_color = hex("#f3e6c8");
    b.font_hover_color = b.font_pressed_color = Color(1, 1, 1, 1);
  }
  return b;
}

void Main::_vista_movil(const engine::CardInst& card, bool jugable, const std::string& motivo) {
  // Keeps to one preview at a time: the previous layer is released before the weak reference is
  // pointed at the new one.
  if (auto* v = _vista_mov.get()) v->queue_free();
  Vec2 vs = ui::tree().viewport_size();
  auto& capa = add<ui::Control>("VistaMovil");
  capa.set_anchors_preset(ui::Preset::FullRect);
  capa.set_size(vs);
  capa.z_index = 50;
  capa.mouse_filter = ui::MouseFilter::Stop;
  _vista_mov = ui::Weak<ui::Control>(&capa);
  auto& velo = capa.add<ui::ColorRect>(Color(0.02f, 0.025f, 0.05f, 0.86f));
  velo.set_anchors_preset(ui::Preset::FullRect);
  velo.set_size(vs);
  // The handlers outlive this call and the layer may be gone when one runs, so they check this
  // reference and don't hold a raw pointer.
  ui::Weak<ui::Control> wc(&capa);
  velo.gui_event.connect([wc](const ui::InputEvent& ev) {
    if ((ev.type == ui::InputEvent::Type::MouseButton && ev.pressed) || ev.type == ui::InputEvent::Type::Touch)
      if (auto* c = wc.get()) {
        ev.accept();
        c->queue_free();
      }
  });
  // The 190 pixels kept free hold the 24 above the card, the button row of at least 96 and the 26
  // below it. On a screen 720 high the card is 530 by about 379.
  float h = std::min(vs.y - 190, 640.f), w = h * 600.f / 838.f;
  // The card's art, or without a picture its face drawn in code at the same size.
  ui::Control* img_p;
  if (auto arte = CardView::art_texture(card, game)) {
    auto& t = capa.add<ui::TextureRect>(arte);
    t.stretch = ui::Stretch::KeepAspectCentered;
    img_p = &t;
  } else {
    auto& cv = capa.add<CardView>();
    OpcionesCarta o;
    o.w = int(w);
    cv.setup(card, game, o);
    img_p = &cv;
  }
  ui::Control& img = *img_p;
  // Lets a tap on the card fall through to the veil, which closes the preview.
  img.mouse_filter = ui::MouseFilter::Ignore;
  img.set_rect({{(vs.x - w) / 2, 24}, {w, h}});
  CardView::poner_placa(img, card, w);
  float x = img.position().x + w + 30;
  // The panel takes what is left beside the card, up to 440, and is left out below 260, along with
  // the reason for not being playable. With a card 379 wide, a 1280 screen leaves about 396 and
  // shows it; a 900 screen leaves about 206 and does not.
  float pw = std::min(440.f, vs.x - x - 24);
  if (pw >= 260) {
    auto& panel = capa.add<ui::PanelContainer>();
    panel.style.bg = hex("#121831").with_alpha(0.96f);
    panel.style.set_border(2).set_radius(16);
    panel.style.border_color = hex("#b08a3a");
    panel.style.set_content_margin(20);
    panel.set_position({x, 60});
    panel.set_custom_minimum_size({pw, 0});
    panel.set_size({pw, 0});
    panel.mouse_filter = ui::MouseFilter::Ignore;
    auto& c = panel.add<ui::VBoxContainer>();
    c.separation = 8;
    auto& nom = c.add<ui::Label>(std::string(card.nombre()));
    nom.font = P::deco();
    nom.font_size = 30;
    nom.color = hex("#f2c45a");
    // A Dominio shows neither class nor strength. For the others the figure is the one in the
    // card's data, with base standing in when there is none.
    std::string tipo = card.is_dominio() ? tr("Dominio")
                                         : (card.elite ? tr("Élite") : tr("Básica")) + " · " +
                                               trf("Fuerza %d", {card.data ? card.data->fuerza : card.base});
    auto& t = c.add<ui::Label>(tipo);
    t.font = P::texto();
    t.font_size = 20;
    t.color = hex("#c9cfe6");
    if (card.data) {
      std::vector<std::string> kws;
      for (engine::Kw k : card.keywords()) kws.emplace_back(engine::kw_name(k));
      std::string glos = Glosario::bbcode(card.data->raw, kws);
      if (!glos.empty()) {
        auto& g = c.add<ui::RichTextLabel>(platform::trim(glos));
        g.fit_content = true;
        g.scroll_active = false;
        g.font = P::texto();
        g.font_size = 19;
        // The panel's width less its margin of 20 on each side.
        g.set_custom_minimum_size({pw - 40, 0});
      }
    }
    if (!jugable && !motivo.empty()) {
      auto& m = c.add<ui::Label>(motivo);
      m.font = P::texto();
      m.font_size = 18;
      m.color = hex("#ff9b8a");
      m.autowrap = true;
    }
  }
  auto& fila = capa.add<ui::HBoxContainer>();
  fila.separation = 26;
  auto& volver = _boton_movil(tr("VOLVER"), false);
  fila.add_child(remove_child(&volver));
  volver.pressed.connect([wc] {
    if (auto* c = wc.get()) c->queue_free();
  });
  if (jugable) {
    auto& jugar = _boton_movil(tr("JUGAR"), true);
    fila.add_child(remove_child(&jugar));
    // Copied because card is a reference that may no longer be valid when the button is pressed.
    int uid = card.uid;
    jugar.pressed.connect([this, wc, uid] {
      if (auto* c = wc.get()) c->queue_free();
      // Set only for the duration of the click call, which marks that card as confirmed from the
      // preview. The reset has to stay after the call, or the mark would carry over to later
      // clicks.
      _movil_ok = uid;
      _on_card_clicked(uid);
      _movil_ok = 0;
    });
  }
  // Measured once the buttons are in: two at their minimum width take 300 + 26 + 300 = 626, and
  // the row is centred on that.
  Vec2 fs = fila.combined_minimum_size();
  fila.set_rect({{(vs.x - fs.x) / 2, vs.y - 26 - fs.y}, fs});
  // Needs the final size set above, so that the card grows from its centre and not from a corner.
  img.pivot = img.size() / 2.f;
  img.scale = {0.85f, 0.85f};
  img.modulate.a = 0;
  auto tw = img.create_tween();
  // Makes the fade run alongside the growth; in sequence the card would stay transparent until the
  // scaling had finished.
  tw->set_parallel(true);
  tw->tween_property(&img.scale, Vec2(1, 1), 0.18).set_trans(ui::Trans::Back).set_ease(ui::Ease::Out);
  tw->tween_property(&img.modulate.a, 1.f, 0.12);
  Sonido::play("ui_click", -6.f);
}

}  // namespace match
