//! blend replace
// The post pass's glow over the picture below it, where the renderer keeps that picture apart in a
// texture of the screen's size (`escena`, the window's way up): the same sum postfx_suma's additive
// blending gives, with the glow rounded to the screen's steps the same way before it is added.
uniform float fuerza;
uniform sampler2D escena;

void main() {
  vec4 abajo = texelFetch(escena, ivec2(gl_FragCoord.xy), 0);
  vec3 brillo = clamp(texture(u_texture, v_uv).rgb * fuerza * 2.0, 0.0, 1.0);
  vec3 paso = floor(brillo * 255.0 + 0.5) / 255.0;
  frag_color = vec4(min(abajo.rgb + paso, vec3(1.0)), abajo.a);
}
