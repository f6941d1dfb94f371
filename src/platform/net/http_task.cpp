// The awaitable forms of HTTP requests, over either backend (libcurl on the desktop, fetch on the
// web).
#include "platform/net/http.h"

namespace platform::net {

namespace {

struct HttpAwaiter {
  HttpRequest req;
  Http::Id id = 0;
  HttpResult result;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) {
    id = Http::get().start(std::move(req), [this, h](HttpResult r) {
      id = 0;
      result = std::move(r);
      std::coroutine_handle<>(h).resume();  // a copy: libc++ 13's resume() is not const
    });
    if (id == 0) {
      result.error = "no se pudo iniciar la petición";
      result.started = false;
      return false;
    }
    return true;
  }
  HttpResult await_resume() { return std::move(result); }
  HttpAwaiter(HttpRequest r) : req(std::move(r)) {}
  HttpAwaiter(const HttpAwaiter&) = delete;
  ~HttpAwaiter() {
    if (id) Http::get().cancel(id);
  }
};

}  // namespace

Task<HttpResult> http_request(HttpRequest req) {
  co_return co_await HttpAwaiter(std::move(req));
}

Task<HttpResult> http_post_json(std::string url, std::string json_text, double timeout) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers = {"Content-Type: application/json"};
  r.body = std::move(json_text);
  r.timeout = timeout;
  co_return co_await HttpAwaiter(std::move(r));
}

}  // namespace platform::net
