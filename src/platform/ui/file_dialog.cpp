/*
 * Runs a desktop dialog program as a child process and turns the first line it prints into the
 * chosen path. open builds the arguments, spawns the child with its standard output on a pipe and
 * registers poll with the loop. poll collects output until the child has exited, then releases the
 * pipe and passes the result to finish, which calls the callback at most once. pid_ and fd_ go
 * back to -1 at that point, so the destructor finds nothing left to stop or close.
 */
#include "platform/ui/file_dialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/page.h"
#include "platform/ui/programs.h"

extern char** environ;

namespace platform::ui {

namespace {
std::string join(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out.append(sep);
    out.append(v[i]);
  }
  return out;
}
std::string option(const char* name, const std::string& value) {
  std::string out(name);
  out.append(value);
  return out;
}
}  // namespace

bool FileDialog::available() {
  return !find_program("zenity").empty() || !find_program("kdialog").empty();
}

std::unique_ptr<FileDialog> FileDialog::open(const std::string& title, const std::vector<FileFilter>& filters,
                                             Done done, int width, int height) {
  std::unique_ptr<FileDialog> d(new FileDialog());
  d->done_ = std::move(done);
  std::vector<std::string> args;
  std::string prog = find_program("zenity");
  if (!prog.empty()) {
    args = {"zenity", "--file-selection", option("--title=", title), option("--width=", std::to_string(width)),
            option("--height=", std::to_string(height))};
    // A filter {"Imágenes", {"*.png", "*.jpg"}} becomes "--file-filter=Imágenes | *.png *.jpg".
    for (const FileFilter& f : filters)
      args.push_back(option("--file-filter=", f.description).append(" | ").append(join(f.patterns, " ")));
  } else if (!(prog = find_program("kdialog")).empty()) {
    std::string spec;
    // kdialog takes all filters in one argument, one per line with the patterns first: "*.png
    // *.jpg|Imágenes".
    for (const FileFilter& f : filters) {
      if (!spec.empty()) spec.push_back('\n');
      spec.append(join(f.patterns, " ")).append("|").append(f.description);
    }
    const char* home = std::getenv("HOME");
    args = {"kdialog", "--title", title, "--getopenfilename", home ? home : "/", spec};
  } else {
    log("[ventana] ", "no hay diálogo de archivos en este sistema");
    // The callback runs before open returns, so the caller does not hold the dialog yet.
    d->finish("");
    return d;
  }
  int pipefd[2];
  if (pipe(pipefd) != 0) {
    d->finish("");
    return d;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  posix_spawn_file_actions_addclose(&fa, pipefd[1]);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    d->finish("");
    return d;
  }
  // poll runs inside the loop, so an empty pipe must end the read instead of stalling the frame.
  fcntl(pipefd[0], F_SETFL, fcntl(pipefd[0], F_GETFL) | O_NONBLOCK);
  d->pid_ = pid;
  d->fd_ = pipefd[0];
  FileDialog* raw = d.get();
  d->proc_ = Loop::get().on_process([raw](double) { raw->poll(); }, true);
  return d;
}

void FileDialog::poll() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      // Past the limit the output is still read but dropped, so a full pipe cannot block the
      // child.
      if (out_.size() < 65536) out_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    break;
  }
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  // The child may have written between the last read and its exit; this picks up the rest.
  ssize_t n;
  while ((n = read(fd_, buf, sizeof buf)) > 0)
    if (out_.size() < 65536) out_.append(buf, static_cast<std::size_t>(n));
  pid_ = -1;
  close(fd_);
  fd_ = -1;
  proc_.stop();
  std::string path;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    path = out_.substr(0, out_.find('\n'));
    if (!path.empty() && path[0] != '/') path.clear();  // only absolute paths of real files
  }
  finish(path);
}

void FileDialog::finish(const std::string& path) {
  // The callback is moved to a local first, and no member is touched after the call.
  Done d = std::move(done_);
  done_ = nullptr;
  if (d) d(path);
}

FileDialog::~FileDialog() {
  proc_.stop();
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting after the signal reaps the child, so no zombie process remains.
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

}  // namespace platform::ui
