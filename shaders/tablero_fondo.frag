// The match background: a deep blue field with a soft light in the middle, slow clouds and a
// brighter, warmer tone by day. aspect: width / height; day: 0 at night to 1 by day.
uniform float aspect = 1.7778;
uniform float day = 1.0;

float ruido(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  float a = fract(sin(dot(i, vec2(127.1, 311.7))) * 43758.5453);
  float b = fract(sin(dot(i + vec2(1.0, 0.0), vec2(127.1, 311.7))) * 43758.5453);
  float c = fract(sin(dot(i + vec2(0.0, 1.0), vec2(127.1, 311.7))) * 43758.5453);
  float d = fract(sin(dot(i + vec2(1.0, 1.0), vec2(127.1, 311.7))) * 43758.5453);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

void main() {
  vec2 uv = v_uv;
  vec2 p = vec2((uv.x - 0.5) * aspect, uv.y - 0.5);
  float centro = 1.0 - smoothstep(0.0, 0.9, length(p));
  float nubes = ruido(p * 3.0 + vec2(u_time * 0.02, 0.0)) * 0.5 + ruido(p * 7.0 - vec2(0.0, u_time * 0.015)) * 0.25;
  vec3 base = v_color.rgb;
  vec3 noche = base * (0.7 + 0.5 * centro) + vec3(0.03, 0.04, 0.09) * nubes;
  vec3 dia = base * (1.1 + 0.6 * centro) + vec3(0.10, 0.08, 0.05) * nubes + vec3(0.05, 0.04, 0.02) * centro;
  frag_color = vec4(mix(noche, dia, clamp(day, 0.0, 1.0)), v_color.a);
}
