// Whether the tests run under AddressSanitizer: GCC's defines __SANITIZE_ADDRESS__, clang's
// answers __has_feature(address_sanitizer). Its shadow memory takes far more address space than
// any limit a test sets, and its large allocations poison and quarantine their memory, so that
// bounds of time are given kAddressSanitizerSlowdown times as much.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VUZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VUZ_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VUZ_ADDRESS_SANITIZER)
inline constexpr int kAddressSanitizerSlowdown = 30;
#else
inline constexpr int kAddressSanitizerSlowdown = 1;
#endif
