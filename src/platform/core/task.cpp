#include "platform/core/task.h"

#include <new>

namespace platform::detail {

namespace {
constexpr std::size_t kQuantum = 64;
constexpr std::size_t kBuckets = 32;  // pooled frames up to 2 KiB

struct FreeNode {
  FreeNode* next;
};

struct Pool {
  FreeNode* heads[kBuckets] = {};
  ~Pool() {
    for (auto*& h : heads) {
      while (h) {
        FreeNode* n = h->next;
        ::operator delete(h);
        h = n;
      }
    }
  }
};

Pool& pool() {
  static thread_local Pool p;
  return p;
}

std::size_t bucket_of(std::size_t n) { return (n + kQuantum - 1) / kQuantum - 1; }
}  // namespace

// Under AddressSanitizer every frame comes from the general allocator and goes back to it, so that
// the checker sees a frame used after it was freed; a pooled frame would be reused unseen.
#if defined(__SANITIZE_ADDRESS__)
#define LMR_POOLED_FRAMES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LMR_POOLED_FRAMES 0
#endif
#endif
#ifndef LMR_POOLED_FRAMES
#define LMR_POOLED_FRAMES 1
#endif

void* frame_alloc(std::size_t n) {
  if (!LMR_POOLED_FRAMES) return ::operator new(n);
  std::size_t b = bucket_of(n);
  if (b >= kBuckets) return ::operator new(n);
  Pool& p = pool();
  if (FreeNode* f = p.heads[b]) {
    p.heads[b] = f->next;
    return f;
  }
  return ::operator new((b + 1) * kQuantum);
}

void frame_free(void* ptr, std::size_t n) noexcept {
  if (!LMR_POOLED_FRAMES) return ::operator delete(ptr);
  std::size_t b = bucket_of(n);
  if (b >= kBuckets) {
    ::operator delete(ptr);
    return;
  }
  Pool& p = pool();
  auto* f = static_cast<FreeNode*>(ptr);
  f->next = p.heads[b];
  p.heads[b] = f;
}

}  // namespace platform::detail
