//! blend add
// Adds the post pass's glow (made by postfx_brillo) over the screen, by the bloom strength.
uniform float fuerza;

void main() {
  frag_color = vec4(texture(u_texture, v_uv).rgb * fuerza * 2.0, 1.0);
}
