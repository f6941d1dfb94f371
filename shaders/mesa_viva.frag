// The living table: the painted table picture (2100 x 900, the table 250 px in from each side)
// with an optional motion map `mov` (rg: a drift direction, b: its amount) and relief map `rel`,
// falling leaves (hojas), a sway of the painted light (vaiven), light rays (rayos), the players'
// playmats over their halves when they have their own (usa_rival, usa_mio), four light slots
// (luz_pos: u, v, radius, strength; luz_col), the day and night tint (tinte) and the seconds its
// motions show (reloj).
//
// Where the picture covers the whole window, the ambience's light is laid over it here instead of by
// a layer of its own (its colour and opacity amb_luz, a 0 for none): the same colour blended over
// the table as the layer drew, with one layer fewer over the window.
//
// The software renderer runs every line of a shader for every pixel, whatever a uniform leaves
// off: the table builds copies of this shader without the parts it does not use (SIN_MOV, SIN_REL,
// SIN_RIVAL, SIN_MIO, SIN_HOJAS, SIN_LUCES, SIN_AMBIENTE defined before it), which draw the same
// pixels.
uniform sampler2D mov;
uniform sampler2D rel;
uniform sampler2D pm_rival;
uniform sampler2D pm_mio;
uniform int usa_mov = 0;
uniform int usa_rel = 0;
uniform float usa_rival = 0.0;
uniform float usa_mio = 0.0;
uniform float hojas = 0.0;
uniform float vaiven = 1.0;
uniform float rayos = 1.0;
uniform vec4 tinte = vec4(1.0, 1.0, 1.0, 1.0);
uniform vec4 luz_pos[4];
uniform vec4 luz_col[4];
uniform float reloj;
uniform vec4 amb_luz = vec4(0.0, 0.0, 0.0, 0.0);

float esquina(vec2 p, vec2 lo, vec2 hi, float r) {
  vec2 q = clamp(p, lo + r, hi - r);
  return 1.0 - smoothstep(r - 1.0, r + 0.5, length(p - q));
}

void main() {
  vec2 uv = v_uv;
  float t = reloj;
#ifndef SIN_MOV
  if (usa_mov == 1) {
    vec3 m = texture(mov, uv).rgb;
    uv += (m.rg - 0.5) * m.b * 0.004 * sin(t * 0.7 + uv.x * 9.0);
  }
#endif
  vec4 c = texture(u_texture, uv);
#ifndef SIN_REL
  if (usa_rel == 1) {
    float h = texture(rel, uv).r;
    float hx = texture(rel, uv + vec2(0.001, 0.0)).r;
    c.rgb *= 1.0 + (hx - h) * 2.5;
  }
#endif
  // The playmats, over the halves of the mat rectangle (table coordinates 240..1360, 58..770).
  vec2 p = uv * vec2(2100.0, 900.0) - vec2(250.0, 0.0);
#ifndef SIN_RIVAL
  if (usa_rival > 0.5 && p.x >= 240.0 && p.x <= 1360.0 && p.y >= 58.0 && p.y < 414.0) {
    vec2 q = vec2(1.0 - (p.x - 240.0) / 1120.0, 1.0 - (p.y - 58.0) / 356.0);
    float a = esquina(p, vec2(240.0, 58.0), vec2(1360.0, 770.0), 30.0) * 0.85;
    c.rgb = mix(c.rgb, texture(pm_rival, q).rgb, a);
  }
#endif
#ifndef SIN_MIO
  if (usa_mio > 0.5 && p.x >= 240.0 && p.x <= 1360.0 && p.y >= 414.0 && p.y <= 770.0) {
    vec2 q = vec2((p.x - 240.0) / 1120.0, (p.y - 414.0) / 356.0);
    float a = esquina(p, vec2(240.0, 58.0), vec2(1360.0, 770.0), 30.0) * 0.85;
    c.rgb = mix(c.rgb, texture(pm_mio, q).rgb, a);
  }
#endif
  // The painted light sways and rays cross the table.
  float sway = 1.0 + vaiven * 0.04 * sin(t * 0.5 + uv.x * 3.0);
  // The eighth power by three products: a software renderer's pow is a logarithm and an exponential.
  float s = max(0.0, sin(uv.x * 6.0 - uv.y * 2.0 + t * 0.15));
  s *= s;
  s *= s;
  float ray = rayos * 0.05 * s * s;
  c.rgb = c.rgb * sway + vec3(1.0, 0.95, 0.8) * ray * (1.0 - uv.y);
#ifndef SIN_HOJAS
  if (hojas > 0.5) {
    vec2 g = vec2(uv.x * 30.0 + sin(t * 0.3 + uv.y * 4.0) * 2.0, uv.y * 12.0 - t * 0.4);
    vec2 id = floor(g);
    float r = fract(sin(dot(id, vec2(12.9898, 78.233))) * 43758.5453);
    vec2 f = fract(g) - 0.5;
    float hoja = (r > 0.93) ? 1.0 - smoothstep(0.08, 0.14, length(f * vec2(1.0, 2.2))) : 0.0;
    c.rgb = mix(c.rgb, vec3(0.55, 0.42, 0.16), hoja * 0.6);
  }
#endif
  c.rgb *= tinte.rgb;
#ifndef SIN_LUCES
  vec3 luz = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    vec4 l = luz_pos[i];
    if (l.w <= 0.0 || l.z <= 0.0) continue;
    vec2 d = (uv - l.xy) * vec2(2100.0 / 900.0, 1.0);
    float k = 1.0 - smoothstep(0.0, l.z, length(d));
    luz += luz_col[i].rgb * l.w * k * k;
  }
  c.rgb += c.rgb * luz * 0.8 + luz * 0.12;
#endif
  c *= v_color;
#ifndef SIN_AMBIENTE
  if (amb_luz.a > 0.0) {
    // The light over the table as source-over blending lays it, as one colour with its opacity.
    float a = amb_luz.a, o = c.a * (1.0 - a) + a;
    c = vec4((c.rgb * c.a * (1.0 - a) + amb_luz.rgb * a) / max(o, 1e-5), o);
  }
#endif
  frag_color = c;
}
