// Scene wipe: a diagonal band of night blue with a gold edge sweeps in (prog 0 to 1) and on out
// (1 to 2).
uniform float prog = 0.0;

void main() {
  float d = (v_uv.x * 0.75 + v_uv.y * 0.25);
  float edge = 0.08;
  float cover_in = smoothstep(d - edge, d, prog * (1.0 + edge));
  float cover_out = 1.0 - smoothstep(d - edge, d, (prog - 1.0) * (1.0 + edge));
  float a = prog <= 1.0 ? cover_in : cover_out;
  float rim = a * (1.0 - a) * 4.0;
  vec3 col = mix(vec3(0.05, 0.04, 0.09), vec3(0.95, 0.76, 0.3), rim);
  frag_color = vec4(col, clamp(a + rim * 0.5, 0.0, 1.0));
}
