// SPDX-License-Identifier: Apache-2.0
// The character classes of PHP identifiers that the scanner's token loops and
// its search kernels share. Only ASCII letters, digits, '_' and '$' count:
// the scanner looks for a few ASCII keywords, so any other character may
// safely end an identifier.
#pragma once

inline bool isAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool startsIdentifier(int c)
{
    return isAsciiLetter(c) || c == '_' || c == '$';
}

// '$' may only begin an identifier.
inline bool continuesIdentifier(char16_t c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}
