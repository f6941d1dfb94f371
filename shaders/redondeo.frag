// Rounded-corner clip of a picture of size tam (pixels), corner radius radio, corners chosen by
// esquinas (top-left, top-right, bottom-right, bottom-left as 0 or 1), brightness brillo.
uniform vec2 tam = vec2(100.0, 100.0);
uniform float radio = 20.0;
uniform vec4 esquinas = vec4(1.0, 1.0, 1.0, 1.0);
uniform float brillo = 1.0;

void main() {
  vec2 p = v_uv * tam;
  float r = radio;
  vec2 c = vec2(0.0);
  float on = 0.0;
  if (p.x < r && p.y < r) { c = vec2(r, r); on = esquinas.x; }
  else if (p.x > tam.x - r && p.y < r) { c = vec2(tam.x - r, r); on = esquinas.y; }
  else if (p.x > tam.x - r && p.y > tam.y - r) { c = tam - r; on = esquinas.z; }
  else if (p.x < r && p.y > tam.y - r) { c = vec2(r, tam.y - r); on = esquinas.w; }
  float a = on > 0.5 ? 1.0 - smoothstep(r - 1.0, r + 0.5, length(p - c)) : 1.0;
  vec4 col = texture(u_texture, v_uv) * v_color;
  frag_color = vec4(col.rgb * brillo, col.a * a);
}
