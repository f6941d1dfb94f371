// Modal backdrop: a dark veil with a soft lighter centre that fades in with aparecer.
uniform float aspecto = 1.777;
uniform float aparecer = 1.0;

void main() {
  vec2 p = (v_uv - 0.5) * vec2(aspecto, 1.0);
  float v = smoothstep(0.1, 0.9, length(p));
  float a = mix(0.55, 0.82, v) * aparecer;
  frag_color = vec4(vec3(0.03, 0.02, 0.05), a * v_color.a);
}
