// SPDX-License-Identifier: Apache-2.0
// The searches the PHP scanner spends its time in: counting line feeds,
// finding one or two characters, and finding where a significant-token scan
// must look closer. Each looks at eight or sixteen characters at a time where
// SSE2 is there and falls back to a plain loop elsewhere.
#pragma once

#include "formats/php/php_characters.h"

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The number of line feeds in [p, end).
qint64 countLineFeeds(const char16_t *p, const char16_t *end);

// The first c in [p, end), or end. Most searches end within a few dozen
// characters, so an inline loop beats a library call here.
inline const char16_t *findChar(const char16_t *p, const char16_t *end, char16_t c)
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; p != end; ++p) {
        if (*p == c)
            return p;
    }
    return end;
}

// The first a or b in [p, end), or end.
inline const char16_t *findEither(const char16_t *p, const char16_t *end, char16_t a, char16_t b)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(a));
    const __m128i second = _mm_set1_epi16(short(b));
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(chunk, first), _mm_cmpeq_epi16(chunk, second)));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; p != end; ++p) {
        if (*p == a || *p == b)
            return p;
    }
    return end;
}

// Index of the first c at or after from, or -1.
inline qsizetype indexOfChar(const char16_t *data, qsizetype length, qsizetype from, char16_t c)
{
    if (from >= length)
        return -1;
    const char16_t *const found = findChar(data + from, data + length, c);
    return found == data + length ? -1 : found - data;
}

// The first character from p on where a significant scan must look closer: a
// quote, '/', '?', '#', the "<<" that may begin a heredoc, optionally ';' and
// '}', and the "tr" or "cl" that may begin a keyword identifier (the
// character before it is no letter, '_' or '$'). Sixteen characters at a
// time where SSE2 is there. p must not be the first character of the text.
// Instantiated for both values of statementEnds, so that the common search
// without them does not compare for them.
template <bool statementEnds>
inline const char16_t *findSignificant(const char16_t *p, const char16_t *end)
{
#if defined(__SSE2__)
    // Sixteen characters at a time, packed into bytes: characters from 0x100
    // to 0x7fff become 0xff and those from 0x8000 on 0, neither of which is
    // looked for or counts as a letter. One compare finds '"' (0x22) and '#'
    // (0x23) with the low bit set, another '/' (0x2f) and '?' (0x3f) with
    // bit 0x10 set.
    const __m128i lowBit = _mm_set1_epi8(0x01);
    const __m128i bit4 = _mm_set1_epi8(0x10);
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i singleQuote = _mm_set1_epi8('\'');
    const __m128i question = _mm_set1_epi8('?');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i closeBrace = _mm_set1_epi8('}');
    const __m128i letterT = _mm_set1_epi8('t');
    const __m128i letterR = _mm_set1_epi8('r');
    const __m128i letterC = _mm_set1_epi8('c');
    const __m128i letterL = _mm_set1_epi8('l');
    const __m128i underscore = _mm_set1_epi8('_');
    const __m128i dollar = _mm_set1_epi8('$');
    const __m128i lowerCaseBit = _mm_set1_epi8(0x20);
    const __m128i beforeA = _mm_set1_epi8('a' - 1);
    const __m128i afterZ = _mm_set1_epi8('z' + 1);
    const auto packed = [](const char16_t *at) {
        return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 8)));
    };
    for (; end - p >= 17; p += 16) {
        const __m128i chunk = packed(p);
        const __m128i previous = packed(p - 1);
        const __m128i following = packed(p + 1);
        __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(chunk, lowBit), hash),
                                        _mm_cmpeq_epi8(chunk, singleQuote)),
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(chunk, bit4), question),
                _mm_and_si128(_mm_cmpeq_epi8(chunk, less), _mm_cmpeq_epi8(following, less))));
        if (statementEnds) {
            hits = _mm_or_si128(hits,
                _mm_or_si128(_mm_cmpeq_epi8(chunk, semicolon), _mm_cmpeq_epi8(chunk, closeBrace)));
        }
        // Bytes from 0x80 on are negative here and so never letters.
        const __m128i previousLower = _mm_or_si128(previous, lowerCaseBit);
        const __m128i previousContinues = _mm_or_si128(
            _mm_and_si128(
                _mm_cmpgt_epi8(previousLower, beforeA), _mm_cmplt_epi8(previousLower, afterZ)),
            _mm_or_si128(_mm_cmpeq_epi8(previous, underscore), _mm_cmpeq_epi8(previous, dollar)));
        const __m128i letters = _mm_or_si128(
            _mm_and_si128(_mm_cmpeq_epi8(chunk, letterT), _mm_cmpeq_epi8(following, letterR)),
            _mm_and_si128(_mm_cmpeq_epi8(chunk, letterC), _mm_cmpeq_epi8(following, letterL)));
        hits = _mm_or_si128(hits, _mm_andnot_si128(previousContinues, letters));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; p != end; ++p) {
        switch (*p) {
        case u'"':
        case u'\'':
        case u'/':
        case u'?':
        case u'#':
            return p;
        case u'<':
            if (end - p >= 2 && p[1] == u'<')
                return p;
            break;
        case u';':
        case u'}':
            if (statementEnds)
                return p;
            break;
        case u't':
        case u'c': {
            const char16_t previous = p[-1];
            const char16_t second = *p == u't' ? u'r' : u'l';
            if (end - p >= 2 && p[1] == second && !isAsciiLetter(previous) && previous != u'_'
                && previous != u'$')
                return p;
            break;
        }
        default:
            break;
        }
    }
    return end;
}
