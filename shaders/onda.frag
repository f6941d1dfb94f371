//! screen
// Screen ripple: a ring around centro that pushes the picture outward and brightens it.
uniform vec2 centro = vec2(0.0, 0.0);
uniform float radio = 0.0;
uniform float grosor = 46.0;
uniform float fuerza = 0.0;
uniform float brillo = 0.0;

void main() {
  vec2 d = v_pos - centro;
  float r = length(d);
  float k = 1.0 - clamp(abs(r - radio) / max(grosor, 1.0), 0.0, 1.0);
  k = k * k * (3.0 - 2.0 * k);
  vec2 dir = r > 0.0 ? d / r : vec2(0.0);
  vec2 offset = dir * k * fuerza * grosor * 0.5 / u_viewport;
  vec3 c = texture(u_screen, screen_uv() - offset).rgb;
  c += c * k * brillo * fuerza;
  frag_color = vec4(c, 1.0);
}
