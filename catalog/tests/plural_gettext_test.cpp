// SPDX-License-Identifier: Apache-2.0
// The selection rules of the plural-form table compared with GNU gettext's:
// for every language of the table, msginit is asked for the Plural-Forms
// header it writes for that language, and wherever gettext knows the
// language with the same number of forms, both must pick the same form for
// every count from 0 to 10,000. gettext's expressions are evaluated by the
// small evaluator of its C-like syntax below, which shares nothing with
// PluralSelection. Languages where the two differ on purpose are listed with
// the reason; the list must stay exact (a listed language that agrees fails
// too, so the list cannot go stale).
#include "catalog/plural_rules.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace {

// gettext's expression syntax: n, decimal numbers, ! * / % + - < > <= >= ==
// != && || ?: and parentheses, with C's precedence, evaluated in unsigned
// long arithmetic as gettext does.
class GettextExpression {
public:
    bool parse(const QByteArray &text)
    {
        m_text = text;
        m_position = 0;
        m_nodes.clear();
        m_root = parseTernary();
        skipSpace();
        return m_root >= 0 && m_position == m_text.size();
    }

    unsigned long evaluate(unsigned long n) const { return evaluate(m_root, n); }

private:
    struct Node {
        char op; // 'n', '#', '!', '?', or the first character of a binary operator
        char op2; // second character of a two-character operator
        int a = -1, b = -1, c = -1;
        unsigned long value = 0;
    };

    unsigned long evaluate(int index, unsigned long n) const
    {
        const Node &node = m_nodes[index];
        auto a = [&] { return evaluate(node.a, n); };
        auto b = [&] { return evaluate(node.b, n); };
        switch (node.op) {
        case 'n':
            return n;
        case '#':
            return node.value;
        case '!':
            return !a();
        case '?':
            return a() ? b() : evaluate(node.c, n);
        case '|':
            return a() || b();
        case '&':
            return a() && b();
        case '=':
            return a() == b();
        case '~':
            return a() != b();
        case '<':
            return node.op2 == '=' ? a() <= b() : a() < b();
        case '>':
            return node.op2 == '=' ? a() >= b() : a() > b();
        case '+':
            return a() + b();
        case '-':
            return a() - b();
        case '*':
            return a() * b();
        case '/': {
            const unsigned long d = b();
            return d == 0 ? 0 : a() / d;
        }
        case '%': {
            const unsigned long d = b();
            return d == 0 ? 0 : a() % d;
        }
        }
        return 0;
    }

    int add(Node node)
    {
        m_nodes.push_back(node);
        return int(m_nodes.size() - 1);
    }
    void skipSpace()
    {
        while (
            m_position < m_text.size() && (m_text[m_position] == ' ' || m_text[m_position] == '\t'))
            ++m_position;
    }
    bool accept(const char *token)
    {
        skipSpace();
        const QByteArray wanted(token);
        if (m_text.mid(m_position, wanted.size()) != wanted)
            return false;
        m_position += wanted.size();
        return true;
    }

    int parseTernary()
    {
        const int condition = parseBinary(0);
        if (condition < 0 || !accept("?"))
            return condition;
        const int whenTrue = parseTernary();
        if (whenTrue < 0 || !accept(":"))
            return -1;
        const int whenFalse = parseTernary();
        if (whenFalse < 0)
            return -1;
        return add({ '?', 0, condition, whenTrue, whenFalse });
    }

    // Levels from loosest to tightest; each operator with its node code.
    int parseBinary(int level)
    {
        struct Operator {
            const char *token;
            char op, op2;
        };
        static const std::vector<std::vector<Operator>> levels = {
            { { "||", '|', 0 } },
            { { "&&", '&', 0 } },
            { { "==", '=', 0 }, { "!=", '~', 0 } },
            { { "<=", '<', '=' }, { ">=", '>', '=' }, { "<", '<', 0 }, { ">", '>', 0 } },
            { { "+", '+', 0 }, { "-", '-', 0 } },
            { { "*", '*', 0 }, { "/", '/', 0 }, { "%", '%', 0 } },
        };
        if (level == int(levels.size()))
            return parseUnary();
        int left = parseBinary(level + 1);
        while (left >= 0) {
            const Operator *found = nullptr;
            for (const Operator &candidate : levels[level]) {
                if (accept(candidate.token)) {
                    found = &candidate;
                    break;
                }
            }
            if (!found)
                break;
            const int right = parseBinary(level + 1);
            if (right < 0)
                return -1;
            left = add({ found->op, found->op2, left, right });
        }
        return left;
    }

    int parseUnary()
    {
        if (accept("!")) {
            const int operand = parseUnary();
            return operand < 0 ? -1 : add({ '!', 0, operand });
        }
        if (accept("(")) {
            const int inner = parseTernary();
            return inner >= 0 && accept(")") ? inner : -1;
        }
        if (accept("n"))
            return add({ 'n', 0 });
        skipSpace();
        unsigned long value = 0;
        const qsizetype start = m_position;
        while (m_position < m_text.size() && m_text[m_position] >= '0' && m_text[m_position] <= '9')
            value = value * 10 + (m_text[m_position++] - '0');
        if (m_position == start)
            return -1;
        Node node { '#', 0 };
        node.value = value;
        return add(node);
    }

    QByteArray m_text;
    qsizetype m_position = 0;
    std::vector<Node> m_nodes;
    int m_root = -1;
};

struct GettextRule {
    int formCount = 0;
    QByteArray expression;
};

// The Plural-Forms header msginit writes for the locale; formCount 0 when
// gettext does not know the language.
GettextRule gettextRule(const QString &msginit, const QString &potFile, const QString &locale)
{
    QProcess process;
    process.start(msginit,
        { QStringLiteral("--no-translator"), QStringLiteral("--locale=") + locale,
            QStringLiteral("-i"), potFile, QStringLiteral("-o"), QStringLiteral("-") });
    process.waitForFinished(30000);
    // The header is a PO string split over lines: join the pieces.
    QByteArray header;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('"') && trimmed.endsWith('"') && trimmed.size() >= 2)
            header += trimmed.mid(1, trimmed.size() - 2);
    }
    header.replace("\\n", "\n");
    static const QRegularExpression pattern(
        QStringLiteral("Plural-Forms: *nplurals=([0-9]+); *plural=([^;\n]*);?"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    GettextRule rule;
    if (match.hasMatch()) {
        rule.formCount = match.captured(1).toInt();
        rule.expression = match.captured(2).toUtf8();
    }
    return rule;
}

// The language code of entry j of a row, as a catalogue would name it.
QString languageCode(const PluralRuleEntry &entry, int j)
{
    QString code = QLocale::languageToCode(entry.languages[j]);
    if (entry.countries && entry.countries[j] != QLocale::AnyTerritory)
        code += QLatin1Char('_') + QLocale::territoryToCode(entry.countries[j]);
    return code;
}

int formCount(const PluralRuleEntry &entry)
{
    int count = 0;
    while (entry.forms[count])
        ++count;
    return count;
}

} // namespace

TEST(PluralGettext, TableRulesAgreeWithGettext)
{
    // Where the table and gettext part ways, and why. Everything else that
    // gettext knows must agree count for count.
    const QMap<QString, QString> expectedDifferences = {
        { QStringLiteral("tr"),
            QStringLiteral("one form in the table's row 1; gettext gives Turkish a singular") },
        { QStringLiteral("hu"),
            QStringLiteral("one form in the table's row 1; gettext gives Hungarian a singular") },
    };

    const QString msginit = QStandardPaths::findExecutable(QStringLiteral("msginit"));
    ASSERT_FALSE(msginit.isEmpty()) << "msginit (gettext) is not installed";
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString potFile = directory.filePath(QStringLiteral("empty.pot"));
    {
        QFile pot(potFile);
        ASSERT_TRUE(pot.open(QIODevice::WriteOnly));
        pot.write("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
    }

    QStringList compared;
    QStringList unknownToGettext;
    QStringList differing;
    for (int row = 0; row < pluralRuleTableSize(); ++row) {
        const PluralRuleEntry &entry = pluralRuleTable()[row];
        const PluralSelection selection = pluralSelection(entry);
        for (int j = 0; entry.languages[j] != QLocale::C; ++j) {
            const QString code = languageCode(entry, j);
            const GettextRule rule = gettextRule(msginit, potFile, code);
            if (rule.formCount == 0) {
                unknownToGettext.append(code);
                EXPECT_FALSE(expectedDifferences.contains(code))
                    << code.toStdString() << " is unknown to gettext";
                continue;
            }
            GettextExpression expression;
            ASSERT_TRUE(expression.parse(rule.expression))
                << code.toStdString() << ": " << rule.expression.constData();
            qint64 firstDifference = -1;
            if (rule.formCount == formCount(entry)) {
                for (qint64 n = 0; n <= 10000 && firstDifference < 0; ++n) {
                    if (expression.evaluate(static_cast<unsigned long>(n))
                        != static_cast<unsigned long>(selection.formIndex(n)))
                        firstDifference = n;
                }
            }
            const bool differs = rule.formCount != formCount(entry) || firstDifference >= 0;
            if (differs)
                differing.append(code);
            else
                compared.append(code);
            EXPECT_EQ(expectedDifferences.contains(code), differs)
                << code.toStdString() << ": table " << formCount(entry) << " forms, rule "
                << entry.selection << "; gettext " << rule.formCount << " forms, rule "
                << rule.expression.constData()
                << (firstDifference >= 0 ? " first differing at n = " : "")
                << (firstDifference >= 0 ? std::to_string(firstDifference) : std::string());
        }
    }
    // Shown in the test's output, for the record.
    std::cout << "agree with gettext: " << compared.join(QLatin1Char(' ')).toStdString() << "\n"
              << "differ on purpose: " << differing.join(QLatin1Char(' ')).toStdString() << "\n"
              << "unknown to gettext: " << unknownToGettext.join(QLatin1Char(' ')).toStdString()
              << "\n";
    EXPECT_GE(compared.size(), 20);
}
