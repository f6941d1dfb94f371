// Greyscale.
void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  float l = dot(c.rgb, vec3(0.3, 0.59, 0.11));
  frag_color = vec4(vec3(l), c.a);
}
