// The PHP loader: decoding of the file and the small parser that recognises
// the call forms on top of PhpScanner's tokens.
#include "formats/php/php_extractor.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "formats/php/php_scanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace {

class PhpCallParser {
public:
    PhpCallParser(QStringView text, const QString &fileName, const QString &classContext,
        MessageCatalog &catalog)
        : m_text(text)
        , m_scanner(text, fileName)
        , m_fileName(fileName)
        , m_classContext(classContext)
        , m_catalog(catalog)
    {
    }

    void run();
    const QString &classContext() const { return m_classContext; }

private:
    // Every token, for the parts of a call.
    void advance() { m_token = m_scanner.nextToken(); }
    // For the main loop, which passes over everything but calls, class
    // declarations, ':' comments and, while an extra comment is pending, the
    // ';' and '}' that end it.
    void advanceToSignificant()
    {
        m_token = m_scanner.nextSignificantToken(!m_pendingExtraComment.isEmpty());
    }
    void parseClass();
    void parseTr();
    void parseTranslate();
    bool readStringArgument(QString &target);
    bool readStringOrNullArgument(QString &target);
    void readCommentAndCount(const QString &context);
    bool skipCountArgument();
    void addMessage(const QString &context, int lineNumber, bool plural);
    void warn(const char *text);

    QStringView m_text;
    PhpScanner m_scanner;
    QString m_fileName;
    QString m_classContext;
    MessageCatalog &m_catalog;
    PhpToken m_token = PhpToken::None;
    QString m_sourceText;
    QString m_comment;
    QString m_pendingExtraComment;
};

void PhpCallParser::run()
{
    advanceToSignificant();
    while (m_token != PhpToken::EndOfInput) {
        switch (m_token) {
        case PhpToken::KeywordClass:
            parseClass();
            break;
        case PhpToken::KeywordTr:
            parseTr();
            break;
        case PhpToken::KeywordTranslate:
            parseTranslate();
            break;
        case PhpToken::Comment: {
            const QStringView text = m_scanner.commentText();
            if (text.startsWith(u':'))
                m_pendingExtraComment.append(text.mid(1));
            advanceToSignificant();
            break;
        }
        case PhpToken::Semicolon:
        case PhpToken::CloseBrace:
            m_pendingExtraComment.clear();
            advanceToSignificant();
            break;
        default:
            advanceToSignificant();
            break;
        }
    }
}

// Only the first class of a file names the context, and only when none came in.
void PhpCallParser::parseClass()
{
    advance();
    if (m_classContext.isEmpty() && m_token == PhpToken::Identifier) {
        m_classContext = m_scanner.identifierText().toString();
        advanceToSignificant();
    }
}

// The token after the call is left for the main loop, whatever happened.
void PhpCallParser::parseTr()
{
    advance();
    if (m_token != PhpToken::OpenParenthesis)
        return;
    advance();
    if (!readStringArgument(m_sourceText))
        return;
    readCommentAndCount(m_classContext);
}

void PhpCallParser::parseTranslate()
{
    advance();
    if (m_token != PhpToken::OpenParenthesis)
        return;
    advance();
    QString context;
    if (!readStringArgument(context) || m_token != PhpToken::Comma)
        return;
    advance();
    if (!readStringArgument(m_sourceText))
        return;
    readCommentAndCount(context);
}

// The optional comment, and after a literal or null comment the optional
// count that makes the message plural. The message's line is that of the
// token after the comment, whether or not a count follows.
void PhpCallParser::readCommentAndCount(const QString &context)
{
    m_comment.clear();
    bool plural = false;
    if (m_token == PhpToken::Comma) {
        advance();
        bool literalOrNull = readStringOrNullArgument(m_comment);
        // PHP's null is NULL too; it stays an ordinary identifier for the
        // line of a call without count.
        if (!literalOrNull && m_token == PhpToken::Identifier
            && m_scanner.identifierText().compare(u"null", Qt::CaseInsensitive) == 0) {
            const int lineNumber = m_scanner.tokenStartLine();
            advance();
            literalOrNull = m_token == PhpToken::Comma;
            if (!literalOrNull) {
                if (!m_sourceText.isEmpty())
                    addMessage(context, lineNumber, false);
                return;
            }
        }
        if (literalOrNull && m_token == PhpToken::Comma) {
            const int lineNumber = m_scanner.tokenStartLine();
            plural = skipCountArgument();
            if (!m_sourceText.isEmpty())
                addMessage(context, lineNumber, plural);
            return;
        }
    }
    if (!m_sourceText.isEmpty())
        addMessage(context, m_scanner.tokenStartLine(), plural);
}

// Passes over the count after the comma that follows the comment, up to the
// ',' or ')' that ends it at its own level (or a ';' or '}' that shows the
// call is broken). The count is never read: parentheses, braces and
// brackets are only balanced, strings and calls in it skipped. Brackets and
// digits are no tokens, so the text between tokens is looked at too. True
// when there was a count at all (a trailing comma is none).
bool PhpCallParser::skipCountArgument()
{
    qsizetype gapStart = m_scanner.tokenEndIndex();
    advance();
    bool present = false;
    int depth = 0;
    for (;;) {
        if (m_token == PhpToken::EndOfInput)
            return present;
        for (const QChar c : m_text.sliced(gapStart, m_scanner.tokenStartIndex() - gapStart)) {
            if (c == u'[')
                ++depth;
            else if (c == u']' && depth > 0)
                --depth;
            if (!c.isSpace())
                present = true;
        }
        const bool closing = m_token == PhpToken::CloseParenthesis
            || m_token == PhpToken::CloseBrace || m_token == PhpToken::CloseTag;
        if (depth == 0 && (closing || m_token == PhpToken::Comma || m_token == PhpToken::Semicolon))
            return present;
        if (m_token == PhpToken::OpenParenthesis || m_token == PhpToken::OpenBrace)
            ++depth;
        else if (closing && depth > 0)
            --depth;
        if (m_token != PhpToken::Comment)
            present = true;
        gapStart = m_scanner.tokenEndIndex();
        advance();
    }
}

// On failure the target keeps the literals read before the failing piece.
bool PhpCallParser::readStringArgument(QString &target)
{
    target.clear();
    if (m_token != PhpToken::StringLiteral)
        return false;
    for (;;) {
        if (m_scanner.hasVariable()) {
            warn("String used in translation contains a variable");
            return false;
        }
        target.append(m_scanner.stringText());
        advance();
        if (m_token != PhpToken::Dot)
            return true;
        advance();
        if (m_token != PhpToken::StringLiteral) {
            warn("String used in translation is concatenated with an expression");
            return false;
        }
    }
}

// A comment argument that is neither a literal nor null leaves the call
// standing; the message is added with whatever the target holds. True for a
// literal or null comment, after which a count may follow.
bool PhpCallParser::readStringOrNullArgument(QString &target)
{
    if (readStringArgument(target))
        return true;
    if (m_token != PhpToken::KeywordNull)
        return false;
    advance();
    return true;
}

void PhpCallParser::addMessage(const QString &context, int lineNumber, bool plural)
{
    CatalogMessage message(
        context, m_sourceText, m_comment, QString(), m_fileName, lineNumber, QStringList());
    message.setPlural(plural);
    // The pending comment stays: every call up to the next ';' or '}' gets it.
    if (!m_pendingExtraComment.isEmpty())
        message.setExtraComment(m_pendingExtraComment.simplified());
    m_catalog.addOrMerge(message);
}

void PhpCallParser::warn(const char *text)
{
    printWarning(
        QStringLiteral("%1:%2: %3")
            .arg(m_fileName, QString::number(m_scanner.tokenStartLine()), QLatin1String(text)));
}

} // namespace

bool loadPhpFile(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options)
{
    QString text;
    {
        const QByteArray bytes = device.readAll();
        QByteArrayView view(bytes);
        // The byte-order mark announces the encoding; it is not part of the text.
        if (view.startsWith("\xEF\xBB\xBF"))
            view = view.sliced(3);
        text = QString::fromUtf8(view);
    }

    PhpCallParser parser(text, options.inputFileName, options.fallbackContext, catalog);
    parser.run();

    catalog.selectCodec("UTF-8");
    if (!parser.classContext().isEmpty())
        options.fallbackContext = parser.classContext();
    return true;
}
