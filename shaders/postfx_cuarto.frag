//! blend replace
// The quarter-size copy of the screen for the post pass's glow, at the left of the picture that
// holds both of the glow's copies (`cuarto` texels), already thresholded: each texel is the bright
// part of one linear tap into a half copy of the screen (`mitad` texels) at its centre, between
// four half texels, each one linear tap between the four pixels under it, held to the screen's
// steps as a picture of them would hold it. u_texture is the screen, the window's way up, when
// `volteo` is set (the picture a frame drawn in part keeps apart); else it is a half copy of the
// screen, top row first, whose texels each tap falls on.
uniform vec2 mitad;
uniform vec2 cuarto;
uniform float umbral;
uniform int volteo;

// A texel of the half copy (its centre q, in half texels, top row first).
vec3 medio(vec2 q) {
  vec2 uv = vec2(q.x, volteo != 0 ? mitad.y - q.y : q.y) / mitad;
  return floor(texture(u_texture, uv).rgb * 255.0 + 0.5) / 255.0;
}

void main() {
  // The half texels around the centre, clamped to the copy's edge, and their weights.
  vec2 t = (floor(gl_FragCoord.xy) + 0.5) * mitad / cuarto - 0.5;
  vec2 a = floor(t), f = t - a;
  vec2 lo = clamp(a, vec2(0.0), mitad - 1.0) + 0.5, hi = clamp(a + 1.0, vec2(0.0), mitad - 1.0) + 0.5;
  vec3 c = mix(mix(medio(lo), medio(vec2(hi.x, lo.y)), f.x), mix(medio(vec2(lo.x, hi.y)), medio(hi), f.x), f.y);
  float l = max(c.r, max(c.g, c.b));
  frag_color = vec4(c * smoothstep(umbral * 0.8, umbral * 0.8 + 0.2, l) * 0.6, 1.0);
}
