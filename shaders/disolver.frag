// A picture crumbling away: noise cells of size radio burn out as progreso goes 0 to 1, with a
// glowing edge.
uniform float progreso = 0.0;
uniform float radio = 0.045;
uniform float aspecto = 1.0;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}

void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  vec2 p = vec2(v_uv.x, v_uv.y * aspecto) / max(radio, 0.001);
  float n = noise(p) * 0.65 + noise(p * 2.7) * 0.35;
  float cut = progreso * 1.15 - 0.075 + (1.0 - v_uv.y) * 0.1 * progreso;
  float edge = smoothstep(cut, cut + 0.06, n);
  float rim = smoothstep(cut + 0.12, cut, n) * edge;
  c.rgb += vec3(1.0, 0.6, 0.25) * rim * 1.5;
  frag_color = vec4(c.rgb, c.a * edge * step(0.0001, 1.0 - progreso));
}
