//! blend add
// A rune circle: two rings and twelve ticks that draw in with aparece and turn with giro.
uniform vec4 col = vec4(1.0, 0.85, 0.4, 1.0);
uniform float aparece = 0.0;
uniform float giro = 0.0;
uniform float fuerza = 1.0;

const float TAU = 6.2831853;

void main() {
  vec2 p = v_uv - 0.5;
  float r = length(p);
  float a = atan(p.y, p.x) + giro;
  float t = fract(a / TAU + 0.25);
  float shown = step(t, aparece);
  float ring = exp(-pow((r - 0.42) / 0.012, 2.0)) + exp(-pow((r - 0.34) / 0.008, 2.0));
  float ticks = step(0.7, cos(a * 12.0)) * step(0.34, r) * step(r, 0.42) * 0.8;
  float glyph = step(0.5, fract(a * 6.0 / TAU * 4.0)) * exp(-pow((r - 0.38) / 0.02, 2.0)) * 0.5;
  float v = (ring + ticks + glyph) * shown * fuerza;
  frag_color = vec4(col.rgb * v_color.rgb * v * col.a * v_color.a, 1.0);
}
