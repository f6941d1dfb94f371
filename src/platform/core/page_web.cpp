// The page bridge of the web build: JavaScript through Emscripten.
#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/page.h"

namespace platform::page {

namespace {

// clang-format off
EM_JS(int, lmr_run_script, (const char* src), {
  try {
    (0, eval)(UTF8ToString(src));  // indirect eval: global scope
    return 1;
  } catch (e) {
    // A throwing script ends here as a 0; letting the exception go on would unwind through the C++
    // caller.
    console.error("[pagina] " + e);
    return 0;
  }
});

// The page function of a callback: its arguments go to the program as a JSON array of texts.
EM_JS(int, lmr_call_with_callback, (const char* name, int id), {
  var f = window[UTF8ToString(name)];
  if (typeof f !== "function") return 0;
  var cb = function() {
    // arguments is only array-like, so map is borrowed from Array. String() turns 7 into "7" and
    // null into "null", which leaves the program with texts alone.
    var args = Array.prototype.map.call(arguments, function(a) { return String(a); });
    var text = JSON.stringify(args);
    // Counts UTF-8 bytes, not characters, plus the closing zero: ["é"] is 5 characters but 6
    // bytes, so n is 7.
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    // The call is synchronous and the arguments are copied into strings on the other side, so the
    // buffer can be freed as soon as it returns.
    _lmr_page_dispatch(id, p);
    _free(p);
  };
  try {
    // The page may keep cb and call it much later. It holds the id, not a pointer, so a call after
    // the Callback is gone finds no entry. The 1 below says that f returned, not that cb ran.
    f(cb);
    return 1;
  } catch (e) {
    console.error("[pagina] " + e);
    return 0;
  }
});

EM_JS(int, lmr_download, (const char* name, const char* bytes, int size, const char* mime), {
  try {
    // slice copies the bytes out of the program's memory, so the blob stays intact when the caller
    // frees or reuses its buffer.
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: UTF8ToString(mime)});
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    // The link and its URL outlive the click for a second, to let the browser start on the blob
    // before the URL is revoked.
    setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
    return 1;
  } catch (e) {
    console.error("[pagina] " + e);
    return 0;
  }
});

// Returns a buffer from _malloc that the caller must free, even when the name is empty.
EM_JS(char*, lmr_host_name, (), {
  var h = (typeof location !== "undefined" && location.hostname) || "";
  var n = lengthBytesUTF8(h) + 1;
  var p = _malloc(n);
  stringToUTF8(h, p, n);
  return p;
});

EM_JS(int, lmr_mobile_browser, (), {
  var ua = (typeof navigator !== "undefined" && navigator.userAgent) || "";
  // iPadOS reports itself as a Mac: a Mac with a touch screen is an iPad.
  var ipad = /Macintosh/.test(ua) && navigator.maxTouchPoints > 1;
  return /Android|iPhone|iPad|iPod/i.test(ua) || ipad ? 1 : 0;
});

EM_JS(int, lmr_touch_screen, (), {
  return (typeof navigator !== "undefined" && navigator.maxTouchPoints > 0) ||
         (typeof window !== "undefined" && "ontouchstart" in window) ? 1 : 0;
});
// clang-format on

}  // namespace

bool available() { return true; }

bool run_script(const std::string& script) { return lmr_run_script(script.c_str()) == 1; }

bool call_with_callback(const std::string& function, const Callback& cb) {
  return lmr_call_with_callback(function.c_str(), cb.id()) == 1;
}

bool download(const std::string& file_name, std::string_view bytes, const std::string& mime) {
  // A string_view has no closing zero, so the size travels with the pointer; zeros inside the data
  // survive.
  return lmr_download(file_name.c_str(), bytes.data(), static_cast<int>(bytes.size()), mime.c_str()) == 1;
}

std::string host_name() {
  char* p = lmr_host_name();
  std::string h = p ? p : "";
  std::free(p);
  return h;
}

bool mobile_browser() { return lmr_mobile_browser() == 1; }
bool touch_screen() { return lmr_touch_screen() == 1; }

}  // namespace platform::page

// C linkage keeps the name that the script calls as _lmr_page_dispatch, and KEEPALIVE stops the
// linker from dropping a function that no C++ code calls.
extern "C" EMSCRIPTEN_KEEPALIVE void lmr_page_dispatch(int id, const char* json_args) {
  std::vector<std::string> args;
  // The last false turns parse exceptions off: bad text gives a value that is not an array, and
  // the callback then runs with no arguments.
  auto j = nlohmann::json::parse(json_args ? json_args : "[]", nullptr, false);
  if (j.is_array())
    for (auto& a : j)
      if (a.is_string()) args.push_back(a.get<std::string>());
  platform::page::detail::dispatch(id, args);
}
