// The match table at 1600x900 under a private Xvfb, drawn by Mesa's software renderer: a seeded
// match between two computer opponents with the screen as their pacer, at full effects, measured
// from the end of its opening.
//
// Prints frame_p50_ms and frame_p99_ms (events, one loop step, recording the tree, rendering and
// presenting), present_floor_ms (a bare clear and present at the same size, measured in the same
// run), present_floor_layer_ms (the same with one blended picture over all of the window, measured
// alongside: the price of one full-window layer in a frame drawn whole), frame_over_floor
// (frame_p50_ms / present_floor_ms), rebuild_p99_ms (one full rebuild of a table with every card
// and token: full field rows, full hands, both battle zones and the four domains, with the layout
// it causes), rebuild_match_p99_ms (the rebuilds during the match),
// input_to_frame_ms (from a pointer arriving on a hand card and pressing it, queued as window
// events, to the end of the first presented frame that shows the card risen; goal: two frames at
// most, which input_to_frame_frames counts) and rss_mb (resident memory at the end).
// process_cpu_ms_mean and process_cpu_p50_ms are the processor time of all the program's threads
// per match frame: its work, which the load of the shared machine stretches far less than its time.
// redrawn_share is the mean part of the window a match frame draws again (1: every frame whole),
// frames_whole_share the part of the frames drawn whole, redrawn_p50 and redrawn_p25 the part drawn
// again by the median frame and by the frame a quarter of the way up. gl_passes_per_frame is the mean
// count of a match frame's pictures finished for another draw of the frame to read (see
// RenderStats::passes).
// frame_p99_busy_ms is the 99th percentile of the busy frames (a combat staged, or a battle on the
// table), busy_frames of them, busy_frames_whole_share of them drawn whole: those of the measured
// frames and up to 600 more of the match played on after the rebuilds, drawn as they are.
// online_frame_p99_ms (with online_frame_p50_ms, online_frame_over_floor and online_frames) is
// the same frame on the match screen fed by the game server program on loopback, in a quick
// match against the server's bot played to its end screen. LMR_BENCH_RED_PARTES=1 prints where its
// frames spend their time; LMR_BENCH_SOLO_RED=1 measures only the floor and the online table.
// LMR_BENCH_TIEMPOS=1 prints each match frame's time, with its step, recording, rendering and presenting,
// and the processor time of the program's own thread in rendering (the rest of it waits for the renderer's threads). LMR_BENCH_SHOT=<file.png> keeps a picture of the match,
// LMR_BENCH_SHOT_LLENA=<file.png> one of the full table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../../tests/carpeta_temporal.h"
#include "engine/ai.h"
#include "platform/gfx/damage.h"
#include "match/entrega.h"
#include "match/main_screen.h"
#include "platform/core/log.h"
#include "platform/core/loop.h"
#include "platform/core/paths.h"
#include "platform/core/rng.h"
#include "platform/core/text.h"
#include "platform/ui/tree.h"
#include "platform/ui/virtual_display.h"
#include "platform/ui/window.h"
#include "player_data/ajustes.h"
#ifdef LMR_BENCH_RED
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "match/capas.h"
#include "platform/net/net.h"
#include "platform/net/websocket.h"
#include "red/cliente.h"
#include "screens_red/comun.h"
#include "screens_red/pantalla_red.h"

extern char** environ;
#endif
#ifdef LMR_BENCH_EFECTOS
#include "match_fx/ambiente.h"
#include "match_fx/efectos.h"
#include "match_fx/instalar.h"
#endif

using namespace platform;
using namespace platform::ui;
using clk = std::chrono::steady_clock;

namespace {

double ms_desde(clk::time_point a, clk::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double pct(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

// Processor time of all the program's threads (the renderer's included), in milliseconds: the work a
// frame costs, which a loaded machine stretches far less than its wall time.
double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double rss_mb() {
  std::ifstream f("/proc/self/status");
  std::string k;
  while (f >> k)
    if (k == "VmRSS:") {
      double kb = 0;
      f >> kb;
      return kb / 1024.0;
    }
  return 0;
}

// The screen of the benchmark: its own seeded match, the screen as pacer, rebuilds timed.
class Banco : public match::Main {
 public:
  engine::AI a{engine::AI::NORMAL, 5}, b{engine::AI::NORMAL, 6};
  std::unique_ptr<engine::Game> g;
  platform::TaskScope partida;
  std::vector<double> reconstrucciones;
  void ready() override {
    preparar();
    g = std::make_unique<engine::Game>();
    if (!g->load_data(paths::res("data/cartas.json")) || !g->setup("Alba", "Crepúsculo", "IA Alba", "IA Crepúsculo", 17))
      return;
    game = g.get();
    g->controllers = {&a, &b};
    _instalar(*g);
    partida.spawn(g->run());
  }
  void medir() {
    auto t0 = clk::now();
    _refresh();
    platform::ui::tree().update_layout();
    reconstrucciones.push_back(ms_desde(t0, clk::now()));
  }
};

// Fills a place of a seat up to n cards, with new copies of the seat's deck units (elite copies
// every other card, so that frames, glows and badges of both versions are drawn).
void llenar(engine::Game& g, int seat, std::vector<int> engine::PlayerState::*lugar, std::size_t n) {
  static const char* ids[] = {"kael", "granvar", "tyra", "marina", "orbrok", "ealdred", "elara", "kaelor", "mire"};
  auto& ps = g.players[std::size_t(seat)];
  for (std::size_t i = 0; (ps.*lugar).size() < n; ++i) {
    int uid = g.new_card(ids[i % std::size(ids)], seat, i % 2 == 1);
    if (!uid) break;
    (ps.*lugar).push_back(uid);
  }
}

// A table with everything on it: seven tokens a side, eight cards in each hand, a battle in each
// zone, a domain in every slot, damage, curses and marks here and there.
void mesa_llena(engine::Game& g) {
  for (int s = 0; s < 2; ++s) {
    llenar(g, s, &engine::PlayerState::field, engine::MAX_FIELD);
    llenar(g, s, &engine::PlayerState::hand, 8);
    auto& ps = g.players[std::size_t(s)];
    for (std::size_t i = 0; i < ps.field.size(); ++i) {
      auto& c = g.card(ps.field[i]);
      c.controller = s;
      c.en_zona = -1;
      c.damage = int(i % 3 == 0);
      c.curse = int(i % 4 == 1);
      c.marcada = i == 5;
    }
    for (int z = 0; z < 2; ++z)
      if (!g.valid(ps.dominios[std::size_t(z)])) {
        int d = g.new_card("templo_de_luminaria", s, false);
        ps.dominios[std::size_t(z)] = d;
      }
  }
  g.combat = {};
  g.combat.active = true;
  g.combat.side = 0;
  for (int z = 0; z < 2; ++z) {
    g.combat.slots[std::size_t(z)] = {g.players[0].field[std::size_t(z)], g.players[1].field[std::size_t(z)], z, false};
    ++g.combat.n;
  }
}


// LMR_BENCH_QUE=1: which drawings change from one frame to the next, summed by what draws them
// (the shader's name, or the texture's size for plain drawings), largest first: what keeps the
// frames whole.
struct Cambios {
  platform::gfx::FrameDiff diff;
  std::set<std::uint64_t> antes;
  struct Suma {
    double area = 0;
    int veces = 0;
    platform::gfx::PixelRect mayor;
  };
  std::map<std::string, Suma> por;
  // Frames drawn whole, by what changed most in them, and frames by whether the board shook.
  std::map<std::string, int> enteros_por, estado;
  std::map<std::string, double> en_parciales;  // summed boxes of what changed, in the frames drawn in part
  int parciales = 0;
  int cuadros = 0;
  std::vector<double> cajas_parciales, cajas_enteros;  // changed elements per frame
  void mirar(const gfx::DrawList& dl, gfx::Renderer& r, int w, int h, bool entero, double parte, const std::string& como) {
    // LMR_BENCH_QUE_GRANDES=<share>: every changed element whose box covers more of the window.
    const double umbral = std::getenv("LMR_BENCH_QUE_GRANDES") ? std::atof(std::getenv("LMR_BENCH_QUE_GRANDES")) : 0.6;
    std::map<std::string, double> este;
    int cajas = 0;  // elements that changed, each a box of its own for the damage region
    platform::gfx::FrameDiff::Inputs in;
    in.time = r.time;
    in.stamp = [&r](const gfx::Texture& t) { return r.content_stamp(t); };
    diff.compare(dl, w, h, in);
    std::set<std::uint64_t> ahora;
    const auto& cmds = dl.commands();
    for (const auto& e : diff.elements()) {
      ahora.insert(e.hash);
      if (antes.empty() || antes.count(e.hash)) continue;
      const auto& c = cmds[e.command];
      std::string k = c.pass ? "screen pass" : c.callback ? "callback" : c.material && c.material->shader ? c.material->shader->name : "";
      if (k.empty()) k = c.texture ? "tex " + std::to_string(c.texture->width()) + "x" + std::to_string(c.texture->height()) : "?";
      auto& s = por[k];
      if (std::getenv("LMR_BENCH_QUE_GRANDES") && e.bounds.area() > umbral * w * h) {
        const auto& vs = dl.vertices();
        const auto& ix = dl.indices();
        const auto& v0 = vs[ix[e.first_index]];
        std::printf("big %d%s %s n%u col %u,%u,%u,%u uv %.3f,%.3f mat %s box %d,%d-%d,%d\n", cuadros, entero ? " whole" : "", k.c_str(), e.index_count, v0.color[0], v0.color[1], v0.color[2], v0.color[3], v0.uv.x, v0.uv.y, c.material && c.material->shader ? c.material->shader->name.c_str() : "-", e.bounds.x0, e.bounds.y0, e.bounds.x1, e.bounds.y1);
      }
      ++cajas;
      este[k] += double(e.bounds.area()) / (double(w) * h);
      s.area += double(e.bounds.area()) / (double(w) * h);
      ++s.veces;
      if (e.bounds.area() > s.mayor.area()) s.mayor = e.bounds;
    }
    antes = std::move(ahora);
    (entero ? cajas_enteros : cajas_parciales).push_back(cajas);
    ++cuadros;
    ++estado[como + (entero ? " whole" : " partial")];
    if (!entero) {
      ++parciales;
      for (const auto& [k, v] : este) en_parciales[k] += v;
    }
    // LMR_BENCH_QUE=frames: a line per frame, with the part drawn again and what changed most.
    if (std::string(std::getenv("LMR_BENCH_QUE")) == "frames") {
      std::vector<std::pair<double, std::string>> orden;
      for (const auto& [k, v] : este) orden.push_back({v, k});
      std::sort(orden.rbegin(), orden.rend());
      std::printf("frame %d %s %.3f boxes %d", cuadros - 1, entero ? "whole" : "part", parte, cajas);
      for (std::size_t i = 0; i < orden.size() && i < 4; ++i) std::printf(" | %s %.3f", orden[i].second.c_str(), orden[i].first);
      std::printf("\n");
    }
    if (entero) {
      std::string mayor = "(nothing new)";
      double a = 0;
      for (const auto& [k, v] : este)
        if (v > a) a = v, mayor = k;
      ++enteros_por[mayor];
    }
  }
  // The same by node: each node down to three levels under the screen drawn alone, compared with
  // itself in the last frame.
  struct DeNodo {
    platform::gfx::FrameDiff diff;
    double area = 0;
    int enteros = 0;
  };
  std::map<std::string, DeNodo> nodos;
  void mirar_nodos(ui::Control& raiz, gfx::Renderer& r, int w, int h) {
    platform::gfx::FrameDiff::Inputs in;
    in.time = r.time;
    in.stamp = [&r](const gfx::Texture& t) { return r.content_stamp(t); };
    std::function<void(ui::Control&, const std::string&, int)> bajar = [&](ui::Control& c, const std::string& ruta, int nivel) {
      int i = 0;
      for (auto& ch : c.children()) {
        auto* k = dynamic_cast<ui::Control*>(ch.get());
        ++i;
        if (!k || !k->is_visible_in_tree()) continue;
        std::string nombre = ruta + "/" + k->name + "#" + std::to_string(i);
        gfx::DrawList dl;
        dl.push_transform(k->global_transform());
        k->draw(dl);
        dl.pop_transform();
        tree().draw_subtree(*k, dl);
        auto& d = nodos[nombre];
        const auto& reg = d.diff.compare(dl, w, h, in);
        d.area += double(reg.area(w, h)) / (double(w) * h);
        d.enteros += reg.all;
        if (nivel < 3) bajar(*k, nombre, nivel + 1);
      }
    };
    bajar(raiz, "", 1);
  }
  void imprimir() const {
    std::vector<std::pair<double, std::string>> n;
    for (const auto& [k, d] : nodos) n.push_back({d.area, k});
    std::sort(n.rbegin(), n.rend());
    for (std::size_t i = 0; i < n.size() && i < 30; ++i)
      std::printf("node %-50s redrawn/frame %.3f whole %.3f\n", n[i].second.c_str(), n[i].first / std::max(1, cuadros),
                  double(nodos.at(n[i].second).enteros) / std::max(1, cuadros));
    for (const auto& [k, n] : estado) std::printf("frames %-30s share %.3f\n", k.c_str(), double(n) / std::max(1, cuadros));
    std::vector<std::pair<double, std::string>> ep;
    for (const auto& [k, a] : en_parciales) ep.push_back({a / std::max(1, parciales), k});
    std::sort(ep.rbegin(), ep.rend());
    for (std::size_t i = 0; i < ep.size() && i < 12; ++i) std::printf("partial_frames %-28s boxes/frame %.3f\n", ep[i].second.c_str(), ep[i].first);
    for (const auto* v : {&cajas_parciales, &cajas_enteros})
      std::printf("changed_boxes %s p50 %.0f p90 %.0f max %.0f\n", v == &cajas_parciales ? "partial" : "whole", pct(*v, 0.5),
                  pct(*v, 0.9), pct(*v, 1.0));
    for (const auto& [k, n] : enteros_por)
      std::printf("whole_by %-28s share %.3f\n", k.c_str(), double(n) / std::max(1, cuadros));
    std::vector<std::pair<double, std::string>> v;
    for (const auto& [k, s] : por) v.push_back({s.area, k});
    std::sort(v.rbegin(), v.rend());
    for (std::size_t i = 0; i < v.size() && i < 16; ++i) {
      const auto& s = por.at(v[i].second);
      std::printf("changed %-28s share/frame %.3f elements/frame %.1f largest %d,%d-%d,%d\n", v[i].second.c_str(),
                  s.area / std::max(1, cuadros), double(s.veces) / std::max(1, cuadros), s.mayor.x0, s.mayor.y0,
                  s.mayor.x1, s.mayor.y1);
    }
  }
};

#ifdef LMR_BENCH_RED
// The online table: the game server program on loopback, a quick search paired with its bot, and
// the match screen fed by it from the first snapshot to the end screen. The player's questions are
// answered at once (the dialog's first button, the READY button, the first card of a challenge
// that cannot be skipped, or the computer opponent's choice of action when the turn may not pass);
// every frame is measured as the offline table's.
struct EnLinea {
  std::vector<double> ms;
  int ronda = 0;
  std::string fallo;
};

// What an online frame spends where (LMR_BENCH_RED_PARTES=1 prints it): the network and the
// bench's answers, the loop's step (the server's messages are applied there), recording the tree,
// rendering and presenting; the frames that applied a message against the others (by the kinds of
// message applied), the part of the window drawn again, and how long the requests stayed open.
struct PartesRed {
  double red = 0, paso = 0, grabar = 0, pintar = 0, mostrar = 0, redibujado = 0;
  int cuadros = 0, enteros = 0;
  std::vector<double> con_mensajes, sin_mensajes;
  std::size_t mensajes = 0;
  // The last frame's parts, and their sums over the frames that applied a message.
  struct Cuadro {
    double paso = 0, grabar = 0, pintar = 0, mostrar = 0, parte = 0;
  } ultimo, con;
  // The requests: how many, and the longest one open (wall seconds, frames, the table's mode).
  int pedidos = 0, mas_largo_cuadros = 0;
  double mas_largo_s = 0, silencio_s = 0;  // and the longest wait for the server (an empty queue, no request open)
  std::string mas_largo_modo;
  // Frame times by the kinds of message applied in them ("estado+log").
  std::map<std::string, std::vector<double>> por_tipos;
  void sumar_con_mensajes() {
    con.paso += ultimo.paso, con.grabar += ultimo.grabar, con.pintar += ultimo.pintar;
    con.mostrar += ultimo.mostrar, con.parte += ultimo.parte;
  }
  void imprimir() const {
    double k = double(std::max<std::size_t>(1, con_mensajes.size()));
    std::printf("online_with_messages_ms_mean: step %.2f record %.2f render %.2f present %.2f, redrawn %.3f\n",
                con.paso / k, con.grabar / k, con.pintar / k, con.mostrar / k, con.parte / k);
    std::printf("online_requests: %d, longest open %.2f s (%d frames, mode %s); longest wait for the server %.2f s\n",
                pedidos, mas_largo_s, mas_largo_cuadros, mas_largo_modo.c_str(), silencio_s);
    for (const auto& [k, v] : por_tipos)
      std::printf("online_frames_applying %-28s %4zu frames, p50 %.2f ms, p90 %.2f ms, max %.2f ms\n", k.c_str(), v.size(),
                  pct(v, 0.5), pct(v, 0.9), pct(v, 1.0));
    double n = std::max(1, cuadros);
    std::printf("online_net_ms_mean: %.2f\n", red / n);
    std::printf("online_step_ms_mean: %.2f\n", paso / n);
    std::printf("online_record_ms_mean: %.2f\n", grabar / n);
    std::printf("online_render_ms_mean: %.2f\n", pintar / n);
    std::printf("online_present_ms_mean: %.2f\n", mostrar / n);
    std::printf("online_redrawn_share: %.3f\n", redibujado / n);
    std::printf("online_frames_whole_share: %.3f\n", enteros / n);
    std::printf("online_messages: %zu\n", mensajes);
    std::printf("online_frames_with_messages: %zu (p50 %.2f ms)\n", con_mensajes.size(), pct(con_mensajes, 0.5));
    std::printf("online_frames_without_messages: %zu (p50 %.2f ms)\n", sin_mensajes.size(), pct(sin_mensajes, 0.5));
  }
};

pid_t lanzar_servidor(int puerto, const std::string& datos) {
  std::string p = std::to_string(puerto), d = "LUMAREST_DATOS=" + datos;
  std::vector<std::string> args = {LMR_LUMAREST, "--servidor", "--puerto", p, "--espera-bot", "0"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  envp.push_back(d.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The first queued message of that type, taken off the queue.
std::optional<Json> tomar_de(red::RedCliente& c, const std::string& tipo) {
  for (auto it = c.cola.begin(); it != c.cola.end(); ++it)
    if (json::get_str(*it, "t") == tipo) {
      Json m = std::move(*it);
      c.cola.erase(it);
      return m;
    }
  return std::nullopt;
}

void responder(match::Main& m) {
  if (m.modal && m.modal->visible()) {
    std::function<ui::Button*(ui::Node&)> primero = [&](ui::Node& n) -> ui::Button* {
      for (auto& ch : n.children()) {
        if (ch->is_queued_for_deletion()) continue;
        if (auto* b = dynamic_cast<ui::Button*>(ch.get()); b && b->is_visible_in_tree() && !b->disabled) return b;
        if (auto* b = primero(*ch)) return b;
      }
      return nullptr;
    };
    if (auto* b = primero(*m.modal_box)) b->pressed.emit();
    return;
  }
  if (!m.red_pidiendo || !m.game) return;
  if (m.mode == "action" && !m._estado_listo().activo) {
    // Nothing lets this turn pass: the computer opponent's own choice for the player's seat.
    static engine::AI ia;
    m.action_chosen.emit(ia._accion_normal(*m.game, m.human));
    return;
  }
  if (m.mode == "desafio" && !m.desafio_omitible) {
    // A challenge that cannot be skipped takes a card: left alone, it would wait for the turn
    // clock's sixty seconds of the table's time, minutes of a loaded machine's.
    if (!m.desafio_opts.empty()) m.desafio_elegido.emit(m.desafio_opts.front());
    return;
  }
  if (m.mode != "idle") m.boton_listo->pulsado.emit();
}

template <class Cuadro>
EnLinea medir_en_linea(Cuadro&& cuadro, PartesRed& partes, const std::string& tema) {
  EnLinea r;
  int puerto = 0;
  {
    platform::net::WsListener l;
    if (l.listen(0, {}, "127.0.0.1")) puerto = l.port();
  }
  // The bench's own folders under /tmp (the player's data, the server's) go when it ends.
  std::string datos = borrada_al_salir("/tmp/lmr_bench_match_srv_" + std::to_string(::getpid())).string();
  std::filesystem::create_directories(datos);
  pid_t srv = puerto ? lanzar_servidor(puerto, datos) : -1;
  if (srv <= 0) {
    r.fallo = "the server program did not start";
    return r;
  }
  auto esperar = [](const std::function<bool()>& cond, double s) {
    auto fin = clk::now() + std::chrono::duration<double>(s);
    while (!cond()) {
      if (clk::now() > fin) return false;
      Loop::get().step(1.0 / 60.0);
      platform::net::poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  };
  auto& c = red::RedCliente::obtener();
  // The program needs a moment before it listens.
  bool abierto = false;
  for (int i = 0; i < 60 && !abierto; ++i) {
    c.conectar("127.0.0.1:" + std::to_string(puerto));
    abierto = esperar([&] { return c.estado != "conectando"; }, 2.0) && c.estado == "abierto";
    if (!abierto) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::optional<Json> inicio;
  if (abierto) {
    c.enviar(pantallas_red::hola(pantallas_red::PantallaRed::mazo_red()));
    if (esperar([&] { return tomar_de(c, "bienvenido").has_value(); }, 20)) {
      c.enviar(Json{{"t", "buscar"}});
      esperar([&] { return (inicio = tomar_de(c, "inicio")).has_value(); }, 30);
    }
  }
  if (!inicio) {
    r.fallo = abierto ? "no match with the server's bot" : "no connection to the server program";
  } else {
    pantallas_red::PantallaRed::aplicar_inicio(*inicio);
    // The server draws the table's theme at random, and themes differ in what they animate: the
    // online table takes the offline one's, so that the two tables' frames compare
    // (LMR_BENCH_TEMA_SERVIDOR=1 keeps the server's).
    if (!std::getenv("LMR_BENCH_TEMA_SERVIDOR")) MainMenu::red_fondo = tema;
    auto& m = tree().root().add<match::Main>();
    ui::Weak<match::Main> w(&m);
    // The match runs on the screen's clock, a sixtieth of a second a frame, so a loaded machine plays
    // it in as many frames as an idle one, each of them longer: its bound is of frames (twenty
    // minutes of the table's time, about three times the longest match seen). The wall clock only
    // guards against a hang.
    const std::size_t tope = 60 * 60 * 20;
    auto fin = clk::now() + std::chrono::minutes(45);
    double silencio_desde = 0, silencio = 0;  // the longest wait for the server (ms, an empty queue, no request open)
    const auto t_inicio = clk::now();
    double pedido_desde = -1;  // ms since the start while a request is open
    int pedido_cuadros = 0;
    std::string pedido_modo;
    while (w.alive() && !m._final.get() && r.ms.size() < tope && clk::now() < fin) {
      auto t0 = clk::now();
      double ahora = ms_desde(t_inicio, t0);
      if (!c.cola.empty() || m.red_pidiendo) silencio_desde = ahora;
      silencio = std::max(silencio, ahora - silencio_desde);
      partes.silencio_s = silencio / 1000.0;
      if (m.red_pidiendo && pedido_desde < 0) pedido_desde = ahora, pedido_cuadros = 0, ++partes.pedidos, pedido_modo = m.mode;
      if (pedido_desde >= 0) ++pedido_cuadros;
      if (!m.red_pidiendo && pedido_desde >= 0) {
        double s = (ahora - pedido_desde) / 1000.0;
        if (s > partes.mas_largo_s) partes.mas_largo_s = s, partes.mas_largo_cuadros = pedido_cuadros, partes.mas_largo_modo = pedido_modo;
        pedido_desde = -1;
      }
      responder(m);
      platform::net::poll();
      partes.red += ms_desde(t0, clk::now());
      std::size_t antes = c.cola.size();
      std::vector<std::string> tipos_antes;
      for (const auto& x : c.cola) tipos_antes.push_back(json::get_str(x, "t"));
      r.ms.push_back(cuadro());
      partes.mensajes += antes > c.cola.size() ? antes - c.cola.size() : 0;
      (antes > c.cola.size() ? partes.con_mensajes : partes.sin_mensajes).push_back(r.ms.back());
      if (antes > c.cola.size()) {
        partes.sumar_con_mensajes();
        std::set<std::string> tipos(tipos_antes.begin(), tipos_antes.begin() + std::ptrdiff_t(std::min(tipos_antes.size(), antes - c.cola.size())));
        std::string k;
        for (const auto& t : tipos) k += (k.empty() ? "" : "+") + t;
        partes.por_tipos[k].push_back(r.ms.back());
      }
    }
    if (w.alive()) {
      r.ronda = m.game ? m.game->round_num : 0;
      if (!m._final.get())
        r.fallo = platform::fmt(
            "the match did not reach its end screen (connection %s, round %d, %d frames in %.0f s, %d queued, "
            "the longest wait for the server %.1f s)",
            {c.estado, r.ronda, int(r.ms.size()), ms_desde(t_inicio, clk::now()) / 1000.0, int(c.cola.size()), silencio / 1000.0});
      m.queue_free();
      Loop::get().step(1.0 / 60.0);
    }
  }
  red::RedCliente::liberar();
  ::kill(srv, SIGTERM);
  ::waitpid(srv, nullptr, 0);
  std::filesystem::remove_all(datos);
  return r;
}
#endif

}  // namespace

int main() {
  if (!paths::exists(paths::res("data/cartas.json"))) paths::set_resource_root(LMR_SOURCE_ROOT);
  paths::set_user_dir(borrada_al_salir("/tmp/lmr_bench_match_" + std::to_string(::getpid())).string());
  set_log_quiet(true);
  auto display = VirtualDisplay::start(1600, 900);
  if (!display) {
    std::printf("error: Xvfb is not available\n");
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  WindowSettings ws;
  ws.width = 1600;
  ws.height = 900;
  ws.vsync = false;
  ws.resizable = false;
  auto win = Window::open(ws);
  if (!win) {
    std::printf("error: no GL window\n");
    return 1;
  }
  Loop::get().set_manual_clock(true);
  Ajustes::cargar();
  Ajustes::efectos_completos = true;
  const gfx::Color negro(0, 0, 0, 1);

  // With capa, one picture is drawn over all of the window as well (a soft gradient, blended, as the
  // table's vignette): what one more full-window layer adds to a frame drawn whole.
  const gfx::TexturePtr degradado = gfx::Texture::from_image(gfx::Image::radial_gradient(
      256, 256, {{0, gfx::Color(0, 0, 0, 0.08f)}, {1, gfx::Color(0, 0, 0, 0.6f)}}, {0.5f, 0.5f}, 0.72f));
  auto vacio = [&](bool capa = false) {
    auto t0 = clk::now();
    win->poll_events();
    gfx::DrawList nada;
    if (capa) nada.texture_rect(degradado, {{0, 0}, {1600, 900}}, gfx::Color(1, 1, 1, 1), gfx::Rect{{0, 0}, {256, 256}});
    win->invalidate();  // all of the window, as a frame drawn whole
    win->render(nada, negro);
    win->present();
    return ms_desde(t0, clk::now());
  };
  for (int f = 0; f < 30; ++f) vacio();

#ifdef LMR_BENCH_RED
  // The online table. The ceremonies' pickers and the tutorial box stay out of the online match, so
  // that the table's own dialog asks every question.
  auto en_linea = [&](double piso, const std::string& tema) {
    // LMR_BENCH_IDIOMA=en or pt: the online table read in that language (the server writes Spanish).
    if (const char* idioma = std::getenv("LMR_BENCH_IDIOMA")) platform::tr_set_language(idioma);
    match::fabricas().ceremonias = nullptr;
    match::fabricas().dialogo_ink = nullptr;
    PartesRed partes;
    // LMR_BENCH_RED_QUE=1: what changes from frame to frame on the online table, as LMR_BENCH_QUE.
    std::optional<Cambios> que_red;
    if (std::getenv("LMR_BENCH_RED_QUE")) que_red.emplace();
    auto cuadro_red = [&] {
      auto t0 = clk::now();
      win->poll_events();
      Loop::get().step(1.0 / 60.0);
      auto t1 = clk::now();
      gfx::DrawList dl;
      tree().draw(dl);
      auto t2 = clk::now();
      win->render(dl, negro);
      bool entero = win->last_drawn().all;
      double parte = entero ? 1.0 : double(win->last_drawn().area(1600, 900)) / (1600.0 * 900.0);
      if (que_red) {
        que_red->mirar(dl, win->renderer(), 1600, 900, entero, parte, "online");
        for (auto& ch : tree().root().children())
          if (auto* pantalla = dynamic_cast<match::Main*>(ch.get())) que_red->mirar_nodos(*pantalla, win->renderer(), 1600, 900);
      }
      auto t3 = clk::now();
      win->present();
      auto t4 = clk::now();
      partes.ultimo = {ms_desde(t0, t1), ms_desde(t1, t2), ms_desde(t2, t3), ms_desde(t3, t4), parte};
      partes.paso += partes.ultimo.paso;
      partes.grabar += partes.ultimo.grabar;
      partes.pintar += partes.ultimo.pintar;
      partes.mostrar += partes.ultimo.mostrar;
      partes.redibujado += parte;
      partes.enteros += entero;
      ++partes.cuadros;
      return ms_desde(t0, t4);
    };
    EnLinea red = medir_en_linea(cuadro_red, partes, tema);
    std::printf("online_theme: %s\n", MainMenu::red_fondo.c_str());
    if (std::getenv("LMR_BENCH_RED_PARTES")) partes.imprimir();
    if (que_red) que_red->imprimir();
    std::printf("online_frames: %zu\n", red.ms.size());
    std::printf("online_frame_p50_ms: %.2f\n", pct(red.ms, 0.50));
    std::printf("online_frame_p99_ms: %.2f\n", pct(red.ms, 0.99));
    std::printf("online_frame_over_floor: %.2f\n", piso > 0 ? pct(red.ms, 0.50) / piso : 0.0);
    std::printf("online_match_round: %d\n", red.ronda);
    if (!red.fallo.empty()) std::printf("online_error: %s\n", red.fallo.c_str());
  };
#endif

  // LMR_BENCH_SIN=postfx,fondo,mesa,listo,efectos,ambiente,arte leaves those layers out (arte: the
  // painted table without its living shader), to see what each costs; LMR_BENCH_SIN=fundir draws the
  // ambience's light by its own layer even where the living table could draw it.
  std::string sin = std::getenv("LMR_BENCH_SIN") ? std::getenv("LMR_BENCH_SIN") : "";
#ifdef LMR_BENCH_EFECTOS
  if (sin.find("efectos") == std::string::npos) match_fx::instalar();
#endif
#ifdef LMR_BENCH_RED
  // LMR_BENCH_SOLO_RED=1: only the floor and the online table.
  if (std::getenv("LMR_BENCH_SOLO_RED")) {
    platform::global_rng().seed_with(17);
    std::vector<double> suelo;
    for (int i = 0; i < 300; ++i) suelo.push_back(vacio());
    std::printf("present_floor_ms: %.2f\n", pct(suelo, 0.50));
    en_linea(pct(suelo, 0.50), std::getenv("LMR_BENCH_TEMA") ? std::getenv("LMR_BENCH_TEMA") : "bahia");
    SceneTree::reset();
    win.reset();
    return 0;
  }
#endif
  // The table's theme and its ambience come from the shared generator: seeded, every run draws the
  // same theme (LMR_BENCH_TEMA=bahia, bosque, desierto or praderas picks another).
  platform::global_rng().seed_with(17);
  auto& banco = tree().root().add<Banco>();
  if (const char* tema = std::getenv("LMR_BENCH_TEMA")) banco.poner_fondo(tema);
  Loop::get().step(1.0 / 60.0);
  if (sin.find("postfx") != std::string::npos && banco.postfx) banco.postfx->visible = false;
  if (sin.find("fondo") != std::string::npos) banco.bg->hide(), banco._vineta->hide();
  if (sin.find("mesa") != std::string::npos) banco.board->hide();
  if (sin.find("listo") != std::string::npos) banco.boton_listo->hide();
  if (sin.find("ambiente") != std::string::npos && banco.ambiente) banco.ambiente->hide();
  if (sin.find("arte") != std::string::npos && banco.mesa_arte) banco.mesa_arte->draw_material = nullptr;
#ifdef LMR_BENCH_EFECTOS
  if (auto* amb = dynamic_cast<match_fx::Ambiente*>(banco.ambiente); amb && sin.find("fundir") != std::string::npos)
    amb->fundir_luz = false;
#endif
  // The floor, a bare clear and present at the same size, is measured in blocks between the
  // table's, so that both see the same load of the shared machine.
  std::vector<double> ms, suelo, suelo_capa, ocupados;
  int ocupados_enteros = 0;  // busy frames drawn whole
  int particulas_pico = 0;
  double redibujado = 0, pases = 0;
  int enteros = 0;
  double paso_ms = 0, grabar_ms = 0, pintar_ms = 0, mostrar_ms = 0;
  std::optional<Cambios> que;
  if (std::getenv("LMR_BENCH_QUE")) que.emplace();
  const int calentar = 30, bloques = 20, por_bloque = 45, cuadros = bloques * por_bloque;
  std::vector<double> cpu, partes;
  bool solo_ocupados = false;  // frames drawn only for the busy frames' times (see mas_ocupados)
  auto cuadro = [&](bool medir) {
    double c0 = cpu_ms();
    auto t0 = clk::now();
    win->poll_events();
    Loop::get().step(1.0 / 60.0);
    auto t1 = clk::now();
    gfx::DrawList dl;
    tree().draw(dl);
    auto t2 = clk::now();
    win->renderer().reset_stats();
    timespec rc0{}, rc1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &rc0);
    win->render(dl, negro);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &rc1);
    const double render_cpu = (rc1.tv_sec - rc0.tv_sec) * 1e3 + (rc1.tv_nsec - rc0.tv_nsec) / 1e6;
    const int pases_cuadro = win->renderer().stats().passes;
    double parte = double(win->last_drawn().area(1600, 900)) / (1600.0 * 900.0);
    bool entero = win->last_drawn().all;
    // With LMR_BENCH_QUE_GRANDES, every hundredth frame's rectangles drawn again too.
    if (que && medir && std::getenv("LMR_BENCH_QUE_GRANDES") && que->cuadros % 100 == 2)
      for (const auto& q : win->last_drawn().rects) std::printf("region %d %d,%d-%d,%d\n", que->cuadros, q.x0, q.y0, q.x1, q.y1);
    if (que && medir) {
      std::string como = banco.board && banco.board->position() != Vec2(0, 0) ? "shaking" : "still board";
      que->mirar(dl, win->renderer(), 1600, 900, entero, parte, como);
      // LMR_BENCH_QUE_MESA=1: per frame, what of the living table's material changed.
      if (std::getenv("LMR_BENCH_QUE_MESA") && banco._mesa_viva_mat) {
        static std::map<std::string, platform::gfx::UniformValue> antes;
        static Color mod_antes;
        std::string cambian;
        for (const auto& [k, v] : banco._mesa_viva_mat->params()) {
          auto it = antes.find(k);
          if (k != "reloj" && (it == antes.end() || !(it->second == v))) cambian += " " + k;
        }
        Color mod = banco.mesa_arte->self_modulate;
        if (mod.r != mod_antes.r || mod.g != mod_antes.g || mod.b != mod_antes.b || mod.a != mod_antes.a) cambian += " self_modulate";
        mod_antes = mod;
        if (banco.mesa_arte->position() != Vec2(-250, 0)) cambian += " pos";
        std::printf("mesa %d%s%s\n", que->cuadros, entero ? " whole" : "", cambian.c_str());
        antes = banco._mesa_viva_mat->params();
      }
      if (std::string(std::getenv("LMR_BENCH_QUE")) != "frames") que->mirar_nodos(banco, win->renderer(), 1600, 900);
    }
    auto t3 = clk::now();
    win->present();
    auto t4 = clk::now();
#ifdef LMR_BENCH_EFECTOS
    if (solo_ocupados) {
      if (auto* efx = dynamic_cast<match_fx::Efectos*>(banco.efx))
        if (efx->combates() > 0 || (banco.game && !banco.game->combat.empty()))
          ocupados.push_back(ms_desde(t0, t4)), ocupados_enteros += entero;
      return;
    }
#endif
    if (!medir) return;
    cpu.push_back(cpu_ms() - c0);
    ms.push_back(ms_desde(t0, t4));
    // LMR_BENCH_TIEMPOS=1: each match frame's time, whether it was drawn whole and the part drawn.
    if (std::getenv("LMR_BENCH_TIEMPOS"))
      std::printf("time %zu %s %.3f %.2f step %.2f record %.2f render %.2f present %.2f rcpu %.2f\n", ms.size() - 1, entero ? "whole" : "part",
                  parte, ms.back(), ms_desde(t0, t1), ms_desde(t1, t2), ms_desde(t2, t3), ms_desde(t3, t4), render_cpu);
    redibujado += parte;
    pases += pases_cuadro;
    partes.push_back(entero ? 1.0 : parte);
    enteros += entero;
#ifdef LMR_BENCH_EFECTOS
    if (auto* efx = dynamic_cast<match_fx::Efectos*>(banco.efx)) {
      particulas_pico = std::max(particulas_pico, efx->particulas_vivas());
      if (efx->combates() > 0 || (banco.game && !banco.game->combat.empty()))
        ocupados.push_back(ms.back()), ocupados_enteros += entero;
    }
#endif
    paso_ms += ms_desde(t0, t1);
    grabar_ms += ms_desde(t1, t2);
    pintar_ms += ms_desde(t2, t3);
    mostrar_ms += ms_desde(t3, t4);
  };
  // The opening (parity, die, cycle, the champions' exchange) is played through undrawn, so that
  // the measured frames are of the match itself; then the warm-up draws the table it left.
  for (int f = 0; f < 60 * 180 && banco.game && (banco.rebuilds == 0 || banco.game->turn_count < 1); ++f) {
    win->poll_events();
    Loop::get().step(1.0 / 60.0);
  }
  for (int f = 0; f < calentar; ++f) cuadro(false);
  for (int b = 0; b < bloques; ++b) {
    for (int i = 0; i < por_bloque / 3; ++i) suelo.push_back(vacio());
    for (int i = 0; i < por_bloque / 9; ++i) suelo_capa.push_back(vacio(true));
    for (int i = 0; i < por_bloque; ++i) {
      cuadro(true);
      // LMR_BENCH_SHOT_CUADRO=<n>: LMR_BENCH_SHOT is kept of the n-th match frame instead of the last;
      // with LMR_BENCH_SHOT_HASTA=<m>, of the frames n to m, each with its number before ".png".
      if (const char* shot = std::getenv("LMR_BENCH_SHOT"); shot && std::getenv("LMR_BENCH_SHOT_CUADRO")) {
        const int n = int(ms.size()) - 1, desde = std::atoi(std::getenv("LMR_BENCH_SHOT_CUADRO"));
        const char* hasta = std::getenv("LMR_BENCH_SHOT_HASTA");
        if (!hasta && n == desde) win->save_screenshot(shot, negro);
        if (hasta && n >= desde && n <= std::atoi(hasta)) {
          std::string ruta = shot;
          if (ruta.size() > 4 && ruta.substr(ruta.size() - 4) == ".png") ruta.resize(ruta.size() - 4);
          win->save_screenshot(ruta + "_" + std::to_string(n) + ".png", negro);
        }
      }
    }
  }
  // The busy frames (a combat staged, or a battle on the table) of the measured frames are those of
  // a combat or two: the match plays on, drawn, until it has given enough of them that their 99th
  // percentile is not the slowest frame of one combat (at most 6000 frames more, or its end).
  auto mas_ocupados = [&] {
#ifdef LMR_BENCH_EFECTOS
    for (int i = 0; i < 2; ++i) cuadro(false);  // after undrawn steps, the first frames catch up
    solo_ocupados = true;
    const std::size_t antes = ocupados.size();
    for (int f = 0; f < 6000 && ocupados.size() < antes + 600 && banco.game && banco.game->winner < 0; ++f)
      cuadro(false);
    solo_ocupados = false;
#endif
  };
  std::printf("step_ms_mean: %.2f\n", paso_ms / cuadros);
  std::printf("record_ms_mean: %.2f\n", grabar_ms / cuadros);
  std::printf("render_ms_mean: %.2f\n", pintar_ms / cuadros);
  std::printf("present_ms_mean: %.2f\n", mostrar_ms / cuadros);
  double cpu_total = 0;
  for (double c : cpu) cpu_total += c;
  std::printf("process_cpu_ms_mean: %.2f\n", cpu_total / std::max<std::size_t>(1, cpu.size()));
  std::printf("process_cpu_p50_ms: %.2f\n", pct(cpu, 0.5));
  std::printf("redrawn_share: %.3f\n", redibujado / cuadros);
  std::printf("frames_whole_share: %.3f\n", double(enteros) / cuadros);
  std::printf("redrawn_p50: %.3f\n", pct(partes, 0.5));
  std::printf("redrawn_p25: %.3f\n", pct(partes, 0.25));
  std::printf("draw_calls: %d\n", win->renderer().stats().draw_calls);
  std::printf("vertices: %d\n", win->renderer().stats().vertices);
  std::printf("screen_copies: %d\n", win->renderer().stats().screen_copies);
  std::printf("gl_passes_per_frame: %.2f\n", pases / cuadros);
  std::printf("theme: %s\n", banco.tema.c_str());
  if (que) que->imprimir();
  if (const char* shot = std::getenv("LMR_BENCH_SHOT"); shot && !std::getenv("LMR_BENCH_SHOT_CUADRO")) win->save_screenshot(shot, negro);
  // LMR_BENCH_SOLO_CUADROS=1 stops after the match's frames.
  if (std::getenv("LMR_BENCH_SOLO_CUADROS")) {
    mas_ocupados();
    double piso = pct(suelo, 0.50);
    std::printf("frame_p50_ms: %.2f\nframe_p99_ms: %.2f\npresent_floor_ms: %.2f\nframe_over_floor: %.2f\n", pct(ms, 0.5),
                pct(ms, 0.99), piso, piso > 0 ? pct(ms, 0.5) / piso : 0.0);
    std::printf("present_floor_layer_ms: %.2f\n", pct(suelo_capa, 0.50));
#ifdef LMR_BENCH_EFECTOS
    std::printf("busy_frames: %zu\n", ocupados.size());
    std::printf("busy_frames_whole_share: %.3f\n", double(ocupados_enteros) / double(std::max<std::size_t>(1, ocupados.size())));
    std::printf("frame_p99_busy_ms: %.2f\n", pct(ocupados, 0.99));
#endif
    SceneTree::reset();
    win.reset();
    return 0;
  }
  std::printf("match_round: %d\n", banco.game ? banco.game->round_num : 0);
  std::printf("match_rebuilds: %llu\n", static_cast<unsigned long long>(banco.rebuilds));

  // Rebuilds during the match, timed one by one on the same state.
  std::vector<double> en_partida;
  for (int i = 0; i < 400 && banco.game; ++i) {
    auto t0 = clk::now();
    banco._refresh();
    tree().update_layout();
    en_partida.push_back(ms_desde(t0, clk::now()));
    Loop::get().step(1.0 / 60.0);
  }
  mas_ocupados();
  // The full table.
  int vistas = 0;
  if (banco.game) {
    banco.partida.clear();
    banco.game->pacer = nullptr;
    mesa_llena(*banco.game);
    // Enough rebuilds that the 99th percentile is not one preemption of the shared machine.
    for (int i = 0; i < 1000; ++i) {
      banco.medir();
      Loop::get().step(1.0 / 60.0);
    }
    for (auto* fila : {banco.my_field_row, banco.opp_field_row}) vistas += fila->child_count();
    vistas += banco.my_hand_row->child_count() + banco.opp_hand_row->child_count();
    gfx::DrawList dl;
    tree().draw(dl);
    win->render(dl, negro);
    win->present();
    if (const char* shot = std::getenv("LMR_BENCH_SHOT_LLENA")) win->save_screenshot(shot, negro);
  }
  // From the input to the frame that shows it: the pointer arrives on a hand card and presses it,
  // as events in the window's queue; frames run until one is presented with that card risen.
  std::vector<double> entrada_ms;
  std::vector<double> entrada_cuadros;
  if (banco.game) {
    for (int i = 0; i < 40; ++i) {
      win->push_mouse_motion({5, 5});
      win->push_mouse_button({5, 5}, MouseButton::Left, false);
      for (int f = 0; f < 20; ++f) cuadro(false);
      std::vector<match::CardView*> mano;
      for (auto& ch : banco.my_hand_row->children())
        if (auto* v = dynamic_cast<match::CardView*>(ch.get()); v && !v->is_queued_for_deletion()) mano.push_back(v);
      if (mano.empty()) break;
      match::CardView* v = mano[std::size_t(i) % mano.size()];
      float reposo = v->global_rect().top();
      // Aim at the card's visible strip above the next card's overlap.
      Vec2 punto = v->global_rect().pos + Vec2(std::min(20.f, v->size().x / 3), 30);
      ui::Weak<match::CardView> w(v);
      auto t0 = clk::now();
      win->push_mouse_motion(punto);
      win->push_mouse_button(punto, MouseButton::Left, true);
      int n = 0;
      bool visto = false;
      while (n < 30 && !visto) {
        cuadro(false);
        ++n;
        auto* x = w.get();
        visto = x && x->lifted() && x->global_rect().top() < reposo - 0.5f;
      }
      win->push_mouse_button(punto, MouseButton::Left, false);
      if (!visto) continue;
      win->show_now();  // until the frame is on the window, not only sent to it
      entrada_ms.push_back(ms_desde(t0, clk::now()));
      entrada_cuadros.push_back(n);
    }
  }
  double p50 = pct(ms, 0.50), piso = pct(suelo, 0.50);
  std::printf("table_views: %d\n", vistas);
  std::printf("frame_p50_ms: %.2f\n", p50);
  std::printf("frame_p99_ms: %.2f\n", pct(ms, 0.99));
  std::printf("present_floor_ms: %.2f\n", piso);
  std::printf("frame_over_floor: %.2f\n", piso > 0 ? p50 / piso : 0.0);
  std::printf("present_floor_layer_ms: %.2f\n", pct(suelo_capa, 0.50));
  std::printf("rebuild_p99_ms: %.2f\n", pct(banco.reconstrucciones, 0.99));
  std::printf("rebuild_p50_ms: %.2f\n", pct(banco.reconstrucciones, 0.50));
  std::printf("rebuild_match_p99_ms: %.2f\n", pct(en_partida, 0.99));
  std::printf("input_samples: %zu\n", entrada_ms.size());
  std::printf("input_to_frame_ms: %.2f\n", pct(entrada_ms, 0.50));
  std::printf("input_to_frame_p99_ms: %.2f\n", pct(entrada_ms, 0.99));
  std::printf("input_to_frame_frames: %.0f\n", pct(entrada_cuadros, 0.99));
  std::printf("input_to_frame_over_frame: %.2f\n", p50 > 0 ? pct(entrada_ms, 0.50) / p50 : 0.0);
  std::printf("rss_mb: %.1f\n", rss_mb());
#ifdef LMR_BENCH_EFECTOS
  std::printf("particles_peak: %d\n", particulas_pico);
  std::printf("busy_frames: %zu\n", ocupados.size());
  std::printf("busy_frames_whole_share: %.3f\n", double(ocupados_enteros) / double(std::max<std::size_t>(1, ocupados.size())));
  std::printf("frame_p99_busy_ms: %.2f\n", pct(ocupados, 0.99));
#endif
#ifdef LMR_BENCH_RED
  // The offline table goes before the online one.
  const std::string tema = banco.tema;
  banco.partida.clear();
  banco.queue_free();
  Loop::get().step(1.0 / 60.0);
  en_linea(piso, tema);
#endif
  SceneTree::reset();
  win.reset();
  return 0;
}
