// SPDX-License-Identifier: Apache-2.0
// Escaping of texts written into TS documents: a QString form for the legacy
// codec path and tests, and direct UTF-8 appenders for the writer's buffer.
#include "formats/ts/ts_text_escaping.h"
#include "catalog/text_codec.h"

#include <QTextCodec>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isNonCharacter(char16_t code)
{
    return code == 0xFFFE || code == 0xFFFF;
}

// Characters below U+0020 that XML element content keeps as they are.
bool isKeptControl(char16_t code)
{
    return code == u'\t' || code == u'\n';
}

// Both the QString and the UTF-8 form must agree; the entity texts live here once.
const char *entityFor(char16_t code)
{
    switch (code) {
    case u'"':
        return "&quot;";
    case u'&':
        return "&amp;";
    case u'>':
        return "&gt;";
    case u'<':
        return "&lt;";
    case u'\'':
        return "&apos;";
    default:
        return nullptr;
    }
}

constexpr char hexDigits[] = "0123456789abcdef";

char *putHex(char *out, uint code)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = hexDigits[code & 0xF];
        code >>= 4;
    } while (code != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

char *putText(char *out, const char *text)
{
    while (*text != '\0')
        *out++ = *text++;
    return out;
}

char *putByteElement(char *out, uint code)
{
    out = putText(out, "<byte value=\"x");
    out = putHex(out, code);
    return putText(out, "\"/>");
}

char *putCharacterReference(char *out, uint code)
{
    out = putText(out, "&#x");
    out = putHex(out, code);
    *out++ = ';';
    return out;
}

// Copies the run of units from in on that stand for themselves in both
// modes (U+0020 to U+007F without the five entity characters), eight at a
// time; returns where the run ends (at most at end). dst must have room for
// eight bytes more than the run.
const char16_t *copyPlainAscii(const char16_t *in, const char16_t *end, char *&dst)
{
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x20);
    const __m128i high = _mm_set1_epi16(0x7F);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i ampersand = _mm_set1_epi16('&');
    const __m128i greater = _mm_set1_epi16('>');
    const __m128i less = _mm_set1_epi16('<');
    const __m128i apostrophe = _mm_set1_epi16('\'');
    while (end - in >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        // Signed: units of U+8000 and above count as below U+0020.
        const __m128i special
            = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, low), _mm_cmpgt_epi16(v, high)),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, ampersand)),
                    _mm_or_si128(_mm_cmpeq_epi16(v, greater),
                        _mm_or_si128(_mm_cmpeq_epi16(v, less), _mm_cmpeq_epi16(v, apostrophe)))));
        // All eight bytes are stored (the caller's room holds them); only
        // the plain ones count.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(v, v));
        const unsigned mask = unsigned(_mm_movemask_epi8(special));
        if (mask != 0) {
            const int plain = __builtin_ctz(mask) / 2;
            dst += plain;
            return in + plain;
        }
        dst += 8;
        in += 8;
    }
#else
    Q_UNUSED(end);
    Q_UNUSED(dst);
#endif
    return in;
}

enum class EscapeMode { Content, Attribute };

// The longest output of one UTF-16 code unit: <byte value="xffff"/>.
constexpr qsizetype MaxBytesPerUnit = 21;
// Texts are escaped in slices so that a huge text never needs a huge reserve.
constexpr qsizetype SliceUnits = 4096;

template <EscapeMode mode> void appendEscaped(QByteArray &out, QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    while (in < end) {
        const char16_t *const sliceEnd = in + qMin<qsizetype>(end - in, SliceUnits);
        const qsizetype oldSize = out.size();
        // One more unit for a surrogate pair that straddles the slice end.
        out.resize(oldSize + (sliceEnd - in + 1) * MaxBytesPerUnit);
        char *dst = out.data() + oldSize;
        while (in < sliceEnd) {
            in = copyPlainAscii(in, sliceEnd, dst);
            if (in == sliceEnd)
                break;
            const char16_t code = *in++;
            if (code < 0x80) {
                if (const char *entity = entityFor(code)) {
                    dst = putText(dst, entity);
                } else if (code >= 0x20) {
                    *dst++ = char(code);
                } else if (mode == EscapeMode::Content) {
                    if (isKeptControl(code))
                        *dst++ = char(code);
                    else if (code == u'\r')
                        dst = putCharacterReference(dst, code);
                    else
                        dst = putByteElement(dst, code);
                } else if (code == u'\t' || code == u'\n' || code == u'\r') {
                    dst = putCharacterReference(dst, code);
                } else {
                    *dst++ = '?';
                }
            } else if (code < 0x800) {
                *dst++ = char(0xC0 | (code >> 6));
                *dst++ = char(0x80 | (code & 0x3F));
            } else if (QChar::isHighSurrogate(code) && in < end && QChar::isLowSurrogate(*in)) {
                const char32_t ucs4 = QChar::surrogateToUcs4(code, *in++);
                *dst++ = char(0xF0 | (ucs4 >> 18));
                *dst++ = char(0x80 | ((ucs4 >> 12) & 0x3F));
                *dst++ = char(0x80 | ((ucs4 >> 6) & 0x3F));
                *dst++ = char(0x80 | (ucs4 & 0x3F));
            } else if (QChar::isSurrogate(code) || isNonCharacter(code)) {
                // XML has no form for these: a byte element in content.
                if (mode == EscapeMode::Content)
                    dst = putByteElement(dst, code);
                else
                    *dst++ = '?';
            } else {
                *dst++ = char(0xE0 | (code >> 12));
                *dst++ = char(0x80 | ((code >> 6) & 0x3F));
                *dst++ = char(0x80 | (code & 0x3F));
            }
        }
        out.resize(dst - out.constData());
    }
}

} // namespace

QString characterReference(uint code)
{
    char buffer[32];
    char *end = code <= 0x20 ? putByteElement(buffer, code) : putCharacterReference(buffer, code);
    return QString::fromLatin1(buffer, end - buffer);
}

QString escapeText(QStringView text)
{
    QString result;
    result.reserve(text.size() + text.size() / 5);
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        char buffer[32];
        if (const char *entity = code < 0x80 ? entityFor(code) : nullptr)
            result += QLatin1String(entity);
        else if (code == u'\r')
            result += QLatin1String("&#xd;");
        else if ((code < 0x20 && !isKeptControl(code)) || isNonCharacter(code))
            result += QLatin1String(buffer, putByteElement(buffer, code) - buffer);
        else
            result += character;
    }
    return result;
}

QString encodeLegacyText(
    const QString &text, bool utf8, TsVersion version, const QByteArray &codecName)
{
    QTextCodec *codec = nullptr;
    if (!utf8 && version == TsVersion::Ts11 && codecName != "UTF-8")
        codec = textCodecForName(codecName);
    if (codec == nullptr)
        return escapeText(text);
    QByteArray bytes;
    appendLegacyCodecText(bytes, escapeText(text), codec);
    return QString::fromLatin1(bytes);
}

void appendEscapedUtf8(QByteArray &out, QStringView text)
{
    appendEscaped<EscapeMode::Content>(out, text);
}

void appendEscapedAttributeUtf8(QByteArray &out, QStringView text)
{
    appendEscaped<EscapeMode::Attribute>(out, text);
}

void appendLegacyCodecText(QByteArray &out, QStringView escapedText, QTextCodec *codec)
{
    const QByteArray bytes = codec->fromUnicode(escapedText);
    char reference[16];
    for (const char byte : bytes) {
        const uchar value = uchar(byte);
        if (value == 0)
            break;
        if (value < 0x7F)
            out += char(value);
        else
            out.append(reference, putCharacterReference(reference, value) - reference);
    }
}

qsizetype firstUnholdableInPlainText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        if (code < 0x20) {
            if (!isKeptControl(code) && code != u'\r')
                return i;
        } else if (isNonCharacter(code) || QChar::isLowSurrogate(code)) {
            return i;
        } else if (QChar::isHighSurrogate(code)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return i;
            ++i;
        }
    }
    return -1;
}

bool legacyCodecKeeps(QStringView escapedText, QTextCodec *codec)
{
    const QByteArray bytes = codec->fromUnicode(escapedText);
    if (bytes.size() != escapedText.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A zero byte ends the legacy form; every other byte reads back as
        // the character of its value.
        const uchar value = uchar(bytes.at(i));
        if (value == 0 || escapedText[i].unicode() != value)
            return false;
    }
    return true;
}
