// The server's stores and social relay, and how the server node drives them.
//
// One of each per server, made at start with the per-user data folder:
//   TiendaClasif clasif(carpeta + "/clasificatoria.json");  clasif.cargar();
//   Registros registros({carpeta, productos_prueba, /*limitar*/ false, llamada_a_cuentas});
//   Social social(mundo, reloj_en_ms);   // `mundo`: the node's view of connections and rooms
//
// Dispatch, with the connection's identity as the node knows it:
//   "cal_…"            co_await registros.atender({id, nombre, token, vivo}, m) -> send unless null
//   "rango"/"ranking"  clasif.atender(cuenta_id, nombre, m, clasif_abierta) -> send when given
//   social types       co_await social.atender(id, m)   (Social::es_social tells them apart)
//   accepted hello     with an account: send clasif.rango(cuenta_id, nombre, clasif_abierta)
//   ranked pairing     clasif.division(cuenta_id)
//   ranked match end   clasif.aplicar(seats, winner, clasif_abierta) -> "rango" per live seat
//   challenge match    co_await resultado_torneo(...) per seat with a token -> "torneo_res"
//   closed connection  social.olvidar(id); registros.olvidar(id)
//   every frame        clasif.reintentar() (cheap unless a write is pending)
#pragma once

#include "red/stores/archivo.h"
#include "red/stores/clasificatoria_srv.h"
#include "red/stores/registro_cartas.h"
#include "red/stores/registro_productos.h"
#include "red/stores/registros.h"
#include "red/stores/social.h"
