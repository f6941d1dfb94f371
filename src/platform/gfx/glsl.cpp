#include "platform/gfx/glsl.h"

#include <optional>
#include <regex>

namespace platform::gfx::glsl {

namespace {

// A uniform of a settable type with an initialiser: precision, type, name, value.
const std::regex& initialised_uniform() {
  static const std::regex r(
      R"(uniform\s+((?:lowp|mediump|highp)\s+)?(float|int|bool|vec2|vec3|vec4)\s+(\w+)\s*=\s*([^;]+);)");
  return r;
}

std::vector<float> numbers(const std::string& text) {
  std::vector<float> out;
  static const std::regex num(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), num); it != std::sregex_iterator(); ++it)
    out.push_back(std::stof(it->str()));
  return out;
}

// Default precisions: ES fragment shaders have none for float, and none for the shadow and 3D
// samplers in either stage. highp is guaranteed in ES 3.00 fragment shaders.
constexpr const char* ES_HEADER =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp samplerCube;\n"
    "precision highp sampler3D;\n"
    "precision highp sampler2DArray;\n"
    "precision highp sampler2DShadow;\n";

// The value of one initialiser; nullopt when it is not made of plain numbers (a constant, an
// expression), which the ES form then keeps, so that the ES compiler reports it.
std::optional<UniformValue> parse_value(const std::string& type, const std::string& init) {
  if (type == "bool") {
    if (init.find("true") != std::string::npos) return 1;
    if (init.find("false") != std::string::npos) return 0;
    return std::nullopt;
  }
  auto open = init.find('(');  // skip the constructor's name ("vec2" holds a digit)
  std::string inner = open == std::string::npos ? init : init.substr(open + 1);
  if (inner.find_first_not_of("0123456789.eE+-, \t\n)") != std::string::npos) return std::nullopt;
  auto v = numbers(inner);
  if (v.empty()) return std::nullopt;
  auto at = [&](std::size_t i) { return v.size() == 1 ? v[0] : i < v.size() ? v[i] : 0.f; };
  if (type == "float") return v[0];
  if (type == "int") return static_cast<int>(v[0]);
  if (type == "vec2") return Vec2(at(0), at(1));
  if (type == "vec3") return glm::vec3(at(0), at(1), at(2));
  return Color(at(0), at(1), at(2), at(3));
}

template <class Fn>
void each_initialiser(const std::string& src, Fn&& fn) {
  for (auto it = std::sregex_iterator(src.begin(), src.end(), initialised_uniform()); it != std::sregex_iterator();
       ++it)
    fn(*it, parse_value((*it)[2], (*it)[4]));
}

}  // namespace

std::string to_es(std::string_view source, Stage) {
  std::string src(source);
  // Drop the desktop version line; "#line 2" keeps error lines those of the source.
  std::string line_directive = "#line 1\n";
  static const std::regex version(R"(^\s*#version[^\n]*\n?)");
  std::smatch m;
  if (std::regex_search(src, m, version)) {
    src = m.suffix().str();
    line_directive = "#line 2\n";
  }
  std::string out = std::string(ES_HEADER) + line_directive;
  std::size_t copied = 0;
  each_initialiser(src, [&](const std::smatch& u, const std::optional<UniformValue>& v) {
    if (!v) return;
    auto at = static_cast<std::size_t>(u.position(0));
    out.append(src, copied, at - copied);
    out += "uniform " + u[1].str() + u[2].str() + " " + u[3].str() + ";";
    copied = at + static_cast<std::size_t>(u.length(0));
  });
  out.append(src, copied);
  return out;
}

bool es_build() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

std::string for_build(std::string_view source, Stage stage) {
  return es_build() ? to_es(source, stage) : std::string(source);
}

std::map<std::string, UniformValue> initialisers(std::string_view source) {
  std::map<std::string, UniformValue> out;
  each_initialiser(std::string(source), [&](const std::smatch& u, const std::optional<UniformValue>& v) {
    if (v) out[u[3].str()] = *v;
  });
  return out;
}

}  // namespace platform::gfx::glsl
