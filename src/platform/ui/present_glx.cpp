// Showing part of a frame on X11 through GLX_MESA_copy_sub_buffer (not in the web build).
#include "platform/ui/present.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstring>

namespace platform::ui::present {

bool partial_available() {
  if (!glXGetCurrentContext()) return false;  // not GLX (EGL, Wayland)
  Display* dpy = glXGetCurrentDisplay();
  if (!dpy || !glXGetCurrentDrawable()) return false;
  if (!epoxy_has_glx_extension(dpy, DefaultScreen(dpy), "GLX_MESA_copy_sub_buffer")) return false;
  // A software renderer presents by copying its picture to the window anyway, and has no vertical
  // sync to keep: copying only part of it is the same thing, smaller.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  bool software = std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                  std::strstr(renderer, "swrast") || std::strstr(renderer, "Software Rasterizer");
  if (!software) return false;
  GLint samples = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetIntegerv(GL_SAMPLES, &samples);
  return samples <= 1;
}

bool window_size(int& w, int& h) {
  Display* dpy = glXGetCurrentDisplay();
  GLXDrawable d = glXGetCurrentDrawable();
  if (!dpy || !d) return false;
  unsigned int uw = 0, uh = 0;
  glXQueryDrawable(dpy, d, GLX_WIDTH, &uw);
  glXQueryDrawable(dpy, d, GLX_HEIGHT, &uh);
  w = static_cast<int>(uw);
  h = static_cast<int>(uh);
  return uw > 0 && uh > 0;
}

void copy_to_window(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, w, h);
}

}  // namespace platform::ui::present
