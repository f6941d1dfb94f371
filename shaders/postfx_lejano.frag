//! blend replace
// The far copy of the screen for the post pass's glow, a sixteenth of its size, made in one pass
// from the half-size copy: each texel is the mean of the 8 x 8 half texels under it, read in 16
// linear taps that each fall between four of them.
void main() {
  vec2 paso = 1.0 / vec2(textureSize(u_texture, 0));
  vec3 c = vec3(0.0);
  for (int j = -3; j <= 3; j += 2)
    for (int i = -3; i <= 3; i += 2) c += texture(u_texture, v_uv + vec2(float(i), float(j)) * paso).rgb;
  frag_color = vec4(c * (1.0 / 16.0), 1.0);
}
