//! blend add
// A glint: a hot core in a soft halo with two crossed rays, turned by angulo. escala grows the
// whole glint (1 fills the square), largo stretches the rays; nothing reaches the square's edge.
uniform vec4 col = vec4(1.0, 1.0, 1.0, 1.0);
uniform float angulo = 0.0;
uniform float escala = 0.25;
uniform float fuerza = 1.0;
uniform float largo = 1.0;

void main() {
  vec2 q = (v_uv - 0.5) * 2.0;
  float borde = 1.0 - smoothstep(0.7, 1.0, length(q));
  float c = cos(angulo), s = sin(angulo);
  vec2 p = mat2(c, -s, s, c) * q / max(escala, 0.001);
  float nucleo = exp(-dot(p, p) * 10.0);
  float halo = exp(-length(p) * 4.0) * 0.45;
  float l = max(largo, 0.01);
  float rayos = exp(-abs(p.y) * 34.0) * max(0.0, 1.0 - abs(p.x) / l);
  rayos += exp(-abs(p.x) * 34.0) * max(0.0, 1.0 - abs(p.y) / (0.7 * l)) * 0.6;
  float a = clamp((nucleo + halo + rayos) * fuerza, 0.0, 4.0) * borde;
  frag_color = vec4(col.rgb * v_color.rgb * a * col.a * v_color.a, 1.0);
}
