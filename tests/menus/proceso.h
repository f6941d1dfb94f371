// A child program with its standard output read line by line (tests and benchmarks that start the
// client the way a player does). The child gets its own environment additions; it is killed when
// this object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pruebas {

class Proceso {
 public:
  Proceso(const std::string& programa, const std::vector<std::string>& argumentos,
          const std::vector<std::string>& entorno_extra) {
    int tubo[2];
    if (::pipe(tubo) != 0) return;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{programa};
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = entorno_extra;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, programa.c_str(), &acciones, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    fd_ = tubo[0];
  }
  ~Proceso() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;

  bool vivo() const { return pid_ > 0; }
  // Reads lines until one satisfies `buscada` (returned) or `segundos` pass or the output ends ("").
  std::string esperar_linea(const std::function<bool(const std::string&)>& buscada, double segundos) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    while (fd_ >= 0) {
      for (std::size_t nl; (nl = pendiente_.find('\n')) != std::string::npos;) {
        std::string linea = pendiente_.substr(0, nl);
        pendiente_.erase(0, nl + 1);
        lineas.push_back(linea);
        if (buscada(linea)) return linea;
      }
      auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
      if (queda <= 0) return "";
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(queda)) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return "";
      pendiente_.append(buf, static_cast<std::size_t>(n));
    }
    return "";
  }
  // Reads the output to its end and waits for the program to finish: its exit status, or -1 when it
  // is still running after `segundos` (it is then killed when this object goes).
  int esperar_fin(double segundos) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    esperar_linea([](const std::string&) { return false; }, segundos);
    while (pid_ > 0 && std::chrono::steady_clock::now() < fin) {
      int estado = 0;
      pid_t r = ::waitpid(pid_, &estado, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  std::vector<std::string> lineas;  // every line read so far

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string pendiente_;
};

}  // namespace pruebas
