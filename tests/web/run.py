#!/usr/bin/env python3
"""Browser tests of the web build: the pages of build-web/web served on loopback, headless
Chromium driven over the DevTools protocol (python3-websockets), console lines read, screenshots
sampled. Every server runs on a port chosen free at run time and stops with the test.

    /usr/bin/python3 tests/web/run.py [--web build-web/web] [--desktop build]

Prints one line per test, the figures as "key: value" lines (wasm_mb, page_load_ms, frame_p99_ms),
and a closing "N passed, N failed" line; exits non-zero when a test failed.
"""
import argparse
import asyncio
import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import websockets

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import serve  # noqa: E402

CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                  "--autoplay-policy=no-user-gesture-required", "--window-size=1280,720", "--no-first-run",
                  "--no-default-browser-check", "--disable-extensions", "--mute-audio"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def png_pixels(data):
    """Decodes an 8-bit RGB or RGBA PNG (what Chromium's screenshots are): (width, height, rows)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), "unexpected PNG format"
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


class Browser:
    """One headless Chromium with one page, spoken to over the DevTools protocol."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="lmr_chromium_")
        self.proc = subprocess.Popen(
            ["chromium", *CHROMIUM_FLAGS, "--remote-debugging-port=0", f"--user-data-dir={self.profile}",
             "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.url = None
        deadline = time.time() + 30
        while time.time() < deadline and self.url is None:
            line = self.proc.stderr.readline()
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                self.url = m.group(1)
        if not self.url:
            raise RuntimeError("Chromium did not open its DevTools port")
        threading.Thread(target=lambda: self.proc.stderr.read(), daemon=True).start()
        self.console, self.next_id, self.waiting, self.session = [], 0, {}, None

    async def open(self):
        self.ws = await websockets.connect(self.url, max_size=64 << 20)
        self.reader = asyncio.ensure_future(self._read())
        target = await self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        att = await self.call("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                              session=False)
        self.session = att["sessionId"]
        await self.call("Runtime.enable")
        await self.call("Page.enable")
        await self.call("Log.enable")  # the browser's own messages: WebGL errors among them
        await self.call("Emulation.setDeviceMetricsOverride",
                        {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})

    async def _read(self):
        async for text in self.ws:
            m = json.loads(text)
            if "id" in m and m["id"] in self.waiting:
                self.waiting.pop(m["id"]).set_result(m)
            elif m.get("method") == "Runtime.consoleAPICalled":
                args = m["params"]["args"]
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif m.get("method") == "Log.entryAdded":
                self.console.append("NAVEGADOR " + m["params"]["entry"].get("text", ""))
            elif m.get("method") == "Runtime.exceptionThrown":
                d = m["params"]["exceptionDetails"]
                self.console.append("EXCEPCION " + d.get("exception", {}).get("description", d.get("text", "")))

    async def call(self, method, params=None, session=True, timeout=60):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        fut = asyncio.get_event_loop().create_future()
        self.waiting[self.next_id] = fut
        await self.ws.send(json.dumps(msg))
        reply = await asyncio.wait_for(fut, timeout)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    async def navigate(self, url):
        self.console.clear()
        await self.call("Page.navigate", {"url": url})

    async def wait_line(self, pattern, seconds):
        """Waits in real time for a console line matching pattern; returns it or None."""
        deadline = time.time() + seconds
        rx = re.compile(pattern)
        while time.time() < deadline:
            for line in self.console:
                if rx.search(line):
                    return line
            await asyncio.sleep(0.1)
        return None

    async def evaluate(self, expr):
        r = await self.call("Runtime.evaluate", {"expression": expr, "returnByValue": True})
        return r.get("result", {}).get("value")

    async def screenshot(self):
        r = await self.call("Page.captureScreenshot", {"format": "png"})
        return base64.b64decode(r["data"])

    async def close(self):
        try:
            await self.ws.close()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def p99(values):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * 0.99))] if v else 0.0


class Suite:
    def __init__(self, args):
        self.args, self.passed, self.failed, self.figures = args, 0, 0, {}

    def check(self, name, ok, detail=""):
        print(f"[{'ok' if ok else 'FALLO'}] {name}" + ("" if ok else f": {detail}"), flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1

    async def platform_page(self, b, base):
        """The platform's own page: WebGL 2 drawing, shaders, text, folder, page bridge, fetch, WebSocket."""

        async def echo(ws):
            async for m in ws:
                await ws.send(m)

        ws_port = free_port()
        async with websockets.serve(echo, "127.0.0.1", ws_port):
            url = f"{base}/prueba.html?--http={base}/prueba.html&--eco=ws://127.0.0.1:{ws_port}"
            await b.navigate(url)
            fin = await b.wait_line(r"PRUEBA WEB FIN|FALLO|EXCEPCION|Aborted", 60)
            lines = [l for l in b.console if "PRUEBA WEB" in l or "EXCEPCION" in l or "Aborted" in l]
            self.check("prueba: the page runs every check to its end", fin and "FIN" in fin, "\n".join(b.console[-15:]))
            for what in ("webgl2", "datos", "carpeta", "pagina", "puente", "http", "websocket"):
                ok = any(f"PRUEBA WEB: {what} ok" in l for l in lines)
                self.check(f"prueba: {what}", ok, "\n".join(lines))
            load = await b.evaluate("window.lmrPrimerCuadroMs || 0")
            frames = await b.evaluate("Module.lmrCuadros || []")
            self.figures["page_load_ms"] = round(load)
            self.figures["frame_p99_ms_prueba"] = round(p99(frames), 2)
            gl_errors = [l for l in b.console if "GL_INVALID" in l or "WebGL:" in l]
            self.check("prueba: WebGL reports no error", not gl_errors, "\n".join(gl_errors[:5]))
            shot = await b.screenshot()
            with open(os.path.join(self.args.out, "prueba.png"), "wb") as f:
                f.write(shot)
            w, h, rows = png_pixels(shot)
            at = lambda fx, fy: rows[int(h * fy)][int(w * fx)]
            gold, blue, box = at(0.25, 0.25), at(0.08, 0.95), at(0.25, 0.75)
            self.check("prueba: the gold quadrant is drawn", gold[0] > 200 and gold[1] > 170 and gold[2] < 140, gold)
            self.check("prueba: the blue quadrant is drawn", blue[2] > 180 and blue[0] < 90, blue)
            self.check("prueba: the 3D view draws its lit box over the quadrant",
                       box[0] > 90 and box[0] > box[1] * 2 and box[0] > box[2] * 2, box)
            # shaders/anillo at rest: a ring of radius 0.3 crossing the quadrant's middle row twice.
            row = rows[int(h * 0.25)][int(w * 0.5):]
            lit = [x for x, p in enumerate(row) if sum(p) > 200]
            self.check("prueba: the shader of shaders/ draws with its rest values",
                       lit and lit[0] > len(row) * 0.05 and lit[-1] - lit[0] > len(row) * 0.4, lit[:3] + lit[-3:])
            text = [rows[y][x] for y in range(int(h * 0.75), h - 5, 2) for x in range(int(w * 0.55), w - 5, 3)]
            self.check("prueba: text is drawn", any(sum(p) > 300 for p in text), "no light pixel in the text corner")
            # The user folder lives in IndexedDB: a second visit finds what the first one wrote.
            await asyncio.sleep(1.0)
            await b.navigate(url)
            again = await b.wait_line(r"carpeta previa", 60)
            self.check("prueba: the user folder survives a reload", again and again.endswith("visto"), again)

    async def autoplay(self, b, base):
        """The client's autoplay match (two computer seats on the match table) to its end line."""
        await b.navigate(f"{base}/index.html?--autoplay")
        first = await b.wait_line(r"primer cuadro|EXCEPCION|Aborted", 90)
        self.check("autoplay: the client starts and draws", first and "primer cuadro" in first,
                   "\n".join(b.console[-15:]))
        if not first or "primer cuadro" not in first:
            return
        self.figures["page_load_ms"] = round(await b.evaluate("window.lmrPrimerCuadroMs || 0"))
        await asyncio.sleep(6)
        shot = await b.screenshot()
        with open(os.path.join(self.args.out, "autoplay.png"), "wb") as f:
            f.write(shot)
        w, h, rows = png_pixels(shot)
        # Mid-match the table shows its cloth, cards and panels: many colours, little black.
        grid = [rows[int(h * (y + 0.5) / 24)][int(w * (x + 0.5) / 32)] for y in range(24) for x in range(32)]
        colours = len({(r // 16, g // 16, b_ // 16) for r, g, b_ in grid})
        dark = sum(1 for p in grid if sum(p) < 24) / len(grid)
        self.check("autoplay: the table is drawn mid-match", colours >= 12 and dark < 0.5,
                   f"{colours} colours, {dark:.0%} black")
        fin = await b.wait_line(r"AUTOPLAY FIN|EXCEPCION|Aborted", self.args.match_seconds)
        self.check("autoplay: the match plays to its end", fin and "AUTOPLAY FIN" in fin,
                   fin or "no end within the time limit; last lines:\n" + "\n".join(b.console[-10:]))
        gl_errors = [l for l in b.console if "GL_INVALID" in l or "WebGL:" in l]
        self.check("autoplay: WebGL reports no error", not gl_errors, "\n".join(gl_errors[:5]))
        frames = await b.evaluate("Module.lmrCuadros || []")
        self.figures["frame_p99_ms"] = round(p99(frames), 2)
        self.figures["frames"] = len(frames)

    def _game_server(self):
        """The desktop game server on a free loopback port with its bot at once, its lines kept in
        a list; (process, port, lines, data folder), or None when the desktop build is missing."""
        exe = os.path.join(os.path.abspath(self.args.desktop), "lumarest")
        if not os.path.exists(exe):
            self.check("servidor: the desktop build has the game server", False, exe + " is missing")
            return None
        port = free_port()
        data = tempfile.mkdtemp(prefix="lmr_servidor_web_")
        env = dict(os.environ, LUMAREST_DATOS=data, LUMAREST_RECURSOS=ROOT)
        srv = subprocess.Popen([exe, "--servidor", "--puerto", str(port), "--espera-bot", "0"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = []
        threading.Thread(target=lambda: [lines.append(l.rstrip()) for l in srv.stdout], daemon=True).start()
        return srv, port, lines, data

    async def _server_up(self, port):
        deadline = time.time() + 30
        while time.time() < deadline:
            with socket.socket() as s:
                if s.connect_ex(("127.0.0.1", port)) == 0:
                    return
            await asyncio.sleep(0.2)

    @staticmethod
    def _stop(srv, data):
        srv.terminate()
        try:
            srv.wait(10)
        except subprocess.TimeoutExpired:
            srv.kill()
        shutil.rmtree(data, ignore_errors=True)

    async def server_match(self, b, base):
        """The page's WebSocket against the real game server (desktop build) on loopback: a quick
        match against a bot, every request answered by the page, to the room's "fin"."""
        started = self._game_server()
        if not started:
            return
        srv, port, _, data = started
        try:
            await self._server_up(port)
            await b.navigate(f"{base}/prueba.html?--servidor-red=ws://127.0.0.1:{port}")
            fin = await b.wait_line(r"PRUEBA WEB: servidor (ok|FALLO)|EXCEPCION|Aborted", self.args.match_seconds)
            self.check("servidor: a quick match against a bot plays to its end", fin and "servidor ok" in fin,
                       fin or "\n".join(b.console[-10:]))
            got = [l for l in b.console if "servidor inicio" in l or "servidor fin" in l]
            if got:
                print("   " + " / ".join(got), flush=True)
        finally:
            self._stop(srv, data)

    async def client_online(self, b, base):
        """The client itself online: its main menu's JUGAR searches our game server (the address
        the client takes from LUMAREST_SERVIDOR, as desktop tests give it), the server pairs it with
        its bot, and the match table is drawn in the page."""
        started = self._game_server()
        if not started:
            return
        srv, port, lines, data = started
        # The page's own Module gets one more step before the program starts: the server's address.
        script = await b.call("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "(function(){var m;Object.defineProperty(window,'Module',{configurable:true,"
            "get:function(){return m;},set:function(v){if(v&&!v.lmrServidor){v.lmrServidor=1;"
            "(v.preRun=v.preRun||[]).push(function(){ENV.LUMAREST_SERVIDOR='ws://127.0.0.1:%d';});}m=v;}});})();"
            % port)})
        seen = lambda word: next((l for l in lines if word in l), None)

        async def click(x, y):
            for kind in ("mousePressed", "mouseReleased"):
                await b.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                          "clickCount": 1})

        # The whole table with its hand fits a full-HD page; the points below are of that size.
        await b.call("Emulation.setDeviceMetricsOverride",
                     {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})

        try:
            await self._server_up(port)
            await b.navigate(f"{base}/index.html")
            first = await b.wait_line(r"\[menú\] primer cuadro|EXCEPCION|Aborted", 90)
            if not first or "primer cuadro" not in first:
                self.check("online: the client opens its menu", False, "\n".join(b.console[-15:]))
                return
            await asyncio.sleep(2)
            await click(1598, 945)  # JUGAR, the quick match
            deadline = time.time() + 60
            while time.time() < deadline and not seen("empieza"):
                await asyncio.sleep(0.2)
            self.check("online: JUGAR pairs the client with the server's bot",
                       seen("Emparejados") and "rival del juego" in seen("Emparejados") and seen("empieza"),
                       "\n".join(lines[-5:]))
            if not seen("empieza"):
                return
            # The table with both seats, the hand and the draw's choice, sampled once the match is on.
            await asyncio.sleep(10)
            shot = await b.screenshot()
            with open(os.path.join(self.args.out, "online.png"), "wb") as f:
                f.write(shot)
            w, h, rows = png_pixels(shot)
            grid = [rows[int(h * (y + 0.5) / 24)][int(w * (x + 0.5) / 32)] for y in range(24) for x in range(32)]
            colours = len({(r // 16, g // 16, b_ // 16) for r, g, b_ in grid})
            self.check("online: the table is drawn during the match", colours >= 12, f"{colours} colours")
            self.check("online: the room stays open while the client plays", not seen("terminada"),
                       seen("terminada"))
            gl_errors = [l for l in b.console if "GL_INVALID" in l or "WebGL:" in l]
            self.check("online: WebGL reports no error", not gl_errors, "\n".join(gl_errors[:5]))
        finally:
            await b.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})
            await b.call("Emulation.setDeviceMetricsOverride",
                         {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
            self._stop(srv, data)

    async def run(self):
        web = os.path.abspath(self.args.web)
        client = os.path.join(web, "index.wasm")
        if os.path.exists(client):
            self.figures["wasm_mb"] = round(os.path.getsize(client) / 1e6, 2)
        httpd = serve.server(web, 0)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        base = f"http://127.0.0.1:{httpd.server_address[1]}"
        b = Browser()
        try:
            await b.open()
            await self.platform_page(b, base)
            await self.autoplay(b, base)
            await self.server_match(b, base)
            await self.client_online(b, base)
        finally:
            await b.close()
            httpd.shutdown()
        for k, v in self.figures.items():
            print(f"{k}: {v}")
        print(f"{self.passed} passed, {self.failed} failed")
        return self.failed == 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", default=os.path.join(ROOT, "build-web", "web"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build"))
    ap.add_argument("--match-seconds", type=int, default=600, help="time limit of one match")
    ap.add_argument("--out", default=os.path.join(ROOT, "build-web"), help="where screenshots are saved")
    ok = asyncio.run(Suite(ap.parse_args()).run())
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
