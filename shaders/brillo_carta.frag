// Card glow: an edge light of edge_color (edge_amount) and a passing shine (shine_amount) at phase,
// or, with phase 0, crossing the card every four seconds of reloj (the kit's slow clock, in steps).
uniform vec4 edge_color = vec4(1.0, 0.84, 0.37, 1.0);
uniform float edge_amount = 0.75;
uniform float shine_amount = 1.0;
uniform float phase = 0.0;
uniform float reloj = 0.0;

void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  vec2 d = min(v_uv, 1.0 - v_uv);
  float edge = 1.0 - smoothstep(0.0, 0.06, min(d.x, d.y));
  float p = phase != 0.0 ? phase : fract(reloj * 0.25);
  float shine = exp(-pow((v_uv.x + v_uv.y * 0.5 - p * 2.0 + 0.25) / 0.08, 2.0));
  c.rgb += edge_color.rgb * edge * edge_amount + vec3(1.0) * shine * shine_amount * 0.35;
  frag_color = c;
}
