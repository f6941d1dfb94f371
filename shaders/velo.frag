// A veil of light sweeping down a card: a soft band at progreso (0 to 1.2) inside rounded corners
// of radius radio, fading with fuerza.
uniform float radio = 0.05;
uniform float progreso = 0.0;
uniform float fuerza = 1.0;

void main() {
  vec2 q = abs(v_uv - 0.5) - (0.5 - radio);
  float corner = length(max(q, 0.0)) - radio;
  float inside = 1.0 - smoothstep(-0.004, 0.004, corner);
  float band = exp(-pow((v_uv.y - progreso + 0.1) / 0.12, 2.0));
  float behind = step(v_uv.y, progreso - 0.1) * 0.35;
  float a = (band + behind) * inside * fuerza;
  frag_color = vec4(vec3(1.0, 0.97, 0.88) * v_color.rgb, clamp(a, 0.0, 1.0) * v_color.a);
}
