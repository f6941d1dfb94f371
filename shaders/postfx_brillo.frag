//! blend replace
// The bright parts of a small copy of the screen (a quarter of its size) and of a smaller one (a
// sixteenth, `lejano`), for the post pass's glow: the smaller copy averages a bright spot with its
// dark surroundings, so its threshold is lower, to keep small highlights glowing.
uniform float umbral;
uniform sampler2D lejano;

vec3 brillo(vec3 c, float t) {
  float l = max(c.r, max(c.g, c.b));
  return c * smoothstep(t, t + 0.2, l);
}

void main() {
  vec3 cerca = texture(u_texture, v_uv).rgb;
  vec3 lejos = texture(lejano, v_uv).rgb;
  frag_color = vec4(brillo(cerca, umbral * 0.8) * 0.6 + brillo(lejos, umbral * 0.35) * 0.45, 1.0);
}
