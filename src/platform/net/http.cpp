/*
 * Runs HTTP transfers on one libcurl multi handle that the process shares. start() prepares a
 * heap-allocated Transfer and hands its easy handle to the multi; poll() drives the traffic,
 * during which on_data collects the body in memory or in a file. When curl reports a transfer as
 * finished, poll() builds the result, drops the transfer and then calls its callback. A cancelled
 * transfer just leaves the map, so its callback does not run.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace platform::net {

namespace detail {
namespace {
bool g_started = false;
}
// True only while the client object exists; asking does not create it, unlike Http::get().
bool http_started() {
  return g_started;
}
}  // namespace detail

namespace {

struct Transfer {
  Http::Id id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpRequest req;
  std::function<void(HttpResult)> done;
  std::string body;
  std::FILE* file = nullptr;
  std::uint64_t received = 0;
  bool too_big = false;

  // The easy handle must already be out of the multi handle here, so the other methods remove it
  // before they destroy a Transfer.
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (file) std::fclose(file);
    if (easy) curl_easy_cleanup(easy);
  }
};

// Any return value other than len makes curl fail the transfer; too_big lets poll() tell a size
// limit from a write error.
std::size_t on_data(char* ptr, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t len = size * n;
  t->received += len;
  if (t->file) {
    if (t->req.max_file && t->received > t->req.max_file) {
      t->too_big = true;
      return 0;
    }
    if (std::fwrite(ptr, 1, len, t->file) != len) return 0;
  } else {
    // A body of exactly max_body bytes still passes: with a limit of 10, 6 + 4 is kept and 6 + 5
    // aborts.
    if (t->body.size() + len > t->req.max_body) {
      t->too_big = true;
      return 0;  // aborts the transfer
    }
    t->body.append(ptr, len);
  }
  if (t->req.on_progress) t->req.on_progress(t->received);
  return len;
}

}  // namespace

struct Http::Impl {
  CURLM* multi = nullptr;
  Id next_id = 1;
  std::map<Id, std::unique_ptr<Transfer>> transfers;
};

Http& Http::get() {
  static Http h;
  return h;
}

Http::Http() : impl_(new Impl) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
  detail::g_started = true;
}

Http::~Http() {
  for (auto& [id, t] : impl_->transfers) curl_multi_remove_handle(impl_->multi, t->easy);
  impl_->transfers.clear();
  curl_multi_cleanup(impl_->multi);
  delete impl_;
  detail::g_started = false;
}

Http::Id Http::start(HttpRequest req, std::function<void(HttpResult)> done) {
  if (!impl_->multi || req.url.empty()) return 0;
  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  if (!t->easy) return 0;
  t->req = std::move(req);
  t->done = std::move(done);
  if (!t->req.to_file.empty()) {
    t->file = std::fopen(t->req.to_file.c_str(), "wb");
    // Returning early destroys t, which releases whatever it had acquired so far.
    if (!t->file) return 0;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->req.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Redirects are not followed: a 302 reaches the caller as a completed result with that status.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->req.timeout * 1000.0));
  // Without an overall limit, a transfer that watches for stalls also gives up connecting after
  // that long (0 leaves curl's own connect limit).
  double conexion = t->req.timeout > 0 ? t->req.timeout : t->req.idle_timeout;
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(conexion * 1000.0));
  if (t->req.idle_timeout > 0) {
    // Less than one byte a second for that long: the transfer has stalled.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds to whole seconds, at least 1, because 0 would turn the check off: 2.5 gives 3 and 0.2
    // gives 1.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(t->req.idle_timeout + 0.5)));
  }
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_USERAGENT, "lumarest");
  for (auto& h : t->req.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  if (t->req.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying the text, so the body has to stay in the Transfer
    // until the end.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->req.body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->req.body.size()));
  } else if (t->req.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->req.method.c_str());
  }
  if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) return 0;
  Id id = impl_->next_id++;
  t->id = id;
  impl_->transfers[id] = std::move(t);
  return id;
}

void Http::cancel(Id id) {
  auto it = impl_->transfers.find(id);
  if (it == impl_->transfers.end()) return;
  curl_multi_remove_handle(impl_->multi, it->second->easy);
  impl_->transfers.erase(it);
}

std::size_t Http::active() const {
  return impl_->transfers.size();
}

void Http::poll() {
  if (impl_->transfers.empty()) return;
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(impl_->multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer* raw = nullptr;
    for (auto& [id, t] : impl_->transfers)
      if (t->easy == m->easy_handle) raw = t.get();
    if (!raw) continue;
    HttpResult r;
    // Copied now because m is no longer valid once the handle is removed.
    CURLcode code = m->data.result;
    r.code = static_cast<int>(code);
    curl_multi_remove_handle(impl_->multi, raw->easy);
    if (code == CURLE_OK) {
      r.ok = true;
      curl_easy_getinfo(raw->easy, CURLINFO_RESPONSE_CODE, &r.status);
      r.body = std::move(raw->body);
    } else {
      r.error = raw->too_big ? "respuesta demasiado grande" : curl_easy_strerror(code);
    }
    // Closing flushes the file before the callback can read it; the null keeps the destructor from
    // closing it twice.
    if (raw->file) {
      std::fclose(raw->file);
      raw->file = nullptr;
    }
    // Taken out of the map and destroyed before the callback, so raw dangles from here on and
    // cancelling this id inside the callback does nothing.
    auto node = impl_->transfers.extract(raw->id);
    auto done = std::move(node.mapped()->done);
    node.mapped().reset();
    if (done) done(std::move(r));  // may start or cancel other transfers
  }
}

}  // namespace platform::net
