//! blend add
// The post pass's glow by the bloom strength: added over the screen, or, with `componer` set, put
// over the picture below it where the renderer keeps that picture apart in a texture of the screen's
// size (`escena`, the window's way up, drawn with blending off): the same sum either way.
// The glow is worked out here from the two small copies of the screen side by side in u_texture:
// postfx_cuarto's quarter at the left, its bright parts already picked out, and the bright parts of
// postfx_lejano's far copy (from `lejano_x`, `lejano` texels), whose threshold is lower since it
// averages a bright spot with its dark surroundings, to keep small highlights glowing. Each is read
// with one linear tap at this pixel's place (v_uv runs over the quarter's texels), each kept inside
// its copy. The glow is rounded to the screen's steps before it is added, so that the sum does
// not depend on how blending rounds.
uniform float fuerza;
uniform float umbral;
uniform vec2 lejano;
uniform float lejano_x;
uniform vec2 cuarto;
uniform int componer;
uniform sampler2D escena;

void main() {
  vec2 talla = vec2(textureSize(u_texture, 0));
  vec2 q = v_uv * talla;  // in the quarter's texels
  vec3 cerca = texture(u_texture, clamp(q, vec2(0.5), cuarto - 0.5) / talla).rgb;
  vec2 t = clamp(q / cuarto * lejano, vec2(0.5), lejano - 0.5) + vec2(lejano_x, 0.0);
  vec3 lejos = texture(u_texture, t / talla).rgb;
  float l = max(lejos.r, max(lejos.g, lejos.b));
  float t0 = umbral * 0.35;
  vec3 g = cerca + lejos * (smoothstep(t0, t0 + 0.2, l) * 0.45);
  vec3 paso = floor(clamp(g * fuerza * 2.0, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
  if (componer != 0) {
    vec4 abajo = texelFetch(escena, ivec2(gl_FragCoord.xy), 0);
    frag_color = vec4(min(abajo.rgb + paso, vec3(1.0)), abajo.a);
  } else {
    frag_color = vec4(paso, 1.0);
  }
}
