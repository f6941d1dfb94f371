// A table token crumbling away in square grains of a few pixels, greyed by gris.
uniform float progreso = 0.0;
uniform vec2 tam = vec2(100.0, 100.0);
uniform float gris = 0.85;

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  float l = dot(c.rgb, vec3(0.3, 0.59, 0.11));
  c.rgb = mix(c.rgb, vec3(l), gris * smoothstep(0.0, 0.3, progreso));
  vec2 cell = floor(v_uv * tam / 4.0);
  float n = hash(cell) * 0.7 + (1.0 - v_uv.y) * 0.3;
  float keep = step(progreso * 1.05, n);
  float rim = keep * (1.0 - smoothstep(0.0, 0.08, n - progreso * 1.05));
  c.rgb += vec3(1.0, 0.7, 0.35) * rim;
  frag_color = vec4(c.rgb, c.a * keep);
}
