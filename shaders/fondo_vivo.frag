// Living background: a slow breathing drift of the picture, a soft moving light and a vignette.
void main() {
  float t = u_time;
  vec2 uv = v_uv + vec2(sin(t * 0.11 + v_uv.y * 2.0), cos(t * 0.09 + v_uv.x * 2.0)) * 0.003;
  uv = (uv - 0.5) * (1.0 - 0.01 * (0.5 + 0.5 * sin(t * 0.2))) + 0.5;
  vec4 c = texture(u_texture, uv) * v_color;
  vec2 lp = vec2(0.5 + 0.3 * sin(t * 0.07), 0.4 + 0.2 * cos(t * 0.05));
  float light = exp(-dot(v_uv - lp, v_uv - lp) * 6.0) * 0.08;
  float vig = smoothstep(0.45, 0.95, length(v_uv - 0.5));
  c.rgb = c.rgb * (1.0 - vig * 0.3) + light;
  frag_color = c;
}
