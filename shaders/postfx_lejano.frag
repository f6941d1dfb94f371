//! blend replace
// The far copy of the screen for the post pass's glow, a sixteenth of its size (`lejano` texels),
// from `lejano_x` on in the picture that holds both of the glow's copies, made in the same pass as
// the quarter copy and straight from the screen: each texel is the mean of 16 linear taps into a
// half copy of the screen (`mitad` texels) around its centre, each between four half texels made
// here as postfx_cuarto makes them, so 64 screen taps. u_texture is as there.
uniform vec2 mitad;
uniform vec2 lejano;
uniform float lejano_x;
uniform int volteo;

// A texel of the half copy (its centre q, in half texels, top row first).
vec3 medio(vec2 q) {
  vec2 uv = vec2(q.x, volteo != 0 ? mitad.y - q.y : q.y) / mitad;
  return floor(texture(u_texture, uv).rgb * 255.0 + 0.5) / 255.0;
}

// The half texels a linear tap at t (half texels) falls between, clamped to the copy's edge, with
// their weights.
void entre(float t, float n, out vec2 donde, out vec2 peso) {
  float a = floor(t - 0.5);
  float f = t - 0.5 - a;
  donde = clamp(vec2(a, a + 1.0), 0.0, n - 1.0) + 0.5;
  peso = vec2(1.0 - f, f);
}

void main() {
  vec2 f = floor(gl_FragCoord.xy) - vec2(lejano_x, 0.0);
  vec2 centro = (f + 0.5) * mitad / lejano;
  vec3 c = vec3(0.0);
  for (int j = -3; j <= 3; j += 2) {
    vec2 fy, wy;
    entre(centro.y + float(j), mitad.y, fy, wy);
    for (int i = -3; i <= 3; i += 2) {
      vec2 fx, wx;
      entre(centro.x + float(i), mitad.x, fx, wx);
      c += (medio(vec2(fx.x, fy.x)) * wx.x + medio(vec2(fx.y, fy.x)) * wx.y) * wy.x +
           (medio(vec2(fx.x, fy.y)) * wx.x + medio(vec2(fx.y, fy.y)) * wx.y) * wy.y;
    }
  }
  frag_color = vec4(c * (1.0 / 16.0), 1.0);
}
