//! blend replace
// The glow's two small copies of the screen, side by side in one picture so that one pass makes
// both: the half-size copy at the left (`mitad` texels), and from `lejano_x` on the far copy, a
// sixteenth of the screen's size (`lejano` texels), a gap apart. u_texture is the screen, the
// window's way up when `volteo` is set (the picture a frame drawn in part keeps apart), else top
// row first (a copy of the framebuffer). Every texel is drawn opaque; the gap and what lies below
// the far copy are black.
uniform vec2 mitad;
uniform vec2 lejano;
uniform float lejano_x;
uniform int volteo;

// A texel of the half copy (its centre q, in half texels, top row first): one linear tap between
// the four screen pixels under it.
vec3 medio(vec2 q) {
  vec2 uv = q / mitad;
  if (volteo != 0) uv.y = (mitad.y - q.y) / mitad.y;
  return texture(u_texture, uv).rgb;
}

// The half texels a linear tap at t (half texels) falls between, clamped to the copy's edge, with
// their weights.
void entre(float t, float n, out vec2 donde, out vec2 peso) {
  float a = floor(t - 0.5);
  float f = t - 0.5 - a;
  donde = clamp(vec2(a, a + 1.0), 0.0, n - 1.0) + 0.5;
  peso = vec2(1.0 - f, f);
}

// A texel of the far copy (f, in its texels): the mean of 16 linear taps into the half copy around
// its centre, each between four half texels made here from the screen, so 64 screen taps.
vec3 lejos(vec2 f) {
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
  return c * (1.0 / 16.0);
}

void main() {
  vec2 p = floor(gl_FragCoord.xy);
  vec3 c = vec3(0.0);
  if (p.x < mitad.x && p.y < mitad.y)
    c = medio(p + 0.5);
  else if (p.x >= lejano_x && p.x < lejano_x + lejano.x && p.y < lejano.y)
    c = lejos(p - vec2(lejano_x, 0.0));
  frag_color = vec4(c, 1.0);
}
