#pragma once
// QZR07_SANITIZED_RUN is defined in a build under AddressSanitizer or
// ThreadSanitizer (Clang's and GCC's spellings), where the large fault tables
// sample fewer exchanges: each case costs many times its normal run there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QZR07_SANITIZED_RUN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QZR07_SANITIZED_RUN 1
#endif
