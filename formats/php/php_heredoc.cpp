// SPDX-License-Identifier: Apache-2.0
// Heredoc and nowdoc literals: the opening and closing lines and the removal
// of the indentation.
#include "formats/php/php_heredoc.h"

#include "formats/php/php_characters.h"
#include "formats/php/php_search_kernels.h"

namespace {

// Locates a heredoc in the text and then yields its body without the closing line's indentation.
// findPhpHeredoc checks the opening line, then tries each following line as the closing one and
// records offsets into the text. phpHeredocBody works from those offsets, so it needs the same
// text and a heredoc whose end is not -1. Neither decodes escapes.
inline bool startsLabel(char16_t c)
{
    return isAsciiLetter(c) || c == '_' || c >= 0x80;
}

inline bool continuesLabel(char16_t c)
{
    return startsLabel(c) || (c >= '0' && c <= '9');
}

inline bool isSpaceOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

bool findPhpHeredoc(QStringView text, qsizetype index, PhpHeredoc *heredoc)
{
    const char16_t *const data = text.utf16();
    const qsizetype length = text.size();
    // The character at index is not tested: callers come here on a '<'.
    if (length - index < 3 || data[index + 1] != u'<' || data[index + 2] != u'<')
        return false;
    qsizetype i = index + 3;
    while (i < length && isSpaceOrTab(data[i]))
        ++i;
    char16_t quote = 0;
    if (i < length && (data[i] == u'"' || data[i] == u'\''))
        quote = data[i++];
    const qsizetype labelStart = i;
    if (i >= length || !startsLabel(data[i]))
        return false;
    while (i < length && continuesLabel(data[i]))
        ++i;
    const QStringView label(data + labelStart, i - labelStart);
    // The test itself steps over the closing quote, so i is at the line break afterwards.
    if (quote != 0 && (i >= length || data[i++] != quote))
        return false;
    // Even a space after the label means this is no heredoc. Up to here *heredoc is untouched, so
    // a false result leaves it as it was.
    if (i >= length || (data[i] != u'\n' && data[i] != u'\r'))
        return false;
    i += data[i] == u'\r' && i + 1 < length && data[i + 1] == u'\n' ? 2 : 1;

    heredoc->nowdoc = quote == u'\'';
    heredoc->bodyStart = i;
    const char16_t *const end = data + length;
    // The search begins with the first body line, so a heredoc may close at once with an empty
    // body.
    for (qsizetype lineStart = i;;) {
        qsizetype labelAt = lineStart;
        while (labelAt < length && isSpaceOrTab(data[labelAt]))
            ++labelAt;
        const qsizetype after = labelAt + label.size();
        // The length test comes first and keeps the view inside the text. With the label EOT,
        // "EOT;" closes but "EOTX" does not.
        if (after <= length && QStringView(data + labelAt, label.size()) == label
            && (after == length || !continuesLabel(data[after]))) {
            qsizetype bodyEnd = lineStart;
            // For "a\r\n  EOT" with the body starting at 0, lineStart is 3 and bodyEnd goes from 3
            // to 1, leaving "a"; indentation is 2 and end is 8. The guard keeps bodyEnd from
            // falling before bodyStart when the body is empty.
            if (bodyEnd > heredoc->bodyStart) { // the line break before the closing line
                --bodyEnd;
                if (data[bodyEnd] == u'\n' && bodyEnd > heredoc->bodyStart
                    && data[bodyEnd - 1] == u'\r')
                    --bodyEnd;
            }
            heredoc->bodyEnd = bodyEnd;
            heredoc->end = after;
            heredoc->indentation = labelAt - lineStart;
            return true;
        }
        // After a "\r\n" the '\n' is looked at as a line of its own, which
        // never holds the label.
        const char16_t *const lineBreak = findEither(data + labelAt, end, u'\n', u'\r');
        // Still a heredoc, but unclosed: the scanner takes end -1 as an unterminated string.
        if (lineBreak == end) {
            heredoc->bodyEnd = length;
            heredoc->end = -1;
            heredoc->indentation = 0;
            return true;
        }
        lineStart = lineBreak - data + 1;
    }
}

QStringView phpHeredocBody(QStringView text, const PhpHeredoc &heredoc, QString &buffer)
{
    const QStringView body = text.mid(heredoc.bodyStart, heredoc.bodyEnd - heredoc.bodyStart);
    if (heredoc.indentation == 0)
        return body;
    // The returned view points into buffer, so it holds only until buffer is next changed.
    buffer.resize(0);
    const char16_t *p = body.utf16();
    const char16_t *const end = p + body.size();
    while (p != end) {
        // A line with less indentation loses just what it has. With indentation 2, four leading
        // spaces become two.
        for (qsizetype removed = 0; removed < heredoc.indentation && p != end && isSpaceOrTab(*p);
             ++removed)
            ++p;
        // Line breaks are copied as written; in "\r\n" the '\n' is copied in a round of its own.
        const char16_t *lineEnd = findEither(p, end, u'\n', u'\r');
        if (lineEnd != end)
            ++lineEnd;
        buffer.append(QStringView(p, lineEnd - p));
        p = lineEnd;
    }
    return buffer;
}
