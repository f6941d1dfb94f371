// Fade mask: the picture fades out toward the bottom from corte over suavidad.
uniform float corte = 0.7;
uniform float suavidad = 0.3;

void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  c.a *= 1.0 - smoothstep(corte, corte + suavidad, v_uv.y);
  frag_color = c;
}
