// The match background: a deep blue field with a soft light in the middle, slow drifting clouds
// and a brighter, warmer tone by day. aspect: width / height; day: 0 at night to 1 by day.
// vineta: 1 when nothing lies between this background and the table, so that it draws the table's
// vignette itself (the same radial darkening, from (0.5, 0.48) to (1.05, 1.0)) in the same pass.
uniform float aspect = 1.7778;
uniform float day = 1.0;
uniform float vineta = 0.0;
uniform float reloj;  // the seconds the clouds show

void main() {
  vec2 uv = v_uv;
  vec2 p = vec2((uv.x - 0.5) * aspect, uv.y - 0.5);
  float t = reloj;
  float centro = 1.0 - smoothstep(0.0, 0.9, length(p));
  float nubes = 0.5 + 0.25 * sin(p.x * 3.1 + t * 0.05 + sin(p.y * 2.3 - t * 0.03) * 1.7) +
                0.25 * sin(p.y * 4.7 - t * 0.04 + sin(p.x * 3.9 + t * 0.02) * 1.3);
  vec3 base = v_color.rgb;
  vec3 noche = base * (0.7 + 0.5 * centro) + vec3(0.03, 0.04, 0.09) * nubes;
  vec3 dia = base * (1.1 + 0.6 * centro) + vec3(0.10, 0.08, 0.05) * nubes + vec3(0.05, 0.04, 0.02) * centro;
  vec3 c = mix(noche, dia, clamp(day, 0.0, 1.0));
  if (vineta > 0.5) {
    float d = length(uv - vec2(0.5, 0.48)) / 0.7566;
    float a = d < 0.55 ? mix(0.08, 0.12, d / 0.55) : mix(0.12, 0.6, clamp((d - 0.55) / 0.45, 0.0, 1.0));
    c *= 1.0 - a;
  }
  frag_color = vec4(c, v_color.a);
}
