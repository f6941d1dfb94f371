//! blend replace
// The half-size copy of the screen for the post pass's glow, at the left of the picture that holds
// both of the glow's copies (`mitad` texels): each texel is one linear tap between the four screen
// pixels under it. u_texture is the screen, the window's way up when `volteo` is set (the picture a
// frame drawn in part keeps apart), else top row first (a copy of the framebuffer).
uniform vec2 mitad;
uniform int volteo;

void main() {
  vec2 q = floor(gl_FragCoord.xy) + 0.5;
  vec2 uv = q / mitad;
  if (volteo != 0) uv.y = (mitad.y - q.y) / mitad.y;
  frag_color = vec4(texture(u_texture, uv).rgb, 1.0);
}
