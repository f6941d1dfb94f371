// The flat table's background picture with a slow shimmer, as of water under a breeze; reloj: the
// seconds the shimmer shows.
uniform float reloj;

void main() {
  vec2 uv = v_uv;
  float t = reloj;
  uv.x += sin(uv.y * 40.0 + t * 0.8) * 0.0008;
  uv.y += cos(uv.x * 34.0 + t * 0.6) * 0.0008;
  vec4 c = texture(u_texture, uv) * v_color;
  float brillo = pow(max(0.0, sin(uv.x * 18.0 + uv.y * 9.0 - t * 0.9)), 24.0) * 0.05;
  c.rgb += brillo;
  frag_color = c;
}
