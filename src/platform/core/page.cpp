// Callbacks handed to the page, by id: the page side calls back through detail::dispatch.
#include "platform/core/page.h"

#include <map>

namespace platform::page {

namespace {
std::map<int, Callback::Fn>& callbacks() {
  static std::map<int, Callback::Fn> m;
  return m;
}
int g_next = 1;
}  // namespace

Callback::Callback(Fn fn) : id_(g_next++) { callbacks()[id_] = std::move(fn); }
Callback::~Callback() { callbacks().erase(id_); }

bool detail::dispatch(int id, const std::vector<std::string>& args) {
  auto it = callbacks().find(id);
  if (it == callbacks().end()) return false;
  Callback::Fn fn = it->second;  // the callback may free its own Callback
  fn(args);
  return true;
}

}  // namespace platform::page
