// Living art: a gentle breathing sway of the picture with a moving sheen of tono.
uniform vec4 tono = vec4(1.0, 1.0, 1.0, 1.0);

void main() {
  vec2 uv = v_uv;
  float t = u_time;
  uv += vec2(sin(t * 0.9 + uv.y * 6.0), cos(t * 0.7 + uv.x * 5.0)) * 0.0025;
  vec4 c = texture(u_texture, uv) * v_color;
  float sheen = pow(max(0.0, sin((uv.x + uv.y) * 3.0 - t * 0.8)), 12.0) * 0.18;
  c.rgb = c.rgb * mix(vec3(1.0), tono.rgb, 0.25) + tono.rgb * sheen;
  frag_color = c;
}
