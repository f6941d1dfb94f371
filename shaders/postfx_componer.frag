//! blend replace
// The post pass's glow, made from the two small copies of the screen side by side in u_texture
// (postfx_mitad's half at the left, `mitad` texels, postfx_lejano's far copy from `lejano_x`,
// `lejano` texels) and added by `fuerza`. The glow is worked out on a grid of a quarter of the screen's size
// (`cuarto` points): at each point the bright parts of the half copy there and of the far copy,
// whose threshold is lower since it averages a bright spot with its dark surroundings, held to the
// screen's steps; between the four points around a pixel it is weighed bilinearly. The taps are
// kept inside their own copy, so the two never bleed into each other.
// With `con_escena` it is added over the picture below, kept apart in `escena` (the window's way
// up); else it is the glow alone, rounded to the screen's steps, for additive blending: the sum is
// the same either way, since it does not depend on how blending rounds.
uniform float fuerza;
uniform float umbral;
uniform vec2 mitad;
uniform vec2 lejano;
uniform float lejano_x;
uniform vec2 cuarto;
uniform int con_escena;
uniform sampler2D escena;

vec3 brillo(vec3 c, float t) {
  float l = max(c.r, max(c.g, c.b));
  return c * smoothstep(t, t + 0.2, l);
}

// A linear tap at t (texels of a copy of n texels starting at x0 in u_texture), clamped to it.
vec3 toma(vec2 t, vec2 n, float x0) {
  vec2 uv = (clamp(t, vec2(0.5), n - 0.5) + vec2(x0, 0.0)) / vec2(textureSize(u_texture, 0));
  return texture(u_texture, uv).rgb;
}

// The glow at grid point b.
vec3 punto(vec2 b) {
  vec2 u = (clamp(b, vec2(0.0), cuarto - 1.0) + 0.5) / cuarto;
  vec3 g = brillo(toma(u * mitad, mitad, 0.0), umbral * 0.8) * 0.6 +
           brillo(toma(u * lejano, lejano, lejano_x), umbral * 0.35) * 0.45;
  return floor(clamp(g, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
}

void main() {
  vec2 g = v_uv * cuarto - 0.5;
  vec2 b = floor(g), f = g - b;
  vec3 glow = mix(mix(punto(b), punto(b + vec2(1.0, 0.0)), f.x),
                  mix(punto(b + vec2(0.0, 1.0)), punto(b + vec2(1.0, 1.0)), f.x), f.y);
  vec3 paso = floor(clamp(glow * fuerza * 2.0, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
  if (con_escena != 0) {
    vec4 abajo = texelFetch(escena, ivec2(gl_FragCoord.xy), 0);
    frag_color = vec4(min(abajo.rgb + paso, vec3(1.0)), abajo.a);
  } else {
    frag_color = vec4(paso, 1.0);
  }
}
