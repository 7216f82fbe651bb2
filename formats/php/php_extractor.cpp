// The PHP loader: decoding of the file and the small parser that recognises
// the call forms on top of PhpScanner's tokens.
#include "formats/php/php_extractor.h"

#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "catalog/warning_channel.h"
#include "formats/php/generated_file_marker.h"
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
        : m_scanner(text, fileName)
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
    bool readStringArgument(QString &target);
    void readStringOrNullArgument(QString &target);
    void addMessage(const QString &context);
    void warn(const char *text);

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
// introduces one. Later arguments are not examined.
void PhpCallParser::readArgumentsAfterSourceText()
{
    m_comment.clear();
    if (m_token != PhpToken::Comma)
        return;
    advanceInArguments();
    readStringOrNullArgument(m_comment);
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
// standing; the message is added with whatever the target holds.
void PhpCallParser::readStringOrNullArgument(QString &target)
{
    if (!readStringArgument(target) && m_token == PhpToken::KeywordNull)
        advanceInArguments();
}

void PhpCallParser::addMessage(const QString &context)
{
    CatalogMessage message(context, m_sourceText, m_comment, QString(), m_fileName,
        m_scanner.tokenStartLine(), QStringList());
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
