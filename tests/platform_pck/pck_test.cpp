/*
 * Checks that packages can be written, opened and mounted over the resource folder, and that
 * unsuitable names and damaged bytes are refused. Each test works in a temporary folder with two
 * plain files on disk, then compares what paths::read_resource returns before and after a mount.
 * The resource root and the overlays are process-wide state, so the fixture sets them up and puts
 * the root back afterwards.
 */
#include "platform/pck/pck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/paths.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class PckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("lmr_pck_" + std::to_string(::getpid()));
    fs::remove_all(root);
    paths::write_atomic((root / "res/data/cartas.json").string(), "{\"de\":\"disco\"}");
    paths::write_atomic((root / "res/data/otra.json").string(), "solo en disco");
    old_root = paths::resource_root();
    // The old root has to be read before this call, or TearDown would have nothing to restore.
    paths::set_resource_root((root / "res").string());
    paths::clear_overlays();
  }
  void TearDown() override {
    paths::clear_overlays();
    paths::set_resource_root(old_root);
    fs::remove_all(root);
  }
  std::string file(const std::string& name) { return (root / name).string(); }
  fs::path root;
  std::string old_root;
};

// Builds a package by hand with one entry whose name the encoder would refuse.
std::string raw_package(const std::string& name, const std::string& data) {
  // The explicit length keeps the final zero byte, which a plain C string would lose.
  std::string out("LMRPCK\x01\x00", 8);
  auto put = [&](std::uint64_t v, int n) {
    // Lowest byte first: put(1, 4) appends 01 00 00 00.
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put(1, 4);
  put(name.size(), 2);
  out += name;
  // The data offset counts from the start of the file, and the 16 covers this field and the size
  // field after it. With the 16-letter name "data/cartas.json", 8 + 4 + 2 + 16 = 30 bytes are
  // already out, so the data starts at 46.
  put(out.size() + 16, 8);
  put(data.size(), 8);
  out += data;
  return out;
}

}  // namespace

TEST_F(PckTest, MountedPackageShadowsPackagedFileAndLaterMountWins) {
  ASSERT_TRUE(pck::write(file("a.pck"), {{"data/cartas.json", "{\"de\":\"a\"}"}, {"data/nueva.json", "nueva"}}));
  ASSERT_TRUE(pck::write(file("b.pck"), {{"data/cartas.json", "{\"de\":\"b\"}"}}));

  // Writing a package changes nothing until it is mounted.
  EXPECT_EQ(paths::read_resource("data/cartas.json"), "{\"de\":\"disco\"}");
  EXPECT_FALSE(paths::resource_exists("data/nueva.json"));

  ASSERT_TRUE(pck::mount(file("a.pck")));
  EXPECT_EQ(paths::read_resource("data/cartas.json"), "{\"de\":\"a\"}");
  EXPECT_EQ(paths::read_resource("data/nueva.json"), "nueva");
  EXPECT_EQ(paths::read_resource("data/otra.json"), "solo en disco");

  ASSERT_TRUE(pck::mount(file("b.pck")));
  EXPECT_EQ(paths::read_resource("data/cartas.json"), "{\"de\":\"b\"}");
  // The second mount hides only the names it contains, so this one still comes from a.pck. Lookups
  // accept a leading "./", although entry names may not have one.
  EXPECT_EQ(paths::read_resource("./data/nueva.json"), "nueva");
  EXPECT_FALSE(paths::read_resource("data/falta.json"));
}

TEST_F(PckTest, EntryNamesMustStayInsideTheResources) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"data/cartas.json", true},
               {"assets/sfx/golpe.ogg", true},
               {"a", true},
               {"", false},
               {"/etc/passwd", false},
               {"../fuera.json", false},
               {"data/../../x", false},
               {"data//x", false},
               {"./data/x", false},
               {"data/", false},
               {"data\\..\\x", false},
               {"C:/x", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(pck::valid_name(c.name), c.ok) << c.name;
    EXPECT_EQ(pck::encode({{c.name, "x"}}).has_value(), c.ok) << c.name;
  }
  // The length is passed so that the zero byte is part of the name; as a C string it would end at
  // "da" and be valid.
  EXPECT_FALSE(pck::valid_name(std::string_view("da\0ta", 5)));
  EXPECT_FALSE(pck::encode({{"a", "1"}, {"a", "2"}})) << "repeated names";

  // encode refuses these names, so the packages are built by hand to show that reading checks
  // names too.
  for (const char* bad : {"../data/cartas.json", "/tmp/x", "data/../../etc/passwd"}) {
    ASSERT_TRUE(paths::write_atomic(file("malo.pck"), raw_package(bad, "malicioso")));
    EXPECT_FALSE(pck::open(file("malo.pck"))) << bad;
    EXPECT_FALSE(pck::mount(file("malo.pck"))) << bad;
  }
  // The same builder with a good name opens, which shows that the refusals above come from the
  // name and not from the layout.
  ASSERT_TRUE(paths::write_atomic(file("bueno.pck"), raw_package("data/cartas.json", "bien")));
  EXPECT_TRUE(pck::open(file("bueno.pck")));
}

TEST_F(PckTest, DamagedPackagesAreRefused) {
  auto good = *pck::encode({{"data/cartas.json", "contenido"}});
  EXPECT_TRUE(paths::write_atomic(file("ok.pck"), good));
  EXPECT_TRUE(pck::open(file("ok.pck")));
  // The cuts leave an empty file, part of the signature, one byte of the two-byte name length
  // (bytes 12 and 13), and data one byte short.
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{13}, good.size() - 1}) {
    ASSERT_TRUE(paths::write_atomic(file("corto.pck"), good.substr(0, cut)));
    EXPECT_FALSE(pck::open(file("corto.pck"))) << "cut at " << cut;
  }
  std::string wrong = good;
  wrong[6] = 0x02;  // unknown format version
  ASSERT_TRUE(paths::write_atomic(file("ver.pck"), wrong));
  EXPECT_FALSE(pck::open(file("ver.pck")));
  EXPECT_FALSE(pck::mount(file("no_existe.pck")));
  EXPECT_EQ(paths::read_resource("data/cartas.json"), "{\"de\":\"disco\"}");
}

#ifdef LMR_PCK_TOOL
TEST_F(PckTest, ToolPacksAFolderUnderItsRelativePaths) {
  paths::write_atomic(file("src/data/cartas.json"), "de la herramienta");
  // Six bytes including a zero, so the read below also proves that binary content survives
  // packing.
  paths::write_atomic(file("src/assets/sfx/golpe.ogg"), std::string("OggS\0\1", 6));
  std::string cmd = std::string(LMR_PCK_TOOL) + " " + file("t.pck") + " " + file("src") + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto p = pck::open(file("t.pck"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entries.size(), 2u);
  EXPECT_EQ(p->read("assets/sfx/golpe.ogg"), std::string("OggS\0\1", 6));
  ASSERT_TRUE(pck::mount(file("t.pck")));
  EXPECT_EQ(paths::read_resource("data/cartas.json"), "de la herramienta");
  // A source folder that doesn't exist must give a non-zero exit status, so a calling script can
  // notice the failure.
  std::string missing = std::string(LMR_PCK_TOOL) + " " + file("u.pck") + " " + file("nada") + " 2> /dev/null";
  EXPECT_NE(std::system(missing.c_str()), 0);
}
#endif
