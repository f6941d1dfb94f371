// The page around the web build: scripts run in it, page functions that call back into the
// program, downloads, and what the browser tells of the device. Outside the web build there is
// no page: every call does nothing and answers false or empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::page {

// Whether there is a page (the web build).
bool available();

// Runs a script at the page's global scope. False when it throws (logged) or without a page.
bool run_script(const std::string& script);

// A function of the page that calls the program with its arguments, each turned into text. It is
// valid while this object lives; called later, it does nothing.
class Callback {
 public:
  using Fn = std::function<void(const std::vector<std::string>& args)>;
  explicit Callback(Fn fn);
  ~Callback();
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  int id() const { return id_; }

 private:
  int id_;
};

// Calls the page's global function `function` with the callback as its one argument. False when
// the page has no such function, it throws, or without a page.
bool call_with_callback(const std::string& function, const Callback& callback);

// Hands bytes to the browser as a download with that file name and MIME type.
bool download(const std::string& file_name, std::string_view bytes, const std::string& mime);

// The page's host name as the browser reports it ("" when none or without a page).
std::string host_name();
// The browser runs on Android or iOS.
bool mobile_browser();
// The device has a touch screen.
bool touch_screen();

namespace detail {
// Runs the callback of that id with its arguments (the page side calls it); false when gone.
bool dispatch(int id, const std::vector<std::string>& args);
}  // namespace detail

}  // namespace platform::page
