// Table token light: a soft top light and a darker rim that give the flat token some volume.
void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  float top = 1.0 + (0.5 - v_uv.y) * 0.18;
  vec2 d = min(v_uv, 1.0 - v_uv);
  float rim = smoothstep(0.0, 0.1, min(d.x, d.y));
  c.rgb *= top * mix(0.8, 1.0, rim);
  frag_color = c;
}
