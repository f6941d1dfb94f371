/*
 * Takes the display and drawable from the current GLX context, fetches a one-pixel image and
 * shifts each colour out by its mask; without a context the answer is "nothing".
 */
#include "window_readback.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/glx.h>

std::string shown_on_window(int x, int y) {
  Display* dpy = glXGetCurrentDisplay();
  GLXDrawable drawable = glXGetCurrentDrawable();
  if (!dpy || !drawable) return "nothing";
  XImage* img = XGetImage(dpy, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return "nothing";
  unsigned long p = XGetPixel(img, 0, 0);
  auto channel = [p](unsigned long mask) {
    // A mask of 0xff00 moves down 8 bits to become 0xff.
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return std::to_string((p >> shift) & mask);
  };
  std::string rgb = channel(img->red_mask) + "," + channel(img->green_mask) + "," + channel(img->blue_mask);
  XDestroyImage(img);
  return rgb;
}
