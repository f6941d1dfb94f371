// The table token: how a unit or an Adalid looks on the table. A square element drawn in code with
// the card's art cut to the token's shape, a frame, up to four keyword orbs, the card's Ideals, its
// current strength in a medallion, modifier chips, status pills and the overlays of the match's
// states (challenged, targeted, marked, dying).
//
// Two looks: the pentagon look whenever the pentagon set of pictures is packaged (its silhouette
// "mascara" in assets/fichas_pentagono), else the rounded look drawn from the same fields without
// pictures of its own. The pentagon look is drawn 1.15 times its box about the box centre.
//
// Also here: the token art cut-out (a square cut from the illustration, framed on its point of
// interest and masked with the silhouette), the rounded art of the rounded look, the crack over a
// sacrificed card (`Grieta`) and the animated chain of a challenge (`Cadena`).
//
// Class-level caches that grow with play are emptied whole when they pass their bound: token art
// and rounded art 120 pictures, box styles 400, landed uids 400. The landed set belongs to one
// match (card uids start again at 1 in every match).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "match/dibujo.h"
#include "platform/fx/lights2d.h"
#include "platform/gfx/image.h"
#include "platform/gfx/material.h"
#include "platform/gfx/stylebox.h"
#include "platform/gfx/texture.h"
#include "platform/ui/control.h"

namespace match {

using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::Image;
using platform::gfx::MaterialPtr;
using platform::gfx::Rect;
using platform::gfx::TexturePtr;
using platform::gfx::Vec2;
namespace ui = platform::ui;

class Ficha : public ui::Control {
 public:
  Ficha();

  // Fields set by the holder and the effects layer; read at every draw.
  TexturePtr tex;  // the card's face picture
  engine::CardInst card{};
  bool has_card = false;
  const engine::Game* game = nullptr;
  std::string arte;  // alternate art path in use ("" none)
  std::string nota_version;
  Color borde = Color::rgb8(0xb0, 0x8a, 0x3a);
  float grosor = 3.f;
  Color brillo{0, 0, 0, 0};
  bool arcoiris = false;
  bool roja = false;
  bool objetivo = false;
  Color obj_col{1, 0.18f, 0.12f, 1};
  double t = 0;
  // The time the slow pulses and colour cycles show (glows, marks, sights): `t` taken on the kit's
  // steps, so that between them a still token is drawn as it was.
  double pulso = 0;
  float altura = 0;

  // Gives the token its card (and the card's art path and graded version from the match).
  void poner_carta(const engine::CardInst& c, const engine::Game* g);

  static constexpr std::array<Vec2, 4> ORBES{Vec2{0.2205f, 0.176f}, Vec2{0.7795f, 0.1735f},
                                              Vec2{0.1325f, 0.5735f}, Vec2{0.8627f, 0.566f}};
  static constexpr float ORBE_R = 0.085f;
  static constexpr Vec2 MEDALLON{0.504f, 0.832f};
  static constexpr float MEDALLON_R = 0.082f;
  static constexpr float ESCALA_MESA = 1.15f;
  static constexpr unsigned LUZ_MASCARA = 2;
  static constexpr Vec2 FOCO{0.51f, 0.38f};
  static constexpr float INTERIOR = 0.68f;
  static constexpr const char* PENTA_DIR = "assets/fichas_pentagono";
  static constexpr int LADO_REC = 256;

  // The pentagon look is in use: set, and the silhouette is packaged.
  static bool usar_pentagono;
  static bool pentagono_listo();
  // The foil finish of a card's token ("alt", "alt_firmada", "elite_foil", "adalid_foil",
  // "dominio_foil"), "" for none and for a dying card.
  static std::string rareza_foil_de(const engine::CardInst& c, const std::string& arte,
                                    const std::string& nota_version);
  // The framing [focus x, focus y, size] of a picture key.
  static std::array<float, 3> encuadre(const std::string& key);
  // The icon of a keyword that has one, loaded once; null otherwise.
  static TexturePtr icono_habilidad(engine::Kw k);
  // Keywords shown on the token: the card's current ones that have an icon, in its order.
  static std::vector<engine::Kw> _kws(const engine::CardInst& c);
  // "a1".."e4": the kind's letter and the frame number by the count of token keywords.
  static std::string _marco_nombre(const engine::CardInst& c);
  // The chips along the top edge for a strength: "+bonus", "−damage", "☠curse", in that order.
  static std::vector<std::string> textos_chips(const engine::CardInst& c, int fuerza);

  // The landed set: a card lands the first time its token shows in a match. `empezar_partida`
  // starts a new set for a new match (the screen calls it when it installs a match).
  static bool marcar_aterrizaje(const engine::Game* g, int uid);  // true when it lands now
  static void empezar_partida(const engine::Game* g);
  static std::size_t aterrizadas();

  // The token art of a face picture (hand-made cut or computed cut-out), cached by picture.
  static TexturePtr _arte_pentagono(const TexturePtr& face);
  // The cut with mirror fill of the square q (picture coordinates) inside region r, to l x l.
  static Image _recorte(const Image& src, Rect q, Rect r, int l);
  // The rounded art of the rounded look (256 x 256 with vignette and rounded corners), cached.
  static TexturePtr _redondeo(const TexturePtr& face);
  static std::size_t arte_cacheada();
  static std::size_t redondeada_cacheada();
  // A filled rounded box of one colour, its style taken from the bounded cache.
  static void _caja(DrawList& dl, const Rect& r, const Color& c, float radio);
  static std::size_t estilos_cacheados();
  // The foil material of a kind, shared per kind (intensity raised for tokens).
  static MaterialPtr _foil_mat(const std::string& kind);
  // Forgets every class-level cache (tests switch resource roots).
  static void olvidar_para_pruebas();
  static void _olvidar_artes();

  void process(double dt) override;
  void draw(DrawList& dl) override;

  // The foil kind of this token ("" none).
  const std::string& foil() const { return foil_; }
  MaterialPtr material_propio;  // greyscale for a dying card, else the light material

 private:
  AlPaso al_paso_;
  void draw_pentagono(DrawList& dl);
  void draw_redonda(DrawList& dl);
  void dibujar_base(DrawList& dl, float w);
  void dibujar_arte(DrawList& dl, float w);
  void dibujar_encima(DrawList& dl, float w);
  void orbes(DrawList& dl, float w);
  void puntos_ideal(DrawList& dl, float w, Vec2 m);
  void medallon_fuerza(DrawList& dl, float w);
  void chips(DrawList& dl, float w);
  void pildoras(DrawList& dl, float w, float top);
  void anillos_marca(DrawList& dl, float w, float cy);
  void mira(DrawList& dl, float w);
  void eslabones(DrawList& dl, float w);
  void hexagonos(DrawList& dl, float w);
  void insignia_fuerza(DrawList& dl, float w);
  void marco_arcoiris(DrawList& dl, float w);
  int fuerza_actual() const;

  std::string foil_;
  bool firmada_ = false;
  std::optional<platform::fx::LitPicture> marco_;
  bool marco_hecho_ = false;
};

// The crack over a sacrificed card's token: drawn at its own size, not animated.
class Grieta : public ui::Control {
 public:
  Grieta() { mouse_filter = ui::MouseFilter::Ignore; }
  void draw(DrawList& dl) override;
};

// A drawn chain from a toward b up to the fraction prog, redrawn every frame.
class Cadena : public ui::Control {
 public:
  Cadena() { mouse_filter = ui::MouseFilter::Ignore; }
  Vec2 a{0, 0}, b{0, 0};
  float prog = 1.f, alfa = 1.f, escala = 1.f;
  void draw(DrawList& dl) override;
  // Draws a chain from a to e on any list (links along the line, a gleam running from a to e).
  static void dibujar(DrawList& dl, Vec2 a, Vec2 e, float alfa = 1.f, float escala = 1.f);
};

// The foil material of a revealed card of a kind (a new material on every call).
MaterialPtr material_foil(const std::string& kind);

}  // namespace match
