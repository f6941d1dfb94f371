// Table ambience: a slow light drift and vignette that warms by day (dia 1) and cools by night
// (dia 0), at strength fuerza; aspecto keeps the vignette round; reloj: the seconds its drift shows.
// Its overlay is a rectangle whose corners all carry the coordinate 0, 0, so it draws one colour
// over all of it: Ambiente::_luz gives that colour for the living table's shader to lay where the
// table covers the window, and follows this.
uniform float aspecto = 1.777;
uniform float dia = 1.0;
uniform float fuerza = 1.0;
uniform float reloj;

void main() {
  vec2 p = (v_uv - 0.5) * vec2(aspecto, 1.0);
  float vig = smoothstep(0.35, 1.1, length(p));
  float drift = 0.5 + 0.5 * sin(reloj * 0.21 + v_uv.x * 3.0 + v_uv.y * 1.7);
  vec3 day = vec3(1.0, 0.93, 0.75), night = vec3(0.16, 0.22, 0.45);
  vec3 tint = mix(night, day, dia);
  float a = (vig * mix(0.55, 0.3, dia) + drift * 0.06) * fuerza;
  frag_color = vec4(mix(vec3(0.0), tint, 0.35 + 0.65 * (1.0 - vig)), clamp(a, 0.0, 1.0) * v_color.a);
}
