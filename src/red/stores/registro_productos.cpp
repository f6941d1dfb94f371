/*
 * Holds sealed products, moves them between owners and opens them into cards or smaller products.
 * Requests enter through `atender`, which changes `datos_` in memory and saves once at the end
 * through its `responder` step, restoring the earlier copy if the write fails. `crear`, `anotar`
 * and `abrir` only edit memory and count on their caller to save, whereas `agregar` saves for
 * itself. Opening goes down level by level: a case yields boxes, a box or bundle yields packs, and
 * a pack yields cards.
 */
#include "red/stores/registro_productos.h"

#include <algorithm>

#include "platform/core/crypto.h"
#include "platform/core/text.h"
#include "player_data/sobres.h"

namespace red::tiendas {

using platform::json::get_bool;
using platform::json::get_int;
using platform::json::get_str;

const std::vector<std::string> RegistroProductos::TIPOS = {"sobre", "bundle", "caja", "case"};

// An unknown kind gives an empty prefix, and with it a code starting with "-", so `agregar` checks
// `es_tipo` before a code is made.
std::string RegistroProductos::PREFIJO(const std::string& tipo) {
  if (tipo == "sobre") return "SB";
  if (tipo == "bundle") return "BN";
  if (tipo == "caja") return "CJ";
  if (tipo == "case") return "CS";
  return "";
}

namespace {
bool es_tipo(const std::string& t) {
  return std::find(RegistroProductos::TIPOS.begin(), RegistroProductos::TIPOS.end(), t) !=
         RegistroProductos::TIPOS.end();
}
std::string nombre_de(const Json& m) {
  return recortar(get_str(m, "nombre", "Jugador"), 20);
}
}  // namespace

// `rng` drives what comes out of products when they are opened; product and gift codes use the
// secure source through `codigo_seguro` instead.
RegistroProductos::RegistroProductos(std::string ruta, Reloj reloj)
    : rng(platform::random_seed()), archivo_(std::move(ruta), reloj), reloj_(reloj ? reloj : reloj_del_sistema()) {
  cargar();
}

void RegistroProductos::cargar() {
  // Only "productos" decides whether the file is usable. The other sections are replaced by empty
  // ones when missing or of the wrong type, so a damaged log does not cost players their products.
  datos_ = archivo_.cargar([](const Json& d) { return d.contains("productos") && d["productos"].is_object(); });
  if (!datos_.contains("productos")) datos_["productos"] = Json::object();
  if (!datos_.contains("estados") || !datos_["estados"].is_object()) datos_["estados"] = Json::object();
  if (!datos_.contains("avisos") || !datos_["avisos"].is_object()) datos_["avisos"] = Json::object();
  // `anotar` appends here without testing, so it has to be an array from the start.
  if (!datos_.contains("registro") || !datos_["registro"].is_array()) datos_["registro"] = Json::array();
}

std::string RegistroProductos::dueno_de(const std::string& llave) {
  return platform::crypto::sha256_hex(llave);
}

// `contains` covers opened products too, as they stay in the registry, so their codes are not
// handed out again.
std::string RegistroProductos::codigo_nuevo(const std::string& tipo) const {
  std::string c;
  do c = codigo_seguro(PREFIJO(tipo), LETRAS);
  while (datos_["productos"].contains(c));
  return c;
}

// Adds to the log in memory; the entry reaches the disk with the change it describes, or is rolled
// back with it. `detalle` varies with the event: an empty text, a name, or a list of what came
// out.
void RegistroProductos::anotar(const std::string& codigo, const std::string& que, Json detalle) {
  Json e = Json::object();
  e["codigo"] = codigo;
  e["que"] = que;
  e["detalle"] = std::move(detalle);
  e["cuando"] = fecha_hora_utc(reloj_());
  Json& reg = datos_["registro"];
  reg.push_back(std::move(e));
  // Drops the oldest entries from the front, exactly as many as exceed the limit.
  if (reg.size() > MAX_REGISTRO) reg.erase(reg.begin(), reg.begin() + static_cast<long>(reg.size() - MAX_REGISTRO));
}

// The view leaves out the owner digest, the gift digest and, for a sealed product, the stored
// "contenido" or "doble", so the cards already drawn for a pack are not given away.
Json RegistroProductos::publica(const std::string& codigo, const std::string& llave) const {
  const Json& prods = datos_["productos"];
  auto it = prods.find(codigo);
  if (it == prods.end() || !it->is_object()) return Json::object();
  const Json& r = *it;
  bool mio = !llave.empty() && get_str(r, "dueno") == dueno_de(llave);
  Json p = Json::object();
  p["codigo"] = codigo;
  p["tipo"] = get_str(r, "tipo");
  // Whether a product is up for giving is its owner's business: others see it sealed.
  std::string estado = get_str(r, "estado", "sellado");
  p["estado"] = (estado == "dar" && !mio) ? std::string("sellado") : estado;
  p["edicion"] = get_str(r, "edicion");
  p["etapa"] = get_str(r, "etapa");
  p["fecha"] = get_str(r, "fecha");
  // A missing or malformed origin is shown as an empty object, so clients always get the same
  // type.
  const Json& o = platform::json::at(r, "origen");
  p["origen"] = o.is_object() ? o : Json::object();
  p["nombre"] = get_str(r, "nombre");
  p["mio"] = mio;
  return p;
}

Json RegistroProductos::mios(const std::string& llave) const {
  Json v = Json::array();
  std::string d = dueno_de(llave);
  for (const auto& [codigo, r] : datos_["productos"].items())
    if (get_str(r, "dueno") == d && get_str(r, "estado", "sellado") != "abierto") v.push_back(publica(codigo, llave));
  return v;
}

// `dueno` is the digest, not the key. The record exists only in memory until the caller saves, and
// `tipo` must be a known kind.
std::string RegistroProductos::crear(const std::string& tipo, const std::string& dueno, const std::string& nombre,
                                     const std::string& edicion, const std::string& etapa, const std::string& fecha,
                                     Json origen) {
  std::string codigo = codigo_nuevo(tipo);
  Json r = Json::object();
  r["tipo"] = tipo;
  r["dueno"] = dueno;
  r["nombre"] = nombre;
  r["estado"] = "sellado";
  r["edicion"] = edicion;
  r["etapa"] = etapa;
  r["fecha"] = fecha;
  r["origen"] = std::move(origen);
  datos_["productos"][codigo] = std::move(r);
  return codigo;
}

Json RegistroProductos::agregar(const std::string& llave, const std::string& nombre, const std::string& tipo) {
  // An unknown kind and a failed write both give an empty object.
  if (!es_tipo(tipo)) return Json::object();
  // Copied before `crear` and `anotar`, so a failed write takes back the product and its log entry
  // together.
  Json antes = datos_;
  std::string codigo = crear(tipo, dueno_de(llave), recortar(nombre, 20), Sobres::EDICION_ACTUAL, Sobres::ETAPA_ACTUAL,
                             fecha_hora_utc(reloj_()), Json::object());
  anotar(codigo, "nuevo", "");
  if (!archivo_.guardar(datos_)) {
    datos_ = std::move(antes);
    return Json::object();
  }
  return publica(codigo, llave);
}

Json RegistroProductos::error(const Json& m, const std::string& msg) const {
  Json r = Json::object();
  r["t"] = "cal_error";
  r["msg"] = msg;
  r["pid"] = get_int(m, "pid");
  return r;
}

// The checks on ownership and state are made here, before the branches; `abrir` does not repeat
// them.
Json RegistroProductos::atender(const Json& m, bool permitir_prueba) {
  std::string llave = get_str(m, "llave");
  std::string t = get_str(m, "t");
  if (t != "cal_prod_verificar" && llave.size() < MIN_LLAVE) return error(m, "Perfil sin llave de cuenta.");
  std::string dueno = dueno_de(llave);
  std::string codigo = normalizar_codigo(get_str(m, "codigo"));
  // Restored when a change cannot be written (reads need no copy).
  Json antes = (t == "cal_prod_verificar" || t == "cal_prod_mios") ? Json() : datos_;
  // `cambio` tells whether there is anything left to save. On failure the prepared reply is thrown
  // away, and `prods` no longer refers to live data, so each branch returns this result directly.
  auto responder = [&](Json r, bool cambio) {
    if (cambio && !archivo_.guardar(datos_)) {
      datos_ = std::move(antes);
      return error(m, "No se pudo guardar el cambio: inténtalo de nuevo.");
    }
    r["pid"] = get_int(m, "pid");
    return r;
  };
  Json& prods = datos_["productos"];
  // Tested without indexing first, since that would insert an empty record for any mistyped code.
  bool existe = prods.contains(codigo) && prods[codigo].is_object();
  bool propio = existe && get_str(prods[codigo], "dueno") == dueno;
  // A product without a stored state counts as sealed; an empty text here means there is no such
  // product.
  std::string estado = existe ? get_str(prods[codigo], "estado", "sellado") : "";

  if (t == "cal_prod_mios") {
    Json avisos = Json::array();
    if (datos_["avisos"].contains(dueno)) {
      avisos = datos_["avisos"][dueno];
      datos_["avisos"].erase(dueno);
      // Notices that could not be taken off the disk are handed out again next time.
      if (!archivo_.guardar(datos_)) datos_["avisos"][dueno] = avisos;
    }
    Json r = Json::object();
    r["t"] = "cal_prod_lista";
    r["productos"] = mios(llave);
    r["avisos"] = avisos.is_array() ? avisos : Json::array();
    // False because any change to the notices has already been written above.
    return responder(std::move(r), false);
  }
  if (t == "cal_prod_dar" || t == "cal_prod_retener") {
    // A product already up for giving passes this test, so the owner can ask for a fresh code.
    if (!propio || estado == "abierto") return error(m, "Ese producto no es tuyo o ya está abierto.");
    std::string nuevo = t == "cal_prod_dar" ? "dar" : "sellado";
    Json& p = prods[codigo];
    p["estado"] = nuevo;
    // Each giving makes a new one-time code for the giver alone; taking it back revokes it.
    std::string clave;
    if (nuevo == "dar") {
      clave = codigo_regalo(PREFIJO(get_str(p, "tipo")), LETRAS);
      // Overwriting the digest is what cancels the previous code. The clear code goes only into
      // the reply.
      p["regalo"] = digesto_regalo(clave);
    } else {
      p.erase("regalo");
    }
    anotar(codigo, nuevo, "");
    Json r = Json::object();
    r["t"] = "cal_prod_ok";
    r["p"] = publica(codigo, llave);
    if (!clave.empty()) r["regalo"] = clave;
    return responder(std::move(r), true);
  }
  if (t == "cal_prod_canjear") {
    // Claimed with the gift code its owner was given, never with the public code.
    std::string de_regalo = dado_con(prods, codigo, "dar");
    if (de_regalo.empty()) {
      // `existe` and `propio` describe the typed text taken as a public code; they only choose
      // which refusal to send.
      if (!existe) return error(m, platform::fmt("No existe un producto con el código %s.", {codigo}));
      if (propio) return error(m, "Ese producto ya es tuyo.");
      return error(m, "Para recibir un producto hace falta el código de regalo que te dio su dueño.");
    }
    // Replaces the typed gift code with the product's public code. `existe`, `propio` and `estado`
    // were worked out for the typed one and must not be used past this point.
    codigo = de_regalo;
    if (get_str(prods[codigo], "dueno") == dueno) return error(m, "Ese producto ya es tuyo.");
    std::string nombre = nombre_de(m);
    std::string previo = get_str(prods[codigo], "dueno");
    Json aviso = Json::object();
    aviso["codigo"] = codigo;
    aviso["tipo"] = get_str(prods[codigo], "tipo");
    aviso["para"] = nombre;
    aviso["fecha"] = fecha_utc(reloj_());
    // Indexing creates the previous owner's entry when there is none, and the next line turns the
    // new null into a list.
    Json& lista = datos_["avisos"][previo];
    if (!lista.is_array()) lista = Json::array();
    lista.push_back(std::move(aviso));
    while (lista.size() > static_cast<std::size_t>(MAX_AVISOS)) lista.erase(lista.begin());
    // The product keeps its code, edition, date and any "contenido" already drawn, so giving a
    // pack away does not draw it again.
    Json& p = datos_["productos"][codigo];
    p["dueno"] = dueno;
    p["nombre"] = nombre;
    p["estado"] = "sellado";
    // The digest goes with the change of owner, so the code works once.
    p.erase("regalo");
    anotar(codigo, "dado", nombre);
    Json r = Json::object();
    r["t"] = "cal_prod_recibido";
    r["p"] = publica(codigo, llave);
    return responder(std::move(r), true);
  }
  if (t == "cal_prod_abrir") {
    if (!propio) return error(m, "Ese producto no es tuyo.");
    if (estado == "abierto") return error(m, "Ese producto ya está abierto.");
    // An offered product has to be taken back first, which removes its gift code before anything
    // is opened.
    if (estado == "dar") return error(m, "Está puesto para dar: quítalo de «para dar» antes de abrirlo.");
    Json r = abrir(m, codigo, llave);
    if (get_str(r, "t") == "cal_error") {
      // `abrir` may have added an entry to "estados" before refusing, so memory is put back
      // although nothing was written.
      datos_ = std::move(antes);
      return r;
    }
    // The opened product, its contents, the counters and the log entry all go to disk in this
    // single write, so a crash cannot leave half an opening.
    return responder(std::move(r), true);
  }
  if (t == "cal_prod_verificar") {
    if (!existe) return error(m, platform::fmt("No existe un producto con el código %s.", {codigo}));
    Json r = Json::object();
    r["t"] = "cal_prod_info";
    r["p"] = publica(codigo, llave);
    return responder(std::move(r), false);
  }
  if (t == "cal_prod_prueba") {
    if (!permitir_prueba) return error(m, "No disponible.");
    std::string tipo = get_str(m, "tipo", "sobre");
    Json r = Json::object();
    r["t"] = "cal_prod_ok";
    // An unknown kind is answered as "cal_prod_ok" with an empty product, not as an error.
    if (!es_tipo(tipo)) {
      r["p"] = Json::object();
      return responder(std::move(r), false);
    }
    Json p = agregar(llave, nombre_de(m), tipo);
    if (p.empty()) return error(m, "No se pudo guardar el cambio: inténtalo de nuevo.");
    r["p"] = std::move(p);
    // `agregar` has already saved, or rolled back and returned an empty object, so no second write
    // is made.
    return responder(std::move(r), false);
  }
  return error(m, "Pedido desconocido.");
}

// Works on copies of the product and of the owner's counters and stores both at the end. The
// caller must have checked that the product belongs to `llave` and is sealed, and must save
// afterwards.
Json RegistroProductos::abrir(const Json& m, const std::string& codigo, const std::string& llave) {
  std::string dueno = dueno_de(llave);
  Json& est = datos_["estados"][dueno];
  if (!est.is_object() || est.empty()) est = Sobres::estado_vacio();
  // The draws below are given this copy, so the stored counters change only when the whole opening
  // has succeeded.
  Json contadores = est;
  // A copy, because `crear` adds entries to the same "productos" object while this record is still
  // in use.
  Json prod = datos_["productos"][codigo];
  std::string tipo = get_str(prod, "tipo");
  if (!es_tipo(tipo)) return error(m, "Producto desconocido.");
  std::string edicion = get_str(prod, "edicion"), etapa = get_str(prod, "etapa"), fecha = get_str(prod, "fecha");
  std::string nombre = get_str(prod, "nombre");
  prod["estado"] = "abierto";
  prod["abierto"] = fecha_hora_utc(reloj_());
  Json r = Json::object();

  if (tipo == "sobre") {
    // A pack that came from a bundle or box carries cards drawn when its parent was opened, so
    // they are used as they are and the counters are not passed to a second draw. Other packs are
    // drawn now.
    const Json& cont = platform::json::at(prod, "contenido");
    Json cartas =
        (cont.is_array() && !cont.empty()) ? cont : Sobres::tirar(contadores, "", Sobres::FIRMADA_EN_ALT, rng);
    // `cartas` already holds its own copy, so the stored contents can go.
    prod.erase("contenido");
    Json salio = Json::array();
    // Each card is stamped with the pack's edition, stage and code. The registry keeps just the id
    // and rarity pairs in "salio"; the full cards leave in the reply.
    for (Json& c : cartas) {
      c["edicion"] = edicion;
      c["etapa"] = etapa;
      c["sobre"] = codigo;
      salio.push_back(Json::array({get_str(c, "id"), get_str(c, "rareza")}));
    }
    prod["salio"] = salio;
    datos_["productos"][codigo] = std::move(prod);
    datos_["estados"][dueno] = std::move(contadores);
    anotar(codigo, "abierto", salio);
    r["t"] = "cal_prod_cartas";
    r["p"] = publica(codigo, llave);
    r["cartas"] = std::move(cartas);
    return r;
  }

  // A bundle or a box holds packs drawn now; a case holds boxes whose packs wait for their opening.
  bool es_case = tipo == "case";
  // The counters are passed for bundles and boxes, whose packs are drawn here. A case draws no
  // packs, so it leaves them alone.
  Json piezas = tipo == "bundle" ? Sobres::abrir_bundle(&contadores, rng)
                : tipo == "caja" ? Sobres::abrir_caja(get_bool(prod, "doble"), &contadores, rng)
                                 : Sobres::abrir_case(rng);
  Json hijos = Json::array();
  Json vistas = Json::array();
  int n = 0, de = static_cast<int>(piezas.size());
  for (const Json& pieza : piezas) {
    // Records the place among the pieces: with three of them, the children get n = 1, 2, 3 and de
    // = 3. The parent's code lets a child be traced back.
    Json origen = {{"tipo", tipo}, {"codigo", codigo}, {"n", ++n}, {"de", de}};
    // Children take the parent's edition, stage and date, not the day of opening, and belong to
    // whoever opened it.
    std::string h = crear(es_case ? "caja" : "sobre", dueno, nombre, edicion, etapa, fecha, std::move(origen));
    if (es_case)
      datos_["productos"][h]["doble"] = get_bool(pieza, "doble");
    else
      datos_["productos"][h]["contenido"] = pieza;
    hijos.push_back(h);
  }
  // `publica` reads from `datos_`, so this works only after every child has been stored. It also
  // keeps the drawn packs hidden from the player until they are opened.
  for (const Json& h : hijos) vistas.push_back(publica(h.get<std::string>(), llave));
  prod["hijos"] = hijos;
  // Puts the changed copy back before `publica` is called for the parent, which would otherwise
  // still show it as sealed.
  datos_["productos"][codigo] = std::move(prod);
  datos_["estados"][dueno] = std::move(contadores);
  anotar(codigo, "abierto", hijos);
  r["t"] = "cal_prod_abierto";
  r["p"] = publica(codigo, llave);
  r["hijos"] = std::move(vistas);
  return r;
}

}  // namespace red::tiendas
