// Runs before the program in the page (web build).
//  - The address carries the user options: "index.html?--autoplay&--quit" runs with
//    "--autoplay --quit" (each part URI-decoded; "--puerto=7777" stays one option).
//  - The per-user folder is /datos, kept in the browser's IndexedDB: it is loaded before the
//    program starts and written back shortly after every change and when the page is hidden.
//  - The page learns when the first frame is drawn and how long each frame took (tests read them).
var Module = typeof Module !== 'undefined' ? Module : {};
(function() {
  var q = (typeof location !== 'undefined' && location.search) ? location.search.slice(1) : '';
  Module.arguments = q ? q.split('&').filter(function(s) { return s.length; }).map(function(s) {
    return decodeURIComponent(s.replace(/\+/g, ' '));
  }) : [];
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    ENV.LUMAREST_DATOS = '/datos';
    FS.mkdir('/datos');
    FS.mount(IDBFS, {}, '/datos');
    addRunDependency('datos');
    FS.syncfs(true, function(err) {
      if (err) console.warn('[web] no se pudo leer la carpeta del jugador: ' + err);
      removeRunDependency('datos');
    });
  });
  var pending = null, syncing = false, again = false;
  function sync() {
    pending = null;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err) console.warn('[web] no se pudo guardar la carpeta del jugador: ' + err);
      if (again) { again = false; sync(); }
    });
  }
  Module.lmrGuardar = function() { if (!pending) pending = setTimeout(sync, 300); };
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', function() { if (typeof FS !== 'undefined') sync(); });
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden' && typeof FS !== 'undefined') sync();
    });
  }
  Module.lmrCuadros = [];
  Module.lmrPrimerCuadro = function() {
    var ms = performance.now();
    window.lmrPrimerCuadroMs = ms;
    var c = document.getElementById('cargando');
    if (c) c.remove();
    console.log('[web] primer cuadro ' + ms.toFixed(0) + ' ms');
  };
  Module.lmrCuadro = function(ms) {
    if (Module.lmrCuadros.length < 100000) Module.lmrCuadros.push(ms);
  };
  Module.print = function(t) { console.log(t); };
  Module.printErr = function(t) { console.warn(t); };
  Module.onExit = function(code) { window.lmrSalida = code; console.log('[web] salida ' + code); };
})();
