// sanitizers: whether this program was built with AddressSanitizer, for the
// few places that must act on it (heap counts, runs too slow under it). GCC
// and clang tell it in different ways; code tests ENGINE_ADDRESS_SANITIZER.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_ADDRESS_SANITIZER 1
#endif
#endif
