// HTTP of the web build on the browser's fetch (Emscripten's fetch API). The browser runs the
// transfer; its completion is only queued by the fetch callbacks and delivered in poll(), so a
// callback always runs from the frame loop as on the desktop. Cross-origin requests follow the
// browser's rules (the accounts service answers them from its own host).
#include <emscripten/fetch.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "platform/core/paths.h"
#include "platform/net/http.h"

namespace platform::net {

namespace detail {
namespace {
bool g_started = false;
}
bool http_started() { return g_started; }
}  // namespace detail

namespace {

struct Transfer {
  Http::Id id = 0;
  HttpRequest req;
  std::function<void(HttpResult)> done;
  emscripten_fetch_t* fetch = nullptr;
  std::vector<std::string> header_store;  // keeps the header texts alive for the fetch
  std::vector<const char*> header_ptrs;
};

struct Finished {
  Http::Id id;
  HttpResult result;
};

// What the fetch callbacks reach: the transfers in flight and those finished since the last poll.
struct Transfers {
  Http::Id next_id = 1;
  std::map<Http::Id, std::unique_ptr<Transfer>> transfers;
  std::deque<Finished> finished;
};
Transfers* g_impl = nullptr;

void finish(emscripten_fetch_t* f, bool succeeded) {
  auto id = static_cast<Http::Id>(reinterpret_cast<std::uintptr_t>(f->userData));
  auto it = g_impl ? g_impl->transfers.find(id) : std::map<Http::Id, std::unique_ptr<Transfer>>::iterator{};
  if (!g_impl || it == g_impl->transfers.end()) {
    emscripten_fetch_close(f);
    return;
  }
  HttpResult r;
  Transfer& t = *it->second;
  r.status = f->status;
  // A status means the transfer completed (any code); none means the browser could not reach it.
  r.ok = f->status != 0;
  if (!r.ok) {
    r.code = 1;
    r.error = succeeded ? "sin respuesta" : (f->statusText[0] ? f->statusText : "no se pudo conectar");
  } else if (static_cast<std::size_t>(f->numBytes) > t.req.max_body && t.req.to_file.empty()) {
    r.ok = false;
    r.error = "respuesta demasiado grande";
  } else if (!t.req.to_file.empty() && t.req.max_file && static_cast<std::uint64_t>(f->numBytes) > t.req.max_file) {
    r.ok = false;
    r.error = "respuesta demasiado grande";
  } else if (!t.req.to_file.empty()) {
    std::string_view bytes(f->data, static_cast<std::size_t>(f->numBytes));
    if (!paths::write_atomic(t.req.to_file, bytes)) {
      r.ok = false;
      r.error = "no se pudo escribir " + t.req.to_file;
    }
  } else {
    r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
  }
  t.fetch = nullptr;
  emscripten_fetch_close(f);
  g_impl->finished.push_back({id, std::move(r)});
}

void on_success(emscripten_fetch_t* f) { finish(f, true); }
void on_error(emscripten_fetch_t* f) { finish(f, false); }
void on_progress(emscripten_fetch_t* f) {
  auto id = static_cast<Http::Id>(reinterpret_cast<std::uintptr_t>(f->userData));
  if (!g_impl) return;
  auto it = g_impl->transfers.find(id);
  if (it != g_impl->transfers.end() && it->second->req.on_progress)
    it->second->req.on_progress(f->dataOffset + f->numBytes);
}
}  // namespace

struct Http::Impl : Transfers {};

Http& Http::get() {
  static Http h;
  return h;
}

Http::Http() : impl_(new Impl) {
  g_impl = impl_;
  detail::g_started = true;
}

Http::~Http() {
  for (auto& [id, t] : impl_->transfers)
    if (t->fetch) emscripten_fetch_close(t->fetch);
  g_impl = nullptr;
  delete impl_;
  detail::g_started = false;
}

Http::Id Http::start(HttpRequest req, std::function<void(HttpResult)> done) {
  if (req.url.empty() || (req.url.rfind("http://", 0) != 0 && req.url.rfind("https://", 0) != 0)) return 0;
  auto t = std::make_unique<Transfer>();
  t->req = std::move(req);
  t->done = std::move(done);
  Id id = impl_->next_id++;
  t->id = id;

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", t->req.method.c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(t->req.timeout * 1000.0);
  attr.onsuccess = on_success;
  attr.onerror = on_error;
  if (t->req.on_progress) attr.onprogress = on_progress;
  attr.userData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  // Headers as alternating names and values, ended by a null.
  for (const auto& h : t->req.headers) {
    auto colon = h.find(':');
    if (colon == std::string::npos) continue;
    std::string value = h.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    t->header_store.push_back(h.substr(0, colon));
    t->header_store.push_back(value);
  }
  for (const auto& s : t->header_store) t->header_ptrs.push_back(s.c_str());
  t->header_ptrs.push_back(nullptr);
  attr.requestHeaders = t->header_ptrs.data();
  if (t->req.method != "GET") {
    attr.requestData = t->req.body.data();
    attr.requestDataSize = t->req.body.size();
  }
  Transfer* raw = t.get();
  impl_->transfers[id] = std::move(t);
  raw->fetch = emscripten_fetch(&attr, raw->req.url.c_str());
  if (!raw->fetch) {
    impl_->transfers.erase(id);
    return 0;
  }
  return id;
}

void Http::cancel(Id id) {
  auto it = impl_->transfers.find(id);
  if (it == impl_->transfers.end()) return;
  if (it->second->fetch) emscripten_fetch_close(it->second->fetch);  // aborts it; no callback follows
  impl_->transfers.erase(it);
}

std::size_t Http::active() const { return impl_->transfers.size(); }

void Http::poll() {
  while (!impl_->finished.empty()) {
    Finished f = std::move(impl_->finished.front());
    impl_->finished.pop_front();
    auto node = impl_->transfers.extract(f.id);
    if (node.empty()) continue;  // cancelled after it finished
    auto done = std::move(node.mapped()->done);
    node.mapped().reset();
    if (done) done(std::move(f.result));  // may start or cancel other transfers
  }
}

}  // namespace platform::net
