//! blend replace
// The half-size copy of the screen for the post pass's glow, drawn from the picture below the pass
// where the renderer keeps it apart in a texture (the window's way up, so turned over here into the
// copies' top-row-first order): each texel is one linear tap between the four screen pixels under
// it, the same mean a scaled copy of the framebuffer gives, without the copy's state changes.
void main() {
  frag_color = vec4(texture(u_texture, vec2(v_uv.x, 1.0 - v_uv.y)).rgb, 1.0);
}
