// Rounded corners: the shape of size `tam` (pixels) keeps only what lies inside corners of radius
// `radio`.
uniform vec2 tam = vec2(100.0, 100.0);
uniform float radio = 14.0;

void main() {
  vec2 p = v_uv * tam;
  vec2 q = abs(p - tam * 0.5) - (tam * 0.5 - radio);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radio;
  vec4 c = texture(u_texture, v_uv) * v_color;
  frag_color = vec4(c.rgb, c.a * (1.0 - smoothstep(-0.5, 0.5, d)));
}
