// What the web build needs of every source, checked on the desktop: each shader of shaders/ and
// of the code compiles both as desktop GLSL 3.30 and in its GLSL ES 3.00 form (Debian's
// glslangValidator), the GL calls stay within WebGL 2, and the C++ within what libc++ 13 offers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/paths.h"
#include "platform/fx/shaders.h"
#include "platform/fx/view3d.h"
#include "platform/gfx/glsl.h"
#include "platform/gfx/renderer.h"

namespace fs = std::filesystem;
namespace gfx = platform::gfx;
namespace glsl = platform::gfx::glsl;
using platform::fx::surface_fragment_source;

namespace {

// Comes from a macro that the build must define. The scans start here, and failure locations are
// printed relative to it.
const fs::path ROOT = LMR_SOURCE_ROOT;

// Binary mode keeps the bytes as they are, so match positions and line counts agree with the file.
// A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// ok stays false unless the validator ran and exited with 0; log holds what it printed, normal and
// error output together.
struct Result {
  bool ok = false;
  std::string log;
};

// Compiles one stage with glslangValidator; the version line of the source picks the dialect.
class Validator {
 public:
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's numbered files.
  Validator() {
    dir_ = fs::temp_directory_path() / ("lmr_glsl_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~Validator() {
    // With an error_code a failed removal is ignored instead of thrown; an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static bool available() { return std::system("glslangValidator --version >/dev/null 2>&1") == 0; }

  // Each call writes a new file, 1.vert, 2.frag and so on. The extension matters, because
  // glslangValidator takes the stage from it.
  Result compile(const std::string& source, glsl::Stage stage) {
    std::string name = std::to_string(++n_);
    name += stage == glsl::Stage::Vertex ? ".vert" : ".frag";
    fs::path file = dir_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the validator opens it.
    std::ofstream(file, std::ios::binary) << source;
    // popen captures standard output only, so error output is folded into it to reach the log.
    std::string cmd = "glslangValidator " + file.string() + " 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.log += buf;
    // pclose waits for the process and returns a wait status, not an exit code. WEXITSTATUS has a
    // meaning only when WIFEXITED holds, so a validator killed by a signal counts as a failure.
    int status = ::pclose(p);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
  }
  // Both forms of one stage; the failure message names what failed, empty when both compile.
  std::string both(const std::string& source, glsl::Stage stage) {
    // The desktop form goes first, so a plain mistake is reported against the source as written,
    // and only a source that passes is converted.
    auto desk = compile(source, stage);
    if (!desk.ok) return "does not compile as GLSL 3.30:\n" + desk.log;
    auto es = compile(glsl::to_es(source, stage), stage);
    if (!es.ok) return "compiles as GLSL 3.30 but not in its GLSL ES 3.00 form:\n" + es.log;
    return {};
  }

 private:
  fs::path dir_;
  int n_ = 0;
};

// A macro because FAIL() returns from the function it stands in, which has to be the test itself.
// A missing tool thus fails the test instead of skipping it.
#define REQUIRE_GLSLANG() \
  if (!Validator::available()) FAIL() << "glslangValidator is missing: run tools/setup.sh (glslang-tools)"

// The client's sources: everything the web build compiles (the accounts service is desktop only).
std::vector<fs::path> client_sources() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(ROOT / "src")) {
    if (!e.is_regular_file()) continue;
    auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h" && ext != ".hpp") continue;
    if (e.path().string().find("/src/accounts/") != std::string::npos) continue;
    out.push_back(e.path());
  }
  // Directory iteration has no specified order; sorting makes the failures come out in the same
  // order on each run.
  std::sort(out.begin(), out.end());
  return out;
}

// The line is the one where the literal opens, not the one where its main function stands.
struct Literal {
  std::string where;  // file:line
  std::string text;
};

// Raw string literals of a C++ source that hold a shader stage or a shader body.
std::vector<Literal> shader_literals(const fs::path& file) {
  std::vector<Literal> out;
  std::string src = slurp(file);
  // Matches the opening of a raw string: R, a quote, a delimiter of 0 to 16 characters (the
  // language's limit) and a parenthesis. Group 1 is the delimiter, which is needed to find the
  // matching end.
  static const std::regex open(R"(R"([^()\\ \t\n]{0,16})\()");
  for (auto it = std::sregex_iterator(src.begin(), src.end(), open); it != std::sregex_iterator(); ++it) {
    auto start = static_cast<std::size_t>(it->position(0) + it->length(0));
    // For the delimiter glsl this builds )glsl", the one sequence that ends such a literal; an
    // empty delimiter gives )".
    std::string close = (*it)[1].str();
    close.insert(close.begin(), ')');
    close.push_back('"');
    auto end = src.find(close, start);
    if (end == std::string::npos) break;
    std::string text = src.substr(start, end - start);
    // This exact text, single space included, is what marks a literal as a shader; other raw
    // strings are passed over.
    if (text.find("void main(") == std::string::npos) continue;
    auto line = 1 + std::count(src.begin(), src.begin() + it->position(0), '\n');
    out.push_back({fs::relative(file, ROOT).string() + ":" + std::to_string(line), text});
  }
  return out;
}

}  // namespace

TEST(GlslEs, TheEsFormKeepsMeaningAndLinesAndLeavesDesktopOnlyCodeAnError) {
  REQUIRE_GLSLANG();
  Validator v;
  const std::string src =
      "#version 330 core\n"
      "uniform float fuerza = 0.5;\n"
      "uniform highp vec2 centro = vec2(0.5, -1.0);\n"
      "uniform bool activo = true;\n"
      "uniform vec4 col = vec4(1.0, 0.5, 0.25, 1.0);\n"
      "uniform float sin_valor;\n"
      "out vec4 frag_color;\n"
      "void main() { frag_color = col * fuerza + vec4(centro, activo ? 1.0 : 0.0, sin_valor); }\n";
  std::string es = glsl::to_es(src, glsl::Stage::Fragment);
  EXPECT_TRUE(es.starts_with("#version 300 es\n"));
  // In this source "= 0.5" occurs only in the initialiser of fuerza, since the other defaults
  // start with a constructor or a word. Finding it would mean that the initialiser was kept, which
  // GLSL ES 3.00 rejects.
  EXPECT_EQ(es.find("= 0.5"), std::string::npos) << es;
  EXPECT_NE(es.find("uniform highp vec2 centro;"), std::string::npos) << es;
  EXPECT_TRUE(v.both(src, glsl::Stage::Fragment).empty()) << v.both(src, glsl::Stage::Fragment);

  // The values the ES form drops are the ones the renderer sets after linking.
  auto rest = glsl::initialisers(src);
  EXPECT_EQ(std::get<float>(rest.at("fuerza")), 0.5f);
  EXPECT_EQ(std::get<gfx::Vec2>(rest.at("centro")), gfx::Vec2(0.5f, -1.0f));
  EXPECT_EQ(std::get<int>(rest.at("activo")), 1);
  EXPECT_EQ(std::get<gfx::Color>(rest.at("col")), gfx::Color(1, 0.5f, 0.25f, 1));
  EXPECT_FALSE(rest.contains("sin_valor"));

  // Errors keep the line numbers of the source.
  auto bad = v.compile(glsl::to_es("#version 330 core\nout vec4 frag_color;\n\nvoid main() { frag_color = nada; }\n",
                                   glsl::Stage::Fragment),
                       glsl::Stage::Fragment);
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.log.find(":4:"), std::string::npos) << bad.log;

  // What the desktop accepts and WebGL 2 does not must fail the check.
  struct Case {
    // body has no version line and no declarations of frag_color, u_texture, v_uv or v_color;
    // those have to come from the prelude that material_fragment_source adds.
    const char* what;
    const char* body;
  } desktop_only[] = {
      {"implicit int to float", "void main() { float x = 1; frag_color = vec4(x); }"},
      {"float times int", "void main() { float x = 0.5; frag_color = vec4(x * 2); }"},
      {"texture2D", "void main() { frag_color = texture2D(u_texture, v_uv); }"},
      {"an initialiser the ES form cannot set",
       "uniform mat2 giro = mat2(1.0);\nvoid main() { frag_color = vec4(giro * v_uv, 0.0, 1.0); }"},
      {"an initialiser that is not a plain number",
       "const float K = 2.0;\nuniform float escala = K;\nvoid main() { frag_color = v_color * escala; }"},
  };
  for (const auto& c : desktop_only) {
    std::string full = gfx::material_fragment_source(c.body);
    // Checks the row itself first: a body that failed on the desktop too would say nothing about
    // the difference between the two forms.
    EXPECT_TRUE(v.compile(full, glsl::Stage::Fragment).ok) << c.what << ": the desktop accepts it";
    std::string msg = v.both(full, glsl::Stage::Fragment);
    // Looks for the wording of the second step of both(), so an empty result, meaning that both
    // forms compiled, fails here.
    EXPECT_NE(msg.find("GLSL ES 3.00"), std::string::npos) << c.what << "\n" << msg;
  }
}

TEST(GlslEs, EveryShaderOfTheShadersFolderCompilesInBothForms) {
  REQUIRE_GLSLANG();
  Validator v;
  int seen = 0;
  for (const auto& e : fs::directory_iterator(ROOT / "shaders")) {
    auto ext = e.path().extension().string();
    std::string text = slurp(e.path()), name = e.path().filename().string();
    std::string msg;
    // The extension picks the prelude and the stage. The comparison is exact, so ".frag3d" does
    // not fall into the ".frag" branch; it is a fragment stage too, but behind the 3D surface
    // prelude.
    if (ext == ".frag")
      msg = v.both(gfx::material_fragment_source(text), glsl::Stage::Fragment);
    else if (ext == ".vert")
      msg = v.both(gfx::material_vertex_source(text), glsl::Stage::Vertex);
    else if (ext == ".frag3d")
      msg = v.both(surface_fragment_source(text), glsl::Stage::Fragment);
    else
      continue;
    // Files with other extensions have left through continue and are not counted. Without the
    // count, a folder with no shaders in it would pass.
    ++seen;
    EXPECT_TRUE(msg.empty()) << "shaders/" << name << " " << msg;
  }
  EXPECT_GT(seen, 0);
}

// Shaders in code: whole stages ("#version" first) compile alone; bodies without a version line
// compile after the material prelude of the 2D renderer or after the 3D surface prelude.
TEST(GlslEs, EveryShaderInTheCodeCompilesInBothForms) {
  REQUIRE_GLSLANG();
  Validator v;
  int seen = 0;
  for (const auto& file : client_sources()) {
    for (const auto& lit : shader_literals(file)) {
      ++seen;
      std::string msg;
      if (lit.text.find("#version") != std::string::npos) {
        // A literal has no extension to tell its stage, but gl_Position is an output of the vertex
        // stage, so its presence decides.
        auto stage = lit.text.find("gl_Position") != std::string::npos ? glsl::Stage::Vertex : glsl::Stage::Fragment;
        msg = v.both(lit.text, stage);
      } else {
        std::string as2d = gfx::material_fragment_source(lit.text), as3d = surface_fragment_source(lit.text);
        // Nothing in a body says which prelude it belongs to, so each is tried in the desktop
        // form, 2D first, and the first that compiles goes on to the check of both forms. A body
        // that fits both is checked as 2D only. When neither fits, the log shown is that of the 2D
        // attempt.
        if (v.compile(as2d, glsl::Stage::Fragment).ok)
          msg = v.both(as2d, glsl::Stage::Fragment);
        else if (v.compile(as3d, glsl::Stage::Fragment).ok)
          msg = v.both(as3d, glsl::Stage::Fragment);
        else
          msg = "compiles neither after the material prelude nor after the 3D surface prelude:\n" +
                v.compile(as2d, glsl::Stage::Fragment).log;
      }
      EXPECT_TRUE(msg.empty()) << lit.where << " " << msg;
    }
  }
  EXPECT_GT(seen, 0) << "the renderer's own shaders are raw string literals";
}

// Every GL function and constant the client uses exists in OpenGL ES 3.0 and in WebGL 2, which
// leaves out buffer mapping and program binaries.
TEST(WebLimits, GlCallsStayWithinWebGl2) {
  const fs::path header = "/usr/include/GLES3/gl3.h";
  ASSERT_TRUE(fs::exists(header)) << "libgles-dev is missing: run tools/setup.sh";
  std::set<std::string> es;
  std::string h = slurp(header);
  // Either alternative may match: a function name lands in group 1, a defined constant in group 2,
  // and the loop takes whichever matched.
  static const std::regex decl(R"(GL_APIENTRY\s+(gl\w+)|#define\s+(GL_\w+))");
  for (auto it = std::sregex_iterator(h.begin(), h.end(), decl); it != std::sregex_iterator(); ++it)
    es.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  // The ES 3.0 header declares these names, so the lookup in es lets them through; they need a
  // list of their own.
  const std::set<std::string> not_in_webgl = {
      "glMapBufferRange", "glUnmapBuffer",      "glFlushMappedBufferRange", "glGetBufferPointerv",
      "glProgramBinary",  "glGetProgramBinary", "glProgramParameteri",      "glShaderBinary",
      "GL_PRIMITIVE_RESTART_FIXED_INDEX"};
  // A function counts only when a parenthesis follows, a constant anywhere. The capital after "gl"
  // keeps glsl::to_es( from being taken for a GL call. The scan reads plain text, so a name in a
  // comment counts as well.
  static const std::regex use(R"(\b(gl[A-Z]\w*)\s*\(|\b(GL_[A-Z][A-Z0-9_]*)\b)");
  for (const auto& file : client_sources()) {
    // X11's GLX is the desktop's alone: the web build does not compile these files.
    if (file.stem().string().ends_with("_glx")) continue;
    std::string src = slurp(file);
    for (auto it = std::sregex_iterator(src.begin(), src.end(), use); it != std::sregex_iterator(); ++it) {
      std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      auto line = 1 + std::count(src.begin(), src.begin() + it->position(0), '\n');
      std::string where = fs::relative(file, ROOT).string() + ":" + std::to_string(line);
      EXPECT_TRUE(es.contains(name)) << where << ": " << name << " is not part of OpenGL ES 3.0 (WebGL 2)";
      EXPECT_FALSE(not_in_webgl.contains(name)) << where << ": " << name << " is not part of WebGL 2";
    }
  }
}

// The web build's standard library is libc++ 13 (Emscripten 3.1.6).
TEST(WebLimits, CppStaysWithinLibcxx13) {
  // Patterns are matched against plain text, so a comment that spells out std::format is reported
  // too. The range algorithms are listed by name: std::ranges::sort is refused, while
  // std::ranges::size passes.
  struct Rule {
    const char* pattern;
    const char* why;
  } rules[] = {
      {R"(#include\s*<format>|std::v?format(_to)?\b)", "std::format"},
      {R"(#include\s*<source_location>|std::source_location)", "<source_location>"},
      {R"(#include\s*<expected>|std::(expected|unexpected)\b)", "<expected>"},
      {R"(#include\s*<stop_token>|std::(jthread|stop_token|stop_source|stop_callback)\b)", "jthread and <stop_token>"},
      {R"(#include\s*<memory_resource>|std::pmr::)", "<memory_resource>"},
      {R"(#include\s*<syncstream>|std::osyncstream)", "<syncstream>"},
      {R"(std::(ranges::)?views::|std::ranges::\w+_view\b)", "range adaptors and views"},
      {R"(std::ranges::(sort|stable_sort|find|find_if|find_if_not|copy|copy_if|transform|count|count_if|any_of|all_of|none_of|max|min|minmax|max_element|min_element|fill|reverse|unique|remove|remove_if|equal|for_each|lower_bound|upper_bound|binary_search|contains|partition|shuffle|iota|fold_left)\b)",
       "range algorithms (use the std:: ones with iterators)"},
      {R"(std::bit_cast\b)", "std::bit_cast (use std::memcpy)"},
      {R"(std::make_shared<[^>]*\[\]>)", "make_shared of arrays"},
      {R"(std::atomic<std::shared_ptr)", "atomic shared_ptr"},
  };
  for (const auto& file : client_sources()) {
    std::string src = slurp(file);
    for (const auto& r : rules) {
      // Needs a name of its own, because sregex_iterator keeps a pointer to the expression for as
      // long as it searches.
      std::regex re(r.pattern);
      for (auto it = std::sregex_iterator(src.begin(), src.end(), re); it != std::sregex_iterator(); ++it) {
        auto line = 1 + std::count(src.begin(), src.begin() + it->position(0), '\n');
        // ADD_FAILURE does not stop the test, so one run lists the matches of all rules in all
        // files.
        ADD_FAILURE() << fs::relative(file, ROOT).string() << ":" << line << ": libc++ 13 (the web build) has no "
                      << r.why << " (" << it->str() << ")";
      }
    }
  }
}
