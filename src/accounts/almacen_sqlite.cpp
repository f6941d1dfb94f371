// SQLite store of the accounts service: one database file, WAL journal, prepared statements kept
// per query text.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <unordered_map>

#include "accounts/almacen.h"
#include "platform/core/log.h"

namespace cuentas {
namespace {

// Schema versions in order; each entry is applied once inside one transaction.
const char* const MIGRACIONES[] = {
    R"SQL(
CREATE TABLE cuentas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  nombre_clave TEXT NOT NULL UNIQUE,
  correo TEXT UNIQUE,
  correo_verificado INTEGER NOT NULL DEFAULT 0,
  clave_hash TEXT NOT NULL DEFAULT '',
  creada INTEGER NOT NULL,
  codigo_amigo TEXT NOT NULL UNIQUE,
  referido_por INTEGER NOT NULL DEFAULT 0,
  partidas INTEGER NOT NULL DEFAULT 0,
  premiado INTEGER NOT NULL DEFAULT 0,
  sobres_lanzamiento INTEGER NOT NULL DEFAULT 0,
  sobres_alianza INTEGER NOT NULL DEFAULT 0,
  ultima INTEGER NOT NULL DEFAULT 0,
  google_id TEXT UNIQUE,
  discord_id TEXT UNIQUE
);
CREATE INDEX cuentas_referido ON cuentas(referido_por);
CREATE TABLE sesiones (digest TEXT PRIMARY KEY, cuenta_id INTEGER NOT NULL, creada INTEGER NOT NULL);
CREATE INDEX sesiones_cuenta ON sesiones(cuenta_id);
CREATE TABLE perfiles (cuenta_id INTEGER PRIMARY KEY, rev INTEGER NOT NULL, datos TEXT NOT NULL,
  actualizado INTEGER NOT NULL);
CREATE TABLE buzon (id INTEGER PRIMARY KEY AUTOINCREMENT, cuenta_id INTEGER NOT NULL, premio TEXT NOT NULL,
  motivo TEXT NOT NULL, texto TEXT NOT NULL, creado INTEGER NOT NULL, entregado INTEGER NOT NULL DEFAULT 0);
CREATE INDEX buzon_cuenta ON buzon(cuenta_id, entregado);
CREATE TABLE codigos (codigo TEXT PRIMARY KEY, premios TEXT NOT NULL, usos_max INTEGER NOT NULL,
  usos INTEGER NOT NULL DEFAULT 0, hasta INTEGER NOT NULL DEFAULT 0);
CREATE TABLE canjes (codigo TEXT NOT NULL, cuenta_id INTEGER NOT NULL, fecha INTEGER NOT NULL,
  PRIMARY KEY (codigo, cuenta_id));
CREATE TABLE fichas (digest TEXT PRIMARY KEY, tipo TEXT NOT NULL, cuenta_id INTEGER NOT NULL,
  expira INTEGER NOT NULL, dato TEXT NOT NULL);
CREATE TABLE correos (id INTEGER PRIMARY KEY AUTOINCREMENT, para TEXT NOT NULL, asunto TEXT NOT NULL,
  cuerpo TEXT NOT NULL, creado INTEGER NOT NULL, enviado INTEGER NOT NULL DEFAULT 0);
CREATE TABLE oauth (digest TEXT PRIMARY KEY, nonce TEXT NOT NULL UNIQUE, proveedor TEXT NOT NULL,
  vincular INTEGER NOT NULL, creado INTEGER NOT NULL, estado TEXT NOT NULL, resultado INTEGER NOT NULL,
  msg TEXT NOT NULL);
CREATE TABLE solicitudes (de INTEGER NOT NULL, para INTEGER NOT NULL, creada INTEGER NOT NULL,
  PRIMARY KEY (de, para));
CREATE INDEX solicitudes_para ON solicitudes(para);
CREATE TABLE amistades (a INTEGER NOT NULL, b INTEGER NOT NULL, desde INTEGER NOT NULL, PRIMARY KEY (a, b));
CREATE INDEX amistades_b ON amistades(b);
CREATE TABLE premios_referidor (referidor INTEGER NOT NULL, referido INTEGER NOT NULL, fecha INTEGER NOT NULL);
CREATE INDEX premios_referidor_i ON premios_referidor(referidor, fecha);
CREATE TABLE hitos (cuenta_id INTEGER NOT NULL, cual TEXT NOT NULL, fecha INTEGER NOT NULL,
  PRIMARY KEY (cuenta_id, cual));
CREATE TABLE torneos (inicio INTEGER PRIMARY KEY, fin INTEGER NOT NULL, adalid TEXT NOT NULL,
  nombre_adalid TEXT NOT NULL, fechas TEXT NOT NULL, cerrado INTEGER NOT NULL DEFAULT 0,
  podio TEXT NOT NULL DEFAULT '[]');
CREATE TABLE reto_jugadores (inicio INTEGER NOT NULL, cuenta_id INTEGER NOT NULL, puntos INTEGER NOT NULL,
  victorias INTEGER NOT NULL, racha INTEGER NOT NULL, orden INTEGER NOT NULL, PRIMARY KEY (inicio, cuenta_id));
CREATE TABLE reto_bloques (inicio INTEGER NOT NULL, bloque INTEGER NOT NULL, cuenta_id INTEGER NOT NULL,
  letras TEXT NOT NULL, PRIMARY KEY (inicio, bloque, cuenta_id));
CREATE TABLE origenes (cuenta_id INTEGER NOT NULL, carta TEXT NOT NULL, lugar TEXT NOT NULL,
  PRIMARY KEY (cuenta_id, carta));
)SQL",
};

// One run of a prepared statement: bind by chained calls, then step with fila() or hacer(). The
// statement belongs to the store and is shared by query text, so two live objects for the same
// text would reset each other; finish one before asking for the next.
class Consulta {
 public:
  // `fallo` receives the result code of a step that fails.
  Consulta(sqlite3_stmt* s, int* fallo) : s_(s), fallo_(fallo) { sqlite3_reset(s_), sqlite3_clear_bindings(s_); }
  // Resetting ends the read. A SELECT left standing on its first row would otherwise keep its read
  // transaction open after the method returned.
  ~Consulta() {
    if (s_) sqlite3_reset(s_);
  }
  // Parameters are numbered from 1 in call order, so the chain of calls must follow the order of
  // the placeholders in the SQL.
  Consulta& operator()(std::int64_t v) {
    sqlite3_bind_int64(s_, ++i_, v);
    return *this;
  }
  Consulta& operator()(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may be gone by the
    // time the statement is stepped.
    sqlite3_bind_text(s_, ++i_, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Text that is stored as NULL when empty (optional unique columns).
  Consulta& nulo_si_vacio(const std::string& v) {
    // A UNIQUE column accepts many NULLs but only one empty string: without this, the second
    // account with no e-mail would be refused.
    if (v.empty()) {
      sqlite3_bind_null(s_, ++i_);
      return *this;
    }
    return (*this)(v);
  }
  // False means either no more rows or a failed step; only the code left in `*fallo_` tells them
  // apart.
  bool fila() {
    int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) *fallo_ = rc;
    return rc == SQLITE_ROW;
  }
  // Runs a statement without rows; false on a constraint or any other failure.
  bool hacer() {
    // Success says the statement ran, not that it touched a row: an UPDATE matching nothing also
    // returns true. Callers that need a match look at sqlite3_changes.
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    *fallo_ = rc;
    return false;
  }
  // Columns count from 0, unlike parameters, and can be read only while the statement stands on a
  // row.
  std::int64_t i(int c) const { return sqlite3_column_int64(s_, c); }
  // NULL reads back as an empty string, the reverse of nulo_si_vacio. The byte count is used
  // rather than the terminator, so text containing a zero byte keeps its full length.
  std::string t(int c) const {
    const unsigned char* p = sqlite3_column_text(s_, c);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(s_, c))) : std::string();
  }

 private:
  sqlite3_stmt* s_;
  // Points at the store's fallo_, so the store must outlive the query.
  int* fallo_;
  int i_ = 0;
};

// leer_cuenta reads these by position. A new column goes at the end of this list and gets the next
// index there.
const char* const COLS_CUENTA =
    "id, nombre, nombre_clave, correo, correo_verificado, clave_hash, creada, codigo_amigo, referido_por, "
    "partidas, premiado, sobres_lanzamiento, sobres_alianza, ultima, google_id, discord_id";

// The query must be standing on a row selected with COLS_CUENTA; index 14, for instance, is
// google_id.
CuentaFila leer_cuenta(const Consulta& q) {
  CuentaFila c;
  c.id = q.i(0);
  c.nombre = q.t(1);
  c.nombre_clave = q.t(2);
  c.correo = q.t(3);
  c.correo_verificado = q.i(4) != 0;
  c.clave_hash = q.t(5);
  c.creada = q.i(6);
  c.codigo_amigo = q.t(7);
  c.referido_por = q.i(8);
  c.partidas = q.i(9);
  c.premiado = q.i(10) != 0;
  c.sobres_lanzamiento = q.i(11);
  c.sobres_alianza = q.i(12);
  c.ultima = q.i(13);
  c.google_id = q.t(14);
  c.discord_id = q.t(15);
  return c;
}

// Relies on the column order that buzon_pendiente and buzon_item both spell out in their SELECT.
BuzonFila leer_buzon(const Consulta& q) {
  BuzonFila b;
  b.id = q.i(0);
  b.cuenta_id = q.i(1);
  b.premio = q.t(2);
  b.motivo = q.t(3);
  b.texto = q.t(4);
  b.creado = q.i(5);
  b.entregado = q.i(6) != 0;
  return b;
}

// Both sign-in lookups, by digest and by nonce, select the columns in this order.
OauthFila leer_oauth(const Consulta& q) {
  OauthFila o;
  o.digest = q.t(0);
  o.nonce = q.t(1);
  o.proveedor = q.t(2);
  o.vincular = q.i(3);
  o.creado = q.i(4);
  o.estado = q.t(5);
  o.resultado = q.i(6);
  o.msg = q.t(7);
  return o;
}

// The order is shared by torneos_por_cerrar and ultimo_cerrado; change the three together.
TorneoFila leer_torneo(const Consulta& q) {
  TorneoFila t;
  t.inicio = q.i(0);
  t.fin = q.i(1);
  t.adalid = q.t(2);
  t.nombre_adalid = q.t(3);
  t.fechas = q.t(4);
  t.cerrado = q.i(5) != 0;
  t.podio = q.t(6);
  return t;
}

// Owns the connection, its prepared statements and three in-memory maps of sessions, accounts and
// saves. Nothing here locks, so one thread at a time may use it. A method that changes a
// remembered row must also drop or update its map entry, or later reads would keep answering with
// the old value.
class AlmacenSqlite final : public Almacen {
 public:
  explicit AlmacenSqlite(sqlite3* db) : db_(db) {}
  ~AlmacenSqlite() override {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalised
    // ones.
    for (auto& [_, s] : stmts_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  // Has to succeed before other methods are used, since they prepare queries against the tables it
  // creates.
  bool migrar() {
    // The journal mode can't change inside a transaction, so it is set before the migrations open
    // theirs.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    exec("CREATE TABLE IF NOT EXISTS esquema (version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
      // The inner scope resets this SELECT before the migrations begin.
      Consulta q = sql("SELECT version FROM esquema");
      // No row means a new database: it is recorded as version 0, so the migrations run from the
      // first entry.
      if (q.fila())
        version = q.i(0);
      else if (!exec("INSERT INTO esquema (version) VALUES (0)"))
        return false;
    }
    // With one entry the total is 1: a new file at version 0 runs entry 0 and stores 1, and the
    // next opening runs nothing. Schema changes are therefore appended as new entries; editing an
    // applied one would not reach existing databases.
    const std::int64_t total = std::int64_t(std::size(MIGRACIONES));
    for (std::int64_t v = version; v < total; ++v) {
      // The script and the new version number commit together, so a crash can't leave tables
      // created under the old number, which would make the next opening fail on creating them
      // again.
      bool ok = transaccion(
          [&] { return exec(MIGRACIONES[v]) && exec("UPDATE esquema SET version = " + std::to_string(v + 1)); });
      if (!ok) {
        platform::log("[cuentas] ", "No se pudo migrar la base de datos a la versión " + std::to_string(v + 1) + ".");
        return false;
      }
    }
    return true;
  }

  // Keeps the changes only when fn returns true and the commit succeeds; otherwise they are rolled
  // back and the remembered rows dropped.
  bool transaccion(const std::function<bool()>& fn) override {
    // An inner false undoes nothing by itself: the outer function must return false too for the
    // changes to be rolled back.
    if (en_transaccion_) return fn();  // nested: part of the outer one
    // Cleared here so that fallo_de_almacen speaks of this transaction and not of an earlier
    // failure.
    fallo_ = SQLITE_OK;
    // IMMEDIATE takes the write lock at the start, so a read followed by a write can't lose the
    // lock to another writer in between. If it fails, fn is not run.
    if (!exec("BEGIN IMMEDIATE")) return false;
    en_transaccion_ = true;
    bool ok = fn();
    en_transaccion_ = false;
    if (ok && exec("COMMIT")) return true;
    // A failed write or commit may already have ended the transaction (SQLite rolls back by
    // itself on a full disk or an I/O error): roll back only what is still open.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    olvidar();  // what was read inside the transaction may be gone with it
    return false;
  }
  bool fallo_de_almacen() const override {
    // The low byte is the primary code, whichever detail comes above it. 2067 (unique constraint)
    // gives 19, a refused change; 778 (write error) gives 10, a failure of the storage.
    int primario = fallo_ & 0xff;
    return primario != SQLITE_OK && primario != SQLITE_CONSTRAINT;
  }

  // Hands out a copy: edits to it count only once passed to guardar_cuenta. An id that isn't found
  // is not remembered, so it is looked up again next time.
  std::optional<CuentaFila> cuenta(std::int64_t id) override {
    if (auto it = cuentas_.find(id); it != cuentas_.end()) return it->second;
    auto c = una_cuenta(std::string("SELECT ") + COLS_CUENTA + " FROM cuentas WHERE id = ?", id);
    if (c) recordar(cuentas_, id, *c);
    return c;
  }
  // Compares with the folded column, so the caller must pass the name already folded, not as
  // displayed.
  std::optional<CuentaFila> cuenta_por_nombre(const std::string& n) override {
    return una_cuenta(std::string("SELECT ") + COLS_CUENTA + " FROM cuentas WHERE nombre_clave = ?", n);
  }
  std::optional<CuentaFila> cuenta_por_correo(const std::string& c) override {
    // Accounts without an address hold NULL, which no comparison matches; the query would find
    // nothing.
    if (c.empty()) return std::nullopt;
    return una_cuenta(std::string("SELECT ") + COLS_CUENTA + " FROM cuentas WHERE correo = ?", c);
  }
  std::optional<CuentaFila> cuenta_por_codigo(const std::string& c) override {
    return una_cuenta(std::string("SELECT ") + COLS_CUENTA + " FROM cuentas WHERE codigo_amigo = ?", c);
  }
  std::optional<CuentaFila> cuenta_por_proveedor(const std::string& p, const std::string& id) override {
    if (id.empty()) return std::nullopt;
    // The provider's name only chooses between two fixed queries and never becomes part of the SQL
    // text.
    if (p == "google")
      return una_cuenta(std::string("SELECT ") + COLS_CUENTA + " FROM cuentas WHERE google_id = ?", id);
    if (p == "discord")
      return una_cuenta(std::string("SELECT ") + COLS_CUENTA + " FROM cuentas WHERE discord_id = ?", id);
    return std::nullopt;
  }
  // Returns 0 for any failed insert; fallo_de_almacen separates a taken field from a storage
  // failure. The id in `c` is ignored, as the database assigns it.
  std::int64_t crear_cuenta(const CuentaFila& c) override {
    Consulta q =
        sql("INSERT INTO cuentas (nombre, nombre_clave, correo, correo_verificado, clave_hash, creada, codigo_amigo, "
            "referido_por, partidas, premiado, sobres_lanzamiento, sobres_alianza, ultima, google_id, discord_id) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The chain follows the column list above, with NULL for an empty e-mail or provider id.
    q(c.nombre)(c.nombre_clave)
        .nulo_si_vacio(c.correo)(std::int64_t(c.correo_verificado))(c.clave_hash)(c.creada)(c.codigo_amigo)(
            c.referido_por)(c.partidas)(std::int64_t(c.premiado))(c.sobres_lanzamiento)(c.sobres_alianza)(c.ultima)
        .nulo_si_vacio(c.google_id)
        .nulo_si_vacio(c.discord_id);
    if (!q.hacer()) return 0;
    return sqlite3_last_insert_rowid(db_);
  }
  bool guardar_cuenta(const CuentaFila& c) override {
    // Dropped before the write, whatever its result, so the next cuenta() reads the row as the
    // database has it.
    cuentas_.erase(c.id);
    // The creation date is not in the list: it stays as crear_cuenta wrote it.
    Consulta q =
        sql("UPDATE cuentas SET nombre=?, nombre_clave=?, correo=?, correo_verificado=?, clave_hash=?, codigo_amigo=?, "
            "referido_por=?, partidas=?, premiado=?, sobres_lanzamiento=?, sobres_alianza=?, ultima=?, google_id=?, "
            "discord_id=? WHERE id=?");
    q(c.nombre)(c.nombre_clave)
        .nulo_si_vacio(c.correo)(std::int64_t(c.correo_verificado))(c.clave_hash)(c.codigo_amigo)(c.referido_por)(
            c.partidas)(std::int64_t(c.premiado))(c.sobres_lanzamiento)(c.sobres_alianza)(c.ultima)
        .nulo_si_vacio(c.google_id)
        .nulo_si_vacio(c.discord_id)(c.id);
    // The count turns an id that doesn't exist into false, since such an UPDATE succeeds without
    // changing a row.
    return q.hacer() && sqlite3_changes(db_) == 1;
  }
  // Spares the database a write on busy accounts: activity is recorded only when the stored time
  // is over 60 seconds old. With ahora = 1000, a stored 950 is left alone and 930 becomes 1000.
  void tocar_cuenta(std::int64_t id, std::int64_t ahora) override {
    if (!sql("UPDATE cuentas SET ultima = ? WHERE id = ? AND ultima < ?")(ahora)(id)(ahora - 60).hacer()) return;
    // Applies the same 60-second test to the remembered copy, updating it in place so the account
    // need not be read again.
    if (auto it = cuentas_.find(id); it != cuentas_.end() && it->second.ultima < ahora - 60) it->second.ultima = ahora;
  }
  std::vector<CuentaFila> referidos_de(std::int64_t id) override {
    std::vector<CuentaFila> v;
    Consulta q = sql(std::string("SELECT ") + COLS_CUENTA + " FROM cuentas WHERE referido_por = ? ORDER BY id");
    q(id);
    while (q.fila()) v.push_back(leer_cuenta(q));
    return v;
  }

  // Not put in the map here; the first sesion() call for the digest does that.
  bool crear_sesion(const std::string& d, std::int64_t id, std::int64_t ahora) override {
    return sql("INSERT INTO sesiones (digest, cuenta_id, creada) VALUES (?,?,?)")(d)(id)(ahora).hacer();
  }
  std::int64_t sesion(const std::string& d) override {
    if (auto it = sesiones_.find(d); it != sesiones_.end()) return it->second;
    Consulta q = sql("SELECT cuenta_id FROM sesiones WHERE digest = ?");
    q(d);
    // Account ids are assigned from 1 upwards, which leaves 0 free to mean no session.
    std::int64_t id = q.fila() ? q.i(0) : 0;
    if (id) recordar(sesiones_, d, id);  // only sessions that exist: made-up tokens fill nothing
    return id;
  }
  void borrar_sesion(const std::string& d) override {
    // Without this, a closed session would go on being accepted from memory after its row was
    // deleted.
    sesiones_.erase(d);
    sql("DELETE FROM sesiones WHERE digest = ?")(d).hacer();
  }
  void borrar_sesiones(std::int64_t id, const std::string& salvo) override {
    // Must select the same sessions as the DELETE below, or memory and table would disagree about
    // who is signed in.
    std::erase_if(sesiones_, [&](const auto& e) { return e.second == id && e.first != salvo; });
    sql("DELETE FROM sesiones WHERE cuenta_id = ? AND digest <> ?")(id)(salvo).hacer();
  }

  // The returned save and the remembered one share the same text through the pointer, so serving a
  // save from memory copies no JSON.
  std::optional<Guardado> perfil(std::int64_t id) override {
    if (auto it = perfiles_.find(id); it != perfiles_.end()) return it->second;
    Consulta q = sql("SELECT rev, datos FROM perfiles WHERE cuenta_id = ?");
    q(id);
    if (!q.fila()) return std::nullopt;
    Guardado g{q.i(0), std::make_shared<const std::string>(q.t(1))};
    // The budget is 64 MiB. With 60 MiB held, a 5 MiB save would make 65, so the map is emptied
    // and then holds only the new one. Saves already handed out stay valid through their shared
    // pointer.
    if (bytes_perfiles_ + g.datos->size() > MAX_BYTES_PERFILES) {
      perfiles_.clear();
      bytes_perfiles_ = 0;
    }
    // The counter must equal the sum of the texts in the map. The id is known to be absent at this
    // point, so emplace does insert and the sum holds.
    bytes_perfiles_ += g.datos->size();
    perfiles_.emplace(id, g);
    return g;
  }
  bool guardar_perfil(std::int64_t id, std::int64_t rev, const std::string& datos, std::int64_t ahora) override {
    // Forgotten rather than replaced: the next perfil() loads the row actually stored, even if
    // this write fails.
    olvidar_perfil(id);
    // One row per account, inserted or overwritten. The revision is stored as given and not
    // compared with the stored one, so checking for a conflict is up to the caller.
    return sql("INSERT INTO perfiles (cuenta_id, rev, datos, actualizado) VALUES (?,?,?,?) "
               "ON CONFLICT(cuenta_id) DO UPDATE SET rev=excluded.rev, datos=excluded.datos, "
               "actualizado=excluded.actualizado")(id)(rev)(datos)(ahora)
        .hacer();
  }

  std::int64_t agregar_buzon(const BuzonFila& b) override {
    // The delivered flag is left to its column default of 0, whatever `b` says.
    Consulta q = sql("INSERT INTO buzon (cuenta_id, premio, motivo, texto, creado) VALUES (?,?,?,?,?)");
    q(b.cuenta_id)(b.premio)(b.motivo)(b.texto)(b.creado);
    return q.hacer() ? sqlite3_last_insert_rowid(db_) : 0;
  }
  std::vector<BuzonFila> buzon_pendiente(std::int64_t id) override {
    std::vector<BuzonFila> v;
    // Oldest first and at most 200 at a time; later items appear as earlier ones are marked
    // delivered.
    Consulta q =
        sql("SELECT id, cuenta_id, premio, motivo, texto, creado, entregado FROM buzon "
            "WHERE cuenta_id = ? AND entregado = 0 ORDER BY id LIMIT 200");
    q(id);
    while (q.fila()) v.push_back(leer_buzon(q));
    return v;
  }
  std::optional<BuzonFila> buzon_item(std::int64_t id) override {
    Consulta q = sql("SELECT id, cuenta_id, premio, motivo, texto, creado, entregado FROM buzon WHERE id = ?");
    q(id);
    if (!q.fila()) return std::nullopt;
    return leer_buzon(q);
  }
  void marcar_entregado(std::int64_t cuenta_id, std::int64_t id) override {
    // The account is part of the condition, so an item belonging to someone else matches no row
    // and stays pending.
    sql("UPDATE buzon SET entregado = 1 WHERE id = ? AND cuenta_id = ?")(id)(cuenta_id).hacer();
  }

  // Finds the code even if it has expired or run out of uses; the limits are returned for the
  // caller to judge.
  std::optional<CodigoFila> codigo(const std::string& c) override {
    Consulta q = sql("SELECT codigo, premios, usos_max, usos, hasta FROM codigos WHERE codigo = ?");
    q(c);
    if (!q.fila()) return std::nullopt;
    return CodigoFila{q.t(0), q.t(1), q.i(2), q.i(3), q.i(4)};
  }
  bool crear_codigo(const CodigoFila& c) override {
    // A new code starts with 0 uses; the count in `c` is not stored.
    return sql("INSERT INTO codigos (codigo, premios, usos_max, usos, hasta) VALUES (?,?,?,0,?)")(c.codigo)(c.premios)(
               c.usos_max)(c.hasta)
        .hacer();
  }
  bool canjeado(const std::string& c, std::int64_t id) override {
    Consulta q = sql("SELECT 1 FROM canjes WHERE codigo = ? AND cuenta_id = ?");
    q(c)(id);
    return q.fila();
  }
  // Call inside transaccion and return false there when this does. With usos_max = 3 and usos = 3,
  // the redemption row is already inserted when the UPDATE matches nothing, and only the rollback
  // removes it.
  bool registrar_canje(const std::string& c, std::int64_t id, std::int64_t ahora) override {
    // The key of code and account refuses a second redemption by the same account.
    if (!sql("INSERT INTO canjes (codigo, cuenta_id, fecha) VALUES (?,?,?)")(c)(id)(ahora).hacer()) return false;
    // Testing and counting in one statement keeps the uses from passing the maximum; usos_max = 0
    // means no maximum.
    return sql("UPDATE codigos SET usos = usos + 1 WHERE codigo = ? AND (usos_max = 0 OR usos < usos_max)")(c)
               .hacer() &&
           sqlite3_changes(db_) == 1;
  }

  bool crear_ficha(const FichaFila& f) override {
    return sql("INSERT INTO fichas (digest, tipo, cuenta_id, expira, dato) VALUES (?,?,?,?,?)")(f.digest)(f.tipo)(
               f.cuenta_id)(f.expira)(f.dato)
        .hacer();
  }
  std::optional<FichaFila> ficha(const std::string& d, const std::string& tipo) override {
    // The kind must match as well, so a link issued for one purpose can't serve another. The
    // expiry is returned, not tested.
    Consulta q = sql("SELECT digest, tipo, cuenta_id, expira, dato FROM fichas WHERE digest = ? AND tipo = ?");
    q(d)(tipo);
    if (!q.fila()) return std::nullopt;
    return FichaFila{q.t(0), q.t(1), q.i(2), q.i(3), q.t(4)};
  }
  void borrar_ficha(const std::string& d) override { sql("DELETE FROM fichas WHERE digest = ?")(d).hacer(); }
  void encolar_correo(const std::string& para, const std::string& asunto, const std::string& cuerpo,
                      std::int64_t ahora) override {
    // Only stores the mail. Inside a transaction it is queued just when the rest of the change is
    // kept.
    sql("INSERT INTO correos (para, asunto, cuerpo, creado) VALUES (?,?,?,?)")(para)(asunto)(cuerpo)(ahora).hacer();
  }

  std::vector<CorreoFila> correos_pendientes(int limite) override {
    std::vector<CorreoFila> v;
    // Reading doesn't take a mail out of the queue: it comes back on every call until
    // correo_enviado marks it.
    Consulta q = sql("SELECT id, para, asunto, cuerpo FROM correos WHERE enviado = 0 ORDER BY id LIMIT ?");
    q(std::int64_t(limite));
    while (q.fila()) v.push_back({q.i(0), q.t(1), q.t(2), q.t(3)});
    return v;
  }
  void correo_enviado(std::int64_t id) override {
    // The row stays with its recipient and subject; the body becomes empty text because the column
    // refuses NULL.
    sql("UPDATE correos SET enviado = 1, cuerpo = '' WHERE id = ?")(id).hacer();
  }

  bool crear_oauth(const OauthFila& o) override {
    // Fails when either the digest or the nonce is already in use, as both are unique.
    return sql("INSERT INTO oauth (digest, nonce, proveedor, vincular, creado, estado, resultado, msg) "
               "VALUES (?,?,?,?,?,?,?,?)")(o.digest)(o.nonce)(o.proveedor)(o.vincular)(o.creado)(o.estado)(o.resultado)(
               o.msg)
        .hacer();
  }
  std::optional<OauthFila> oauth(const std::string& d) override {
    Consulta q =
        sql("SELECT digest, nonce, proveedor, vincular, creado, estado, resultado, msg FROM oauth "
            "WHERE digest = ?");
    q(d);
    if (!q.fila()) return std::nullopt;
    return leer_oauth(q);
  }
  std::optional<OauthFila> oauth_por_nonce(const std::string& n) override {
    Consulta q =
        sql("SELECT digest, nonce, proveedor, vincular, creado, estado, resultado, msg FROM oauth "
            "WHERE nonce = ?");
    q(n);
    if (!q.fila()) return std::nullopt;
    return leer_oauth(q);
  }
  void guardar_oauth(const OauthFila& o) override {
    // The digest picks the row and never changes. The start time is left out, so updating a
    // sign-in doesn't postpone its purge.
    sql("UPDATE oauth SET nonce=?, proveedor=?, vincular=?, estado=?, resultado=?, msg=? WHERE digest=?")(o.nonce)(
        o.proveedor)(o.vincular)(o.estado)(o.resultado)(o.msg)(o.digest)
        .hacer();
  }
  void borrar_oauth(const std::string& d) override { sql("DELETE FROM oauth WHERE digest = ?")(d).hacer(); }
  // One cutoff, two meanings: sign-ins are compared by when they started, links by when they
  // expire. With antes = 1000, a sign-in started at 999 goes, while a link expiring at 1000 stays.
  void purgar(std::int64_t antes) override {
    sql("DELETE FROM oauth WHERE creado < ?")(antes).hacer();
    sql("DELETE FROM fichas WHERE expira < ?")(antes).hacer();
  }

  std::vector<std::int64_t> amigos(std::int64_t id) override {
    // A friendship is one row with the lower id in `a`, so both columns must be searched. For
    // account 3, rows (1,3) and (3,8) give 1 and 8. ?1 appears twice but is bound once.
    return ids("SELECT b FROM amistades WHERE a = ?1 UNION SELECT a FROM amistades WHERE b = ?1", id);
  }
  bool son_amigos(std::int64_t a, std::int64_t b) override {
    Consulta q = sql("SELECT 1 FROM amistades WHERE a = ? AND b = ?");
    // Ordered as hacer_amigos stores them: asking for (8,3) or (3,8) looks up the same row.
    q(std::min(a, b))(std::max(a, b));
    return q.fila();
  }
  std::vector<std::int64_t> solicitudes_recibidas(std::int64_t id) override {
    return ids("SELECT de FROM solicitudes WHERE para = ? ORDER BY creada", id);
  }
  std::vector<std::int64_t> solicitudes_enviadas(std::int64_t id) override {
    return ids("SELECT para FROM solicitudes WHERE de = ? ORDER BY creada", id);
  }
  bool hay_solicitud(std::int64_t de, std::int64_t para) override {
    // Requests have a direction: one from `de` to `para` says nothing about the reverse.
    Consulta q = sql("SELECT 1 FROM solicitudes WHERE de = ? AND para = ?");
    q(de)(para);
    return q.fila();
  }
  void crear_solicitud(std::int64_t de, std::int64_t para, std::int64_t ahora) override {
    // A repeated request is ignored and keeps its first date, so its place in the lists doesn't
    // move.
    sql("INSERT OR IGNORE INTO solicitudes (de, para, creada) VALUES (?,?,?)")(de)(para)(ahora).hacer();
  }
  void borrar_solicitud(std::int64_t de, std::int64_t para) override {
    sql("DELETE FROM solicitudes WHERE de = ? AND para = ?")(de)(para).hacer();
  }
  void hacer_amigos(std::int64_t a, std::int64_t b, std::int64_t ahora) override {
    // Putting the lower id first lets the primary key catch the same pair given in either order.
    // Pending requests between the two are not removed here.
    sql("INSERT OR IGNORE INTO amistades (a, b, desde) VALUES (?,?,?)")(std::min(a, b))(std::max(a, b))(ahora).hacer();
  }
  void borrar_amistad(std::int64_t a, std::int64_t b) override {
    sql("DELETE FROM amistades WHERE a = ? AND b = ?")(std::min(a, b))(std::max(a, b)).hacer();
  }

  std::int64_t premios_referidor_desde(std::int64_t r, std::int64_t desde) override {
    // The lower bound is inclusive: a prize given exactly at `desde` counts.
    Consulta q = sql("SELECT COUNT(*) FROM premios_referidor WHERE referidor = ? AND fecha >= ?");
    q(r)(desde);
    return q.fila() ? q.i(0) : 0;
  }
  void registrar_premio_referidor(std::int64_t r, std::int64_t referido, std::int64_t ahora) override {
    // The table has no unique key, so calling this twice for the same friend counts as two prizes.
    sql("INSERT INTO premios_referidor (referidor, referido, fecha) VALUES (?,?,?)")(r)(referido)(ahora).hacer();
  }
  bool tiene_hito(std::int64_t id, const std::string& cual) override {
    Consulta q = sql("SELECT 1 FROM hitos WHERE cuenta_id = ? AND cual = ?");
    q(id)(cual);
    return q.fila();
  }
  void marcar_hito(std::int64_t id, const std::string& cual, std::int64_t ahora) override {
    // Marking again changes nothing, and the date of the first time is kept.
    sql("INSERT OR IGNORE INTO hitos (cuenta_id, cual, fecha) VALUES (?,?,?)")(id)(cual)(ahora).hacer();
  }

  void asegurar_torneo(const TorneoFila& t) override {
    // The first call for a start time fixes the tournament. Later calls with another champion or
    // end are ignored, so changed settings don't alter one already recorded.
    sql("INSERT OR IGNORE INTO torneos (inicio, fin, adalid, nombre_adalid, fechas) VALUES (?,?,?,?,?)")(t.inicio)(
        t.fin)(t.adalid)(t.nombre_adalid)(t.fechas)
        .hacer();
  }
  std::vector<TorneoFila> torneos_por_cerrar(std::int64_t ahora) override {
    std::vector<TorneoFila> v;
    // A tournament is due from the very second it ends. Several may be waiting, and they come
    // oldest first.
    Consulta q =
        sql("SELECT inicio, fin, adalid, nombre_adalid, fechas, cerrado, podio FROM torneos "
            "WHERE cerrado = 0 AND fin <= ? ORDER BY inicio");
    q(ahora);
    while (q.fila()) v.push_back(leer_torneo(q));
    return v;
  }
  void cerrar_torneo(std::int64_t inicio, const std::string& podio) override {
    // Setting the flag is what takes the tournament out of torneos_por_cerrar and makes it
    // eligible for ultimo_cerrado.
    sql("UPDATE torneos SET cerrado = 1, podio = ? WHERE inicio = ?")(podio)(inicio).hacer();
  }
  std::optional<TorneoFila> ultimo_cerrado() override {
    Consulta q =
        sql("SELECT inicio, fin, adalid, nombre_adalid, fechas, cerrado, podio FROM torneos "
            "WHERE cerrado = 1 ORDER BY inicio DESC LIMIT 1");
    if (!q.fila()) return std::nullopt;
    return leer_torneo(q);
  }
  JugadorReto jugador_reto(std::int64_t inicio, std::int64_t id) override {
    // An account with no row yet gets zeros, so callers need no separate case for a first match.
    // The name is not filled in.
    JugadorReto j;
    j.cuenta_id = id;
    Consulta q = sql("SELECT puntos, victorias, racha FROM reto_jugadores WHERE inicio = ? AND cuenta_id = ?");
    q(inicio)(id);
    if (q.fila()) {
      j.puntos = q.i(0);
      j.victorias = q.i(1);
      j.racha = q.i(2);
    }
    return j;
  }
  void guardar_jugador_reto(std::int64_t inicio, const JugadorReto& j) override {
    // `orden` is the number of players already in the tournament at the first insert: 0, 1, 2 and
    // so on. The update part leaves it out, so the joining order survives later scores. ?1 reuses
    // the first value, which leaves five to bind.
    sql("INSERT INTO reto_jugadores (inicio, cuenta_id, puntos, victorias, racha, orden) VALUES (?,?,?,?,?, "
        "(SELECT COUNT(*) FROM reto_jugadores WHERE inicio = ?1)) ON CONFLICT(inicio, cuenta_id) DO UPDATE SET "
        "puntos=excluded.puntos, victorias=excluded.victorias, racha=excluded.racha")(inicio)(j.cuenta_id)(j.puntos)(
        j.victorias)(j.racha)
        .hacer();
  }
  std::string letras_bloque(std::int64_t inicio, std::int64_t bloque, std::int64_t id) override {
    Consulta q = sql("SELECT letras FROM reto_bloques WHERE inicio = ? AND bloque = ? AND cuenta_id = ?");
    q(inicio)(bloque)(id);
    return q.fila() ? q.t(0) : std::string();
  }
  void guardar_letras_bloque(std::int64_t inicio, std::int64_t bloque, std::int64_t id,
                             const std::string& letras) override {
    // Replaces the block's whole string; to add a letter, read it with letras_bloque and pass back
    // the full text.
    sql("INSERT INTO reto_bloques (inicio, bloque, cuenta_id, letras) VALUES (?,?,?,?) "
        "ON CONFLICT(inicio, bloque, cuenta_id) DO UPDATE SET letras=excluded.letras")(inicio)(bloque)(id)(letras)
        .hacer();
  }
  std::vector<JugadorReto> tabla_reto(std::int64_t inicio, int limite) override {
    std::vector<JugadorReto> v;
    // The join takes the name from the account as it is now, so a rename shows in past tables too.
    Consulta q =
        sql("SELECT r.cuenta_id, c.nombre, r.puntos, r.victorias, r.racha FROM reto_jugadores r "
            "JOIN cuentas c ON c.id = r.cuenta_id WHERE r.inicio = ? AND r.puntos > 0 "
            "ORDER BY r.puntos DESC, r.victorias DESC, r.orden ASC LIMIT ?");
    q(inicio)(std::int64_t(limite));
    while (q.fila()) v.push_back(JugadorReto{q.i(0), q.t(1), q.i(2), q.i(3), q.i(4)});
    return v;
  }
  std::int64_t participantes_reto(std::int64_t inicio) override {
    // Counts by the same rule as the table: whoever joined but has no points is left out.
    Consulta q = sql("SELECT COUNT(*) FROM reto_jugadores WHERE inicio = ? AND puntos > 0");
    q(inicio);
    return q.fila() ? q.i(0) : 0;
  }
  std::int64_t puesto_reto(std::int64_t inicio, std::int64_t id) override {
    // The place is one more than the players ahead, by the same order as tabla_reto; the two must
    // change together. If C has 50 points and 6 wins, and A and B have 50 and 5 with A first to
    // join, then B has two ahead and is third.
    Consulta q =
        sql("SELECT 1 + (SELECT COUNT(*) FROM reto_jugadores o WHERE o.inicio = r.inicio AND o.puntos > 0 AND "
            "(o.puntos > r.puntos OR (o.puntos = r.puntos AND (o.victorias > r.victorias OR "
            "(o.victorias = r.victorias AND o.orden < r.orden))))) FROM reto_jugadores r "
            "WHERE r.inicio = ? AND r.cuenta_id = ? AND r.puntos > 0");
    q(inicio)(id);
    return q.fila() ? q.i(0) : 0;
  }
  void guardar_origen(std::int64_t id, const std::string& carta, const std::string& lugar) override {
    // One place per account and card; a later call overwrites the earlier one.
    sql("INSERT INTO origenes (cuenta_id, carta, lugar) VALUES (?,?,?) ON CONFLICT(cuenta_id, carta) DO UPDATE "
        "SET lugar=excluded.lugar")(id)(carta)(lugar)
        .hacer();
  }
  std::string origen(std::int64_t id, const std::string& carta) override {
    Consulta q = sql("SELECT lugar FROM origenes WHERE cuenta_id = ? AND carta = ?");
    q(id)(carta);
    return q.fila() ? q.t(0) : std::string();
  }

 private:
  // For fixed text without parameters, including scripts of several statements such as a
  // migration. Nothing is bound or escaped here, so values from outside belong in sql() instead.
  bool exec(const std::string& s) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      // Recorded like a failed step, so a COMMIT that fails on a full disk also shows in
      // fallo_de_almacen.
      fallo_ = rc;
      platform::log("[cuentas] ", std::string("Error de la base de datos: ") + (err ? err : "?"));
      sqlite3_free(err);
      return false;
    }
    return true;
  }
  // Compiles a text the first time and reuses it afterwards. Statements are kept until the store
  // closes, so values must be bound: writing them into the text would add an entry for every
  // value.
  Consulta sql(const std::string& s) {
    auto it = stmts_.find(s);
    if (it == stmts_.end()) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, s.c_str(), int(s.size()), &st, nullptr) != SQLITE_OK) {
        platform::log("[cuentas] ", std::string("Consulta inválida: ") + sqlite3_errmsg(db_));
        std::abort();  // a query of our own that does not compile is a programming error
      }
      it = stmts_.emplace(s, st).first;
    }
    return Consulta(it->second, &fallo_);
  }
  // The type of `v` selects the integer or the text binding. Callers search by the id or a unique
  // column, so there is at most one row to read.
  template <typename T>
  std::optional<CuentaFila> una_cuenta(const std::string& s, const T& v) {
    Consulta q = sql(s);
    q(v);
    if (!q.fila()) return std::nullopt;
    return leer_cuenta(q);
  }
  // For queries with one bound id whose first column is the id wanted.
  std::vector<std::int64_t> ids(const std::string& s, std::int64_t id) {
    std::vector<std::int64_t> v;
    Consulta q = sql(s);
    q(id);
    while (q.fila()) v.push_back(q.i(0));
    return v;
  }

  // Sessions, accounts and saves as last read, so that an authenticated request reads none of
  // them from the file again. Every change of this store goes through the methods above, which keep them true;
  // a transaction that rolls back forgets them whole.
  static constexpr std::size_t MAX_RECORDADOS = 50000;
  template <class M, class K, class V>
  static void recordar(M& m, const K& k, const V& v) {
    // At 50000 entries the map is emptied whole instead of tracking which are oldest; the price is
    // reading again those still in use.
    if (m.size() >= MAX_RECORDADOS) m.clear();
    // emplace doesn't overwrite: a changed value must be erased from the map before it is
    // remembered again.
    m.emplace(k, v);
  }
  void olvidar() {
    sesiones_.clear();
    cuentas_.clear();
    perfiles_.clear();
    // Goes with clearing the saves; a leftover count would make the budget look used up.
    bytes_perfiles_ = 0;
  }
  void olvidar_perfil(std::int64_t id) {
    if (auto it = perfiles_.find(id); it != perfiles_.end()) {
      // Subtracted before the erase, which destroys the entry holding the size.
      bytes_perfiles_ -= it->second.datos->size();
      perfiles_.erase(it);
    }
  }
  // Token digest to account id.
  std::unordered_map<std::string, std::int64_t> sesiones_;
  std::unordered_map<std::int64_t, CuentaFila> cuentas_;
  // Cloud saves as last read, up to a memory budget (a save is read at every start of the game).
  static constexpr std::size_t MAX_BYTES_PERFILES = 64u << 20;
  std::unordered_map<std::int64_t, Guardado> perfiles_;
  std::size_t bytes_perfiles_ = 0;

  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> stmts_;
  // True while fn runs between BEGIN and the commit or rollback; it is how a nested call
  // recognises itself.
  bool en_transaccion_ = false;
  int fallo_ = SQLITE_OK;  // result code of the last failure
};

}  // namespace

std::unique_ptr<Almacen> abrir_sqlite(const std::string& carpeta) {
  std::error_code ec;
  // Errors from these two calls are not reported here; a folder that can't be used shows up when
  // the database is opened.
  std::filesystem::create_directories(carpeta, ec);
  // Replaces the folder's mode with read, write and enter for the owner alone, also when it
  // already existed.
  std::filesystem::permissions(carpeta, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  std::string ruta = (std::filesystem::path(carpeta) / "cuentas.db").string();
  // SQLite gives the journal files the database file's own mode: the file is made owner-only
  // before SQLite first opens it, and an older one readable by others is closed to them.
  if (int fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  // Journal files left by an earlier run keep the mode they had, so they are closed too. Those
  // that don't exist are passed over.
  for (const char* extra : {"-wal", "-shm", "-journal"}) ::chmod((ruta + extra).c_str(), 0600);
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own lock on the connection, so threads must not use it at the same
  // time.
  if (sqlite3_open_v2(ruta.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    platform::log("[cuentas] ", "No se pudo abrir la base de datos " + ruta + ".");
    // SQLite usually hands back a connection even when opening fails, and it still has to be
    // released.
    sqlite3_close(db);
    return nullptr;
  }
  // The store owns the connection from here on, so a failed migration closes it through the
  // destructor.
  auto a = std::make_unique<AlmacenSqlite>(db);
  if (!a->migrar()) return nullptr;
  return a;
}

}  // namespace cuentas
