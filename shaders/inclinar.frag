// Tilt: the picture turned by x_rot and y_rot degrees with a reflection of strength reflejo at
// the pointer position luz (0..1).
uniform float x_rot = 0.0;
uniform float y_rot = 0.0;
uniform float reflejo = 0.0;
uniform vec2 luz = vec2(0.5, 0.5);

void main() {
  vec2 uv = v_uv - 0.5;
  float ax = radians(x_rot), ay = radians(y_rot);
  float w = 1.0 + uv.y * sin(ax) * 0.5 + uv.x * sin(ay) * 0.5;
  uv = uv / w + 0.5;
  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) discard;
  vec4 c = texture(u_texture, uv) * v_color;
  float glare = exp(-dot(uv - luz, uv - luz) * 9.0) * reflejo;
  c.rgb += glare * 0.5;
  frag_color = c;
}
