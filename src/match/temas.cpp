// Table themes ("praderas", "desierto", "bahia", "bosque"): the living table (a painted picture
// with an animated shader and four light slots) or the flat table (a playmat of panels over a
// background picture), the theme's brightness, ambience and button pieces; light flashes on the
// table and on its tokens; and the domain backdrops inside the battle zones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "match/dibujo.h"
#include "match/fondo_franjas.h"
#include "match/main_screen.h"
#include "platform/core/loop.h"
#include "platform/core/text.h"
#include "platform/fx/shaders.h"
#include "platform/gfx/image.h"
#include "platform/ui/tree.h"
#include "platform/ui/tween.h"
#include "player_data/ajustes.h"
#include "player_data/ui/perfil_imagenes.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/sonido.h"
#include "ui_kit/postfx.h"

namespace match {

using platform::tr;
using platform::trf;
using platform::gfx::Image;
using platform::gfx::Texture;

namespace {
// The picture area of a domain's card art (from 4.5 % of its width and height, 91 % wide and 59 %
// high) as a picture of its own, so that the backdrop's shader sees it from corner to corner.
TexturePtr recorte_dominio(const TexturePtr& arte) {
  static std::unordered_map<std::uint64_t, TexturePtr> cache;
  if (!arte) return nullptr;
  if (auto it = cache.find(arte->id()); it != cache.end()) return it->second;
  const Image* img = arte->image();
  if (!img || img->empty()) return arte;
  int w = img->width(), h = img->height();
  Image r = img->cropped(int(0.045f * w), int(0.045f * h), int(0.91f * w), int(0.59f * h));
  if (cache.size() > 120) cache.clear();
  return cache[arte->id()] = Texture::from_image(std::move(r), platform::gfx::TextureFilter::Linear, false, false);
}
}  // namespace

float brillo_de_tema(const std::string& t) {
  if (t == "desierto" || t == "praderas") return 0.8f;
  if (t == "bahia") return 0.88f;
  if (t == "bosque") return 0.92f;
  return 1.0f;
}

void Main::poner_fondo(const std::string& t) {
  tema = t;
  brillo_mesa = brillo_de_tema(t);
  if (boton_listo) boton_listo->poner_piezas(t);
  for (auto* m : ciclo_meds)
    if (m) m->poner_piezas(t);
  Sonido::play_ambiente(t);
  std::string ruta = "assets/mesa/mesas/" + t + ".webp";
  if (mesa_arte && recursos::existe(ruta)) {
    auto tex = recursos::textura(ruta);
    mesa_arte->texture = tex;
    mesa_relleno->texture = tex;
    _mesa_viva_mat = platform::fx::material("mesa_viva");
    if (_mesa_viva_mat) {
      std::string mov = "assets/mesa/mesas/" + t + "_mov.webp", rel = "assets/mesa/mesas/" + t + "_rel.webp";
      if (recursos::existe(mov)) {
        _mesa_viva_mat->set("mov", recursos::textura(mov));
        _mesa_viva_mat->set("usa_mov", 1);
      }
      if (recursos::existe(rel)) {
        _mesa_viva_mat->set("rel", recursos::textura(rel));
        _mesa_viva_mat->set("usa_rel", 1);
      }
      _mesa_viva_mat->set("hojas", t == "bosque" && Ajustes::efectos_completos ? 1.f : 0.f);
      if (!Ajustes::efectos_completos) {
        _mesa_viva_mat->set("vaiven", 0.f);
        _mesa_viva_mat->set("rayos", 0.f);
      }
    }
    mesa_arte->draw_material = _mesa_viva_mat;
    // In a fifth of a second the painted sway, rays and drift change a pixel by less than a shade;
    // the forest's painted leaves fall fast enough to want their band drawn four times as often.
    // Bands of a fifth of a second are drawn on the frames of the backdrop's steps, three at a time;
    // the forest's, drawn again four a frame, keep to every frame rather than all at once.
    if (fondo_franjas) {
      bool hojas = t == "bosque" && Ajustes::efectos_completos;
      fondo_franjas->periodo = hojas ? 0.05 : 0.2;
      fondo_franjas->a_pasos = !hojas;
    }
    _poner_mesa_nueva(true);
    if (ambiente) {
      ambiente->poner_escenario(t);
      ambiente->_aplicar(ambiente->dia_v());
    }
    return;
  }
  _poner_mesa_nueva(false);
  if (fondo_franjas) fondo_franjas->periodo = 0.2, fondo_franjas->a_pasos = true;
  std::string fondo = "assets/mesa/fondos/" + t + ".webp";
  if (fondo_tex && recursos::existe(fondo)) fondo_tex->texture = recursos::textura(fondo);
  _capas_fondo();
  if (ambiente) ambiente->poner_escenario(t);
}

void Main::_capas_fondo() {
  // A picture covering the window hides the plain background; with nothing over it, the plain
  // background draws the vignette itself, so the window is filled once instead of twice.
  if (!bg || !_vineta || !fondo_tex) return;
  bool cubierto = mesa_nueva || fondo_tex->texture != nullptr;
  bg->set_visible(!cubierto);
  _vineta->set_visible(cubierto);
  if (bg_mat) bg_mat->set("vineta", cubierto ? 0.f : 1.f);
}

void Main::_poner_mesa_nueva(bool viva) {
  if (!_tex_luz) {
    Image img = Image::radial_gradient(256, 256, {{0, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}});
    _tex_luz = Texture::from_image(std::move(img));
  }
  mesa_nueva = viva;
  if (!viva) mesa_cubre = false;
  _ajustar_dom_fondos();
  if (mesa_arte) mesa_arte->set_visible(viva);
  if (fondo_tex) fondo_tex->set_visible(!viva);
  for (auto* c : _mesa_plana) c->set_visible(!viva);
  for (auto* z : _zonas_sb) {
    if (!z) continue;
    auto& sb = z->style;
    if (viva) {
      sb.bg = Color(0, 0, 0, 0);
      sb.border_color = Color(1.0f, 0.9f, 0.6f, 0);
      sb.shadow_size = 0;
    } else {
      sb.bg = Color(0.5f, 0.08f, 0.13f, 0.2f);
      sb.border_color = Color(1.0f, 0.43f, 0.35f, 0.4f);
      sb.shadow_size = 18;
    }
  }
  if (_vineta) _vineta->modulate.a = viva ? 0.55f : 1.f;
  _capas_fondo();
  if (viva) _mesa_playmats();
  if (size().x > 0) _alinear_fondo(size());
  if (ambiente) ambiente->mesa_cambiada();
}

void Main::_alinear_fondo(Vec2 ventana) {
  if (!fondo_tex || !mesa) return;
  const float k = mesa->scale.x;
  const bool cubria = mesa_cubre;
  mesa_cubre = false;
  Vec2 o = mesa->position() + (board ? board->position() : Vec2(0, 0)) * k;
  if (mesa_arte) {
    Rect r{o + Vec2(-250, 0) * k, MESA_ARTE * k};
    mesa_arte->set_rect(r);
    Rect v{{0, 0}, ventana};
    Rect dentro = r.grown(-1);
    bool cubre = (dentro.left() <= v.left() && dentro.top() <= v.top() && dentro.right() >= v.right() &&
                  dentro.bottom() >= v.bottom()) ||
                 (r.left() <= v.left() + 0.5f && r.top() <= v.top() + 0.5f && r.right() >= v.right() - 0.5f &&
                  r.bottom() >= v.bottom() - 0.5f);
    mesa_relleno->self_modulate = Color(0.5f, 0.5f, 0.5f, 1);
    mesa_relleno->set_visible(mesa_nueva && !cubre);
    mesa_cubre = mesa_nueva && cubre;
  }
  if (ambiente && mesa_cubre != cubria) ambiente->mesa_cambiada();
  float m = mesa->position().y + MESA_MEDIO * k;
  float d = m - ventana.y / 2;
  float h = ventana.y + 2 * std::abs(d);
  fondo_tex->set_rect({{0, m - h / 2}, {ventana.x, h}});
}

void Main::_mesa_playmats() {
  if (!_mesa_viva_mat || !playmat_tex[0] || !playmat_tex[1]) return;
  auto clasico = PerfilUI::tex_playmat("clasico");
  auto rival = playmat_tex[0]->texture, mio = playmat_tex[1]->texture;
  if (rival) _mesa_viva_mat->set("pm_rival", rival);
  if (mio) _mesa_viva_mat->set("pm_mio", mio);
  _mesa_viva_mat->set("usa_rival", rival && rival != clasico ? 1.f : 0.f);
  _mesa_viva_mat->set("usa_mio", mio && mio != clasico ? 1.f : 0.f);
}

void Main::poner_playmat_rival(const TexturePtr& t) {
  if (!t || !playmat_tex[0]) return;
  playmat_tex[0]->texture = t;
  if (mesa_nueva) _mesa_playmats();
}

void Main::_ajustar_dom_fondos() {
  for (int z = 0; z < 2; ++z)
    for (int k = 0; k < 2; ++k) {
      auto* df = dom_fondos[std::size_t(z)][std::size_t(k)];
      if (!df) continue;
      Rect r = dom_fondo_rect(z, k, mesa_nueva);
      df->set_rect(r);
      if (auto& m = df->draw_material) {
        m->set("tam", r.size);
        m->set("radio", mesa_nueva ? 10.f : 22.f);
        m->set("borde", mesa_nueva ? 12.f : 30.f);
        m->set("alfa", mesa_nueva ? 0.6f : 0.42f);
      }
      if (auto* b = df->find_as<DomBorde>("Borde")) b->set_rect({{0, 0}, r.size});
    }
}

void Main::_dom_fondo(int z, int k, const engine::CardInst* dom) {
  if (z < 0 || z > 1 || k < 0 || k > 1) return;
  DomFondo* df = dom_fondos[std::size_t(z)][std::size_t(k)];
  if (!df) return;
  if (!df->conectado) {
    df->conectado = true;
    df->mouse_entered.connect([df] {
      if (df->dominio) df->self_modulate = Color(1.15f, 1.12f, 1.08f, 1);
    });
    df->mouse_exited.connect([df] { df->self_modulate = Color(1, 1, 1, 1); });
    ui::Weak<DomFondo> wdf(df);
    df->al_input = [this, wdf](const ui::InputEvent& ev) {
      DomFondo* d = wdf.get();
      if (!d || !d->dominio || !game) return;
      if (ev.is_press(ui::MouseButton::Right)) {
        ev.accept();
        _inspect_card(d->dominio, nullptr);
        return;
      }
      if (ev.type != ui::InputEvent::Type::MouseButton || ev.button != ui::MouseButton::Left) return;
      ev.accept();
      if (ev.pressed) {
        std::uint64_t sello = std::max<std::uint64_t>(1, platform::ticks_ms());
        d->sello = sello;
        d->add_timer().start(0.4, [this, wdf, sello] {
          DomFondo* x = wdf.get();
          if (!x || x->sello != sello) return;
          x->sello = 0;
          _inspect_card(x->dominio, nullptr);
        });
      } else if (d->sello) {
        d->sello = 0;
        Sonido::play("ui_click", -6.f);
        _show_detail(d->dominio);
        auto tw = d->create_tween();
        tw->tween_property(&d->self_modulate, Color(1.35f, 1.3f, 1.2f, 1), 0.08);
        tw->tween_property(&d->self_modulate, Color(1, 1, 1, 1), 0.3);
      }
    };
  }
  df->dominio = dom ? dom->uid : 0;
  if (dom) {
    df->mouse_filter = ui::MouseFilter::Stop;
    df->cursor = ui::CursorShape::Hand;
    df->tooltip = trf("Dominio: %s · toca para ver, mantén para ampliar", {std::string(dom->nombre())});
  } else {
    df->mouse_filter = ui::MouseFilter::Ignore;
    df->cursor = ui::CursorShape::Arrow;
    df->tooltip.clear();
  }
  int id = dom ? dom->uid : -1;
  if (id == df->dom_uid) return;
  df->dom_uid = id;
  float v = anim_speed > 0.01 ? 0.6f : 0.f;
  if (!dom) {
    if (df->visible()) {
      ui::Weak<DomFondo> w(df);
      auto tw = df->create_tween();
      tw->tween_property(&df->modulate.a, 0.f, std::max(v, 0.01f));
      tw->tween_callback([w] {
        if (auto* d = w.get()) d->hide();
      });
    }
    return;
  }
  TexturePtr arte = recorte_dominio(CardView::art_texture(*dom, game));
  if (!arte) return;
  df->texture = arte;
  df->modulate.a = 0;
  df->show();
  auto tw = df->create_tween();
  tw->tween_interval(0.35 * v);
  tw->tween_property(&df->modulate.a, 1.f, std::max(1.4f * v, 0.01f));
  Color col = P::ORO;
  if (dom->data && !dom->data->ideales.empty()) col = CardView::ideal_color(dom->data->ideales.front()).lightened(0.3f);
  auto* borde = df->find_as<DomBorde>("Borde");
  if (!borde) {
    borde = &df->add<DomBorde>();
    borde->set_rect({{0, 0}, df->size()});
  }
  borde->color = col;
  if (v <= 0) {
    borde->entrada = 0;
    return;
  }
  borde->entrada = 1;
  auto tb = borde->create_tween();
  tb->tween_interval(0.35 * v);
  tb->tween_property(&borde->entrada, 0.f, 2.2);
  df->self_modulate = Color(2.0f, 1.9f, 1.7f, 1);
  auto tm = df->create_tween();
  tm->tween_interval(0.35 * v);
  tm->tween_property(&df->self_modulate, Color(1, 1, 1, 1), 1.6);
  ui::Weak<DomFondo> w(df);
  std::string nombre = platform::utf8_upper(std::string(dom->nombre()));
  df->add_timer().start(0.4 * v, [this, w, col, nombre] {
    DomFondo* d = w.get();
    if (!d || !is_visible_in_tree()) return;
    Sonido::play("dominio", 1.f);
    Rect g = d->global_rect();
    if (efx) {
      efx->shake(4.f, 0.25f);
      efx->ring(g.center(), col, 30, 0.6f * g.size.x, 0.7f, 6);
      efx->float_text(g.center() - Vec2(0, 10), nombre, col.lightened(0.45f), 30);
    }
    luz_mesa(g.center(), col, 1.2f);
  });
}

// ---- lights ----

int Main::luces_fichas_vivas() {
  std::erase_if(_luces_vivas, [](const ui::Weak<platform::fx::Light2DNode>& w) { return !w.alive(); });
  return int(_luces_vivas.size());
}

void Main::luz_fichas(Vec2 pos, Color col, float fuerza, float radio, float dur) {
  if (!_tex_luz || postfx::calidad() < 1) return;
  if (luces_fichas_vivas() >= 2) return;
  auto& luz = add<platform::fx::Light2DNode>();
  luz.set_position(pos);
  luz.light.layer = 2;
  luz.light.radius = radio;
  luz.light.height = 60;
  luz.light.color = col;
  luz.light.energy = 0;
  _luces_vivas.push_back(ui::Weak<platform::fx::Light2DNode>(&luz));
  auto tw = luz.create_tween();
  tw->tween_property(&luz.light.energy, 1.8f * fuerza, 0.12 * dur).set_trans(ui::Trans::Quad).set_ease(ui::Ease::Out);
  tw->tween_property(&luz.light.energy, 0.f, 0.88 * dur).set_trans(ui::Trans::Sine);
  ui::Weak<platform::fx::Light2DNode> w(&luz);
  tw->tween_callback([w] {
    if (auto* l = w.get()) l->queue_free();
  });
}

int Main::_slot_luz() const {
  for (int i = 0; i < 4; ++i)
    if (!_luces[std::size_t(i)] || !_luces[std::size_t(i)]->is_valid()) return i;
  int mejor = 0;
  for (int i = 1; i < 4; ++i)
    if (_luz_pos[std::size_t(i)].w < _luz_pos[std::size_t(mejor)].w) mejor = i;
  return mejor;
}

void Main::luz_mesa(Vec2 pos, Color col, float fuerza, float radio, float dur) {
  if (Ajustes::efectos_completos) luz_fichas(pos, col, fuerza, radio * 900 * 0.8f, dur);
  if (!mesa_nueva || !_mesa_viva_mat || !Ajustes::efectos_completos || !mesa_arte) return;
  Rect r = mesa_arte->global_rect();
  if (r.size.x <= 0) return;
  Vec2 uv = (pos - r.pos) / r.size;
  int s = _slot_luz();
  auto& tw_slot = _luces[std::size_t(s)];
  if (tw_slot) tw_slot->kill();
  _luz_col[std::size_t(s)] = col;
  // The light reaches most of the backdrop's bands: it swells and fades in steps (PasoDelFondo).
  auto subir = [this, s, uv, radio, paso = std::make_shared<PasoDelFondo>(), fuerza](const float& f) {
    if (!paso->ahora(f, f == fuerza ? fuerza : 0.f)) return;
    _luz_pos[std::size_t(s)] = glm::vec4(uv.x, uv.y, radio, f);
    _luces_mesa();
  };
  tw_slot = create_tween();
  tw_slot->tween_value<float>([this, s] { return _luz_pos[std::size_t(s)].w; }, subir, fuerza, 0.12 * dur)
      .from(0.f)
      .set_trans(ui::Trans::Quad)
      .set_ease(ui::Ease::Out);
  tw_slot->tween_value<float>([this, s] { return _luz_pos[std::size_t(s)].w; }, subir, 0.f, 0.88 * dur)
      .set_trans(ui::Trans::Sine)
      .set_ease(ui::Ease::InOut);
}

void Main::_luces_mesa() {
  if (!_mesa_viva_mat) return;
  char n[24];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(n, sizeof n, "luz_pos[%d]", i);
    _mesa_viva_mat->set(n, _luz_pos[std::size_t(i)]);
    std::snprintf(n, sizeof n, "luz_col[%d]", i);
    _mesa_viva_mat->set(n, _luz_col[std::size_t(i)]);
  }
}

namespace {
// The parts of the living table's shader a piece of the backdrop may leave out (mesa_viva.frag's
// SIN_ flags, in this order).
constexpr const char* PARTES_MESA[] = {"SIN_MOV",   "SIN_REL",   "SIN_RIVAL",   "SIN_MIO",
                                       "SIN_HOJAS", "SIN_LUCES", "SIN_AMBIENTE"};
enum : unsigned { MOV = 1, REL = 2, RIVAL = 4, MIO = 8, HOJAS = 16, LUCES = 32, AMBIENTE = 64 };

// The living table's shader with only the parts in `usadas`, made once for each set of them.
const platform::gfx::ShaderPtr& mesa_viva_con(const platform::gfx::ShaderPtr& base, unsigned usadas) {
  static std::map<std::pair<std::uint64_t, unsigned>, platform::gfx::ShaderPtr> hechas;
  auto& s = hechas[{base->id, usadas}];
  if (!s) {
    std::string fuera;
    for (unsigned i = 0; i < std::size(PARTES_MESA); ++i)
      if (!(usadas & (1u << i))) fuera += std::string("#define ") + PARTES_MESA[i] + "\n";
    s = platform::gfx::Shader::make(base->name, fuera + base->fragment, base->vertex);
  }
  return s;
}

// The box a table light reaches on the table picture r: its radius is in heights of the picture's
// 2100 x 900 (as the living table's shader measures it), and beyond it the light adds nothing.
Rect alcance_luz(const glm::vec4& l, const Rect& r) {
  Vec2 c = r.pos + Vec2(l.x, l.y) * r.size, d(l.z * r.size.x * (900.f / 2100.f) + 2, l.z * r.size.y + 2);
  return {c - d, d * 2.f};
}
}  // namespace

void Main::_luces_de_franja(platform::gfx::Material& copia, const ui::Control& capa, const Rect& zona) const {
  if (&capa != mesa_arte) return;
  Rect r = mesa_arte->rect();
  // The ambience's light, when the table's shader lays it (the ambience sets it on the copy first).
  const auto* amb = copia.get("amb_luz");
  const auto* amb_luz = amb ? std::get_if<Color>(amb) : nullptr;
  const bool ambiente = amb_luz && amb_luz->a > 0;
  char n[24];
  bool alguna = false;  // a light reaches this piece
  for (int i = 0; i < 4; ++i) {
    const glm::vec4& l = _luz_pos[std::size_t(i)];
    if (l.w <= 0 || l.z <= 0) continue;
    Rect a = alcance_luz(l, r);
    if (a.bottom() > zona.top() && a.top() < zona.bottom() && a.right() > zona.left() && a.left() < zona.right()) {
      alguna = true;
      continue;
    }
    std::snprintf(n, sizeof n, "luz_pos[%d]", i);
    copia.set(n, glm::vec4(0, 0, 0, 0));
  }
  // The piece is drawn by the shader without the parts its uniforms leave off: the same pixels for
  // a fraction of the software renderer's work, which runs all of a shader for every pixel.
  if (!copia.shader || !_mesa_viva_mat || copia.shader != _mesa_viva_mat->shader) return;
  unsigned usadas = (alguna ? LUCES : 0u) | (copia.get_float("usa_mov") == 1 ? MOV : 0u) |
                    (copia.get_float("usa_rel") == 1 ? REL : 0u) | (copia.get_float("usa_rival") > 0.5f ? RIVAL : 0u) |
                    (copia.get_float("usa_mio") > 0.5f ? MIO : 0u) | (copia.get_float("hojas") > 0.5f ? HOJAS : 0u) |
                    (ambiente ? AMBIENTE : 0u);
  copia.shader = mesa_viva_con(copia.shader, usadas);
}

void Main::_cortes_de_franja(const Rect& banda, std::vector<float>& cortes) const {
  if (!mesa_arte || !mesa_arte->draw_material || !mesa_arte->visible()) return;
  Rect r = mesa_arte->rect();
  for (const glm::vec4& l : _luz_pos) {
    if (l.w <= 0 || l.z <= 0) continue;
    Rect a = alcance_luz(l, r);
    if (a.bottom() <= banda.top() || a.top() >= banda.bottom()) continue;
    // Outward to whole pixels, so that the piece holds every pixel the light reaches.
    cortes.push_back(std::floor(a.left()));
    cortes.push_back(std::ceil(a.right()));
  }
}

void Main::seguir_temblor() {
  if (!mesa_nueva || !mesa_arte || !mesa || !board) return;
  mesa_arte->set_position(mesa->position() + board->position() + Vec2(-250, 0));
}

}  // namespace match
