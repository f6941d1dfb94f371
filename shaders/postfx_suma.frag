//! blend add
// Adds the post pass's glow (made by postfx_brillo) over the screen, by the bloom strength. The glow
// is rounded to the screen's steps here, so that the sum is the same whichever way it is made:
// blended here, or in postfx_componer's shader, which must not depend on how blending rounds.
uniform float fuerza;

void main() {
  vec3 brillo = clamp(texture(u_texture, v_uv).rgb * fuerza * 2.0, 0.0, 1.0);
  frag_color = vec4(floor(brillo * 255.0 + 0.5) / 255.0, 1.0);
}
