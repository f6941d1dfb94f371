// Living background: the picture at the drifted place its vertices carry, multiplied by the vertex
// colour's red (the vignette's darkening, and the shades laid over the picture) with its green,
// blue and alpha added (the soft moving light, and the shades' own colour), all worked out at the
// vertices of a fine grid over the picture.
void main() {
  vec4 c = texture(u_texture, v_uv);
  frag_color = vec4(c.rgb * v_color.r + v_color.gba, c.a);
}
