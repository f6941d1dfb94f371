//! screen
// The finish without bloom: saturation, contrast and tint only.
uniform float bloom = 0.18;
uniform float umbral = 0.82;
uniform vec3 tinte = vec3(1.0, 1.0, 1.0);
uniform float saturacion = 1.0;
uniform float contraste = 1.0;

void main() {
  vec3 c = texture(u_screen, screen_uv()).rgb;
  float l = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(l), c, saturacion);
  c = (c - 0.5) * contraste + 0.5;
  frag_color = vec4(c * tinte, v_color.a);
}
