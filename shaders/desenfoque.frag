//! screen mipmaps
// End-screen blur of the screen behind: the mip level lod and four neighbours, greyed by gris,
// tinted by tinte, darkened with a vignette by oscuro; opaque.
uniform float lod = 2.0;
uniform float oscuro = 0.0;
uniform float gris = 0.0;
uniform vec4 tinte = vec4(1.0, 1.0, 1.0, 1.0);

void main() {
  vec2 uv = screen_uv();
  vec2 px = 1.6 * exp2(lod) / u_viewport;
  vec3 c = textureLod(u_screen, uv, lod).rgb * 0.36;
  c += textureLod(u_screen, uv + vec2(px.x, 0.0), lod).rgb * 0.16;
  c += textureLod(u_screen, uv - vec2(px.x, 0.0), lod).rgb * 0.16;
  c += textureLod(u_screen, uv + vec2(0.0, px.y), lod).rgb * 0.16;
  c += textureLod(u_screen, uv - vec2(0.0, px.y), lod).rgb * 0.16;
  float l = dot(c, vec3(0.3, 0.59, 0.11));
  c = mix(c, vec3(l), gris) * tinte.rgb;
  vec2 v = v_uv - 0.5;
  c *= (1.0 - oscuro) * mix(1.0, 1.0 - 1.6 * dot(v, v), oscuro);
  frag_color = vec4(c, 1.0);
}
