// SPDX-License-Identifier: Apache-2.0
// The PHP loader: decoding of the file and the small parser that recognises
// the call forms on top of PhpScanner's tokens.
#include "formats/php/php_extractor.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "formats/php/generated_file_marker.h"
#include "formats/php/php_scanner.h"
#include "formats/php/php_settings.h"

#include <QBuffer>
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
    // Inside the argument list: every token but comments, which are passed
    // over like white space; those beginning with ':' still join the pending
    // extra comment, so the call being read gets them.
    void advanceInArguments();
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
    void readArgumentsAfterSourceText();
    bool countFollows();
    bool readStringArgument(QString &target);
    bool readStringOrNullArgument(QString &target);
    void addMessage(const QString &context);
    void warn(const char *text);

    QStringView m_text;
    PhpScanner m_scanner;
    QString m_fileName;
    QString m_classContext;
    MessageCatalog &m_catalog;
    PhpToken m_token = PhpToken::None;
    QString m_sourceText;
    QString m_comment;
    int m_lineNumber = 0; // of the message being read
    bool m_plural = false; // of the message being read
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

void PhpCallParser::advanceInArguments()
{
    advance();
    while (m_token == PhpToken::Comment) {
        const QStringView text = m_scanner.commentText();
        if (text.startsWith(u':'))
            m_pendingExtraComment.append(text.mid(1));
        advance();
    }
}

// The arguments that may follow the source text: the comment, when a comma
// introduces one, and after a literal or null comment the count that makes
// the message plural. The message's line is that of the token after the
// comment, whether or not a count follows.
void PhpCallParser::readArgumentsAfterSourceText()
{
    m_comment.clear();
    m_plural = false;
    if (m_token == PhpToken::Comma) {
        advanceInArguments();
        bool literalOrNull = readStringOrNullArgument(m_comment);
        // PHP's null is NULL too; it stays an ordinary identifier for the
        // line of a call without count.
        if (!literalOrNull && m_token == PhpToken::Identifier
            && m_scanner.identifierText().compare(u"null", Qt::CaseInsensitive) == 0) {
            m_lineNumber = m_scanner.tokenStartLine();
            advanceInArguments();
            if (m_token != PhpToken::Comma)
                return;
            literalOrNull = true;
        }
        if (literalOrNull && m_token == PhpToken::Comma) {
            m_lineNumber = m_scanner.tokenStartLine();
            m_plural = countFollows();
            return;
        }
    }
    m_lineNumber = m_scanner.tokenStartLine();
}

// Looks past the comma after the comment for a count. The count is not read:
// when there is one, its first token is left as the current token, and the
// main loop goes over it as over any code (so a call inside it is extracted
// too). Digits and operators are no tokens, so the text between the comma
// and the next token decides as well. A trailing comma is no count.
bool PhpCallParser::countFollows()
{
    qsizetype gapStart = m_scanner.tokenEndIndex();
    for (;;) {
        advance();
        if (m_token == PhpToken::EndOfInput)
            return false;
        for (const QChar c : m_text.sliced(gapStart, m_scanner.tokenStartIndex() - gapStart)) {
            if (!c.isSpace())
                return true;
        }
        if (m_token != PhpToken::Comment)
            break;
        const QStringView text = m_scanner.commentText();
        if (text.startsWith(u':'))
            m_pendingExtraComment.append(text.mid(1));
        gapStart = m_scanner.tokenEndIndex();
    }
    switch (m_token) {
    case PhpToken::CloseParenthesis:
    case PhpToken::Comma:
    case PhpToken::Semicolon:
    case PhpToken::CloseBrace:
    case PhpToken::CloseTag:
        return false;
    default:
        return true;
    }
}

// The token after the call is left for the main loop, whatever happened. A
// comment between the name and '(' is no part of a call.
void PhpCallParser::parseTr()
{
    advance();
    if (m_token != PhpToken::OpenParenthesis)
        return;
    advanceInArguments();
    if (!readStringArgument(m_sourceText))
        return;
    readArgumentsAfterSourceText();
    if (!m_sourceText.isEmpty())
        addMessage(m_classContext);
}

void PhpCallParser::parseTranslate()
{
    advance();
    if (m_token != PhpToken::OpenParenthesis)
        return;
    advanceInArguments();
    QString context;
    if (!readStringArgument(context) || m_token != PhpToken::Comma)
        return;
    advanceInArguments();
    if (!readStringArgument(m_sourceText))
        return;
    readArgumentsAfterSourceText();
    if (!m_sourceText.isEmpty())
        addMessage(context);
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
        advanceInArguments();
        if (m_token != PhpToken::Dot)
            return true;
        advanceInArguments();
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
    advanceInArguments();
    return true;
}

void PhpCallParser::addMessage(const QString &context)
{
    CatalogMessage message(
        context, m_sourceText, m_comment, QString(), m_fileName, m_lineNumber, QStringList());
    message.setPlural(m_plural);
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
    // Compiled translation files can be large and hold every text of the
    // catalogue; their first line is enough to leave them unread.
    const QByteArray marker = generatedPhpFileMarker() + '\n';
    if (device.peek(marker.size()) == marker) {
        catalog.selectCodec("UTF-8");
        return true;
    }

    QString text;
    {
        // A catalogue load hands the file over in a QBuffer; its bytes are
        // taken as they are instead of copied (PHP files reach megabytes).
        const auto *buffer = qobject_cast<const QBuffer *>(&device);
        const QByteArray bytes = buffer && buffer->pos() == 0 ? buffer->data() : device.readAll();
        QByteArrayView view(bytes);
        // The byte-order mark announces the encoding; it is not part of the text.
        if (view.startsWith("\xEF\xBB\xBF"))
            view = view.sliced(3);
        text = QString::fromUtf8(view);
    }

    PhpSettings settings = options.formatSettings<PhpSettings>();
    PhpCallParser parser(text, options.inputFileName, settings.fallbackContext, catalog);
    parser.run();

    catalog.selectCodec("UTF-8");
    if (!parser.classContext().isEmpty()) {
        settings.fallbackContext = parser.classContext();
        options.setFormatSettings(settings);
    }
    return true;
}
