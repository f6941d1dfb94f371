//! blend add
// The post pass's glow by the bloom strength: added over the screen, or, with `componer` set, put
// over the picture below it where the renderer keeps that picture apart in a texture of the screen's
// size (`escena`, the window's way up, drawn with blending off): the same sum either way.
// The glow is worked out here, on a grid of a quarter of the screen's size, from the two small copies
// of the screen side by side in u_texture: postfx_cuarto's quarter at the left, its bright parts
// already picked out, read texel for texel, and the bright parts of postfx_lejano's far copy (from
// `lejano_x`, `lejano` texels), read with a linear tap kept inside it, whose threshold is lower since
// it averages a bright spot with its dark surroundings, to keep small highlights glowing. Each texel
// of the grid is held to 8-bit steps, as a picture of the grid would hold it, and the four around
// this pixel are mixed as a linear tap into that picture would (v_uv runs over the quarter's
// texels). The glow is rounded to the screen's steps before it is added, so that the sum does not
// depend on how blending rounds.
uniform float fuerza;
uniform float umbral;
uniform vec2 lejano;
uniform float lejano_x;
uniform vec2 cuarto;
uniform int componer;
uniform sampler2D escena;

vec3 brillo_en(vec2 q) {
  vec3 cerca = texelFetch(u_texture, ivec2(q), 0).rgb;
  vec2 t = clamp((q + 0.5) / cuarto * lejano, vec2(0.5), lejano - 0.5) + vec2(lejano_x, 0.0);
  vec3 lejos = texture(u_texture, t / vec2(textureSize(u_texture, 0))).rgb;
  float l = max(lejos.r, max(lejos.g, lejos.b));
  float t0 = umbral * 0.35;
  vec3 b = cerca + lejos * (smoothstep(t0, t0 + 0.2, l) * 0.45);
  return floor(clamp(b, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
}

void main() {
  vec2 t = v_uv * vec2(textureSize(u_texture, 0)) - 0.5;
  vec2 a = floor(t), f = t - a;
  vec2 lo = clamp(a, vec2(0.0), cuarto - 1.0), hi = clamp(a + 1.0, vec2(0.0), cuarto - 1.0);
  vec3 g = mix(mix(brillo_en(lo), brillo_en(vec2(hi.x, lo.y)), f.x),
               mix(brillo_en(vec2(lo.x, hi.y)), brillo_en(hi), f.x), f.y);
  vec3 paso = floor(clamp(g * fuerza * 2.0, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
  if (componer != 0) {
    vec4 abajo = texelFetch(escena, ivec2(gl_FragCoord.xy), 0);
    frag_color = vec4(min(abajo.rgb + paso, vec3(1.0)), abajo.a);
  } else {
    frag_color = vec4(paso, 1.0);
  }
}
