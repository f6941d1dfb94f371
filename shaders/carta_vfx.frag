// A card's art inside transparent margins pad, with a rounded frame of marco_col, an aura of
// aura_col that breathes (aura 0 to 1.3) and a tilt about the horizontal axis (x_rot degrees).
uniform vec2 pad = vec2(0.22, 0.16);
uniform float aspecto = 1.4;
uniform vec4 aura_col = vec4(1.0, 0.85, 0.4, 1.0);
uniform float semilla = 0.0;
uniform vec4 marco_col = vec4(0.95, 0.71, 0.2, 1.0);
uniform float aura = 0.0;
uniform float x_rot = 0.0;

void main() {
  vec2 uv = v_uv;
  float tilt = radians(x_rot);
  float persp = 1.0 + (uv.y - 0.5) * sin(tilt) * 0.6;
  uv.x = (uv.x - 0.5) * persp + 0.5;
  uv.y = 0.5 + (uv.y - 0.5) / max(cos(tilt), 0.2);
  vec2 inner = (uv - pad) / (1.0 - 2.0 * pad);
  vec2 q = abs(inner - 0.5) - vec2(0.5 - 0.06, 0.5 - 0.06 / aspecto);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 0.06;
  vec4 art = texture(u_texture, clamp(inner, 0.0, 1.0));
  float inside = 1.0 - smoothstep(-0.004, 0.004, d);
  float frame = (1.0 - smoothstep(0.0, 0.012, abs(d + 0.008))) * inside;
  vec3 c = mix(art.rgb, marco_col.rgb, frame);
  float pulse = 0.8 + 0.2 * sin(u_time * 2.3 + semilla);
  float glow = exp(-max(d, 0.0) * 18.0) * (1.0 - inside) * aura * pulse;
  vec4 outc = vec4(c, inside * art.a);
  outc = mix(vec4(aura_col.rgb, glow), outc, outc.a);
  frag_color = outc * v_color;
}
