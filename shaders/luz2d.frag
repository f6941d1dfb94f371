// Lit picture: diffuse u_texture and a tangent-space normal map `normales`, lit by up to four 2D
// point lights (position in target pixels, radius, colour times energy) of its light layer, plus
// ambient light; specular of colour `especular` and shininess `brillo_esp`.
uniform sampler2D normales;
uniform int usa_normales = 0;
uniform vec3 ambiente_luz = vec3(0.35, 0.35, 0.4);
uniform vec4 especular = vec4(1.0, 1.0, 1.0, 1.0);
uniform float brillo_esp = 16.0;
uniform int n_luces = 0;
uniform vec3 luz_pos[4];     // x, y in pixels; z: height above the picture in pixels
uniform vec4 luz_col[4];     // rgb colour times energy; a unused
uniform float luz_radio[4];

void main() {
  vec4 base = texture(u_texture, v_uv) * v_color;
  vec3 n = vec3(0.0, 0.0, 1.0);
  if (usa_normales == 1) {
    n = texture(normales, v_uv).rgb * 2.0 - 1.0;
    n.y = -n.y;  // picture y runs down
    n = normalize(n);
  }
  vec3 light = ambiente_luz;
  vec3 spec = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= n_luces) break;
    vec3 d = vec3(luz_pos[i].xy - v_pos, luz_pos[i].z);
    float dist = length(d.xy);
    float att = clamp(1.0 - dist / max(luz_radio[i], 1.0), 0.0, 1.0);
    att *= att;
    vec3 l = normalize(d);
    light += luz_col[i].rgb * max(dot(n, l), 0.0) * att;
    vec3 h = normalize(l + vec3(0.0, 0.0, 1.0));
    spec += luz_col[i].rgb * especular.rgb * pow(max(dot(n, h), 0.0), brillo_esp) * att;
  }
  frag_color = vec4(base.rgb * light + spec * base.a, base.a);
}
