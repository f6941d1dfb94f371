// Foil finish: a rainbow sheen that slides with time and view, tinted by tono at intensidad; the
// rainbow share is arcoiris and its speed velocidad.
uniform vec4 tono = vec4(1.0, 1.0, 1.0, 1.0);
uniform float intensidad = 0.5;
uniform float arcoiris = 0.3;
uniform float velocidad = 0.3;
uniform float redondas = 0.0;

vec3 rainbow(float x) { return 0.5 + 0.5 * cos(6.2831853 * (x + vec3(0.0, 0.33, 0.67))); }

void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  float band = fract((v_uv.x * 0.8 + v_uv.y * 0.6) * 1.3 - u_time * velocidad * 0.2);
  float stripe = pow(sin(band * 3.14159), 6.0);
  vec3 sheen = mix(tono.rgb, rainbow(band + v_uv.y * 0.3), arcoiris);
  float mask = 1.0;
  if (redondas > 0.5) mask = 1.0 - smoothstep(0.48, 0.5, length(v_uv - 0.5));
  c.rgb += sheen * stripe * intensidad * 0.6 * mask;
  frag_color = c;
}
