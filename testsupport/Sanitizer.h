#pragma once
// CORVANE_ADDRESS_SANITIZER is 1 when the address sanitizer is in the build, under GCC or clang.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ADDRESS_SANITIZER 1
#endif
#endif
