/*
 * Runs a private Xvfb as a child process and opens a window on it. start() forks the server, waits
 * on a pipe for its display number and then changes DISPLAY for the whole process; the destructor
 * stops the server and puts the old value back.
 */
#include "platform/ui/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ui/programs.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
std::string find_xvfb() {
  return find_program("Xvfb");
}
}  // namespace

bool VirtualDisplay::available() {
  return !find_xvfb().empty();
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::start(int width, int height) {
  std::string xvfb = find_xvfb();
  if (xvfb.empty()) return nullptr;
  // Xvfb picks a free display number itself and writes it to a pipe once it listens, so programs
  // starting servers at the same moment never end up sharing one.
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  char screen[48], fd_text[16];
  std::snprintf(screen, sizeof screen, "%dx%dx24", width, height);
  std::snprintf(fd_text, sizeof fd_text, "%d", fds[1]);
  // Taken before the fork so the child can notice a parent that died before the death signal was
  // armed.
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  if (pid == 0) {
    // The server never outlives its program, however the program ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    close(fds[0]);
    // Quiet child: Xvfb talks on stderr about fonts and keymaps.
    freopen("/dev/null", "w", stderr);
    freopen("/dev/null", "w", stdout);
    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd_text, "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    // Closes the child's pipe end, so the parent reads end of file at once; _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // With this copy left open, read() would never report end of file after the server dies.
  close(fds[1]);
  std::string number;
  bool done = false;
  // Only idle polls count towards the ten seconds. The bytes "99" and a newline yield display
  // ":99"; a newline without digits, a ninth digit or any other byte counts as failure.
  for (int waited = 0; waited < 10000 && !done;) {
    pollfd pfd{fds[0], POLLIN, 0};
    int r = ::poll(&pfd, 1, 100);
    if (r < 0) break;
    if (r == 0) {
      waited += 100;
      continue;
    }
    char c;
    ssize_t got = read(fds[0], &c, 1);
    if (got <= 0) break;  // the server ended before it listened
    if (c == '\n') {
      done = !number.empty();
      if (!done) break;
    } else if (c >= '0' && c <= '9' && number.size() < 8) {
      number += c;
    } else {
      break;
    }
  }
  close(fds[0]);
  if (!done) {
    kill(pid, SIGTERM);
    // Reaps the child so that no zombie stays behind.
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  std::string disp = ":" + number;
  std::unique_ptr<VirtualDisplay> d(new VirtualDisplay());
  d->pid_ = pid;
  d->display_ = disp;
  if (const char* old = std::getenv("DISPLAY")) {
    d->had_display_ = true;
    // Copied, because the setenv below may invalidate the pointer from getenv.
    d->old_display_ = old;
  }
  setenv("DISPLAY", disp.c_str(), 1);
  return d;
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

// Defined here, where Window is a complete type, since unique_ptr needs that to delete it. Members
// are destroyed in reverse order, so the window closes before its display stops.
VirtualWindow::VirtualWindow() = default;
VirtualWindow::VirtualWindow(VirtualWindow&&) noexcept = default;
VirtualWindow::~VirtualWindow() = default;

VirtualWindow open_virtual_window(int width, int height) {
  VirtualWindow v;
  v.display = VirtualDisplay::start(width, height);
  if (!v.display) {
    // start() returns null for every failure, so the program is looked up again to tell the causes
    // apart.
    v.error = VirtualDisplay::available() ? "Xvfb did not start" : "Xvfb is not installed";
    return v;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  WindowSettings ws;
  ws.width = width;
  ws.height = height;
  ws.vsync = false;
  ws.resizable = false;
  v.window = Window::open(ws);
  if (!v.window) v.error = "no GL window on the virtual display";
  return v;
}

}  // namespace platform::ui
