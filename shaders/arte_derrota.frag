// The champion's art on the defeat screen: its luminance, dimmed, with a dark-red cast; alpha kept.
void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  float l = dot(c.rgb, vec3(0.3, 0.59, 0.11)) * 0.78;
  frag_color = vec4(mix(vec3(l), vec3(0.42, 0.08, 0.07), 0.28), c.a);
}
