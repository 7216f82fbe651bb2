// SPDX-License-Identifier: Apache-2.0
// The line-feed count of the search kernels: the one kernel that is not
// inline, as it runs once per line number asked for, over long stretches.
#include "formats/php/php_search_kernels.h"

qint64 countLineFeeds(const char16_t *p, const char16_t *end)
{
    qint64 count = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    while (end - p >= 8) {
        // Each 16-bit lane counts down by one per line feed; 4096 rounds of
        // at most one each cannot overflow it.
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 4096 && end - p >= 8; ++round, p += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lanes = _mm_add_epi16(lanes, _mm_cmpeq_epi16(chunk, lineFeed));
        }
        alignas(16) qint16 sums[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(sums), lanes);
        for (qint16 sum : sums)
            count -= sum;
    }
#endif
    for (; p != end; ++p)
        count += *p == u'\n';
    return count;
}
