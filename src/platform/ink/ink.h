// Runtime for compiled ink stories (the JSON that the ink compiler writes, format version 19 to 21).
//
// It covers what dialogue scripts use: knots and stitches, diverts, tunnels and functions, text with
// glue, line tags, choices (once-only, sticky, conditional, fallback), gathers, threads, global and temporary
// variables (numbers, booleans, texts, divert targets), conditionals, sequences and visit counts.
// Lists and external functions are not supported: a story that reaches one stops with an
// error (error() tells which) instead of producing wrong text.
//
// Nothing here throws: a text that is not a compiled story gives no story, and a runtime fault
// (stack underflow, an unknown path, a runaway loop) ends the story with error() set.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::ink {

// A divert target value ("-> knot" stored in a variable), kept as its path.
struct DivertTarget {
  std::string path;
  bool operator==(const DivertTarget&) const = default;
};
using Value = std::variant<bool, std::int64_t, double, std::string, DivertTarget>;

struct Choice {
  std::string text;
  int index = 0;
};

class Story {
 public:
  // Builds a story from the compiled JSON text (a leading UTF-8 byte-order mark is allowed).
  // nullptr when the text is not a compiled story of a supported version.
  static std::unique_ptr<Story> from_json(std::string_view json_text);
  ~Story();
  Story(const Story&) = delete;
  Story& operator=(const Story&) = delete;

  // True while content is available before the next choice or the end.
  bool can_continue() const;
  // Runs to the end of the next line and gives it, with its trailing newline (empty when it
  // cannot continue).
  std::string continue_story();
  // Tags of the line continue_story gave last, each trimmed.
  const std::vector<std::string>& current_tags() const;
  // The choices open now, in order.
  std::vector<Choice> current_choices() const;
  // Takes choice i; continuing then resumes after it. False for an index out of range.
  bool choose_choice_index(int i);
  // Moves to the start of a knot or "knot.stitch", dropping open choices and the call stack.
  // False (and nothing changed) when the story has no such container.
  bool choose_path_string(std::string_view path);

  // Global variables by name; nullopt for an unknown name.
  std::optional<Value> variable(std::string_view name) const;
  // Sets a declared global variable. False for an unknown name.
  bool set_variable(std::string_view name, Value v);
  // Times the container at path (a knot, "knot.stitch") has been visited; -1 for an unknown path.
  int visit_count(std::string_view path) const;

  // Empty while the story runs well; otherwise what stopped it.
  const std::string& error() const;

  struct Impl;

 private:
  explicit Story(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The runtime is set up once per process before stories are built. Both calls are cheap and
// idempotent; setup() gives whether the runtime is ready.
bool setup();
bool is_set_up();

}  // namespace platform::ink
