// La partida guiada: Leonhart, Adalid de Elenaria, guía al jugador; Solarion, Adalid de Ventaris,
// juega del otro lado. La pantalla de partida reproduce cada nudo por su nombre en el momento de
// la lección.
//
// Etiquetas de línea que lee el cuadro de diálogo:
//   quien: id del Adalid que habla (sin ella habla Leonhart)
//   animo: saludo | orgullo | enojo | burla
//   resalta: mano | campo | rival | zona | fuerza | ideal | carta:<id>
//   espera: la línea se queda en pantalla mientras el jugador actúa en la mesa (cierra el nudo)
//
// Se compila con tools/historias/compilar.sh; el juego carga tutorial.json.

VAR movil = false       // la pantalla lo fija al cargar: diseño de teléfono
VAR eleccion_fin = 0    // lo fija "fin": 1 seguir jugando, 2 volver al menú

// ------------------------------------------------------------------ antes de la primera ronda

=== intro ===
¡Bienvenido a Quelmora! Soy [b]Leonhart[/b], Adalid de Elenaria, y hoy lucho a tu lado. # animo: saludo
{movil: Toca|Haz clic} para seguir cuando termines de leer.
Juegas con el mazo [b]Alba[/b]. Tu objetivo: llevar la [b]Vida[/b] de tu rival de [b]10[/b] a [b]0[/b].
¿Diez a cero? Ventaris y el mazo [b]Crepúsculo[/b] tienen otros planes. # quien: solarion # animo: burla
Ese es [b]Solarion[/b], nuestro rival de hoy. Arriba están su mano y su Campo. # resalta: rival
En el centro, la [b]Zona de Batalla[/b], con su lado [b]izquierdo[/b] y su lado [b]derecho[/b]. Ahí se pelea. # resalta: zona
Abajo, tu Campo: caben como mucho [b]7 cartas[/b]. # resalta: campo
Y esta es tu mano. # resalta: mano
La carta que señales se ve en grande a un costado, junto al registro de todo lo que pasa en la partida.
Mira a [b]Ealdred[/b]. El orbe muestra su [b]Fuerza[/b]: es su ataque y su vida a la vez. # resalta: fuerza
Su color es su [b]Ideal[/b]. Las Élites llevan además el ícono de su habilidad. # resalta: ideal
Los efectos son de cinco tipos: [b]AUTO[/b] al entrar, [b]PSV[/b] mientras está en juego, [b]CMB[/b] en batalla, [b]VIC[/b] al ganar una batalla y [b]DER[/b] al ser derrotada.
Las rondas se alternan entre [b]Día[/b] y [b]Noche[/b]. En tu turno robas una carta y haces [b]una acción[/b]: jugar una carta o atacar.
Tu mazo de juego tiene [b]16 cartas[/b]. Las [b]Básicas[/b] se juegan desde la ronda 1, las [b]Élites[/b] desde la 2, el [b]Dominio[/b] desde la 4 y el [b]Adalid[/b] desde la 5.
En una partida normal, un [b]dado[/b] decide quién empieza: eliges Par o Impar, y quien gana el sorteo elige si la primera ronda es de Día o de Noche.
Algunas cartas también lanzan el dado; cuando rueda, lo verás sobre la mesa. Hoy no hay sorteo: empiezas tú, de Día.
Empieza, entonces. La Noche siempre llega. # quien: solarion # animo: burla
¡Adelante! Yo te indico cada paso. # animo: orgullo
-> DONE

// ------------------------------------------------------------------ los pasos guiados

=== r1_ealdred ===
Ronda 1, de [b]Día[/b]. Ya robaste tu carta del turno.
En la primera ronda solo se juegan [b]Básicas[/b]. Granvar es Élite: todavía tiene que esperar. # resalta: carta:granvar
Juega a [b]Ealdred[/b], Fuerza 7: {movil: tócalo en tu mano y pulsa JUGAR|haz clic en él en tu mano}. # resalta: carta:ealdred # espera: si
-> DONE

=== r2_atacar ===
Ronda 2: cae la [b]Noche[/b]. Solarion jugó a [b]Lyra[/b], Fuerza 5. # resalta: carta:lyra
Lyra guarda mi Campo. Acércate, si te atreves. # quien: solarion # animo: burla
Un atacante al que nadie defiende le quita [b]1 de Vida[/b] al rival. Si lo defienden, las dos cartas batallan.
Ataca con [b]Ealdred[/b]: pulsa [b]Atacar[/b], elige a Ealdred, confirma y elige un lado de la Zona de Batalla. # resalta: carta:ealdred # espera: si
-> DONE

=== r3_granvar ===
Ronda 3, de Día. Desde la ronda 2 ya puedes jugar [b]Élites[/b].
[b]Granvar[/b] Élite es [b]Veloz[/b]: ataca en cuanto entra, sin esperar a otro turno. # resalta: carta:granvar
Y su efecto [b]CMB[/b] le da [b]+5 de Fuerza[/b] si batalla desde la zona izquierda.
Juega a [b]Granvar[/b]: {movil: tócalo en tu mano y pulsa JUGAR|haz clic en él en tu mano}. # resalta: carta:granvar # espera: si
-> DONE

=== r4_dominio ===
Ronda 4, de Noche. Desde esta ronda se juegan los [b]Dominios[/b].
Acabas de robar el tuyo: [b]Templo de Luminaria[/b]. Colocarlo [b]no gasta tu acción[/b]. # resalta: carta:templo_de_luminaria
Tu carta que batalle en el lado del Dominio recibe sus efectos. El Templo despierta de Día: da +1 de Fuerza, y Furia a las cartas de Elenaria.
Coloca el [b]Templo de Luminaria[/b]: {movil: tócalo en tu mano, pulsa JUGAR|haz clic en él} y elige un lado. # resalta: carta:templo_de_luminaria # espera: si
-> DONE

=== r4_kael ===
El Templo ya está en su sitio, y tu acción sigue intacta.
Ahora sí, gástala: juega a [b]Kael[/b]. Su efecto [b]PSV[/b] hace que solo puedan defenderla cartas con [b]5 o más[/b] de Fuerza. # resalta: carta:kael # espera: si
-> DONE

// ------------------------------------------------------------------ momentos de la partida

=== veloz ===
¡Granvar entra con prisa! Como es [b]Veloz[/b], puede atacar ahora mismo. # animo: orgullo
Elige la zona [b]izquierda[/b]: desde ahí su efecto le da [b]+5 de Fuerza[/b]. # resalta: zona # espera: si
-> DONE

=== defender ===
Mi turno. ¡Thalron, a la Zona de Batalla! # quien: solarion # animo: orgullo
Thalron ataca con Fuerza [b]6[/b]. Si no lo defiendes, pierdes [b]1 de Vida[/b]. # resalta: zona
Defiende con [b]Ealdred[/b]: con 7 de Fuerza, es más fuerte. # resalta: carta:ealdred # espera: si
-> DONE

// ------------------------------------------------------------------ notas, al leer el registro

=== nota_lyra ===
¡Lyra cae! En una batalla gana la carta con más Fuerza; si empatan, caen las dos. # animo: orgullo
Pero la ganadora recibe daño igual a la Fuerza de la perdedora: Ealdred queda con [b]2[/b] de Fuerza hasta que cambie el ciclo. # resalta: fuerza
Herido y de Noche. Qué poco dura la gloria. # quien: solarion # animo: enojo
-> DONE

=== nota_amanece ===
¡Amanece! Cuando la Noche da paso al Día, o el Día a la Noche, las cartas recuperan su daño no permanente. # animo: saludo
Ealdred vuelve a tener sus [b]7[/b] de Fuerza. # resalta: fuerza
-> DONE

=== nota_granvar ===
Su efecto [b]CMB[/b] se activa: desde la izquierda, Granvar batalla con 3 + 5 = [b]8[/b]. # resalta: zona
¡Ocho! Aguanta, Floots... # quien: solarion # animo: enojo
-> DONE

=== nota_floots ===
Granvar ganó, pero recibió [b]3 de daño[/b]. # resalta: carta:granvar
Cuando termine su bonificación le quedará [b]1[/b] de Fuerza, hasta el próximo cambio de ciclo.
-> DONE

=== nota_thalron_silencia ===
El efecto [b]CMB[/b] de Thalron [b]silencia[/b] a la carta con la que batalla: Ealdred pierde sus efectos mientras dure esta batalla. # resalta: zona
El silencio no le quita Fuerza: Ealdred sigue siendo más fuerte.
-> DONE

=== nota_thalron ===
¡Bien defendido! Defender con una carta más fuerte te ahorra Vida y elimina la carta rival. # animo: orgullo
Disfrútalo. No volverá a pasar. # quien: solarion # animo: enojo
-> DONE

// ------------------------------------------------------------------ el cierre

=== fin ===
¡Terminaste la parte guiada! Lo hiciste muy bien. # animo: saludo
Y mira quién llegó a tu mano: yo, [b]Leonhart[/b], tu Adalid. Desde esta ronda 5 ya puedes jugarme. # resalta: carta:leonhart # animo: orgullo
Las demás palabras clave, [b]Desafío[/b], [b]Sigilo[/b], [b]Furia[/b], [b]Letal[/b], [b]Aguante[/b] y [b]Dominante[/b], se explican en cada carta.
Recuerda: ganas cuando la [b]Vida[/b] de tu rival llega a [b]0[/b].
La partida sigue, aprendiz. ¿Te quedas a ver cómo cae la Noche? # quien: solarion # animo: burla
¿Qué hacemos?
* [Seguir jugando]
  ~ eleccion_fin = 1
  ¡Así me gusta! Terminemos lo que empezamos. # animo: orgullo
* [Volver al menú]
  ~ eleccion_fin = 2
  Cuando quieras volver, aquí estaré. ¡Hasta pronto! # animo: saludo
- -> END
