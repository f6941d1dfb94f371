#!/usr/bin/env python3
"""Serves the web build's folder on loopback with the types browsers need (application/wasm)."""
import argparse
import functools
import http.server


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def server(directory, port, host="127.0.0.1"):
    """A threaded server of directory on host:port (0 picks a free port); the caller runs it."""
    handler = functools.partial(Handler, directory=directory)
    return http.server.ThreadingHTTPServer((host, port), handler)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", default="build-web/web")
    ap.add_argument("--port", type=int, default=8080)
    a = ap.parse_args()
    s = server(a.dir, a.port)
    try:
        s.serve_forever()
    except KeyboardInterrupt:
        pass
