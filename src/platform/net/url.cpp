// Addresses of the network layer, shared by the desktop and the web build.
#include <arpa/inet.h>
#ifndef __EMSCRIPTEN__
#include <ifaddrs.h>
#include <netinet/in.h>
#endif

#include <algorithm>
#include <cstring>

#include "platform/net/websocket.h"

namespace platform::net {

std::optional<ParsedUrl> parse_url(const std::string& url) {
  ParsedUrl p;
  std::string rest;
  auto starts = [&](const char* pre) { return url.rfind(pre, 0) == 0; };
  if (starts("ws://")) {
    rest = url.substr(5);
  } else if (starts("wss://")) {
    p.tls = true;
    rest = url.substr(6);
  } else if (starts("http://")) {
    rest = url.substr(7);
  } else if (starts("https://")) {
    p.tls = true;
    rest = url.substr(8);
  } else {
    return std::nullopt;
  }
  p.port = p.tls ? 443 : 80;
  auto slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  // With neither '/' nor '?' the target keeps the default that ParsedUrl gives it.
  if (slash != std::string::npos) p.target = rest[slash] == '/' ? rest.substr(slash) : "/" + rest.substr(slash);
  if (authority.find('@') != std::string::npos) return std::nullopt;
  std::string port_text;
  // An IPv6 literal has colons of its own, so brackets mark where it ends. They are dropped from
  // the host here, and ClientImpl::on_tls puts them back for the handshake.
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    p.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      port_text = authority.substr(close + 2);
    }
  } else {
    auto colon = authority.find(':');
    p.host = authority.substr(0, colon);
    if (colon != std::string::npos) port_text = authority.substr(colon + 1);
  }
  if (p.host.empty()) return std::nullopt;
  // The cast matters where char is signed: bytes from 0x80 up would turn negative and be refused
  // as control characters.
  for (char c : p.host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return std::nullopt;
  if (!port_text.empty()) {
    // Five digits give at most 99999, so v cannot overflow before the range check.
    if (port_text.size() > 5) return std::nullopt;
    unsigned long v = 0;
    for (char c : port_text) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v == 0 || v > 65535) return std::nullopt;
    p.port = static_cast<std::uint16_t>(v);
  }
  return p;
}

bool is_loopback_host(const std::string& host) {
  if (host == "localhost") return true;
  unsigned char a[16];
  if (inet_pton(AF_INET, host.c_str(), a) == 1) return a[0] == 127;
  static const unsigned char one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return inet_pton(AF_INET6, host.c_str(), a) == 1 && std::memcmp(a, one, 16) == 0;
}

// Loopback addresses are listed too; the web build, or a failed query, gives an empty list.
std::vector<std::string> local_addresses() {
  std::vector<std::string> out;
#ifndef __EMSCRIPTEN__
  ifaddrs* lista = nullptr;
  if (getifaddrs(&lista) != 0) return out;
  for (ifaddrs* i = lista; i; i = i->ifa_next) {
    // An interface may come without an address.
    if (!i->ifa_addr) continue;
    char texto[INET6_ADDRSTRLEN] = {};
    int fam = i->ifa_addr->sa_family;
    const void* a = nullptr;
    if (fam == AF_INET) a = &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr;
    if (fam == AF_INET6) a = &reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr;
    if (!a || !inet_ntop(fam, a, texto, sizeof texto)) continue;
    // An address present on several interfaces is listed once, where first seen.
    if (std::find(out.begin(), out.end(), texto) == out.end()) out.emplace_back(texto);
  }
  freeifaddrs(lista);
#endif
  return out;
}

}  // namespace platform::net
