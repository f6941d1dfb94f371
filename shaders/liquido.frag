// A disc of liquid filled to nivel (0 empty, 1 full), waving with reloj (the kit's slow clock, in
// steps), shaded from claro to oscuro, dimmed by apagado.
uniform float nivel = 0.5;
uniform vec4 claro = vec4(0.55, 0.85, 1.0, 1.0);
uniform vec4 oscuro = vec4(0.1, 0.3, 0.6, 1.0);
uniform float apagado = 0.0;
uniform float reloj = 0.0;

void main() {
  vec2 p = v_uv - 0.5;
  float disc = 1.0 - smoothstep(0.49, 0.5, length(p));
  float surface = 1.0 - nivel + 0.02 * sin(v_uv.x * 12.0 + reloj * 2.4) + 0.012 * sin(v_uv.x * 23.0 - reloj * 3.1);
  float filled = smoothstep(surface - 0.008, surface + 0.008, v_uv.y);
  vec3 c = mix(claro.rgb, oscuro.rgb, clamp((v_uv.y - surface) / max(nivel, 0.05), 0.0, 1.0));
  float foam = (1.0 - smoothstep(0.0, 0.03, abs(v_uv.y - surface))) * 0.35;
  c += foam;
  c *= 1.0 - apagado;
  frag_color = vec4(c, disc * filled) * v_color;
}
