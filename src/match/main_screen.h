// The match screen `Main`: one full-window element that is at once the view of one match
// (`game`), the pacer the match awaits between steps, and the controller of seat 0 (`human`, always
// shown at the bottom; the rival is seat 1 at the top).
//
// Start-up (when it enters the tree): sound and the phone layout are prepared, a battle song
// starts, the table is built once (`_build_ui`, with a random table theme), the post-processing
// layer goes on with its bloom off, the card backs are set, and the first mode that applies
// starts: the computer-versus-computer run ("--autoplay"), the online match (`MainMenu::modo_red`),
// the tutorial (`MainMenu::tutorial_mode`) or a match against the computer with
// `MainMenu::chosen_deck` ("Alba" when empty). Each mode is a coroutine owned by the screen.
//
// The table (mesa.h for its geometry) is built once; during a match only contents change: the
// rebuild `_refresh` frees and remakes every card view of the hands, the field rows and the zone
// slots from the match state, fills the labels, piles, hearts and domain backdrops, and hands the
// views to the effects layer. Elements that never show are still built, hidden and 1 x 1.
//
// Members, by role (the names other parts of the client read):
// - engine link: `game`, `human`, `anim_speed` (every pacer wait and effect duration is
//   multiplied by it; -1 until the table is built, 0.02 in the autoplay run);
// - table: `bg`/`bg_mat`, `fondo_tex`, `mesa_relleno`, `mesa_arte`, `board` (only the shake moves
//   it), `mesa` (1600 x 900, centred, never scaled), the rows `my_hand_row`, `opp_hand_row`,
//   `my_field_row`, `opp_field_row`, `battle_zone_panel`, `zone_boxes[z][side]`,
//   `dom_boxes[z][side]`, `dom_fondos[z][side]`, `deck_piles`/`pile_labels`, `grave_btns`,
//   `agot_btns`, the corners (`my_avatar`, `my_name`, `my_info`, `my_life_orb`, ...),
//   `boton_listo`, `reloj`, `ciclo_meds`, `brillos`, the prompt panel, the drawer, the zoom, the
//   modal host and the tutorial panel;
// - themes and lights: `brillo_mesa`, `mesa_nueva`, `luz_mesa`, `luz_fichas`, `seguir_temblor`;
// - layers made through `fabricas()` (capas.h): `efx`, `ambiente`, `cere`, `reac`,
//   `ajustes_rapidos`, `postfx` (each may be null).
//
// The human seat (seat 0): each Controller operation shows its question (on the table, in a
// ceremony or in the choice dialog `ask`) and waits on exactly one answer signal
// (`action_chosen`, `choice_made`, `defensa_lista`, `desafio_elegido`); the table input, the
// turn clock's time-out and the online release all answer through those same signals, so the
// waiting operation resumes once. The input mode `mode` says what the table is waiting for.
//
// Every coroutine the screen starts (the mode, the surrender and domain dialogs) lives in its
// scope and its timers on the node: freeing the screen destroys them, and with the mode the
// match's own coroutine, so no step of the match ever reaches a freed view.
//
// The pacer's `fx` and `battle_fx` hand the staged effects and battles to the effects layer.
//
// Extension points: the online start
// `_start_red` (the online client answers through `enviar_red`), and the layers of capas.h.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ai.h"
#include "engine/game.h"
#include "engine/tutorial.h"
#include "player_data/seguimiento.h"
#include "match/capas.h"
#include "match/card_view.h"
#include "match/mesa.h"
#include "match/widgets.h"
#include "platform/core/json.h"
#include "platform/core/signal.h"
#include "platform/core/task.h"
#include "platform/fx/nodes.h"
#include "platform/ui/button.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/widgets.h"
#include "ui_kit/postfx.h"

namespace match {

class PartidaRed;
class FondoEnFranjas;
using platform::Json;
using platform::Task;

// Brightness of each table theme; any other theme 1.0.
float brillo_de_tema(const std::string& tema);

// The choice dialog's drawing order: above the table, the effects' notices and rising numbers and
// the hover zoom (20 and below), under the end screen and the screen-wide flashes.
inline constexpr int Z_DIALOGO = 21;

class Main : public ui::Control, public engine::Controller, public engine::Pacer {
 public:
  Main();
  ~Main() override;

  // ---- signals (answered from the table, the dialogs, the ceremonies and the clock) ----
  Signal<engine::Action> action_chosen;
  Signal<Json> choice_made;
  Signal<> tutor_next;
  Signal<int> end_choice;  // 1 play again, 2 back to the menu
  Signal<> defensa_lista;
  Signal<int> desafio_elegido;  // a uid, 0 for none

  // ---- engine link ----
  std::unique_ptr<engine::Game> game_owner;
  engine::Game* game = nullptr;
  int human = 0;
  double anim_speed = -1.0;

  // ---- human controller ----
  std::string mode = "idle";  // "idle", "action", "select_attack", "defend", "desafio"
  std::vector<int> attack_sel;
  std::map<int, int> attack_zona;
  std::vector<int> defensa_atacantes, defensa_sel;
  std::vector<int> desafio_opts;
  int desafio_fuente = 0;
  bool desafio_omitible = false;
  int drag_card = 0;
  ui::Weak<CardView> drag_view;
  std::string drag_origen;
  bool drag_activo = false;
  std::string _drag_dest;
  Vec2 drag_inicio{0, 0};
  Vec2 _drop_pos{0, 0};
  ui::Weak<CardView> drag_fantasma;
  ui::Weak<ui::TextureRect> _drag_sombra;
  float _fantasma_giro = 0;
  Vec2 _sombra_off{22, 34};
  std::uint64_t _presion = 0;  // the press a long-press timer belongs to
  std::string _modo_previo;    // the mode a table choice or a dialog returns to
  int _ask_gen = 0;            // generation of the open dialog: a late automatic answer skips a newer one
  // The online client's sender: set by the online start, used for chat lines and surrender.
  std::function<void(const Json&)> enviar_red;

  // ---- turn clock ----
  double tiempo_turno = 60.0;
  bool temporizador = true;
  int turno_de = -1;
  double turno_fin = 0.0;
  bool auto_turno = false;
  int _ultimo_tic = -1;

  // ---- choice dialog ----
  Json ask_auto;
  bool ask_tiene_auto = false;
  Json ask_opciones = Json::array();

  // ---- match and result ----
  bool partida_real = false;
  bool surrendered = false;
  std::string torre;
  int piso_torre = 0;
  std::string rival_avatar;
  Json mazo_rival;
  std::vector<int> _last_life;
  std::unique_ptr<Seguimiento> seguimiento;

  // ---- online ----
  bool en_red = false;
  bool red_pidiendo = false;
  std::string red_mi_nombre;
  bool modo_espectador = false;

  // ---- tutorial ----
  bool tutorial = false;
  std::vector<engine::tutorial::Paso> tut_actions;
  std::vector<std::pair<std::string, std::string>> tut_notes;
  std::deque<std::string> tut_pending;
  engine::tutorial::Paso tut_expect;
  std::vector<bool> tut_notas_dadas;  // by note: it has fired this match
  CajaTutorial* tut_ink = nullptr;
  ui::CanvasLayer* _tut_capa = nullptr;

  // ---- last rival play, chat, platform ----
  int ultima_carta = 0;
  double ultima_t = 0.0;
  int chat_sin_leer = 0;
  std::string cajon_actual;
  bool movil = false;

  // ---- layers ----
  CapaEfectos* efx = nullptr;
  CapaAmbiente* ambiente = nullptr;
  CapaCeremonias* cere = nullptr;
  CapaReacciones* reac = nullptr;
  PanelConBoton* ajustes_rapidos = nullptr;
  postfx::PostFX* postfx = nullptr;

  // ---- table (built by _build_ui) ----
  // The backdrop's layers (bg, fondo_tex, mesa_relleno, mesa_arte, the ambience's light) live in it.
  FondoEnFranjas* fondo_franjas = nullptr;
  ui::ColorRect* bg = nullptr;
  platform::gfx::MaterialPtr bg_mat;
  ui::TextureRect* fondo_tex = nullptr;
  ui::TextureRect* mesa_relleno = nullptr;
  ui::TextureRect* mesa_arte = nullptr;
  ui::TextureRect* _vineta = nullptr;
  ui::Control* board = nullptr;
  ui::Control* mesa = nullptr;
  std::vector<ui::Control*> _mesa_plana;
  std::array<ui::TextureRect*, 2> playmat_tex{};  // rival half, player half
  ui::Control* opp_hand_row = nullptr;
  ui::Control* my_hand_row = nullptr;
  ui::HBoxContainer* opp_field_row = nullptr;
  ui::HBoxContainer* my_field_row = nullptr;
  ui::Control* battle_zone_panel = nullptr;
  std::array<ui::Panel*, 2> _zonas_sb{};
  std::array<std::array<DomFondo*, 2>, 2> dom_fondos{};
  std::array<std::array<ui::CenterContainer*, 2>, 2> zone_boxes{};
  std::array<std::array<ui::CenterContainer*, 2>, 2> dom_boxes{};
  ui::Control* emblema = nullptr;
  ui::Label* round_label = nullptr;
  std::array<PilaMazo*, 2> deck_piles{};
  std::array<PilaMazo*, 2> pile_labels{};
  std::array<ui::Button*, 2> grave_btns{};
  std::array<ui::Button*, 2> agot_btns{};
  CorazonVida* my_life_orb = nullptr;
  CorazonVida* opp_life_orb = nullptr;
  ui::Label* my_life = nullptr;
  ui::Label* opp_life = nullptr;
  Medallon* my_avatar = nullptr;
  Medallon* opp_avatar = nullptr;
  ui::Label* my_name = nullptr;
  ui::Label* opp_name = nullptr;
  ui::Label* my_info = nullptr;
  ui::Label* opp_info = nullptr;
  std::array<Placa*, 2> placas{};  // rival, player
  ui::VBoxContainer* historial_mini = nullptr;
  IconoRedondo* hist_btn = nullptr;
  IconoRedondo* chat_btn = nullptr;
  ui::Label* chat_badge = nullptr;
  ui::Label* ultima_linea = nullptr;
  ui::TextureRect* preview = nullptr;
  ui::RichTextLabel* detail = nullptr;
  ui::TextureRect* ultima_tex = nullptr;
  ui::RichTextLabel* ultima_info = nullptr;
  ui::PanelContainer* prompt_panel = nullptr;
  ui::Label* prompt = nullptr;
  ui::ColorRect* mini_log_sep = nullptr;
  ui::Label* mini_log_tit = nullptr;
  ui::VBoxContainer* mini_log = nullptr;
  ui::Control* turn_pill = nullptr;
  RelojTurno* reloj = nullptr;
  ui::Button* btn_attack = nullptr;
  ui::Button* btn_pass = nullptr;
  ui::Button* btn_confirm = nullptr;
  ui::Button* btn_cancel = nullptr;
  ui::Button* btn_rendirse = nullptr;
  ui::Control* _caja_atacar = nullptr;
  BotonListo* boton_listo = nullptr;
  std::array<EmblemaCiclo*, 2> ciclo_meds{};
  std::map<std::string, BrilloZona*> brillos;
  ui::TextureRect* zoom_tex = nullptr;
  ui::Label* zoom_cap = nullptr;
  ui::PanelContainer* zoom_kw = nullptr;
  ui::RichTextLabel* zoom_kw_txt = nullptr;
  ui::Control* zoom_holo = nullptr;
  ui::Control* modal = nullptr;
  ui::ColorRect* _modal_fondo = nullptr;
  ui::PanelContainer* _modal_panel = nullptr;
  ui::VBoxContainer* modal_box = nullptr;
  ui::PanelContainer* tut_panel = nullptr;
  ui::RichTextLabel* tut_text = nullptr;
  ui::Button* tut_btn = nullptr;

  // ---- drawer and phone preview ----
  ui::PanelContainer* cajon = nullptr;
  std::map<std::string, ui::Button*> cajon_tabs;
  ui::RichTextLabel* log_text = nullptr;
  ui::Control* chat_box = nullptr;
  ui::RichTextLabel* chat_text = nullptr;
  ui::LineEdit* chat_input = nullptr;
  ui::Slider* velocidad = nullptr;
  ui::Weak<ui::Control> _vista_mov;
  int _movil_ok = 0;

  // ---- themes and lights ----
  std::string tema;
  float brillo_mesa = 1.0f;
  bool mesa_nueva = false;
  // The living table's picture covers the whole window (at rest, without a shake).
  bool mesa_cubre = false;
  platform::gfx::MaterialPtr _mesa_viva_mat;
  std::array<ui::TweenPtr, 4> _luces{};
  // Puts the table lights on the living table's material.
  void _luces_mesa();
  // Leaves off a backdrop band's (or piece's) copy of the living table's material the lights that
  // do not reach it, and gives the copy the shader without the parts it leaves unused (no light,
  // no playmat of its own, no falling leaves) (FondoEnFranjas::ajustar).
  void _luces_de_franja(platform::gfx::Material& copia, const ui::Control& capa, const Rect& zona) const;
  // Cuts a backdrop band where the table lights that reach it begin and end across it
  // (FondoEnFranjas::cortar), so that a light changes only the pieces under it.
  void _cortes_de_franja(const Rect& banda, std::vector<float>& cortes) const;
  std::array<glm::vec4, 4> _luz_pos{};
  std::array<Color, 4> _luz_col{Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1)};
  std::vector<ui::Weak<platform::fx::Light2DNode>> _luces_vivas;
  TexturePtr _tex_luz;

  // ---- start-up and modes ----
  void ready() override;
  void exit_tree() override;
  // The start-up before the mode (sound, table, post-processing, card backs), then the mode.
  void preparar();
  void arrancar(const std::string& modo);
  Task<void> _autoplay();
  Task<void> _start_game(std::string deck);
  Task<void> _start_tutorial();
  Task<void> _start_red();
  // Which mode the start-up takes: "autoplay", "red", "tutorial" or "partida" (clearing the
  // hand-off flag it consumes).
  static std::string elegir_modo();
  // Loads the card file into a new match (false when it cannot be read).
  static bool _cargar_catalogo(engine::Game& g);
  // Installs a match: the screen as pacer, the engine's signals connected, a new landed set.
  void _instalar(engine::Game& g);

  // ---- the table ----
  void _build_ui();
  void _poner(ui::Control& c, Vec2 pos, Vec2 size);
  static platform::gfx::StyleBox _panel_style(Color c, float radio = 10);
  ui::Label& _etq_mesa(const std::string& text, int size, Color color);
  ui::HBoxContainer& _fila_campo(Vec2 pos);
  ui::RichTextLabel& _caja_info(Vec2 pos, Vec2 size, Color borde);
  std::array<ui::Control*, 3> _jugador_lado(Vec2 p, CorazonVida& corazon, int lado);
  PilaMazo& _deck_pile(int seat, Vec2 pos);
  CorazonVida& _life_orb();
  ui::Button& _game_btn(const std::string& text, Color color, std::function<void()> cb, ui::Control& parent);
  BrilloZona& _brillo(Vec2 pos, Vec2 size, Color color);
  void _set_buttons(bool attack, bool confirm, bool cancel, bool pass);
  void _centrar_mesa();
  void _centrar_movil(Vec2 ventana);
  void _colocar_tutorial(Vec2 ventana);
  // The phone columns, taken once: each element with its built position.
  std::vector<std::pair<ui::Weak<ui::Control>, Vec2>> _col_izq, _col_der;
  bool _columnas_hechas = false;
  float _dx_movil = 0;

  // ---- the rebuild ----
  void _refresh();
  CardView& _add_card(ui::Control& parent, const engine::CardInst& c, OpcionesCarta o = {}, const std::string& where = "");
  static void _clear(ui::Node& n);
  static void _abanico(ui::Control& row, float w, float h, float curva);
  void _nombre_ajustado(ui::Label& l, const std::string& text);
  // A corner's information: from 12 down to 10 px until it fits the label on two lines at most;
  // lines still too wide then end in an ellipsis, so the rival's hand size stays in view.
  static void _info_ajustada(ui::Label& l, const std::string& text);
  std::string _deck_adalid(int seat) const;
  Color _deck_color(int seat) const;
  EstadoListo _estado_listo() const;
  void _on_listo_pressed();

  // ---- themes, lights, domains (temas.cpp) ----
  void poner_fondo(const std::string& tema);
  void _poner_mesa_nueva(bool viva);
  // Which of the plain background and the vignette draw (see temas.cpp).
  void _capas_fondo();
  void _alinear_fondo(Vec2 ventana);
  void _mesa_playmats();
  void poner_playmat_rival(const TexturePtr& t);
  void _ajustar_dom_fondos();
  void _dom_fondo(int z, int k, const engine::CardInst* dom);
  void luz_mesa(Vec2 pos, Color col, float fuerza = 1.f, float radio = 0.35f, float dur = 0.9f);
  void luz_fichas(Vec2 pos, Color col, float fuerza = 1.f, float radio = 360.f, float dur = 0.9f);
  void seguir_temblor();
  int luces_fichas_vivas();
  // The slot a new table light takes: the first idle one, else the weakest.
  int _slot_luz() const;

  // ---- drawer, chat and phone preview (cajon.cpp) ----
  void _build_cajon();
  void _abrir_cajon(const std::string& tab);
  void _cerrar_cajon();
  void _badge_chat();
  void _send_chat();
  void registrar_chat(const std::string& who, const std::string& text, const std::string& color = "#8fd3ff");
  void _vista_movil(const engine::CardInst& card, bool jugable, const std::string& motivo);
  ui::Button& _boton_movil(const std::string& text, bool oro);
  IconoRedondo& _icono_redondo(const std::string& cual, const std::string& tooltip);

  // ---- the human seat: dialog, table choice, defence, surrender (controlador.cpp) ----
  // A card among a dialog's answers is the record {"carta": uid}; buttons answer their values.
  static Json valor_carta(int uid);
  static int carta_de_valor(const Json& v);  // 0 when the value names no card
  // The modal choice dialog: the title (rich text: callers escape what comes from outside), the
  // cards, the buttons as [label, value], and the dialog's own automatic answer ("__azar__": none,
  // a random one is drawn). Returns the chosen value.
  using Botones = std::vector<std::pair<std::string, Json>>;
  Task<Json> ask(std::string titulo, std::vector<int> cartas, Botones botones, Json automatica = "__azar__");
  // The random answer of the open dialog, and a random action (never a domain).
  Json _eleccion_azar();
  engine::Action _accion_azar();
  void _on_menu_pressed();
  void _on_pass_pressed();
  void _enter_action_prompt();
  Task<int> _elegir_desafio(std::string prompt, std::vector<int> opciones, bool omitible, int fuente,
                            std::string kind = "desafio");
  Task<std::vector<int>> _defender_arrastrando(engine::Game& g, int p, std::vector<int> atacantes);
  Task<std::vector<int>> _defender_con_ventanas(engine::Game& g, int p, std::vector<int> atacantes);
  bool _puede_defender(int c) const;
  void _prompt_defensa();
  bool _en_mesa(const engine::Game& g, const std::vector<int>& opciones) const;
  Vec2 _centro_avatar() const;
  // Releases the open question (online: the connection ended or the player surrendered): a table
  // choice gets none, a dialog none, an action "pass", a defence the current selection.
  void _liberar_eleccion();
  void _set_prompt(const std::string& texto);
  // A dialog button: primary gold, or secondary dark violet.
  static ui::Button& _boton_dialogo(ui::Control& padre, const std::string& texto, bool primario);
  // A full-screen layer over the table at draw order z, with a veil of that colour as its first
  // child.
  ui::Control& _capa(const std::string& nombre, int z, Color velo);

  // ---- table input (entrada.cpp) ----
  void _on_card_clicked(int uid);
  void _on_drag_pressed(int uid, CardView* vista);
  void input(const ui::InputEvent& ev) override;
  void _finish_action(engine::Action a);
  void _update_attack_prompt();
  void _on_attack_pressed();
  void _on_confirm_pressed();
  void _on_cancel_pressed();
  bool _puede_sumar_atacante(int c) const;
  void _jugar_de_mano(int uid);
  void _empezar_arrastre();
  void _drag_altura(bool sobre);
  void _seguir_sombra();  // keeps the ghost's shadow under it (every frame of a drag)
  void _soltar_arrastre();
  std::vector<std::string> _destinos_validos(int c) const;
  int _zona_de(int atacante) const;
  std::string _destino_en(Vec2 punto) const;
  void _soltar_en(int c, const std::string& clave);
  bool arrastrando_algo() const { return drag_activo; }
  // The colour of a card's effects: its first Ideal's lightened, else its deck's.
  Color _color_efecto(const engine::CardInst& c) const;

  // ---- the turn clock (reloj.cpp) ----
  bool _turno_cronometrado() const;
  void _empezar_reloj();
  void _tiempo_agotado();
  // Monotonic seconds: the clock's deadlines ignore slow motion and hit-stops.
  static double ahora();
  void enter_tree() override;
  void process(double dt) override;

  // ---- the match's flow, the tutorial and the log (partida.cpp) ----
  Task<void> _fin_torre();
  Task<void> _tut_ink_crear();
  Task<void> tutor_page(std::string texto);
  void tutor_hint(const std::string& texto);
  void _tut_ocultar();
  bool _tut_allows_card(int c) const;
  platform::gfx::Rect _tut_rect(const std::string& area) const;
  CardView* _tut_vista(const std::string& id) const;
  static std::string _second_person(std::string linea);
  static std::string _color_de_linea(const std::string& linea);
  // The tutorial's steps inside `choose_action`: the announcement of the pending step, its close
  // once the player acted, and the final question of the step "end" (true: the player leaves).
  Task<void> _tut_anunciar();
  void _tut_cerrar_paso();
  Task<bool> _tut_fin();
  // Leaves for the main menu behind the scene change.
  void _al_menu();
  void _recargar();

  // ---- the end (final.cpp) ----
  // What the end screen shows: the result, the hero (the player's Adalid), the subtitle, the
  // statistics line and its three numbers, the play-again button's text, the reward lines (one
  // per line), and whether the rival's deck may be imported.
  struct DatosFinal {
    bool gano = false, empate = false;
    std::string heroe, subtitulo, estadisticas, boton, premios;
    int rondas = 0, vida = 0, vida_rival = 0;
    bool importar = false;
  };
  Task<int> _end_screen(std::string boton);
  std::string _registrar_partida(bool gano, bool empate);
  // A side's flash covers the rows of that side, cut to the screen so that its frame shows
  // whole; a second loss before it has faded restarts it rather than stacking another on top.
  void _damage_flash(bool rival);
  std::array<ui::Weak<ui::Panel>, 2> _destellos;
  // The end screen drawn by the table itself while no ceremonies layer exists.
  void _final_simple(const DatosFinal& d);
  ui::Weak<ui::Control> _final;

  // ---- inspector, hover zoom, dialog entrance (inspector.cpp) ----
  // Opens the inspector on a card from the element it was asked from (a card view, a history
  // medallion, a domain backdrop; null: the screen's centre), or closes it when open.
  virtual void _inspect_card(int uid, CardView* desde) { _inspeccionar(uid, desde); }
  void _inspeccionar(int uid, ui::Control* desde);
  void _close_inspect();
  void _on_insp_input(const ui::InputEvent& ev);
  void _build_inspector();
  void _motas_insp(const engine::CardInst& c, float w, float h);
  static platform::gfx::MaterialPtr _mat_arte_vivo();
  void _zoom_mostrar(int uid, ui::Control* vista);
  void _zoom_ocultar();
  void _modal_aparecer();
  ui::Control* insp = nullptr;
  ui::ColorRect* insp_dim = nullptr;
  ui::Control* insp_card = nullptr;
  ui::Label* insp_info = nullptr;
  ui::PanelContainer* insp_panel = nullptr;
  ui::RichTextLabel* insp_texto = nullptr;
  ui::Weak<ui::Control> insp_visor;
  platform::fx::ParticlesNode* insp_motas = nullptr;
  platform::gfx::Rect insp_from;
  ui::TweenPtr insp_bob;
  bool insp_busy = false;
  ui::Weak<ui::Control> _zoom_vista;
  ui::TweenPtr _zoom_tw, _holo_tw;

  // ---- events, history, logs, details, graveyard, import (historial.cpp) ----
  void _on_evento(const engine::Event& e);
  void _on_log(const std::string& line);
  void _mini_log_agregar(const std::string& texto, const std::string& color);
  void _historial_agregar(int c, int seat);
  // A part is a history icon's kind (text) or a card {"carta": uid, "caida": bool}.
  void _historial_fila(int seat, const Json& partes, const std::string& texto);
  void _log_choque(const engine::Event& d);
  std::string _texto_choque(const engine::Event& d) const;
  void _aviso_desde_log(const std::string& linea);
  std::string _detail_text(const engine::CardInst& c) const;
  void _show_grave(int seat, bool agotadas = false);
  virtual bool puede_importar_rival();
  // Saves a copy of the rival's deck among the player's and returns the message to show;
  // `mazo_importado` tells whether the copy was saved.
  virtual std::string importar_mazo_rival();
  bool mazo_importado = false;
  ui::Weak<ui::Control> grave_ov;

  // ---- placeholders for the rest of the screen ----
  virtual void _show_detail(int) {}

  // ---- engine::Pacer ----
  Task<void> pause(engine::Game& g, double t) override;
  // Staged effects go to the effects layer (nothing without one); a battle first rebuilds the
  // table, then the layer clashes the two tokens while effects play.
  bool has_fx() const override { return true; }
  Task<void> fx(engine::Game& g, const engine::Fx& f) override;
  bool has_battle_fx() const override { return true; }
  Task<void> battle_fx(engine::Game& g, int a, int d) override;
  // ---- engine::Controller: seat 0's questions ----
  Task<bool> choose_parity(engine::Game& g, int p) override;
  Task<bool> choose_cycle(engine::Game& g, int p) override;
  Task<engine::Action> choose_action(engine::Game& g, int p) override;
  Task<int> choose_veloz_attack(engine::Game& g, int p, int card) override;
  Task<std::vector<int>> choose_defenders(engine::Game& g, int p, const std::vector<int>& attackers) override;
  Task<int> choose_card(engine::Game& g, int p, const std::string& prompt, const std::vector<int>& options,
                        bool can_skip, engine::ChoiceKind kind, int source) override;
  Task<bool> choose_yes_no(engine::Game& g, int p, const std::string& prompt, int source) override;

  // Capture option: pictures taken so far.
  int _shots = 0;
  // How many rebuilds have run (tests and the benchmark read it).
  std::uint64_t rebuilds = 0;

 private:
  void on_resize();
  std::vector<std::unique_ptr<engine::AI>> ias_;
  std::array<ui::TweenPtr, 3> pulsos_{};  // the looping tint of the Attack, Confirm and Pass buttons
  std::vector<platform::ScopedConnection> conexiones_;
  platform::ScopedConnection resize_, foco_, vuelta_;

 public:
  // The online client of this match (online.h), destroyed right after the mode coroutines.
  std::unique_ptr<PartidaRed> red_partida;
  // Releases an open online decision (online.cpp): the answer in progress sends nothing; then a
  // drag is dropped and the question is released as `_liberar_eleccion` does, pickers included.
  void _red_desbloquear();

 private:
  // The mode coroutines, declared last so that they are destroyed first, before the match and the
  // table they hold references into.
  platform::TaskScope modos_;
};

}  // namespace match
