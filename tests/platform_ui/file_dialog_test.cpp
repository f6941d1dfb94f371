// The file-open dialog, with stand-in dialog programs on PATH.
#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/loop.h"

using namespace platform;
using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
struct UiFileDialog : ::testing::Test {
  fs::path dir;
  std::string old_path;
  void SetUp() override {
    Loop::get().reset();
    Loop::get().set_manual_clock(true);
    // The process id keeps test runs going on side by side out of each other's programs.
    dir = fs::temp_directory_path() / ("lmr_dialog_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const char* p = std::getenv("PATH");
    // getenv() gives null when PATH is not set, and a string cannot be built from null.
    old_path = p ? p : "";
    setenv("PATH", dir.c_str(), 1);  // only our stand-ins
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(dir);
  }
  void program(const std::string& name, const std::string& body) {
    fs::path f = dir / name;
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable. Writing a name again replaces the old script.
    std::ofstream(f) << "#!/bin/sh\n" << body << "\n";
    chmod(f.c_str(), 0755);
  }
  // Steps the loop until the dialog reports, with a real-time limit.
  static bool wait(const bool& flag) {
    // At least 400 x 10 ms, about 4 seconds, before giving up. The flag is a reference, so the
    // loop sees the callback set it.
    for (int i = 0; i < 400 && !flag; ++i) {
      Loop::get().step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return flag;
  }
};
}  // namespace

TEST_F(UiFileDialog, ReportsTheChosenFileOrACancel) {
  std::vector<FileFilter> images{{"Imágenes", {"*.png", "*.jpg", "*.jpeg", "*.webp"}}};
  // Echoes its arguments to a file, so the test sees how it was called, and "chooses" a file.
  program("zenity", "for a in \"$@\"; do echo \"$a\" >> \"" + (dir / "args").string() +
                        "\"; done\necho /home/eva/mi playmat.webp");
  ASSERT_TRUE(FileDialog::available());
  bool got = false;
  std::string path = "x";
  auto d = FileDialog::open("Elige la imagen de tu playmat", images, [&](const std::string& p) {
    got = true;
    path = p;
  });
  ASSERT_TRUE(wait(got));
  // The space in the name survives, and the newline that echo adds is gone.
  EXPECT_EQ(path, "/home/eva/mi playmat.webp");
  std::ifstream in(dir / "args");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // The script writes one argument a line, so the newline right after the title shows that its
  // spaces did not split it.
  EXPECT_NE(all.find("--title=Elige la imagen de tu playmat\n"), std::string::npos) << "one argument, no shell";
  EXPECT_NE(all.find("--file-filter=Imágenes | *.png *.jpg *.jpeg *.webp\n"), std::string::npos);

  program("zenity", "exit 1");  // cancelled
  got = false;
  d = FileDialog::open("x", images, [&](const std::string& p) {
    got = true;
    path = p;
  });
  ASSERT_TRUE(wait(got));
  // path still held the first choice, so an empty one shows that the callback reported the cancel.
  EXPECT_EQ(path, "");

  fs::remove(dir / "zenity");
  EXPECT_FALSE(FileDialog::available());
  got = false;
  d = FileDialog::open("x", images, [&](const std::string& p) {
    got = true;
    path = p;
  });
  // Checked without stepping the loop: the callback runs inside open().
  EXPECT_TRUE(got) << "no dialog program: answered at once";
  EXPECT_EQ(path, "");
}

TEST_F(UiFileDialog, ClosingTheOwnerEndsTheDialog) {
  // exec puts sleep in the shell's own process, so ending that process ends the sleep. The full
  // path is needed because PATH holds only the test's directory.
  program("zenity", "exec /bin/sleep 30");
  bool got = false;
  auto d = FileDialog::open("x", {}, [&](const std::string&) { got = true; });
  ASSERT_TRUE(d->running());
  auto t0 = std::chrono::steady_clock::now();
  d.reset();  // kills the program and waits for it
  // Far less than the program's 30 seconds, so the reset cannot have waited for it to finish by
  // itself.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  // Gives a late callback the chance to run before checking that none did.
  Loop::get().step(1.0 / 60);
  EXPECT_FALSE(got);
}
