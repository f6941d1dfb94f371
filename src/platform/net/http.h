// HTTP client on libcurl's multi interface, polled by the frame loop (net.h).
//
// A request either completes once, through its callback or its awaiter, or is cancelled. Bodies
// are bounded; a larger body fails the transfer. Transfers never block the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/task.h"

namespace platform::net {

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::vector<std::string> headers;                // "Name: value"
  std::string body;                                // POST body
  double timeout = 10.0;                           // whole transfer, seconds; 0: no limit
  double idle_timeout = 0;                         // fails after this many seconds without a byte; 0: none
  std::size_t max_body = 8u << 20;                 // larger responses fail (ignored when streaming to a file)
  std::string to_file;                             // when set, the body is written there instead of kept
  std::uint64_t max_file = 0;                      // a streamed body larger than this fails; 0: no cap
  std::function<void(std::uint64_t)> on_progress;  // bytes received so far
};

struct HttpResult {
  bool ok = false;  // the transfer completed (any status code)
  long status = 0;  // HTTP status
  std::string body;
  std::string error;  // why the transfer failed
  int code = 0;         // the transport's own result code (0 when the transfer completed)
  bool started = true;  // false when the request could not even start
};

class Http {
 public:
  using Id = std::uint64_t;
  static Http& get();

  // Starts a transfer; 0 when it cannot even start (done is then not called).
  Id start(HttpRequest req, std::function<void(HttpResult)> done);
  void cancel(Id id);
  void poll();
  std::size_t active() const;

  ~Http();

 private:
  Http();
  struct Impl;
  Impl* impl_;
};

// Awaitable form: resumes with the result (ok false when the request could not start).
Task<HttpResult> http_request(HttpRequest req);
// POST of a JSON text with "Content-Type: application/json".
Task<HttpResult> http_post_json(std::string url, std::string json_text, double timeout = 10.0);

}  // namespace platform::net
