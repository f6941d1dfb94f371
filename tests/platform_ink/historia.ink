VAR movil = false
VAR eleccion_fin = 0
VAR veces = 0
VAR nombre = "Aspirante"
VAR destino = -> veloz

-> intro

=== intro ===
¡Bienvenido a Quelmora, {nombre}! # quien: leonhart # animo: saludo
{movil: Toca|Haz clic} para seguir.
~ veces = veces + 1
Esta es tu mano. #resalta: mano
Juega una carta. # espera: si
-> DONE

=== veloz ===
# quien: mirela
¡Es Veloz! Ataca ya. # animo: burla
-> DONE

=== fin ===
¿Seguimos? # quien: leonhart
* [Seguir jugando]
  ~ eleccion_fin = 1
  ¡Así me gusta!
* [Volver al menú]
  ~ eleccion_fin = 2
  Hasta pronto.
- Fin del tutorial.
{ eleccion_fin == 1:
  A por la siguiente.
- else:
  Vuelve cuando quieras.
}
-> END

=== bucle ===
Elige una.
+ Roja # color: rojo
  Roja elegida.
  -> bucle.tras
+ {veces > 0} Azul
  Azul elegida.
  -> tras
* Verde
  -> tras
= tras
Vistas: {veces}, bucle {bucle}.
-> DONE

=== repaso ===
~ temp doble = dos_veces(veces + 1)
La fuerza es {doble}<>
 y el doble de {veces} más uno.
-> consejo ->
{&Primera|Segunda|Otra} vuelta{veloz: tras el ataque}.
{intro > 1: Ya conoces la mano.}
-> destino

=== consejo ===
Un consejo: {mira|observa} el campo.
->->

=== ultima ===
* Solo una vez
  Hecho.
  -> ultima
* ->
  No queda nada.
  -> END

=== function dos_veces(x)
~ return x * 2

=== mesa ===
Mira la mesa.
<- consejo_hilo
¿Qué haces?
+ [Atacar] Atacas.
  -> DONE

=== consejo_hilo ===
Leonhart te observa.
+ [Pedir consejo] Paciencia, aspirante.
  -> DONE
- -> DONE
