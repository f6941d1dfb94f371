//! blend add
// A soft pool of warm light.
void main() {
  float r = length(v_uv - 0.5) * 2.0;
  float a = pow(clamp(1.0 - r, 0.0, 1.0), 2.2) * 0.55;
  frag_color = vec4(vec3(1.0, 0.86, 0.55) * a * v_color.rgb * v_color.a, 1.0);
}
