/*
 * Plays an interactive story compiled to ink's JSON format: the JSON becomes a tree of nodes, and
 * a pointer walks that tree, printing text, evaluating expressions on a stack and collecting
 * choices. Loading builds the tree, runs the variable declarations and leaves the pointer at the
 * start of the root. From then on the caller takes lines with continue_story until it can't go on,
 * picks a choice, and takes lines again. Position, stacks, output, variables and counts live in
 * one copyable State, so continue_line can run past the end of a line and go back. The first error
 * is kept and stops the story for good.
 */
#include "platform/ink/ink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/core/json.h"

namespace platform::ink {
using namespace platform::json;
namespace {

// Unsupported is a node like the others: a story holding something unknown still loads, and fails
// only when the pointer reaches that node.
enum class K {
  Container,
  Value,
  Text,
  Glue,
  Void,
  Command,
  Native,
  Divert,
  ChoicePoint,
  VarRef,
  VarSet,
  Tag,
  Unsupported
};

// Unsupported stands for commands that are known by name but not carried out; running one ends the
// story with an error.
enum class Cmd {
  EvalStart,
  EvalEnd,
  EvalOutput,
  Pop,
  Duplicate,
  PopTunnel,
  PopFunction,
  BeginString,
  EndString,
  NoOp,
  ChoiceCount,
  Turns,
  ReadCount,
  Turn,
  Visit,
  Sequence,
  Thread,
  Done,
  End,
  BeginTag,
  EndTag,
  SeedRandom,
  Random,
  Unsupported
};

// What a divert puts on the call stack, and what kind of call a frame stands for. A return must
// match the kind of the top frame, see pop_frame.
enum class Push { None, Tunnel, Function };

// Container flags as the compiler writes them ("#f").
constexpr int COUNT_VISITS = 1, COUNT_TURNS = 2, COUNT_START_ONLY = 4;
// Choice point flags ("flg").
constexpr int HAS_CONDITION = 1, HAS_START = 2, HAS_CHOICE_ONLY = 4, INVISIBLE_DEFAULT = 8, ONCE_ONLY = 16;
// The cheapest step costs 2 (one plus a single frame), so a silent loop meets this limit first, at
// 1,000,000 units of work. From an average cost of a little over 8 per step, MAX_WORK_PER_LINE is
// met first.
constexpr int MAX_STEPS_PER_LINE = 500000;
// What one line may cost before the story counts as a runaway. A step costs one plus the line's
// output and the call stack, which is the most it scans or copies; a snapshot of the state costs
// its size. A loop that prints without ever ending its line is so stopped within a few thousand
// steps, as fast as one that prints nothing.
constexpr std::size_t MAX_WORK_PER_LINE = 4'000'000;

// Which payload fields mean anything depends on `kind`. The pointers own nothing: Impl::nodes
// holds the nodes, and they have to live as long as anything that points at them.
struct Node {
  K kind = K::Void;
  Node* parent = nullptr;
  int index = -1;  // position in the parent's content, -1 for a container reachable only by name
  // Container
  std::vector<Node*> content;
  // Containers that can be found by name: those held only here, and those in `content` that carry
  // a name of their own.
  std::unordered_map<std::string, Node*> named;
  std::string name;
  int flags = 0;
  // Payloads
  Value value;
  std::string s;  // text, command name, operator, variable name, target path
  Cmd cmd = Cmd::NoOp;
  Push push = Push::None;
  bool conditional = false, var_target = false, reassign = false, global = false, read_count = false;
  mutable Node* cached = nullptr;  // resolved target of a divert, choice point or read count
  // -2 means not looked up yet. A failed lookup is stored as a null container with -1, so it is
  // remembered as well.
  mutable int cached_index = -2;
};

// A place in the tree: position `i` inside container `c`, or the container itself when `i` is -1.
// A position past the end is possible; resolve() then gives null although null() is false.
struct Pointer {
  Node* c = nullptr;
  int i = -1;
  bool null() const { return c == nullptr; }
  Node* resolve() const {
    if (!c) return nullptr;
    if (i < 0) return c;
    return i < static_cast<int>(c->content.size()) ? c->content[i] : nullptr;
  }
  bool operator==(const Pointer&) const = default;
};

// One level of the call stack. `ptr` is where this level stands while the levels above it run, and
// `temps` can be seen from this level only.
struct Frame {
  Push type = Push::None;
  Pointer ptr;
  // Set between "ev" and "/ev": content then goes to the evaluation stack instead of the output.
  // As it is kept per frame, a function called inside an expression starts out printing, and its
  // caller finds its own mode again afterwards.
  bool in_expr = false;
  // It is -1 for other frames, and becomes -1 once the function has printed something visible,
  // since leading newlines are dropped only up to that point.
  int function_start = -1;  // output position where a function call began, for trimming
  std::unordered_map<std::string, Value> temps;
};

// A piece of output before joining. Glue and markers stay between the pieces of text, because
// later pushes look back at them to decide what to drop.
struct Out {
  enum Kind { Text, Glue, BeginString, BeginTag, EndTag } kind = Text;
  std::string s;
  // Holds only for a piece that is exactly one newline, which is how the compiled story writes
  // line ends; "a\n" in one piece would not count.
  bool newline() const { return kind == Text && s == "\n"; }
  bool non_whitespace() const {
    return kind == Text && std::any_of(s.begin(), s.end(), [](char c) { return c != ' ' && c != '\t' && c != '\n'; });
  }
  // Markers bound the backward scans over the output, so trimming inside a string or tag doesn't
  // reach what stands before it.
  bool command() const { return kind == BeginString || kind == BeginTag || kind == EndTag; }
};

// An entry of the evaluation stack. Void is the result of a function that returned nothing, Tag is
// a tag written inside a string; pop_value accepts neither of them.
struct Item {
  enum Kind { Val, Void, Tag } kind = Val;
  Value v;
  std::string tag;
};

// The call stack is copied when the choice is met, so that choosing it later brings back the
// temporary variables and return positions of that moment.
struct ChoiceRec {
  std::string text;
  Node* target = nullptr;
  std::vector<Frame> stack;
  bool invisible_default = false;
};

// continue_line copies this whole to be able to go back, so whatever has to be undone together
// with a line belongs in here. Nodes are only pointed at, which keeps those pointers valid in the
// copy.
struct State {
  // Threads (`<- knot`), each a call stack; the last one runs.
  std::vector<std::vector<Frame>> threads{{Frame{}}};
  std::vector<Out> output;
  std::vector<Item> eval;
  std::unordered_map<std::string, Value> globals;
  // Only containers whose flags ask for counting get an entry; a missing one reads as 0 visits, or
  // as never for turns.
  std::unordered_map<const Node*, int> visits, turn_at;
  std::vector<ChoiceRec> choices;
  // `diverted` is a jump that has been decided but not made; next_content makes it. `previous` is
  // the place left by the last move, needed to tell the containers newly entered from those the
  // story was already in.
  Pointer diverted, previous;
  int turn = 0;
  // The fixed start makes a story that never seeds draw the same numbers in each run. Being part
  // of State, it also goes back with a snapshot, so a step that is run again draws the same number
  // again.
  std::uint64_t rng = 0x9e3779b97f4a7c15ull;
};

// JSON has no place for a UTF-8 byte order mark, so it is cut before parsing.
std::string cut_bom(std::string_view t) {
  if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
  return std::string(t);
}

// Empty components are kept: "a..b" gives "a", "" and "b", and an empty path gives one empty
// component. The result therefore has at least one entry.
std::vector<std::string> split_path(std::string_view p) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= p.size()) {
    auto end = p.find('.', start);
    if (end == std::string_view::npos) end = p.size();
    out.emplace_back(p.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Path components that are indices; longer digit runs than any container holds are names.
bool is_index(const std::string& s) {
  // Nine digits at most, so the value (up to 999999999) fits an int and std::stoi and std::stoul
  // can't throw on it.
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Turns each run of spaces and tabs into one space, and drops it at the start or end of a line.
// The space is written only when the next visible character arrives, so trailing runs vanish: "a
// b \n c " becomes "a b\nc".
std::string clean_whitespace(const std::string& str) {
  std::string sb;
  int ws_start = -1, line_start = 0;
  for (int i = 0; i < static_cast<int>(str.size()); ++i) {
    char c = str[i];
    bool inline_ws = c == ' ' || c == '\t';
    if (inline_ws && ws_start == -1) ws_start = i;
    if (!inline_ws) {
      // A run at the start of the text (position 0) or of a later line (equal to line_start) is
      // indentation and leaves no space.
      if (c != '\n' && ws_start > 0 && ws_start != line_start) sb.push_back(' ');
      ws_start = -1;
    }
    if (c == '\n') line_start = i + 1;
    if (!inline_ws) sb.push_back(c);
  }
  return sb;
}

// Newlines are not trimmed, only spaces and tabs. Text made of those alone gives an empty string.
std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

std::string to_text(const Value& v) {
  if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) {
    char buf[32];
    // Seven significant digits hide the rounding of doubles: 0.1 + 0.2 prints as "0.3", and 2.0 as
    // "2" without a decimal point.
    std::snprintf(buf, sizeof buf, "%.7g", *d);
    return buf;
  }
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return std::get<DivertTarget>(v).path;
}

// Text is true when it isn't empty, so "0" and "false" both count as true. A divert target is
// always true.
bool truthy(const Value& v) {
  if (auto b = std::get_if<bool>(&v)) return *b;
  if (auto i = std::get_if<std::int64_t>(&v)) return *i != 0;
  if (auto d = std::get_if<double>(&v)) return *d != 0.0;
  if (auto s = std::get_if<std::string>(&v)) return !s->empty();
  return true;
}

// Only strings without a leading "^" are looked up here, so story text can't be taken for a
// command.
const std::unordered_map<std::string, Cmd>& commands() {
  static const std::unordered_map<std::string, Cmd> m = {{"ev", Cmd::EvalStart},
                                                         {"/ev", Cmd::EvalEnd},
                                                         {"out", Cmd::EvalOutput},
                                                         {"pop", Cmd::Pop},
                                                         {"du", Cmd::Duplicate},
                                                         {"->->", Cmd::PopTunnel},
                                                         {"~ret", Cmd::PopFunction},
                                                         {"str", Cmd::BeginString},
                                                         {"/str", Cmd::EndString},
                                                         {"nop", Cmd::NoOp},
                                                         {"choiceCnt", Cmd::ChoiceCount},
                                                         {"turns", Cmd::Turns},
                                                         {"readc", Cmd::ReadCount},
                                                         {"turn", Cmd::Turn},
                                                         {"visit", Cmd::Visit},
                                                         {"seq", Cmd::Sequence},
                                                         {"thread", Cmd::Thread},
                                                         {"done", Cmd::Done},
                                                         {"end", Cmd::End},
                                                         {"#", Cmd::BeginTag},
                                                         {"/#", Cmd::EndTag},
                                                         {"srnd", Cmd::SeedRandom},
                                                         {"rnd", Cmd::Random},
                                                         {"listInt", Cmd::Unsupported},
                                                         {"range", Cmd::Unsupported},
                                                         {"lrnd", Cmd::Unsupported}};
  return m;
}

// The operators that native() carries out. "_" is the negation of a single value, as opposed to
// the subtraction "-".
bool is_native(const std::string& s) {
  static const char* ops[] = {"+",  "-", "/",  "*",  "%",   "_",   "==",  ">",     "<",       ">=",  "<=",
                              "!=", "!", "&&", "||", "MIN", "MAX", "POW", "FLOOR", "CEILING", "INT", "FLOAT"};
  return std::find(std::begin(ops), std::end(ops), s) != std::end(ops);
}

}  // namespace

struct Story::Impl {
  // Each node has its own allocation, so the plain pointers between nodes stay valid while this
  // vector grows.
  std::vector<std::unique_ptr<Node>> nodes;
  Node* root = nullptr;
  State st;
  // The tags of the line last returned, read after any return to a snapshot, so they don't include
  // those of the next line.
  std::vector<std::string> tags;
  // Kept outside State on purpose of lasting: going back to a snapshot must not wipe out an error.
  std::string err;
  // Set by the thread command and used up at the end of the same step, once the pointer has moved.
  bool start_thread = false;

  // ---- building -------------------------------------------------------------------------------

  Node* make(K k, Node* parent) {
    nodes.push_back(std::make_unique<Node>());
    Node* n = nodes.back().get();
    n->kind = k;
    n->parent = parent;
    return n;
  }

  // The last element of a container's array isn't content but null or an object with its flags,
  // its name and the children reachable only by name. For example ["^Hi", "\n", {"#f": 1, "k":
  // [...]}] gives two content nodes, flags 1 and a container found only as "k".
  Node* build_container(const Json& arr, Node* parent) {
    Node* c = make(K::Container, parent);
    for (std::size_t i = 0; i < arr.size(); ++i) {
      const Json& item = arr[i];
      if (i + 1 == arr.size() && (item.is_null() || item.is_object())) {
        if (item.is_object()) {
          for (auto it = item.begin(); it != item.end(); ++it) {
            if (it.key() == "#f") {
              c->flags = static_cast<int>(as_int(it.value()));
            } else if (it.key() == "#n") {
              c->name = as_str(it.value());
            } else if (it.value().is_array()) {
              // This child never enters `content`, so its index stays -1, and increment() takes
              // that as the end of the flow.
              Node* sub = build_container(it.value(), c);
              sub->name = it.key();
              c->named[it.key()] = sub;
            }
          }
        }
        break;
      }
      Node* n = build_item(item, c);
      if (!n) return nullptr;
      n->index = static_cast<int>(c->content.size());
      c->content.push_back(n);
      // Such a child can be reached by name as well as by position.
      if (n->kind == K::Container && !n->name.empty()) c->named[n->name] = n;
    }
    return c;
  }

  Node* build_item(const Json& j, Node* parent) {
    if (j.is_array()) return build_container(j, parent);
    if (j.is_boolean()) {
      Node* n = make(K::Value, parent);
      n->value = j.get<bool>();
      return n;
    }
    // Tested before the general number case, so whole numbers stay integers and 7 / 2 gives 3,
    // while 7.0 / 2 gives 3.5.
    if (j.is_number_integer()) {
      Node* n = make(K::Value, parent);
      n->value = static_cast<std::int64_t>(j.get<std::int64_t>());
      return n;
    }
    if (j.is_number()) {
      Node* n = make(K::Value, parent);
      n->value = j.get<double>();
      return n;
    }
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      // "^" marks text and is cut off: "^end" prints "end", whereas "end" is a command. This test
      // has to come before the command lookup.
      if (s.starts_with("^")) {
        Node* n = make(K::Text, parent);
        n->s = s.substr(1);
        return n;
      }
      // The newline is the one piece of text written without "^".
      if (s == "\n") {
        Node* n = make(K::Text, parent);
        n->s = s;
        return n;
      }
      if (s == "<>") return make(K::Glue, parent);
      if (s == "void") return make(K::Void, parent);
      if (auto it = commands().find(s); it != commands().end()) {
        Node* n = make(K::Command, parent);
        n->cmd = it->second;
        n->s = s;
        return n;
      }
      if (is_native(s)) {
        Node* n = make(K::Native, parent);
        n->s = s;
        return n;
      }
      Node* n = make(K::Unsupported, parent);
      n->s = s;
      return n;
    }
    if (!j.is_object()) return nullptr;
    auto str = [&](const char* k) { return get_str(j, k); };
    if (has(j, "^->")) {
      Node* n = make(K::Value, parent);
      n->value = DivertTarget{str("^->")};
      return n;
    }
    // The three forms differ only in their key and in what they push on the call stack, so they
    // share one kind of node.
    for (auto [key, push] :
         {std::pair{"->", Push::None}, std::pair{"f()", Push::Function}, std::pair{"->t->", Push::Tunnel}}) {
      if (has(j, key)) {
        Node* n = make(K::Divert, parent);
        n->s = str(key);
        n->push = push;
        // With "var" set, `s` holds the name of a variable that stores the target, not a path.
        n->var_target = get_bool(j, "var");
        n->conditional = get_bool(j, "c");
        return n;
      }
    }
    if (has(j, "*")) {
      Node* n = make(K::ChoicePoint, parent);
      n->s = str("*");
      n->flags = static_cast<int>(get_int(j, "flg"));
      return n;
    }
    // `s` is a variable name for "VAR?" and a container's path for "CNT?"; read_count tells them
    // apart when the node runs.
    if (has(j, "VAR?") || has(j, "CNT?")) {
      Node* n = make(K::VarRef, parent);
      n->read_count = has(j, "CNT?");
      n->s = str(n->read_count ? "CNT?" : "VAR?");
      return n;
    }
    if (has(j, "VAR=") || has(j, "temp=")) {
      Node* n = make(K::VarSet, parent);
      n->global = has(j, "VAR=");
      n->s = str(n->global ? "VAR=" : "temp=");
      // Marks an assignment to a variable that already exists. Whether that is a global or a
      // temporary one is then decided when the node runs, not by `global`.
      n->reassign = get_bool(j, "re");
      return n;
    }
    if (has(j, "#")) {
      Node* n = make(K::Tag, parent);
      n->s = str("#");
      return n;
    }
    Node* n = make(K::Unsupported, parent);
    // The object's JSON is kept as text for the error message.
    n->s = dump(j);
    return n;
  }

  // ---- paths ----------------------------------------------------------------------------------

  Node* content_at(Node* from, const std::vector<std::string>& parts, std::size_t count) const {
    // Follows the first `count` parts from `from`: "^" goes up, digits pick by position, other
    // parts by name. The result is null as soon as one part leads nowhere.
    Node* cur = from;
    for (std::size_t k = 0; k < count && cur; ++k) {
      const std::string& p = parts[k];
      // Tested before the kind, because going up works from any node while going down needs a
      // container.
      if (p == "^") {
        cur = cur->parent;
      } else if (cur->kind != K::Container) {
        return nullptr;
      } else if (is_index(p)) {
        std::size_t i = std::stoul(p);
        cur = i < cur->content.size() ? cur->content[i] : nullptr;
      } else {
        auto it = cur->named.find(p);
        cur = it == cur->named.end() ? nullptr : it->second;
      }
    }
    return cur;
  }

  // Pointer for a path written relative to the object `from` (when it starts with a dot) or from
  // the root. A path ending in an index points into its container; otherwise it names a container.
  Pointer pointer_at(std::string_view path, const Node* from) const {
    Node* base = root;
    std::vector<std::string> parts;
    if (path.starts_with(".")) {
      parts = split_path(path.substr(1));
      base = const_cast<Node*>(from);
      // From a leaf, the first part of a relative path is the step up to its own container. That
      // step is taken here and its part removed: ".^.^.2" from a text in container A starts at A
      // with "^.2" left, which is position 2 in A's parent.
      if (base->kind != K::Container) {
        base = base->parent;
        parts.erase(parts.begin());
      }
    } else {
      parts = split_path(path);
    }
    if (parts.empty() || !base) return {};
    // The container is looked up without the last part, and the position is not checked against
    // its size. Callers find out through resolve().
    if (is_index(parts.back())) {
      Node* c = content_at(base, parts, parts.size() - 1);
      if (!c || c->kind != K::Container) return {};
      return {c, std::stoi(parts.back())};
    }
    Node* c = content_at(base, parts, parts.size());
    if (!c) return {};
    if (c->kind != K::Container) return {c->parent, c->index};
    return {c, -1};
  }

  // The tree doesn't change after loading, so a node's path has to be looked up only once, on
  // first use.
  Pointer cached_target(const Node* n) const {
    if (n->cached_index == -2) {
      Pointer p = pointer_at(n->s, n);
      n->cached = p.c;
      n->cached_index = p.i;
    }
    return {n->cached, n->cached_index};
  }

  // The container at `p`, or the one `p` lies in when it points at a leaf.
  Node* container_of(const Pointer& p) const {
    Node* n = p.resolve();
    return n && n->kind == K::Container ? n : p.c;
  }

  // ---- state helpers --------------------------------------------------------------------------

  std::vector<Frame>& stack() { return st.threads.back(); }
  const std::vector<Frame>& stack() const { return st.threads.back(); }
  // Relies on there being at least one thread with at least one frame: pop_frame refuses to take
  // the last frame, and a thread is dropped only while another remains.
  Frame& frame() { return stack().back(); }
  Pointer& current() { return frame().ptr; }

  // Only the first reason is kept, as later ones tend to follow from it. Clearing the pointers of
  // all threads and the pending divert leaves nowhere to go on, so callers can simply return after
  // calling this.
  void fail(std::string why) {
    if (err.empty()) err = std::move(why);
    for (auto& t : st.threads)
      for (auto& f : t) f.ptr = {};
    st.diverted = {};
  }

  // On failure the error is already recorded and the caller only has to stop. An entry of the
  // wrong kind has been removed by then.
  bool pop_value(Value& v) {
    if (st.eval.empty()) {
      fail("pila de evaluación vacía");
      return false;
    }
    Item it = std::move(st.eval.back());
    st.eval.pop_back();
    if (it.kind != Item::Val) {
      fail("se esperaba un valor");
      return false;
    }
    v = std::move(it.v);
    return true;
  }
  void push_value(Value v) { st.eval.push_back({Item::Val, std::move(v), {}}); }

  // True from a "str" command until its "/str", since take_output_back_to removes the marker.
  // Other markers in between don't matter.
  bool in_string_eval() const {
    for (auto it = st.output.rbegin(); it != st.output.rend(); ++it)
      if (it->kind == Out::BeginString) return true;
    return false;
  }

  // Looks back past blanks and glue: "a", "\n", " " still ends in a newline. Visible text or a
  // marker ends the search.
  bool ends_in_newline() const {
    for (auto it = st.output.rbegin(); it != st.output.rend(); ++it) {
      if (it->command()) break;
      if (it->newline()) return true;
      if (it->non_whitespace()) break;
    }
    return false;
  }

  // Blank text counts too; glue and markers don't.
  bool contains_content() const {
    return std::any_of(st.output.begin(), st.output.end(), [](const Out& o) { return o.kind == Out::Text; });
  }

  // Finds the earliest newline in the blank tail of the output and removes the text from there on.
  // "a", " ", "\n", " " becomes "a", " ": the blank ahead of the newline stays and can still
  // separate the words.
  void trim_newlines() {
    int from = -1;
    for (int i = static_cast<int>(st.output.size()) - 1; i >= 0; --i) {
      const Out& o = st.output[i];
      if (o.command() || o.non_whitespace()) break;
      if (o.newline()) from = i;
    }
    if (from < 0) return;
    for (int i = from; i < static_cast<int>(st.output.size());) {
      if (st.output[i].kind == Out::Text)
        st.output.erase(st.output.begin() + i);
      else
        ++i;
    }
  }

  // Goes back only to the nearest marker; glue before that belongs to the surrounding text.
  void remove_glue() {
    for (int i = static_cast<int>(st.output.size()) - 1; i >= 0; --i) {
      if (st.output[i].kind == Out::Glue)
        st.output.erase(st.output.begin() + i);
      else if (st.output[i].command())
        break;
    }
  }

  // Decides which newlines survive. Glue removes those before it, and while it stays in the output
  // also stops those after it, until visible text takes it away: "a", "\n", glue, "\n", "b" ends
  // up as "a", "b". The start of a function's output works alike. Otherwise a newline is kept only
  // after some text, and not twice in a row.
  void push_output(Out o) {
    if (o.kind == Out::Glue) {
      trim_newlines();
    } else if (o.kind == Out::Text) {
      int fn_trim = frame().type == Push::Function ? frame().function_start : -1;
      int glue_trim = -1;
      for (int i = static_cast<int>(st.output.size()) - 1; i >= 0; --i) {
        if (st.output[i].kind == Out::Glue) {
          glue_trim = i;
          break;
        }
        // The scan stops at the string being built. If that string began after the function did,
        // its text isn't the start of the function's output, so the function's trimming doesn't
        // apply.
        if (st.output[i].kind == Out::BeginString) {
          if (i >= fn_trim) fn_trim = -1;
          break;
        }
      }
      int trim_at = glue_trim != -1 && fn_trim != -1 ? std::min(glue_trim, fn_trim)
                    : glue_trim != -1                ? glue_trim
                                                     : fn_trim;
      if (trim_at != -1) {
        if (o.newline()) return;
        if (o.non_whitespace()) {
          if (glue_trim > -1) remove_glue();
          // Visible text ends the leading trim for the whole run of nested function calls: if f
          // calls g and g prints first, f has begun its output as well.
          if (fn_trim > -1)
            for (auto it = stack().rbegin(); it != stack().rend() && it->type == Push::Function; ++it)
              it->function_start = -1;
        }
      } else if (o.newline() && (ends_in_newline() || !contains_content())) {
        return;
      }
    }
    st.output.push_back(std::move(o));
  }

  // Removes blank pieces from the end of a function's output, so a function that prints "x" and
  // "\n" can stand in the middle of a line. Once function_start has been cleared, the visible text
  // it printed stops the scan instead.
  void trim_function_end() {
    int start = frame().function_start;
    if (start < 0) start = 0;
    for (int i = static_cast<int>(st.output.size()) - 1; i >= start; --i) {
      Out& o = st.output[i];
      if (o.kind != Out::Text) continue;
      if (o.non_whitespace()) break;
      st.output.erase(st.output.begin() + i);
    }
  }

  bool pop_frame(Push type) {
    if (stack().size() < 2 || frame().type != type) {
      fail(type == Push::Tunnel ? "retorno de túnel fuera de un túnel" : "retorno de función fuera de una función");
      return false;
    }
    // Has to run before the pop, as the start of the output is stored in the frame that goes away.
    if (type == Push::Function) trim_function_end();
    stack().pop_back();
    return true;
  }

  int visit_count_of(const Node* c) const {
    auto it = st.visits.find(c);
    return it == st.visits.end() ? 0 : it->second;
  }

  // Containers without these flags leave no trace, so asking about them later gives 0 visits or -1
  // turns.
  void visit(const Node* c, bool at_start) {
    if ((c->flags & COUNT_START_ONLY) && !at_start) return;
    if (c->flags & COUNT_VISITS) ++st.visits[c];
    if (c->flags & COUNT_TURNS) st.turn_at[c] = st.turn;
  }

  // Counts the containers a jump has landed inside, from the innermost outward, up to the first
  // one the story was already in.
  void visit_after_divert() {
    Pointer p = current();
    // A pointer at a container as a whole is left to step(), which counts it on going in; counting
    // here too would make two visits of one.
    if (p.null() || p.i == -1) return;
    std::vector<const Node*> prev;
    if (!st.previous.null())
      for (const Node* a = container_of(st.previous); a; a = a->parent) prev.push_back(a);
    const Node* child = p.resolve();
    if (!child) return;
    const Node* anc = child->parent;
    bool all_at_start = true;
    // Containers counted only at their start are looked at even if the story was already inside,
    // so that jumping back to their beginning counts again.
    while (anc && (std::find(prev.begin(), prev.end(), anc) == prev.end() || (anc->flags & COUNT_START_ONLY))) {
      // True only if the way up went through first children all along. Position 0 of a container
      // that is itself at position 2 is the start of that container, but not of its parent.
      bool at_start = !anc->content.empty() && child == anc->content[0] && all_at_start;
      if (!at_start) all_at_start = false;
      visit(anc, at_start);
      child = anc;
      anc = anc->parent;
    }
  }

  // Moves to the next position, climbing out of containers that have ended: after the last item of
  // a container at index 2, the pointer stands at index 3 of the parent. At the end of the root or
  // of a container reachable only by name there is nowhere to climb, and the pointer becomes null.
  // Needs a pointer that isn't null.
  bool increment() {
    Pointer p = current();
    p.i++;
    bool ok = true;
    while (p.i >= static_cast<int>(p.c->content.size())) {
      ok = false;
      Node* up = p.c->parent;
      if (!up || p.c->index < 0) break;
      p = {up, p.c->index + 1};
      ok = true;
    }
    current() = ok ? p : Pointer{};
    return ok;
  }

  // Moves on after a step: a pending divert goes first, then the next position, then the return
  // from a function or the end of a thread. A tunnel doesn't return by reaching its end; it takes
  // "->->".
  void next_content() {
    st.previous = current();
    if (!st.diverted.null()) {
      current() = st.diverted;
      st.diverted = {};
      visit_after_divert();
      if (!current().null()) return;
    }
    if (current().null()) return;
    if (!increment()) {
      if (stack().size() > 1 && frame().type == Push::Function) {
        if (pop_frame(Push::Function)) {
          // The function ended without returning a value, yet the expression that called it still
          // takes a result from the stack.
          if (frame().in_expr) st.eval.push_back({Item::Void, {}, {}});
          // The caller's pointer still stands on the divert that made the call, so it has to move
          // on once more. The same holds for the parent of a thread below.
          if (!current().null()) next_content();
        }
      } else if (st.threads.size() > 1) {
        st.threads.pop_back();
        if (!current().null()) next_content();
      }
    }
  }

  // ---- running --------------------------------------------------------------------------------

  std::optional<ChoiceRec> process_choice(const Node* cp) {
    // Values are popped in the reverse of the order they were pushed: condition, choice-only text,
    // start text. The texts are popped even when the condition is false, as they would otherwise
    // stay on the stack. No result means either a hidden choice or an error.
    bool show = true;
    Value v;
    if (cp->flags & HAS_CONDITION) {
      if (!pop_value(v)) return std::nullopt;
      show = truthy(v);
    }
    std::string start_text, only_text;
    // Tags inside the text were pushed before the finished string and so lie right under it; they
    // are dropped along with it.
    auto pop_string = [&](std::string& out) {
      if (!pop_value(v)) return false;
      out = to_text(v);
      while (!st.eval.empty() && st.eval.back().kind == Item::Tag) st.eval.pop_back();
      return true;
    };
    if ((cp->flags & HAS_CHOICE_ONLY) && !pop_string(only_text)) return std::nullopt;
    if ((cp->flags & HAS_START) && !pop_string(start_text)) return std::nullopt;
    Pointer target = cached_target(cp);
    Node* tc = target.resolve();
    if (!tc || tc->kind != K::Container) {
      fail("destino de opción desconocido: " + cp->s);
      return std::nullopt;
    }
    // A choice counts as used when its target has been visited, so this works through the visit
    // count of the target container.
    if ((cp->flags & ONCE_ONLY) && visit_count_of(tc) > 0) show = false;
    if (!show) return std::nullopt;
    ChoiceRec c;
    // Start "Hello " and choice-only text "there" are shown as "Hello there".
    c.text = trim(start_text + only_text);
    c.target = tc;
    c.stack = stack();
    c.invisible_default = cp->flags & INVISIBLE_DEFAULT;
    return c;
  }

  // Only sets the target; the move itself is made by next_content. The result is true in every
  // case, since a divert never becomes output.
  bool divert(const Node* d) {
    Value v;
    if (d->conditional) {
      if (!pop_value(v)) return true;
      // A false condition just lets the story go on with whatever follows the divert.
      if (!truthy(v)) return true;
    }
    Pointer target;
    if (d->var_target) {
      auto val = lookup(d->s);
      auto dt = val ? std::get_if<DivertTarget>(&*val) : nullptr;
      if (!dt) {
        fail("la variable no guarda un destino: " + d->s);
        return true;
      }
      // Not cached as fixed targets are, because the variable may hold another target next time.
      // Its path counts from the root.
      target = pointer_at(dt->path, root);
    } else {
      target = cached_target(d);
    }
    if (target.null()) {
      fail("destino desconocido: " + d->s);
      return true;
    }
    st.diverted = target;
    if (d->push != Push::None) {
      Frame f;
      f.type = d->push;
      // The new frame starts at the divert itself. A null pointer here would make step() take the
      // story as stopped, and next_content needs the place as `previous` for counting visits.
      f.ptr = current();
      f.function_start = d->push == Push::Function ? static_cast<int>(st.output.size()) : -1;
      stack().push_back(std::move(f));
    }
    return true;
  }

  // Temporary variables hide globals of the same name. Those of the calling frames are not seen.
  std::optional<Value> lookup(const std::string& name) const {
    const auto& temps = stack().back().temps;
    if (auto it = temps.find(name); it != temps.end()) return it->second;
    if (auto it = st.globals.find(name); it != st.globals.end()) return it->second;
    return std::nullopt;
  }

  void native(const std::string& op) {
    bool unary = op == "_" || op == "!" || op == "FLOOR" || op == "CEILING" || op == "INT" || op == "FLOAT";
    Value a, b;
    if (unary) {
      if (!pop_value(a)) return;
      push_unary(op, a);
      return;
    }
    // The right operand was pushed last and comes off first: 8, 2, "-" gives 6.
    if (!pop_value(b) || !pop_value(a)) return;
    push_binary(op, a, b);
  }

  // Text and divert targets give 0.
  static double num(const Value& v) {
    if (auto b = std::get_if<bool>(&v)) return *b;
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v)) return *d;
    return 0;
  }
  // A number as an integer: a float is cut toward zero and held to the integer range (NaN is 0).
  static std::int64_t integer(const Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    double d = num(v);
    if (!(d == d)) return 0;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    // This is 2^63, one more than the largest integer, so the equal case must be caught too:
    // casting a double that doesn't fit is undefined.
    if (d >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<std::int64_t>(d);
  }
  // Integer arithmetic wraps around on overflow, as the ink runtime's own does.
  static std::int64_t wrap(std::uint64_t u) { return static_cast<std::int64_t>(u); }
  // Computed unsigned because signed overflow is undefined in C++: the largest integer plus 1
  // gives the smallest.
  static std::int64_t add(std::int64_t x, std::int64_t y) { return wrap(std::uint64_t(x) + std::uint64_t(y)); }
  static std::int64_t sub(std::int64_t x, std::int64_t y) { return wrap(std::uint64_t(x) - std::uint64_t(y)); }
  static std::int64_t mul(std::int64_t x, std::int64_t y) { return wrap(std::uint64_t(x) * std::uint64_t(y)); }

  // The result keeps the kind of the operand where it can: "!" gives a bool for a bool and 0 or 1
  // for a number, and rounding an integer leaves an integer.
  void push_unary(const std::string& op, const Value& a) {
    bool is_f = std::holds_alternative<double>(a);
    if (std::holds_alternative<std::string>(a) || std::holds_alternative<DivertTarget>(a)) {
      if (op == "!") return push_value(!truthy(a));
      return fail("operación no válida sobre un texto: " + op);
    }
    if (op == "!") {
      if (std::holds_alternative<bool>(a)) return push_value(!std::get<bool>(a));
      return push_value(std::int64_t{truthy(a) ? 0 : 1});
    }
    // A bool is negated as an integer, so minus true is -1.
    if (op == "_") return is_f ? push_value(-num(a)) : push_value(sub(0, integer(a)));
    if (op == "INT") return push_value(integer(a));
    if (op == "FLOAT") return push_value(num(a));
    if (op == "FLOOR") return is_f ? push_value(std::floor(num(a))) : push_value(integer(a));
    if (op == "CEILING") return is_f ? push_value(std::ceil(num(a))) : push_value(integer(a));
  }

  // The operands' types choose the rules, in this order: divert targets, text, floats, integers.
  // One operand is enough to pull the other along: 1 + "a" gives "1a", 1 == "1" is true, and 1 +
  // 0.5 is added as floats.
  void push_binary(const std::string& op, const Value& a, const Value& b) {
    bool sa = std::holds_alternative<std::string>(a), sb = std::holds_alternative<std::string>(b);
    if (std::holds_alternative<DivertTarget>(a) || std::holds_alternative<DivertTarget>(b)) {
      // Compares kind and content, so a target never equals a text that spells the same path.
      if (op == "==") return push_value(a == b);
      if (op == "!=") return push_value(!(a == b));
      return fail("operación no válida sobre un destino: " + op);
    }
    if (sa || sb) {
      std::string x = to_text(a), y = to_text(b);
      if (op == "+") return push_value(x + y);
      if (op == "==") return push_value(x == y);
      if (op == "!=") return push_value(x != y);
      if (op == "&&") return push_value(truthy(a) && truthy(b));
      if (op == "||") return push_value(truthy(a) || truthy(b));
      return fail("operación no válida sobre un texto: " + op);
    }
    bool both_bool = std::holds_alternative<bool>(a) && std::holds_alternative<bool>(b);
    if (op == "&&" || op == "||") {
      bool r = op == "&&" ? truthy(a) && truthy(b) : truthy(a) || truthy(b);
      // Two bools give a bool; any other mix of numbers gives 1 or 0.
      return both_bool ? push_value(r) : push_value(std::int64_t{r});
    }
    bool is_f = std::holds_alternative<double>(a) || std::holds_alternative<double>(b);
    if (is_f) {
      double x = num(a), y = num(b);
      if (op == "+") return push_value(x + y);
      if (op == "-") return push_value(x - y);
      if (op == "*") return push_value(x * y);
      // A zero divisor is an error for integers only; here it gives infinity or NaN.
      if (op == "/") return push_value(x / y);
      if (op == "%") return push_value(std::fmod(x, y));
      if (op == "POW") return push_value(std::pow(x, y));
      if (op == "MIN") return push_value(std::min(x, y));
      if (op == "MAX") return push_value(std::max(x, y));
      return push_compare(op, x < y, x == y);
    }
    std::int64_t x = integer(a), y = integer(b);
    if (op == "+") return push_value(add(x, y));
    if (op == "-") return push_value(sub(x, y));
    if (op == "*") return push_value(mul(x, y));
    if ((op == "/" || op == "%") && y == 0) return fail("división por cero");
    // The smallest integer divided by -1 doesn't fit and is undefined in C++, for the remainder as
    // well. Negating with wrap-around avoids the division.
    if ((op == "/" || op == "%") && y == -1) return push_value(op == "/" ? sub(0, x) : std::int64_t{0});
    // Cut toward zero: -7 / 2 is -3, and -7 % 2 is -1.
    if (op == "/") return push_value(x / y);
    if (op == "%") return push_value(x % y);
    // Gives a float for integers too; 2 to the power of 3 is 8.0, which prints as "8".
    if (op == "POW") return push_value(std::pow(static_cast<double>(x), static_cast<double>(y)));
    if (op == "MIN") return push_value(std::min(x, y));
    if (op == "MAX") return push_value(std::max(x, y));
    push_compare(op, x < y, x == y);
  }

  // Last stop of both number branches, so an operator that none of them knows ends up as the error
  // here.
  void push_compare(const std::string& op, bool lt, bool eq) {
    if (op == "==") return push_value(eq);
    if (op == "!=") return push_value(!eq);
    if (op == "<") return push_value(lt);
    if (op == "<=") return push_value(lt || eq);
    if (op == ">") return push_value(!lt && !eq);
    if (op == ">=") return push_value(!lt);
    fail("operador desconocido: " + op);
  }

  // SplitMix64: the state only grows by an odd constant, so it takes on all 2^64 values before it
  // repeats, and any seed works, zero included.
  std::uint64_t next_random() {
    std::uint64_t z = (st.rng += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  // Removes the output back to (and with) the last marker of the given kind; gives its text.
  std::string take_output_back_to(Out::Kind marker) {
    std::size_t from = st.output.size();
    while (from > 0 && st.output[from - 1].kind != marker) --from;
    std::string s;
    for (std::size_t i = from; i < st.output.size(); ++i)
      if (st.output[i].kind == Out::Text) s += st.output[i].s;
    // Resizing to one less removes the marker too. Glue and other markers in the range are lost
    // with it; without a marker all the output is taken.
    st.output.resize(from > 0 ? from - 1 : 0);
    return s;
  }

  void command(const Node* n) {
    Value v;
    switch (n->cmd) {
      case Cmd::EvalStart:
        frame().in_expr = true;
        break;
      case Cmd::EvalEnd:
        frame().in_expr = false;
        break;
      case Cmd::EvalOutput:
        // A Void entry is dropped without printing, so a function call that returns nothing adds
        // only what the function itself printed.
        if (!st.eval.empty()) {
          Item it = std::move(st.eval.back());
          st.eval.pop_back();
          if (it.kind == Item::Val) push_output({Out::Text, to_text(it.v)});
        }
        break;
      case Cmd::Pop:
        if (st.eval.empty()) return fail("pila de evaluación vacía");
        st.eval.pop_back();
        break;
      case Cmd::Duplicate:
        if (st.eval.empty()) return fail("pila de evaluación vacía");
        st.eval.push_back(st.eval.back());
        break;
      // A divert target on top of the stack sends the story there instead of back to the caller.
      // The frame is popped either way, and any other entry found there is discarded.
      case Cmd::PopTunnel: {
        std::optional<DivertTarget> override_target;
        if (!st.eval.empty()) {
          Item it = std::move(st.eval.back());
          st.eval.pop_back();
          if (it.kind == Item::Val)
            if (auto dt = std::get_if<DivertTarget>(&it.v)) override_target = *dt;
        }
        if (!pop_frame(Push::Tunnel)) return;
        if (override_target) {
          st.diverted = pointer_at(override_target->path, root);
          if (st.diverted.null()) fail("destino desconocido: " + override_target->path);
        }
        break;
      }
      // The return value needs no moving: the evaluation stack is shared by all frames, so it
      // already lies where the caller looks for it.
      case Cmd::PopFunction:
        pop_frame(Push::Function);
        break;
      case Cmd::BeginString:
        push_output({Out::BeginString, {}});
        // The parts of the string are collected as ordinary output behind the marker, so
        // expression mode is off until EndString takes them back as one value.
        frame().in_expr = false;
        break;
      case Cmd::EndString: {
        std::string s = take_output_back_to(Out::BeginString);
        frame().in_expr = true;
        push_value(std::move(s));
        break;
      }
      case Cmd::NoOp:
        break;
      case Cmd::ChoiceCount:
        push_value(static_cast<std::int64_t>(st.choices.size()));
        break;
      case Cmd::Turn:
        push_value(static_cast<std::int64_t>(st.turn));
        break;
      case Cmd::Turns:
      case Cmd::ReadCount: {
        if (!pop_value(v)) return;
        auto dt = std::get_if<DivertTarget>(&v);
        Node* c = dt ? pointer_at(dt->path, root).resolve() : nullptr;
        if (!c || c->kind != K::Container) return fail("se esperaba un destino");
        if (n->cmd == Cmd::ReadCount) {
          push_value(static_cast<std::int64_t>(visit_count_of(c)));
        } else {
          auto it = st.turn_at.find(c);
          // 0 means during this turn, -1 means never.
          push_value(static_cast<std::int64_t>(it == st.turn_at.end() ? -1 : st.turn - it->second));
        }
        break;
      }
      case Cmd::Visit:
        // The container has already counted the visit under way, so the first time through gives
        // 0.
        push_value(static_cast<std::int64_t>(visit_count_of(container_of(current())) - 1));
        break;
      case Cmd::Sequence: {
        Value count, seq;
        if (!pop_value(count) || !pop_value(seq)) return;
        // At least 1, because the count is used as a divisor below.
        std::int64_t k = std::max<std::int64_t>(1, integer(count)), s = integer(seq);
        if (k > 10000 || s < 0) return fail("secuencia no válida");
        std::vector<std::int64_t> order(k);
        for (std::int64_t i = 0; i < k; ++i) order[i] = i;
        std::uint64_t h = static_cast<std::uint64_t>(s / k) * 0x2545f4914f6cdd1dull + visit_count_of(current().c);
        // Shuffles by swapping each place, from the last down, with one at or below it. The
        // story's own generator isn't touched, so these draws don't shift the results of Random.
        for (std::int64_t i = k - 1; i > 0; --i) {
          h = h * 6364136223846793005ull + 1442695040888963407ull;
          std::swap(order[i], order[(h >> 33) % static_cast<std::uint64_t>(i + 1)]);
        }
        push_value(order[s % k]);
        break;
      }
      case Cmd::Done:
        if (st.threads.size() > 1)
          st.threads.pop_back();  // the thread ends; its parent goes on after the thread's divert
        else
          current() = {};
        break;
      // Unlike Done, this drops the choices and the call stack as well, so there is nothing left
      // to choose.
      case Cmd::End:
        st.threads.assign(1, {Frame{}});
        st.choices.clear();
        current() = {};
        st.previous = {};
        break;
      case Cmd::BeginTag:
        push_output({Out::BeginTag, {}});
        break;
      case Cmd::EndTag:
        // Inside a string, the tag must leave the output before EndString collects it, or its
        // words would become part of the string.
        if (in_string_eval()) {
          st.eval.push_back({Item::Tag, {}, clean_whitespace(take_output_back_to(Out::BeginTag))});
        } else {
          push_output({Out::EndTag, {}});
        }
        break;
      case Cmd::SeedRandom:
        if (!pop_value(v)) return;
        st.rng = static_cast<std::uint64_t>(integer(v));
        // Seeding is a call within an expression, so it has to leave a result behind.
        st.eval.push_back({Item::Void, {}, {}});
        break;
      case Cmd::Random: {
        Value hi, lo;
        if (!pop_value(hi) || !pop_value(lo)) return;
        std::int64_t a = integer(lo), b = integer(hi);
        // Compared as doubles, since b - a could overflow. The limit is 2^48, far enough below the
        // integer range for b - a + 1 to be exact.
        if (b < a || double(b) - double(a) > 281474976710656.0) return fail("intervalo aleatorio no válido");
        // Both ends are included: for 1 to 6 the remainder is 0 to 5, and adding 1 gives 1 to 6.
        push_value(a + static_cast<std::int64_t>(next_random() % static_cast<std::uint64_t>(b - a + 1)));
        break;
      }
      case Cmd::Thread:
        start_thread = true;
        break;
      case Cmd::Unsupported:
        fail("construcción no admitida: " + n->s);
        break;
    }
  }

  // Runs flow-control objects; false for content that goes to the output or evaluation stack.
  bool logic(const Node* n) {
    switch (n->kind) {
      case K::Divert:
        return divert(n);
      case K::Command:
        command(n);
        return true;
      case K::Native:
        native(n->s);
        return true;
      case K::VarRef: {
        if (n->read_count) {
          Node* c = cached_target(n).resolve();
          if (!c || c->kind != K::Container) {
            fail("contenedor desconocido: " + n->s);
            return true;
          }
          push_value(static_cast<std::int64_t>(visit_count_of(c)));
        } else if (auto v = lookup(n->s)) {
          push_value(*v);
        } else {
          fail("variable desconocida: " + n->s);
        }
        return true;
      }
      case K::VarSet: {
        Value v;
        if (!pop_value(v)) return true;
        // A reassignment goes to the global only if one exists and no temporary variable of the
        // frame hides it, the same order in which lookup() reads. A declaration follows its own
        // flag.
        bool global = n->reassign ? st.globals.contains(n->s) && !frame().temps.contains(n->s) : n->global;
        (global ? st.globals[n->s] : frame().temps[n->s]) = std::move(v);
        return true;
      }
      case K::Unsupported:
        fail("construcción no admitida: " + n->s);
        return true;
      default:
        return false;
    }
  }

  // One step: go down to the first leaf, run or print it, then move on.
  void step() {
    Pointer p = current();
    if (p.null()) return;
    Node* enter = p.resolve();
    while (enter && enter->kind == K::Container) {
      visit(enter, true);
      // An empty container has no leaf to stop at. The pointer stays on it, nothing is printed,
      // and next_content steps past it.
      if (enter->content.empty()) break;
      p = {enter, 0};
      enter = p.resolve();
    }
    current() = p;
    Node* obj = p.resolve();
    bool flow = obj && logic(obj);
    // The object ended the story or failed, so there is no place to move on from.
    if (current().null()) return;
    bool add = obj && !flow && obj->kind != K::Container;
    if (obj && obj->kind == K::ChoicePoint) {
      if (auto c = process_choice(obj)) st.choices.push_back(std::move(*c));
      add = false;
    }
    if (add) {
      // In expression mode content becomes values, text included, while glue and tags have no
      // effect.
      if (frame().in_expr) {
        if (obj->kind == K::Value)
          push_value(obj->value);
        else if (obj->kind == K::Void)
          st.eval.push_back({Item::Void, {}, {}});
        else if (obj->kind == K::Text)
          push_value(obj->s);
      } else {
        if (obj->kind == K::Text)
          push_output({Out::Text, obj->s});
        else if (obj->kind == K::Glue)
          push_output({Out::Glue, {}});
        else if (obj->kind == K::Value)
          push_output({Out::Text, to_text(obj->value)});
        else if (obj->kind == K::Tag) {
          // Written as the same three pieces that the tag commands give, so reading the tags back
          // needs to know one form only.
          push_output({Out::BeginTag, {}});
          push_output({Out::Text, obj->s});
          push_output({Out::EndTag, {}});
        }
      }
    }
    next_content();
    // A thread starts after the pointer moved on, so that it returns past its own divert.
    if (start_thread) {
      start_thread = false;
      // The thread gets a copy of the whole call stack, so it sees the current temporary variables
      // but changes only its own.
      st.threads.push_back(stack());
    }
  }

  bool can_continue() const { return !stack().back().ptr.null() && err.empty(); }

  std::size_t step_cost() const { return 1 + st.output.size() + stack().size(); }

  // Taken only when the player has nothing to choose from; the first such choice wins.
  bool follow_default_choice() {
    std::size_t visible =
        std::count_if(st.choices.begin(), st.choices.end(), [](const ChoiceRec& c) { return !c.invisible_default; });
    auto it =
        std::find_if(st.choices.begin(), st.choices.end(), [](const ChoiceRec& c) { return c.invisible_default; });
    if (visible > 0 || it == st.choices.end()) return false;
    // Copied because go_to clears the list that `it` points into.
    ChoiceRec c = *it;
    stack() = c.stack;
    // The player did nothing, so no turn is counted.
    go_to({c.target, 0}, false);
    return true;
  }

  void go_to(Pointer p, bool count_turn) {
    st.choices.clear();
    // visit_after_divert ignores a pointer at a container as a whole. Position 0 makes it count
    // the target itself.
    if (p.i < 0) p.i = 0;
    current() = p;
    if (count_turn) ++st.turn;
    visit_after_divert();
  }

  std::string current_text() const {
    std::string s;
    bool in_tag = false;
    for (const Out& o : st.output) {
      if (o.kind == Out::BeginTag)
        in_tag = true;
      else if (o.kind == Out::EndTag)
        in_tag = false;
      else if (o.kind == Out::Text && !in_tag)
        s += o.s;
    }
    // Cleaned only after joining, as blanks can meet across pieces: "a " and " b" give "a b".
    return clean_whitespace(s);
  }

  std::size_t tag_count() const {
    return std::count_if(st.output.begin(), st.output.end(), [](const Out& o) { return o.kind == Out::BeginTag; });
  }

  // A tag ends at its end marker, at the start of the next tag or at the end of the output,
  // whichever comes first. Tags without any text are left out.
  std::vector<std::string> current_tags() const {
    std::vector<std::string> out;
    bool in_tag = false;
    std::string sb;
    auto flush = [&] {
      if (!sb.empty()) out.push_back(trim(clean_whitespace(sb)));
      sb.clear();
    };
    for (const Out& o : st.output) {
      if (o.kind == Out::BeginTag) {
        if (in_tag) flush();
        in_tag = true;
      } else if (o.kind == Out::EndTag) {
        flush();
        in_tag = false;
      } else if (in_tag && o.kind == Out::Text) {
        sb += o.s;
      }
    }
    flush();
    return out;
  }

  // A newline alone doesn't finish a line, since glue may follow and take it back. So the state is
  // copied at the newline and the story runs on. For "a", "\n", "b" the "b" proves the line
  // finished: the state goes back and "b" is run again by the next call. For "a", "\n", glue, "b"
  // the newline disappears, the copy is dropped, and the line becomes "ab".
  std::string continue_line() {
    st.output.clear();
    tags.clear();
    if (!can_continue()) return "";
    std::optional<State> snapshot;
    std::string snap_text;
    std::size_t snap_tags = 0;
    int steps = 0;
    std::size_t work = 0;
    bool done = false;
    while (!done && can_continue()) {
      work += step_cost();
      if (++steps > MAX_STEPS_PER_LINE || work > MAX_WORK_PER_LINE) {
        fail("la historia no avanza (bucle sin fin)");
        break;
      }
      step();
      // Out of content: an invisible default choice carries on within the same line.
      if (!can_continue()) follow_default_choice();
      // An unfinished string stands in the output for now and would look like text after the
      // newline.
      if (in_string_eval()) continue;
      if (snapshot) {
        std::string now = current_text();
        // Checks the very character that ended the line when the copy was made; shorter or
        // different text there means glue has removed it.
        bool newline_kept = now.size() >= snap_text.size() && !snap_text.empty() && now[snap_text.size() - 1] == '\n';
        std::size_t now_tags = tag_count();
        if (!newline_kept) {
          snapshot.reset();
        } else if (now_tags > snap_tags ||
                   (now.size() > snap_text.size() && !trim(std::string_view(now).substr(snap_text.size())).empty() &&
                    now.substr(snap_text.size()).find_first_not_of(" \t\n") != std::string::npos)) {
          // Undoes everything since the newline, such as visits, variables and random draws, as
          // the next call runs those steps again.
          st = std::move(*snapshot);
          snapshot.reset();
          done = true;
          break;
        }
      }
      if (ends_in_newline()) {
        if (can_continue()) {
          // Only the first copy counts. One made later would already be past the end of the line.
          if (!snapshot) {
            work += st.output.size() + st.eval.size() + stack().size();
            snapshot = st;
            snap_text = current_text();
            snap_tags = tag_count();
          }
        } else {
          // Nothing is left to run, so no glue can come. The state reached is kept rather than the
          // copy, for it holds the choices collected after the newline.
          snapshot.reset();
        }
      }
    }
    // The loop ended with the line still undecided, for instance at the step limit. The finished
    // line is returned, while an error, being outside State, still stops the story.
    if (snapshot) st = std::move(*snapshot);
    tags = current_tags();
    return current_text();
  }

  void init_globals() {
    // A story without variables may lack this container, which is no error.
    auto it = root->named.find("global decl");
    if (it == root->named.end()) return;
    current() = {it->second, 0};
    std::size_t work = 0;
    for (int steps = 0; can_continue(); ++steps) {
      work += step_cost();
      if (steps >= MAX_STEPS_PER_LINE || work > MAX_WORK_PER_LINE) {
        fail("la historia no avanza (bucle sin fin)");
        break;
      }
      step();
    }
    // Of this run the variables remain; its frames, text and visit counts must not show up in the
    // story itself.
    st.threads.assign(1, {Frame{}});
    st.output.clear();
    st.eval.clear();
    st.visits.clear();
    st.turn_at.clear();
  }
};

// Gives null for unreadable JSON, an ink version outside 19 to 21, and an error in the variable
// declarations alike. The declarations have to run before the pointer is set to the start, because
// they use the same pointer.
std::unique_ptr<Story> Story::from_json(std::string_view json_text) {
  auto j = parse(cut_bom(json_text), 512);
  if (!j || !j->is_object()) return nullptr;
  auto version = get_int(*j, "inkVersion", -1);
  if (version < 19 || version > 21 || !at(*j, "root").is_array()) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->root = impl->build_container(at(*j, "root"), nullptr);
  if (!impl->root) return nullptr;
  impl->init_globals();
  if (!impl->err.empty()) return nullptr;
  impl->current() = {impl->root, 0};
  return std::unique_ptr<Story>(new Story(std::move(impl)));
}

Story::Story(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting Impl through the unique_ptr needs its full definition.
Story::~Story() = default;

bool Story::can_continue() const {
  return impl_->can_continue();
}
std::string Story::continue_story() {
  return impl_->continue_line();
}
// The reference shows the tags of the last line and changes with the next call to continue_story.
const std::vector<std::string>& Story::current_tags() const {
  return impl_->tags;
}

std::vector<Choice> Story::current_choices() const {
  std::vector<Choice> out;
  // Indices count visible choices only: with A, a hidden default and B, B gets 1.
  // choose_choice_index counts in the same way, and the two have to agree.
  for (const auto& c : impl_->st.choices)
    if (!c.invisible_default) out.push_back({c.text, static_cast<int>(out.size())});
  return out;
}

bool Story::choose_choice_index(int i) {
  int k = 0;
  for (auto& c : impl_->st.choices) {
    if (c.invisible_default) continue;
    if (k++ != i) continue;
    // go_to clears the list of choices, so a reference into it would not last.
    ChoiceRec chosen = c;
    impl_->stack() = chosen.stack;
    impl_->go_to({chosen.target, 0}, true);
    return true;
  }
  // A negative or too large index changes nothing.
  return false;
}

bool Story::choose_path_string(std::string_view path) {
  // A relative path needs an object to start from, and a caller outside the story has none.
  if (path.empty() || path.starts_with(".")) return false;
  Pointer p = impl_->pointer_at(path, impl_->root);
  Node* target = p.resolve();
  if (p.null() || !target) return false;
  // The jump leaves all calls and threads behind, while variables and visit counts stay. With
  // `previous` cleared, each container around the target is newly entered and counts its visit if
  // its flags ask for it.
  impl_->st.threads.assign(1, {Frame{}});
  impl_->st.eval.clear();
  impl_->st.previous = {};
  impl_->go_to(p, true);
  return true;
}

// Looks only at globals; temporary variables can't be read from outside.
std::optional<Value> Story::variable(std::string_view name) const {
  auto it = impl_->st.globals.find(std::string(name));
  if (it == impl_->st.globals.end()) return std::nullopt;
  return it->second;
}

// Changes only variables the story has declared; an unknown name gives false and creates nothing.
bool Story::set_variable(std::string_view name, Value v) {
  auto it = impl_->st.globals.find(std::string(name));
  if (it == impl_->st.globals.end()) return false;
  it->second = std::move(v);
  return true;
}

// -1 means the path leads to no container. 0 may mean never visited, or that the container's flags
// don't ask for counting.
int Story::visit_count(std::string_view path) const {
  Node* c = impl_->pointer_at(path, impl_->root).resolve();
  if (!c || c->kind != K::Container) return -1;
  return impl_->visit_count_of(c);
}

const std::string& Story::error() const {
  return impl_->err;
}

namespace {
bool g_set_up = false;
}
// Nothing has to be prepared; this records the call and always gives true.
bool setup() {
  return g_set_up = true;
}
bool is_set_up() {
  return g_set_up;
}

}  // namespace platform::ink
