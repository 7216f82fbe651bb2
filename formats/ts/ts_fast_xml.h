// SPDX-License-Identifier: Apache-2.0
// Token scanner of the TS reader's fast path: a strict scanner for the
// subset of XML that TS files use (see ts_fast_reader.h), working on bytes in
// memory. It returns start tags (name and attributes as spans into the
// bytes), end tags, texts and comments; anything outside the subset, and any
// malformed XML, is the token GiveUp. It never reports an error.
//
// A large document may be scanned in pieces, one scanner per piece (piece()),
// each piece beginning where a token begins; a piece's scanner gives the same
// tokens as one scanner over the whole document would, and PieceEnd at the
// end of every piece but the last.
#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>

#include <cstring>
#include <vector>

namespace FastXml {

struct Span {
    const char *begin = nullptr;
    const char *end = nullptr;

    qsizetype size() const { return end - begin; }
    // Names are ASCII.
    QLatin1String latin1() const { return QLatin1String(begin, size()); }
    bool is(const char *literal) const
    {
        const size_t length = std::strlen(literal);
        return size_t(size()) == length && std::memcmp(begin, literal, length) == 0;
    }
    bool startsWith(const char *literal) const
    {
        const size_t length = std::strlen(literal);
        return size_t(size()) >= length && std::memcmp(begin, literal, length) == 0;
    }
};

struct Attribute {
    Span name;
    Span value; // between the quotes, not yet decoded
    bool plain = true; // no entity, tab, line end or non-ASCII byte: the bytes are the value
};

// A text run up to the next markup.
struct Text {
    Span raw;
    bool plain = true; // no entity, carriage return or U+FEFF: QString::fromUtf8 gives the text
    bool blankBytes = true; // only space, tab, line feed, carriage return
};

class Scanner {
public:
    enum class Token { Start, End, Text, Comment, PieceEnd, GiveUp };

    explicit Scanner(const QByteArray &document)
        : m_p(document.constData())
        , m_end(document.constData() + document.size())
    {
        m_attributes.reserve(8);
    }

    // Byte-order mark, XML declaration, document type, comments and white
    // space up to the root's start tag; false when anything else comes first.
    bool scanProlog();
    // Comments and white space after the root up to the end; false otherwise.
    bool scanTrailer();
    // The next token; end tags are checked against the open start tags.
    Token next();

    // Where the next token begins.
    const char *position() const { return m_p; }
    // This scanner's open elements on the bytes from begin (where a token
    // of the document begins, at or after this scanner's position) to end,
    // which ends the document when last is set and else a piece of it.
    Scanner piece(const char *begin, const char *end, bool last) const
    {
        Scanner scanner(*this);
        scanner.m_pendingEnd = m_pendingEnd && begin == m_p;
        scanner.m_p = begin;
        scanner.m_end = end;
        scanner.m_endsPiece = !last;
        return scanner;
    }

    // Of the current start or end tag.
    const Span &name() const { return m_name; }
    // Of the current start tag (names are unique, xmlns is never one).
    const Attribute *attribute(const char *name) const
    {
        for (const Attribute &a : m_attributes) {
            if (a.name.is(name))
                return &a;
        }
        return nullptr;
    }
    // The attribute's value decoded into the scratch string (its memory is
    // reused); empty when the attribute is missing.
    const QString &attributeText(const char *name, QString &scratch) const;
    bool attributeIs(const char *name, const char *value) const;
    static QString decodedAttribute(const Attribute &attribute);

    // Of the current text.
    QString decodedText() const;
    // Empty after QString::trimmed, as a blank text between elements.
    bool isBlankText() const;

private:
    Token scanStartTag();
    Token scanEndTag();
    bool scanComment();
    Token scanText();
    bool scanAttributeValue(Attribute &attribute);
    bool scanName(Span &name);
    void skipSpace();
    bool scanXmlDeclaration();
    bool scanDoctype();

    const char *m_p;
    const char *m_end;
    bool m_endsPiece = false;
    bool m_pendingEnd = false;
    QVarLengthArray<Span, 16> m_open;
    Span m_name;
    // A vector: clearing it per tag costs nothing, keeping its memory.
    std::vector<Attribute> m_attributes;
    Text m_text;
};

} // namespace FastXml
