//! blend replace
// The glow on a grid of a quarter of the screen's size, from the two small copies of the screen
// side by side in u_texture: postfx_cuarto's quarter at the left, its bright parts already picked
// out, read texel for texel, and the bright parts of postfx_lejano's far copy (from `lejano_x`,
// `lejano` texels), read with a linear tap kept inside it, whose threshold is lower since it
// averages a bright spot with its dark surroundings, to keep small highlights glowing.
uniform float umbral;
uniform vec2 lejano;
uniform float lejano_x;
uniform vec2 cuarto;

void main() {
  vec2 q = floor(gl_FragCoord.xy);
  vec3 cerca = texelFetch(u_texture, ivec2(q), 0).rgb;
  vec2 t = clamp((q + 0.5) / cuarto * lejano, vec2(0.5), lejano - 0.5) + vec2(lejano_x, 0.0);
  vec3 lejos = texture(u_texture, t / vec2(textureSize(u_texture, 0))).rgb;
  float l = max(lejos.r, max(lejos.g, lejos.b));
  float t0 = umbral * 0.35;
  frag_color = vec4(cerca + lejos * (smoothstep(t0, t0 + 0.2, l) * 0.45), 1.0);
}
