// A domain's picture inside a battle zone: rounded corners of radius radio on a box of size tam
// (pixels), the edges fading over borde pixels, at opacity alfa.
uniform vec2 tam = vec2(300.0, 120.0);
uniform float radio = 10.0;
uniform float borde = 12.0;
uniform float alfa = 0.6;

void main() {
  vec2 p = v_uv * tam;
  vec2 q = clamp(p, vec2(radio), tam - radio);
  float d = radio - length(p - q);
  vec2 e = min(p, tam - p);
  float fade = smoothstep(0.0, max(borde, 1.0), min(min(e.x, e.y), d + min(e.x, e.y)));
  float dentro = smoothstep(-0.5, 0.5, d);
  vec4 c = texture(u_texture, v_uv) * v_color;
  frag_color = vec4(c.rgb, c.a * alfa * fade * dentro);
}
