//! screen mipmaps
// Full-screen finish: bloom from the blurred bright parts, then saturation, contrast and tint.
uniform float bloom = 0.18;
uniform float umbral = 0.82;
uniform vec3 tinte = vec3(1.0, 1.0, 1.0);
uniform float saturacion = 1.0;
uniform float contraste = 1.0;

// A coarser mip level averages a bright spot with its dark surroundings, so its threshold is
// lowered to keep small highlights glowing.
vec3 bright(vec2 uv, float lod, float t) {
  vec3 c = textureLod(u_screen, uv, lod).rgb;
  float l = max(c.r, max(c.g, c.b));
  return c * smoothstep(t, t + 0.2, l);
}

void main() {
  vec2 uv = screen_uv();
  vec3 c = texelFetch(u_screen, ivec2(uv * vec2(textureSize(u_screen, 0))), 0).rgb;
  vec3 glow = bright(uv, 2.0, umbral * 0.8) * 0.6 + bright(uv, 4.0, umbral * 0.35) * 0.45;
  c += glow * bloom * 2.0;
  float l = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(l), c, saturacion);
  c = (c - 0.5) * contraste + 0.5;
  frag_color = vec4(c * tinte, 1.0) * vec4(1.0, 1.0, 1.0, v_color.a);
}
