/*
 * Paints a deck as one large picture and saves it or offers it as a download. exportar() awaits
 * generar(), which hangs a Lamina in an off-screen view under the host control and waits for its
 * capture, then passes the image to guardar(). While drawing, Lamina merges repeated cards with
 * agrupar() and takes tile size and position from rejilla(). An empty Image is the failure signal
 * between the steps, and guardar() turns it into a message.
 */
#include "ui_kit/imagen_mazo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/loop.h"
#include "platform/core/options.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/fx/nodes.h"
#include "platform/ui/window.h"
#include "player_data/cartas.h"
#include "player_data/perfil.h"
#include "ui_kit/cara_carta.h"
#include "ui_kit/paleta.h"
#include "ui_kit/recursos.h"
#include "ui_kit/trazos.h"

#ifndef LMR_WEB_HOST
// Used in the picture's footer; a build can define its own value beforehand.
#define LMR_WEB_HOST "lumarest.net"
#endif

namespace ImagenMazo {

using platform::fmt;
using platform::tr;
using platform::trf;
using platform::gfx::Color;
using platform::gfx::DrawList;
using platform::gfx::FontPtr;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::gfx::StyleBox;
using platform::gfx::Vec2;
using trazos::Alinear;
namespace json = platform::json;
namespace ui = platform::ui;

namespace {

// The card area spans x 390 to 1860 and y 210 to 1030. HUECO is the gap between tiles and CABECERA
// the height reserved for a section heading.
constexpr float X0 = 390, Y0 = 210, AREA_W = 1470, AREA_H = 820, HUECO = 14, CABECERA = 46;

// Division rounded up, with c at least 1: 13 cards in 5 columns need 3 rows, and 0 cards need
// none.
int filas(int n, int c) {
  return (n + c - 1) / c;
}

// A label as the picture sets them: its top-left at p, with the black outline of its font.
void rotulo(DrawList& dl, const FontPtr& f, std::string_view t, int tam, Vec2 p, Color c, bool titulo) {
  if (!f) return;
  f->draw(dl, p, t, tam, c, titulo ? 6.f : 3.f, Color(0, 0, 0, 0.85f));
}

// Draws one card tile. A caption adds a thicker accent border and takes the 30 pixels above pos,
// so callers must leave that room. Zero copies means no badge, and an empty id gives a dash.
void casilla(DrawList& dl, Vec2 pos, float w, const std::string& id, const std::string& suf, int copias,
             const std::string& leyenda, Color acento) {
  float h = w * RATIO;
  StyleBox marco;
  marco.bg = Color(0.05f, 0.06f, 0.12f, 0.9f);
  marco.set_radius(std::floor(0.05f * w));
  marco.shadow_size = 10;
  marco.shadow_color = Color(0, 0, 0, 0.6f);
  if (!leyenda.empty()) {
    marco.set_border(3);
    marco.border_color = acento;
  } else {
    marco.set_border(2);
    marco.border_color = P::ORO_MEDIO.with_alpha(0.8f);
  }
  dl.style_box(marco, {pos - Vec2(3), {w + 6, h + 6}});
  Rect dentro{pos, {w, h}};
  if (!id.empty()) {
    std::string ruta = Perfil::tex_carta(id, suf);
    // An empty path is not looked up; like a picture that fails to load, it leads to the drawn
    // face.
    if (auto t = ruta.empty() ? nullptr : recursos::textura(ruta))
      trazos::imagen_encajada(dl, t, dentro);
    else
      CaraCarta::dibujar(dl, trazos::encajar({600, 838}, dentro), id, suf);
  } else {
    trazos::en_caja(dl, P::titulo(), "—", 40, dentro, P::CREMA.with_alpha(0.4f));
  }
  if (!leyenda.empty()) rotulo(dl, P::titulo(), leyenda, 20, pos - Vec2(0, 30), P::ORO, true);
  if (copias > 0) {
    // The badge is 27 % of the tile's width but at least 38, so it stays readable on small tiles:
    // 62 on a tile of 230. It hangs a fifth of its size over the lower right corner.
    float d = std::max(38.f, 0.27f * w);
    StyleBox chip;
    chip.bg = P::ORO;
    chip.set_border(3).set_radius(std::floor(d / 2));
    chip.border_color = P::NOCHE_PROFUNDA;
    Rect r{pos + Vec2(w - 0.8f * d, h - 0.8f * d), {d, d}};
    dl.style_box(chip, r);
    trazos::en_caja(dl, P::titulo(), fmt("×%d", {copias}), int(std::floor(0.48f * d)), r, P::NOCHE_PROFUNDA);
  }
}

const platform::gfx::TexturePtr& sombra_radial() {
  // Made once, at a small size, and stretched over the whole picture when drawn.
  static platform::gfx::TexturePtr t = platform::gfx::Texture::from_image(Image::radial_gradient(
      240, 135, {{0.f, P::NOCHE_PROFUNDA.with_alpha(0.55f)}, {1.f, P::NOCHE_PROFUNDA.with_alpha(0.92f)}}, {0.5f, 0.4f},
      std::sqrt(0.6f * 0.6f + 0.7f * 0.7f)));
  return t;
}

}  // namespace

// Merges equal ids into one entry with a count: x, y, x becomes x with 2 and y with 1. Entries
// that are not strings are skipped, and a value that is not an array gives an empty list.
std::vector<Grupo> agrupar(const Json& ids) {
  std::vector<Grupo> out;
  if (!ids.is_array()) return out;
  std::map<std::string, int> cuenta;
  for (const Json& v : ids) {
    if (!v.is_string()) continue;
    std::string id = v.get<std::string>();
    // The first sight of an id adds its entry; the counts are filled in afterwards, when they are
    // final.
    if (cuenta[id]++ == 0) out.push_back({id, 0});
  }
  for (auto& g : out) g.copias = cuenta[g.id];
  auto fuerza = [](const std::string& id) { return json::get_num(Cartas::carta(id), "fuerza", 0); };
  auto nombre = [](const std::string& id) { return json::get_str(Cartas::carta(id), "nombre", id); };
  // Stronger cards come first, then names in byte order, so an accented initial sorts after z.
  // Full ties keep the order of the deck.
  std::stable_sort(out.begin(), out.end(), [&](const Grupo& a, const Grupo& b) {
    double fa = fuerza(a.id), fb = fuerza(b.id);
    if (fa != fb) return fa > fb;
    return nombre(a.id) < nombre(b.id);
  });
  return out;
}

// Finds the widest tile, from 230 down in steps of 2, at which both sections and their headings
// fit the area's height.
Rejilla rejilla(int basicas, int elites) {
  Rejilla r;
  int secciones = (basicas > 0) + (elites > 0);
  // The last column needs no gap after it, so one gap is added to the area: (1470 + 14) / (230 +
  // 14) gives 6 columns.
  auto columnas = [](float w) { return std::max(1, int(std::floor((AREA_W + HUECO) / (w + HUECO)))); };
  float w = 230;
  int c = columnas(w);
  // Stops at 80 even if the rows still do not fit. The cards then start at Y0 and run past the
  // area's lower edge.
  while (w > 80) {
    c = columnas(w);
    int f = filas(basicas, c) + filas(elites, c);
    if (f * (w * RATIO + HUECO) + secciones * CABECERA <= AREA_H) break;
    w -= 2;
  }
  // Needed when the loop ran out, because c then still belongs to the previous width.
  c = columnas(w);
  int n = std::max(basicas, elites);
  if (n > 0) {
    // Evens out the rows of the larger section: 7 cards in 6 columns take 2 rows, so 4 columns
    // give 4 + 3 instead of 6 + 1.
    int p = std::min(c, (n + filas(n, c) - 1) / filas(n, c));
    // Fewer columns are accepted only if the total number of rows does not grow, or the height
    // found above would no longer hold. With 7 and 5 cards, 4 columns would need 4 rows instead of
    // 3, so 6 stay.
    if (filas(basicas, p) + filas(elites, p) <= filas(basicas, c) + filas(elites, c)) c = p;
  }
  r.ancho = w;
  r.columnas = c;
  r.ancho_total = c * (w + HUECO) - HUECO;
  r.x = X0 + std::max(0.f, (AREA_W - r.ancho_total) / 2);
  float alto = 0;
  for (int k : {basicas, elites})
    if (k > 0) alto += CABECERA + filas(k, c) * (w * RATIO + HUECO);
  r.alto_total = alto;
  r.y = Y0 + std::max(0.f, (AREA_H - alto) / 2);
  return r;
}

// Drops the characters that file names cannot hold on common systems. Trimming comes afterwards
// because a removal can expose a space at either end; if nothing is left, the name is "Mazo".
std::string limpiar_nombre(std::string_view nombre) {
  std::string s;
  for (char ch : nombre)
    if (std::string_view("/\\:*?\"<>|").find(ch) == std::string_view::npos) s += ch;
  s = platform::trim(s);
  return s.empty() ? "Mazo" : s;
}

std::string nombre_archivo(std::string_view nombre) {
  return trf("Lumarest - %s.png", {limpiar_nombre(nombre)});
}

// ---- the picture --------------------------------------------------------------------------------

Lamina::Lamina(Json m) : Control("LaminaMazo"), mazo(std::move(m)) {
  mouse_filter = ui::MouseFilter::Ignore;
}

void Lamina::draw(DrawList& dl) {
  const std::string nombre = json::get_str(mazo, "nombre", "Mazo");
  const std::string adalid = json::get_str(mazo, "adalid"), dominio = json::get_str(mazo, "dominio");
  // The first ideal of the leader card gives the accent colour; without a leader or ideals it is
  // gold.
  auto ideales = adalid.empty() ? std::vector<std::string>{} : Cartas::ideales_de(adalid);
  Color acento = ideales.empty() ? P::ORO : P::color_ideal(ideales[0]);
  auto titulo = P::titulo(), texto = P::texto();

  dl.rect({{0, 0}, {float(ANCHO), float(ALTO)}}, P::NOCHE_PROFUNDA);
  if (!dominio.empty())
    if (auto fondo = recursos::textura("assets/fondos/fondo_" + dominio + ".webp"))
      trazos::imagen_cubriendo(dl, fondo, {{0, 0}, {float(ANCHO), float(ALTO)}}, Color(1, 1, 1, 0.28f));
  dl.texture_rect(sombra_radial(), {{0, 0}, {float(ANCHO), float(ALTO)}});
  dl.rect({{0, 0}, {float(ANCHO), 6}}, acento.with_alpha(0.9f));

  // Cuts a long deck name at x = 1360 instead of letting it run on.
  dl.push_clip({{60, 34}, {1300, 80}});
  rotulo(dl, titulo, platform::utf8_upper(nombre), 64, {60, 34}, P::ORO, true);
  dl.pop_clip();
  // The fallback text serves both an empty id and a card without a name.
  auto nombre_o = [](const std::string& id, const char* falta) {
    std::string n = id.empty() ? "" : json::get_str(Cartas::carta(id), "nombre");
    return n.empty() ? tr(falta) : n;
  };
  const Json& basicas = json::get_arr(mazo, "basicas");
  const Json& elites = json::get_arr(mazo, "elites");
  std::string sub =
      trf("%s  ·  %s  ·  %d Básicas  ·  %d Élite",
          {nombre_o(adalid, "Sin Adalid"), nombre_o(dominio, "Sin Dominio"), int(basicas.size()), int(elites.size())});
  rotulo(dl, texto, sub, 24, {62, 116}, P::CREMA.with_alpha(0.85f), false);
  float x = 62;
  for (const auto& ideal : ideales) {
    Color c = P::color_ideal(ideal);
    if (auto icono = P::icono_ideal(ideal)) dl.texture_rect(icono, {{x, 156}, {30, 30}}, c.lightened(0.2f));
    std::string nombre = tr(ideal);
    rotulo(dl, texto, nombre, 20, {x + 36, 157}, c.lightened(0.35f), false);
    // The step is an estimate of 11 pixels per character, not a measurement: a name of 5
    // characters moves x by 115.
    x += 60 + 11 * float(platform::utf8_length(nombre));
  }
  if (auto logo = recursos::textura("assets/ui/titulo.webp"))
    trazos::imagen_encajada(dl, logo, {{float(ANCHO) - 400, 26}, {360, 120}});

  casilla(dl, {60, 232}, 270, adalid, "a", 0, tr("ADALID"), acento);
  casilla(dl, {60, 232 + 270 * RATIO + 44}, 270, dominio, "d", 0, tr("DOMINIO"), acento);

  auto grupo_b = agrupar(basicas), grupo_e = agrupar(elites);
  // The grid counts distinct cards, whereas the headings show the entries with their copies.
  Rejilla r = rejilla(int(grupo_b.size()), int(grupo_e.size()));
  float y = r.y;
  struct Seccion {
    const char* titulo;
    const char* suf;
    const std::vector<Grupo>& lista;
    std::size_t entradas;
  };
  for (const Seccion& s :
       {Seccion{"BÁSICAS", "b", grupo_b, basicas.size()}, Seccion{"ÉLITE", "e", grupo_e, elites.size()}}) {
    if (s.lista.empty()) continue;
    rotulo(dl, titulo, fmt("%s  (%d)", {tr(s.titulo), int(s.entradas)}), 26, {r.x, y - 6}, P::ORO, true);
    dl.rect({{r.x + 230, y + 14}, {std::max(40.f, r.ancho_total - 230), 2}}, P::ORO_MEDIO.with_alpha(0.5f));
    y += CABECERA;
    float paso = r.ancho * RATIO + HUECO;
    for (std::size_t i = 0; i < s.lista.size(); ++i) {
      // Column is the remainder and row the quotient: with 6 columns, index 7 lands in the second
      // column of the second row.
      Vec2 p{r.x + float(i % r.columnas) * (r.ancho + HUECO), y + float(i / r.columnas) * paso};
      casilla(dl, p, r.ancho, s.lista[i].id, s.suf, s.lista[i].copias, "", acento);
    }
    // Advances by the same rows and heading that rejilla() summed, so the sections end where the
    // centring assumed.
    y += float(filas(int(s.lista.size()), r.columnas)) * paso;
  }

  std::string pie =
      trf("Lumarest TCG · Quelmora  ·  %s  ·  %s", {std::string(VERSION_MOSTRADA), std::string(LMR_WEB_HOST)});
  float ancho_pie = texto->width(pie, 18);
  texto->draw(dl, {float(ANCHO) - 60 - ancho_pie, float(ALTO) - 40}, pie, 18, P::CREMA.with_alpha(0.5f), 3.f,
              Color(0, 0, 0, 0.85f));
}

// ---- making and saving ------------------------------------------------------------------------------

platform::Task<Image> generar(ui::Control& anfitrion, Json mazo) {
  // Without a window the result is an empty image at once, with nothing added to the host.
  if (!ui::Window::current()) co_return Image{};
  auto& lienzo = anfitrion.add<platform::fx::CanvasViewNode>(ANCHO, ALTO);
  lienzo.top_level = true;  // never placed by a container, never clipped
  lienzo.view.clear = P::NOCHE_PROFUNDA;
  lienzo.view.update_mode = platform::fx::UpdateMode::Always;
  auto& lamina = lienzo.add<Lamina>(std::move(mazo));
  lamina.set_rect({{0, 0}, {float(ANCHO), float(ALTO)}});
  // The view goes with this wait: freed when the picture is taken, or when the wait is dropped.
  struct Espera {
    // Held weakly because the host may destroy the view during the wait; the destructor then has
    // nothing to free.
    ui::Weak<platform::fx::CanvasViewNode> lienzo;
    // Shared with the capture callback, which keeps its own references and so can still write if
    // this wait has been dropped.
    std::shared_ptr<Image> foto = std::make_shared<Image>();
    std::shared_ptr<bool> lista = std::make_shared<bool>(false);
    ~Espera() {
      if (auto* l = lienzo.get()) l->queue_free();
    }
  } espera{ui::Weak<platform::fx::CanvasViewNode>(&lienzo)};
  lienzo.captured.connect([foto = espera.foto, lista = espera.lista](const Image& img) {
    *foto = img;
    *lista = true;
  });
  // Requested after the callback is connected, so the capture cannot be missed.
  lienzo.capture_after(2);
  // A host that never shows would leave the view undrawn: give up after a while.
  for (int i = 0; i < 300 && !*espera.lista && espera.lienzo.alive(); ++i) co_await platform::Loop::get().next_frame();
  // Empty if the 300 frames ran out or the view was destroyed first.
  co_return *espera.lista ? *espera.foto : Image{};
}

// Returns a translated message for the player on success and failure alike.
std::string guardar(const Image& img, std::string_view nombre) {
  if (img.empty()) return tr("No se pudo crear la imagen del mazo");
  std::string archivo = nombre_archivo(nombre);
  if (platform::features::has("web")) {
    bool ok = ui::os::offer_download(archivo, platform::gfx::encode_png(img), "image/png");
    return ok ? tr("Imagen del mazo descargada") : tr("No se pudo descargar la imagen del mazo");
  }
  // The first folder that is known wins: pictures, desktop, then the program's user folder.
  std::string carpeta = ui::os::pictures_dir();
  if (carpeta.empty()) carpeta = ui::os::desktop_dir();
  if (carpeta.empty()) carpeta = platform::paths::user_dir();
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(carpeta) / "Lumarest";
  std::filesystem::create_directories(dir, ec);
  std::string ruta = (dir / archivo).string();
  // If the folder could not be made, the save is not tried there. Either failure leads to a second
  // attempt directly in the user folder.
  bool ok = !ec && platform::gfx::save_image(img, ruta);
  if (!ok) {
    ruta = platform::paths::user(archivo);
    ok = platform::gfx::save_image(img, ruta);
  }
  if (!ok) return tr("No se pudo guardar la imagen del mazo");
  // Showing the file needs a desktop: a run without a window has no file manager to open.
  if (ui::Window::current()) ui::os::open_folder(std::filesystem::path(ruta).parent_path().string());
  return tr("Imagen guardada en ") + ruta;
}

platform::Task<std::string> exportar(ui::Control& anfitrion, Json mazo) {
  // Read before the deck is moved into generar(), after which mazo no longer holds it.
  std::string nombre = json::get_str(mazo, "nombre", "Mazo");
  Image img = co_await generar(anfitrion, std::move(mazo));
  co_return guardar(img, nombre);
}

}  // namespace ImagenMazo
