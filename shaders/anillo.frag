//! blend add
// A shock ring of radius radio and thickness grosor (fractions of the square's side).
uniform vec4 col = vec4(1.0, 1.0, 1.0, 1.0);
uniform float grosor = 0.05;
uniform float radio = 0.3;
uniform float fuerza = 1.0;

void main() {
  float r = length(v_uv - 0.5);
  float k = 1.0 - clamp(abs(r - radio) / max(grosor, 0.001), 0.0, 1.0);
  float a = k * k * fuerza * step(r, 0.5);
  frag_color = vec4(col.rgb * v_color.rgb * a * col.a * v_color.a, 1.0);
}
