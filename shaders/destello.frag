//! blend add
// A glint: a hot core with two crossed rays, turned by angulo.
uniform vec4 col = vec4(1.0, 1.0, 1.0, 1.0);
uniform float angulo = 0.0;
uniform float escala = 0.25;
uniform float fuerza = 1.0;
uniform float largo = 1.0;

void main() {
  vec2 p = (v_uv - 0.5) * 2.0;
  float c = cos(angulo), s = sin(angulo);
  p = mat2(c, -s, s, c) * p / max(escala * 4.0, 0.001);
  float core = exp(-dot(p, p) * 18.0);
  float rays = exp(-abs(p.y) * 40.0) * exp(-abs(p.x) / max(largo, 0.01) * 2.5);
  rays += exp(-abs(p.x) * 40.0) * exp(-abs(p.y) / max(largo, 0.01) * 3.5) * 0.6;
  float a = clamp((core + rays) * fuerza, 0.0, 4.0);
  frag_color = vec4(col.rgb * v_color.rgb * a, 1.0);
}
