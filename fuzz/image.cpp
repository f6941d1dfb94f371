// Picture decoding (PNG, JPEG, WebP) on any bytes: a picture that decodes has the size its header
// gives, within the limits, and small ones survive a PNG round trip unchanged.
#include "platform/gfx/image.h"

#include <cstdint>
#include <string_view>

#include "fuzz.h"

using namespace platform::gfx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view b(reinterpret_cast<const char*>(data), size);
  auto img = decode_image(b);
  if (!img) return 0;
  auto info = image_info(b);
  LMR_FUZZ_CHECK(info && info->first == img->width() && info->second == img->height());
  LMR_FUZZ_CHECK(img->width() <= MAX_IMAGE_SIDE && img->height() <= MAX_IMAGE_SIDE);
  LMR_FUZZ_CHECK(img->byte_size() == static_cast<std::size_t>(img->width()) * img->height() * 4);
  if (img->width() * img->height() <= 4096) {
    auto back = decode_image(encode_png(*img));
    LMR_FUZZ_CHECK(back && back->byte_size() == img->byte_size());
    for (std::size_t i = 0; i < img->byte_size(); ++i) LMR_FUZZ_CHECK(back->data()[i] == img->data()[i]);
  }
  return 0;
}
