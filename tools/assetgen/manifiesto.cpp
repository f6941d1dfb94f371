/*
 * Plans and runs the whole generation. leer_entradas loads the data, trabajos turns it into a list
 * of independent jobs, and generar runs them on a pool of threads that share one Salida. A job
 * names its files in rutas before anything is painted, and both the printed manifest and the run
 * are derived from that list, so a path has to be written the same way in rutas and inside hacer.
 * Some jobs keep a reference to the Entradas, which must therefore outlive them.
 */
#include "manifiesto.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "cartas.h"
#include "iconos.h"
#include "interfaz.h"
#include "mesa.h"
#include "sonidos.h"
#include "vfx.h"

namespace assetgen {

namespace {

// A file that cannot be opened gives an empty string and no error; main stops later if the
// catalogue comes out empty.
std::string leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

const Lienzo& mascara() {
  // Built at the first call and then read by the worker threads; the language guarantees that a
  // local static is initialised once even if several threads arrive together.
  static const Lienzo m = mascara_pentagono();
  return m;
}

// The key "alt/x_firmada" gives "assets/fichas_arte/alt__x_firmada.webp", so cuts of arts from
// different subfolders share one flat folder.
std::string clave_ficha(const std::string& clave) {
  // The hand-made token cut of a picture key: every "/" written as "__".
  std::string r;
  for (char c : clave) r += c == '/' ? std::string("__") : std::string(1, c);
  return "assets/fichas_arte/" + r + ".webp";
}

// The full art of a version with its token cut.
Trabajo trabajo_arte(const Carta& c, int total, const std::string& version, const std::string& ruta,
                     const std::string& clave, const std::string& nombre) {
  Trabajo t;
  t.rutas = {ruta, clave_ficha(clave)};
  t.peso = 3;
  // The captures are copies because the job runs long after this function's arguments are gone.
  // The art is painted once and serves both the full picture and the token cut.
  t.hacer = [c, total, version, ruta, clave, nombre](Salida& s) {
    Arte a = pintar_arte(c, version);
    s.imagen(ruta, arte_completo(c, a, version, nombre, total), 86);
    s.imagen(clave_ficha(clave), ficha_de_arte(a, mascara()), 90);
  };
  return t;
}

}  // namespace

Entradas leer_entradas(const std::string& raiz) {
  Entradas e;
  e.cartas = leer_cartas(leer(raiz + "/data/cartas.json"));
  e.pegatinas = leer_pegatinas(leer(raiz + "/data/reacciones.json"));
  e.torres = leer_torres(leer(raiz + "/data/torres.json"));
  return e;
}

// The paths built in trabajos start with one of these folders, so a job that writes to a new one
// needs its folder added here.
const std::vector<std::string>& CARPETAS_GENERADAS() {
  static const std::vector<std::string> v = {"assets/cards",     "assets/fichas_arte", "assets/fichas_pentagono",
                                             "assets/fichas",    "assets/avatares",    "assets/ui",
                                             "assets/icono",     "assets/mesa",        "assets/fondos",
                                             "assets/pegatinas", "assets/vfx",         "assets/productos3d",
                                             "assets/sfx",       "assets/musica"};
  return v;
}

// Builds the jobs without running them. Closures that need the whole catalogue capture e by
// reference instead of copying it into many jobs, so e must stay alive until they have run; the
// others copy what they use. peso is a relative cost, which generar uses to order the queue.
std::vector<Trabajo> trabajos(const Entradas& e) {
  std::vector<Trabajo> v;
  int total = int(e.cartas.size());
  auto carta_por_id = [&](const std::string& id) -> const Carta* {
    for (const Carta& c : e.cartas)
      if (c.id == id) return &c;
    return nullptr;
  };

  // Card faces, small pictures and token cuts.
  for (const Carta& c : e.cartas) {
    Trabajo t;
    // One job covers the card's versions, so they are painted one after another on one thread. A
    // card with two suffixes that is not a dominio lists six paths and weighs 6; a dominio gets no
    // token cut and lists four.
    for (const std::string& suf : c.sufijos()) {
      t.rutas.push_back("assets/cards/" + c.id + "_" + suf + ".webp");
      t.rutas.push_back("assets/cards/mini/" + c.id + "_" + suf + ".webp");
      if (!c.es_dominio()) t.rutas.push_back(clave_ficha(c.id + "_" + suf));
    }
    t.peso = float(c.sufijos().size()) * 3;
    t.hacer = [c, total](Salida& s) {
      for (const std::string& suf : c.sufijos()) {
        Arte a = pintar_arte(c, suf);
        Lienzo cara = cara_de_carta(c, suf, total, a);
        s.imagen("assets/cards/" + c.id + "_" + suf + ".webp", cara, 88);
        s.imagen("assets/cards/mini/" + c.id + "_" + suf + ".webp", cara.escalar(MINI_W, MINI_H), 88);
        if (!c.es_dominio()) s.imagen(clave_ficha(c.id + "_" + suf), ficha_de_arte(a, mascara()), 90);
      }
    };
    v.push_back(std::move(t));
  }
  // Pack alternate arts for every unit and Adalid: the plain one and its signed copy.
  for (const Carta& c : e.cartas) {
    if (c.es_dominio()) continue;
    Trabajo t;
    std::string base = "assets/cards/alt/" + c.id;
    t.rutas = {base + ".webp", base + "_firmada.webp", clave_ficha("alt/" + c.id),
               clave_ficha("alt/" + c.id + "_firmada")};
    t.peso = 4;
    // The signed copy reuses the painted art and differs through the version and title given to
    // arte_completo. The token cut is made once and written under both keys.
    t.hacer = [c, total, base](Salida& s) {
      Arte a = pintar_arte(c, "alt");
      s.imagen(base + ".webp", arte_completo(c, a, "alt", "Arte alternativo", total), 86);
      s.imagen(base + "_firmada.webp", arte_completo(c, a, "firmada", "Arte alternativo firmado", total), 86);
      Lienzo ficha = ficha_de_arte(a, mascara());
      s.imagen(clave_ficha("alt/" + c.id), ficha, 90);
      s.imagen(clave_ficha("alt/" + c.id + "_firmada"), ficha, 90);
    };
    v.push_back(std::move(t));
  }
  // Tower arts of the towers' leaders, and the mission arts.
  for (const std::string& id : e.torres)
    if (const Carta* c = carta_por_id(id))
      v.push_back(
          trabajo_arte(*c, total, "torre", "assets/cards/torre/" + id + ".webp", "torre/" + id, "Arte de torre"));
  for (const std::string& k : ARTES_MISION()) {
    // Splits at the first underscore: "ab_cd_ef" gives the id "ab" and the version "cd_ef", so a
    // card id used here cannot contain an underscore.
    std::string id = k.substr(0, k.find('_'));
    std::string ver = k.substr(k.find('_') + 1);
    if (const Carta* c = carta_por_id(id))
      v.push_back(
          trabajo_arte(*c, total, ver, "assets/cards/alt_mision/" + k + ".webp", "alt_mision/" + k, "Arte de misión"));
  }
  // Avatars that are not an Adalid's (those are cut from the Adalid's art), and champions' tokens.
  for (const std::string& id : AVATARES()) {
    if (carta_por_id(id)) continue;
    std::string r = "assets/avatares/" + id + ".webp";
    v.push_back({{r}, [r, id, &e](Salida& s) { avatar(s, r, id, e.cartas); }, 2});
  }
  for (const Carta& c : e.cartas)
    if (c.es_adalid()) {
      std::string r = "assets/fichas/" + c.id + ".webp";
      v.push_back({{r}, [r, c](Salida& s) { ficha_campeon(s, r, c); }, 1});
    }

  // Icons.
  for (const Ideal& i : IDEALES()) {
    std::string r = "assets/ui/ideales/" + i.clave + ".png";
    std::string k = i.clave;
    v.push_back({{r}, [r, k](Salida& s) { icono_ideal(s, r, k); }, 0.2f});
  }
  for (const std::string& h : HABILIDADES()) {
    std::string r = "assets/ui/habilidades/" + h + ".png";
    v.push_back({{r}, [r, h](Salida& s) { icono_habilidad(s, r, h); }, 0.2f});
  }
  for (const std::string& n : ICONOS_UI()) {
    std::string r = "assets/ui/iconos/" + n + ".png";
    v.push_back({{r}, [r, n](Salida& s) { icono_ui(s, r, n); }, 0.2f});
  }
  for (int i = 0; i < 8; ++i) {
    std::string r = "assets/ui/insignias/r" + std::to_string(i) + ".png";
    v.push_back({{r}, [r, i](Salida& s) { insignia(s, r, i); }, 0.3f});
  }
  // Wraps a painter that writes a single file. The closure copies r and f, since both parameters
  // may be gone when the job runs.
  auto uno = [&](const std::string& r, std::function<void(Salida&, const std::string&)> f, float peso) {
    v.push_back({{r}, [r, f](Salida& s) { f(s, r); }, peso});
  };
  uno("assets/ui/aura.png", aura, 0.2f);
  uno("assets/ui/espadas.png", espadas, 0.2f);
  uno("assets/ui/icono_runa.png", runa, 0.2f);
  uno("assets/icono/lumarest_icono.png", emblema, 0.3f);
  uno("assets/ui/titulo.webp", titulo, 1);
  uno("assets/ui/estuche_base.webp", estuche_base, 0.5f);
  uno(
      "assets/ui/final/marco_victoria.webp", [](Salida& s, const std::string& r) { marco_final(s, r, true); }, 1);
  uno(
      "assets/ui/final/marco_derrota.webp", [](Salida& s, const std::string& r) { marco_final(s, r, false); }, 1);
  uno("assets/ui/final/vidrio_roto.webp", vidrio_roto, 1);
  uno(
      "assets/ui/sobre.webp", [](Salida& s, const std::string& r) { sobre(s, r, 0); }, 0.5f);
  for (int i = 1; i <= 3; ++i)
    uno(
        "assets/ui/sobres/sobre_" + std::to_string(i) + "_sellado.webp",
        [i](Salida& s, const std::string& r) { sobre(s, r, i); }, 0.5f);
  for (const char* p : {"caja", "bundle", "case"}) {
    std::string n = p;
    uno(
        "assets/ui/productos/" + n + ".webp", [n](Salida& s, const std::string& r) { producto(s, r, n); }, 0.5f);
  }
  for (const std::string& n : PRODUCTOS3D())
    uno(
        "assets/productos3d/" + n, [n](Salida& s, const std::string& r) { producto3d(s, r, n); }, 0.5f);
  for (const std::string& n : HUB_IMAGENES())
    uno(
        "assets/ui/hub/" + n, [n](Salida& s, const std::string& r) { hub(s, r, n); }, 1);
  uno("assets/ui/mesa_quelm.webp", mesa_quelm, 2);
  uno("assets/ui/torres_fondo.webp", torres_fondo, 2);
  for (const Pegatina& p : e.pegatinas) {
    std::string r = "assets/pegatinas/" + p.id + ".webp";
    v.push_back({{r}, [r, p, &e](Salida& s) { pegatina(s, r, p, e.cartas); }, 1});
  }

  // The table.
  for (const std::string& d : DORSOS()) {
    std::string r = d == "clasico" ? "assets/cards/dorso.webp" : "assets/cards/dorso_" + d + ".webp";
    v.push_back({{r}, [r, d](Salida& s) { dorso(s, r, d); }, 1});
  }
  for (const std::string& p : PLAYMATS()) {
    std::string r = "assets/mesa/playmats/" + p + ".webp";
    v.push_back({{r}, [r, p](Salida& s) { playmat(s, r, p); }, 4});
  }
  for (const std::string& t : TEMAS_MESA()) {
    std::string rm = "assets/mesa/mesas/" + t + ".webp", rf = "assets/mesa/fondos/" + t + ".webp";
    v.push_back({{rm}, [rm, t](Salida& s) { mesa_pintada(s, rm, t); }, 6});
    v.push_back({{rf}, [rf, t](Salida& s) { fondo_mesa(s, rf, t); }, 5});
    Trabajo b;
    std::string carpeta = "assets/ui/botones/" + t + "/";
    // The painter receives just the folder prefix, so the names listed here have to be the ones
    // botones_tema writes there.
    for (const std::string& n : piezas_botones()) b.rutas.push_back(carpeta + n);
    b.hacer = [carpeta, t](Salida& s) { botones_tema(s, carpeta, t); };
    b.peso = 1;
    v.push_back(std::move(b));
  }
  {
    Trabajo t;
    for (const std::string& n : piezas_pentagono()) t.rutas.push_back("assets/fichas_pentagono/" + n);
    t.hacer = [](Salida& s) { pentagono(s, "assets/fichas_pentagono/"); };
    t.peso = 3;
    v.push_back(std::move(t));
  }
  for (const std::string& n : FONDOS_MENU()) {
    std::string r = "assets/fondos/fondo_" + n + ".webp";
    v.push_back({{r}, [r, n, &e](Salida& s) { fondo_menu(s, r, n, e.cartas); }, 5});
  }

  // Effects.
  for (const Ideal& i : IDEALES())
    for (const std::string& m : MOMENTOS_VFX()) {
      std::string base = "assets/vfx/" + i.clave + "_" + m;
      std::string k = i.clave;
      // The sheet and its JSON come from one job, so a filtered run makes both or neither.
      v.push_back({{base + ".webp", base + ".json"},
                   [base, k, m](Salida& s) { hoja_vfx(s, base + ".webp", base + ".json", k, m); },
                   4});
    }

  // Sound.
  for (const std::string& id : SONIDOS()) {
    std::string r = "assets/sfx/" + id + ".ogg";
    v.push_back({{r}, [r, id](Salida& s) { efecto(s, r, id); }, 0.5f});
  }
  for (const std::string& t : TEMAS_MESA()) {
    std::string r = "assets/sfx/amb_" + t + ".ogg";
    v.push_back({{r}, [r, t](Salida& s) { ambiente(s, r, t); }, 6});
  }
  for (const std::string& p : MUSICA()) {
    std::string r = "assets/musica/" + p + ".ogg";
    v.push_back({{r}, [r, p](Salida& s) { musica(s, r, p); }, 12});
  }
  return v;
}

std::vector<std::string> manifiesto(const Entradas& e) {
  std::vector<std::string> r;
  for (const Trabajo& t : trabajos(e))
    for (const std::string& p : t.rutas) r.push_back(p);
  std::sort(r.begin(), r.end());
  // unique drops equal neighbours, so it relies on the sort above; a repeat can come from an id
  // listed twice in the data.
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

}  // namespace assetgen

namespace assetgen {

Resultado generar(const Entradas& e, const std::string& salida, int hilos, const std::string& solo) {
  Resultado res;
  auto inicio = std::chrono::steady_clock::now();
  std::vector<Trabajo> todos = trabajos(e);
  std::vector<Trabajo*> cola;
  std::set<std::string> permitidas;
  for (Trabajo& t : todos) {
    bool entra = solo.empty();
    // A job is taken whole if one of its paths contains solo: "cards/mini" also remakes the faces
    // and token cuts that belong to the same jobs.
    for (const std::string& r : t.rutas) entra = entra || r.find(solo) != std::string::npos;
    if (!entra) continue;
    cola.push_back(&t);
    for (const std::string& r : t.rutas) {
      permitidas.insert(r);
      std::error_code ec;
      // Folders are made on this thread before the pool starts; with ec a failure does not throw
      // and the run goes on.
      std::filesystem::create_directories(std::filesystem::path(salida + "/" + r).parent_path(), ec);
    }
  }
  // The heaviest jobs first, so that no long one starts last.
  std::stable_sort(cola.begin(), cola.end(), [](const Trabajo* a, const Trabajo* b) { return a->peso > b->peso; });
  Salida s(salida, permitidas);
  // hardware_concurrency may return 0 when the count is unknown; max then leaves one thread.
  if (hilos <= 0) hilos = int(std::max(1u, std::thread::hardware_concurrency()));
  std::atomic<std::size_t> siguiente{0};
  // Sized in advance, so that each job's time goes to its own slot with no lock and no
  // reallocation.
  std::vector<double> tiempos(cola.size(), 0);
  std::vector<std::thread> pool;
  for (int i = 0; i < hilos; ++i)
    pool.emplace_back([&] {
      // fetch_add gives each index to one thread. With 3 jobs and 2 threads, indices 0, 1 and 2
      // are worked on, and 3 and 4 end the two loops. A long job holds back just its own thread.
      for (std::size_t k; (k = siguiente.fetch_add(1)) < cola.size();) {
        // Processor time of this thread, which a busy machine does not inflate.
        timespec t0{}, t1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
        cola[k]->hacer(s);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
        // The nanosecond difference may be negative and the sum still holds: from 1 s 900 ms to 3
        // s 100 ms gives 2 - 0.8 = 1.2 s.
        tiempos[k] = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
      }
    });
  // Until the joins return, the times and the totals in s may still be changing, so both are read
  // after this line.
  for (std::thread& t : pool) t.join();
  res.archivos = permitidas.size();
  res.bytes = s.bytes();
  res.errores = s.errores();
  // A job's time is booked under its first path, so the profile in main counts a token cut in the
  // folder of the art it comes from.
  for (std::size_t k = 0; k < cola.size(); ++k) res.tiempos.push_back({cola[k]->rutas.front(), tiempos[k]});
  res.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  return res;
}

}  // namespace assetgen
