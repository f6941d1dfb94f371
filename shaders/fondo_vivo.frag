// Living background: the picture at the drifted place its vertices carry, darkened by the
// vignette's factor in the vertex colour's red and lit by the soft moving light in its green (both
// worked out at the vertices of a fine grid over the picture).
void main() {
  vec4 c = texture(u_texture, v_uv);
  frag_color = vec4(c.rgb * v_color.r + v_color.g, c.a * v_color.a);
}
