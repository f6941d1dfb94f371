#include "platform/ui/virtual_display.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ui/programs.h"

namespace platform::ui {

namespace {
std::string find_xvfb() {
  return find_program("Xvfb");
}
bool exists(const std::string& f) {
  struct stat st;
  return stat(f.c_str(), &st) == 0;
}
}  // namespace

bool VirtualDisplay::available() {
  return !find_xvfb().empty();
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::start(int width, int height) {
  std::string xvfb = find_xvfb();
  if (xvfb.empty()) return nullptr;
  for (int n = 90; n < 190; ++n) {
    std::string sock = "/tmp/.X11-unix/X" + std::to_string(n), lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (exists(sock) || exists(lock)) continue;
    char disp_buf[16], screen[48];
    std::snprintf(disp_buf, sizeof disp_buf, ":%d", n);
    std::snprintf(screen, sizeof screen, "%dx%dx24", width, height);
    std::string disp = disp_buf;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return nullptr;
    if (pid == 0) {
      // The server never outlives its program, however the program ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(0);
      // Quiet child: Xvfb talks on stderr about fonts and keymaps.
      freopen("/dev/null", "w", stderr);
      freopen("/dev/null", "w", stdout);
      execl(xvfb.c_str(), "Xvfb", disp.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    bool up = false, died = false;
    for (int i = 0; i < 200 && !up && !died; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) died = true;
      up = !died && exists(sock);
    }
    if (!up) {
      if (!died) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
      continue;  // someone took this number meanwhile: try the next
    }
    std::unique_ptr<VirtualDisplay> d(new VirtualDisplay());
    d->pid_ = pid;
    d->display_ = disp;
    if (const char* old = std::getenv("DISPLAY")) {
      d->had_display_ = true;
      d->old_display_ = old;
    }
    setenv("DISPLAY", disp.c_str(), 1);
    return d;
  }
  return nullptr;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (had_display_)
    setenv("DISPLAY", old_display_.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace platform::ui
