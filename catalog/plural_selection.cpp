// SPDX-License-Identifier: Apache-2.0
// PluralSelection: a recursive-descent parser that checks the kinds of its
// operands as it goes (so a rule that parses is valid PHP with the same
// meaning), and a tree walk over 64-bit integers to evaluate it.
#include "catalog/plural_selection.h"

#include <limits>

// Turns the text of a selection rule into a flat list of nodes that refer to each other by index,
// then evaluates that list for a count. PluralSelection::parse runs the parser over a local list,
// one method for each level of precedence from ?: down to a single operand, and keeps the result
// only when the whole text was consumed. The levels share the read position, the node list and the
// first error. formIndex later walks the nodes from the root; it relies on the parser having
// refused zero divisors and mixed kinds, so it has no error path.
class PluralSelectionParser {
public:
    PluralSelectionParser(QByteArrayView text, QList<PluralSelection::Node> &nodes)
        : m_text(text)
        , m_nodes(nodes)
    {
    }

    // Index of the root node, or -1 with the error set.
    int parseRule();
    const QString &error() const { return m_error; }

private:
    // Numbers and comparison results are both plain integers once evaluated, so this distinction
    // exists only while parsing.
    enum class Kind { Value, Condition };
    struct Parsed {
        int node = -1;
        Kind kind = Kind::Value;
        qsizetype start = 0; // where the operand begins, for errors
    };
    using Op = PluralSelection::Op;

    // Each level returns true with *out filled and the position behind its operand, or false with
    // the error set; after false, *out must not be used.
    bool parseChoice(Parsed *out);
    bool parseBranch(Parsed *out);
    bool parseOr(Parsed *out);
    bool parseAnd(Parsed *out);
    bool parseComparison(Parsed *out);
    bool parseModulo(Parsed *out);
    bool parsePrimary(Parsed *out);
    bool parseNumber(qint64 *value);

    void skipSpace();
    // Consumes the token when the text continues with it.
    bool accept(const char *token);
    bool atComparison() const;
    bool expectKind(const Parsed &parsed, Kind kind, const char *what);
    bool fail(const QString &text);
    bool failAt(qsizetype position, const QString &text);
    int addNode(Op op, int left = -1, int right = -1, int third = -1, qint64 value = 0);

    QByteArrayView m_text;
    qsizetype m_position = 0;
    QList<PluralSelection::Node> &m_nodes;
    QString m_error;
};

// The text 'n 1' parses as n and stops there, so the leftover check rejects it at position 3. A
// lone 'n == 1' fails the kind check, as it gives no form index.
int PluralSelectionParser::parseRule()
{
    Parsed parsed;
    if (!parseChoice(&parsed) || !expectKind(parsed, Kind::Value, "the rule"))
        return -1;
    skipSpace();
    if (m_position != m_text.size()) {
        fail(QStringLiteral("unexpected '%1'").arg(QChar(m_text.at(m_position))));
        return -1;
    }
    return parsed.node;
}

// For 'n == 1 ? 0 : 1' the list becomes 0 Count, 1 Number 1, 2 Equal(0, 1), 3 Number 0, 4 Number
// 1, 5 Choose(2, 3, 4). Operands are added before the node that uses them, so the root comes last.
bool PluralSelectionParser::parseChoice(Parsed *out)
{
    Parsed condition;
    if (!parseOr(&condition))
        return false;
    if (!accept("?")) {
        *out = condition;
        return true;
    }
    if (!expectKind(condition, Kind::Condition, "the test before '?'"))
        return false;
    Parsed whenTrue;
    Parsed whenFalse;
    if (!parseBranch(&whenTrue))
        return false;
    if (!accept(":"))
        return fail(QStringLiteral("expected ':'"));
    if (!parseBranch(&whenFalse))
        return false;
    out->node = addNode(Op::Choose, condition.node, whenTrue.node, whenFalse.node);
    out->kind = Kind::Value;
    out->start = condition.start;
    return true;
}

// A branch of ?: holds no further ?: unless in parentheses.
bool PluralSelectionParser::parseBranch(Parsed *out)
{
    if (!parseOr(out))
        return false;
    skipSpace();
    // Tested before the kind, so that 'n == 1 ? 0 : n == 2 ? 1 : 2' is reported at 14 as a nested
    // choice and not as a comparison in the place of a number.
    if (m_position < m_text.size() && m_text.at(m_position) == '?')
        return failAt(out->start, QStringLiteral("a '?:' inside a '?:' needs parentheses"));
    return expectKind(*out, Kind::Value, "a branch of '?:'");
}

bool PluralSelectionParser::parseOr(Parsed *out)
{
    if (!parseAnd(out))
        return false;
    // The left operand is checked only once an operator follows, since a plain number must be able
    // to pass through this level. Repeated operators nest to the left.
    while (accept("||")) {
        Parsed right;
        if (!expectKind(*out, Kind::Condition, "the operand of '||'") || !parseAnd(&right)
            || !expectKind(right, Kind::Condition, "the operand of '||'"))
            return false;
        out->node = addNode(Op::Or, out->node, right.node);
    }
    return true;
}

// Serves as the operand of ||, which makes && bind tighter: a || b && c becomes Or(a, And(b, c)).
bool PluralSelectionParser::parseAnd(Parsed *out)
{
    if (!parseComparison(out))
        return false;
    while (accept("&&")) {
        Parsed right;
        if (!expectKind(*out, Kind::Condition, "the operand of '&&'") || !parseComparison(&right)
            || !expectKind(right, Kind::Condition, "the operand of '&&'"))
            return false;
        out->node = addNode(Op::And, out->node, right.node);
    }
    return true;
}

bool PluralSelectionParser::parseComparison(Parsed *out)
{
    if (!parseModulo(out))
        return false;
    struct Comparison {
        const char *token;
        Op op;
    };
    // Two-character operators first, so "<=" is not read as "<".
    static const Comparison comparisons[]
        = { { "==", Op::Equal }, { "!=", Op::NotEqual }, { "<=", Op::LessOrEqual },
              { ">=", Op::GreaterOrEqual }, { "<", Op::Less }, { ">", Op::Greater } };
    for (const Comparison &comparison : comparisons) {
        if (!accept(comparison.token))
            continue;
        Parsed right;
        if (!expectKind(*out, Kind::Value, "a compared operand") || !parseModulo(&right)
            || !expectKind(right, Kind::Value, "a compared operand"))
            return false;
        // PHP does not chain comparisons; neither do rules.
        if (atComparison())
            return failAt(
                out->start, QStringLiteral("a comparison of a comparison needs parentheses"));
        out->node = addNode(comparison.op, out->node, right.node);
        // From here on the operand cannot serve as a form index or, in parentheses, as an operand
        // of '%'.
        out->kind = Kind::Condition;
        return true;
    }
    return true;
}

bool PluralSelectionParser::parseModulo(Parsed *out)
{
    if (!parsePrimary(out))
        return false;
    // Groups from the left: n % 100 % 10 is (n % 100) % 10, so 112 gives 12 and then 2.
    while (accept("%")) {
        if (!expectKind(*out, Kind::Value, "the operand of '%'"))
            return false;
        skipSpace();
        qint64 divisor = 0;
        if (!parseNumber(&divisor))
            return false;
        // The divisor is a literal and known now, so this test keeps a division by zero out of
        // evaluate.
        if (divisor <= 0)
            return fail(QStringLiteral("'%' needs a positive number"));
        const int right = addNode(Op::Number, -1, -1, -1, divisor);
        out->node = addNode(Op::Modulo, out->node, right);
    }
    return true;
}

bool PluralSelectionParser::parsePrimary(Parsed *out)
{
    skipSpace();
    out->start = m_position;
    if (m_position >= m_text.size())
        return fail(QStringLiteral("unexpected end"));
    const char c = m_text.at(m_position);
    if (c == '(') {
        const qsizetype start = m_position++;
        if (!parseChoice(out))
            return false;
        if (!accept(")"))
            return fail(QStringLiteral("expected ')'"));
        // parseChoice has set the start inside the parentheses; errors should point at the opening
        // one. The kind found inside is kept.
        out->start = start;
        return true;
    }
    if (c == 'n') {
        ++m_position;
        // In PHP $n1 is another variable than $n, so n followed by a letter, digit or underscore
        // is refused.
        if (m_position < m_text.size()) {
            const char next = m_text.at(m_position);
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_'
                || (next >= '0' && next <= '9'))
                return fail(QStringLiteral("unknown name"));
        }
        out->node = addNode(Op::Count);
        out->kind = Kind::Value;
        return true;
    }
    qint64 value = 0;
    if (!parseNumber(&value))
        return false;
    out->node = addNode(Op::Number, -1, -1, -1, value);
    out->kind = Kind::Value;
    return true;
}

bool PluralSelectionParser::parseNumber(qint64 *value)
{
    const qsizetype start = m_position;
    qint64 result = 0;
    while (m_position < m_text.size() && m_text.at(m_position) >= '0'
        && m_text.at(m_position) <= '9') {
        const int digit = m_text.at(m_position) - '0';
        // Tests before multiplying, as signed overflow is undefined. After 922337203685477580 a
        // digit 7 still fits and gives the largest value; for a digit 8 the bound drops to
        // 922337203685477579 and the number is refused.
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return failAt(start, QStringLiteral("number too large"));
        result = result * 10 + digit;
        ++m_position;
    }
    // No digit was read. parsePrimary sends here whatever is neither '(' nor n, so stray
    // characters and missing operands are reported at this point.
    if (m_position == start) {
        if (m_position < m_text.size())
            return fail(QStringLiteral("unexpected '%1'").arg(QChar(m_text.at(m_position))));
        return fail(QStringLiteral("unexpected end"));
    }
    // A leading zero would make the literal octal in PHP.
    if (m_text.at(start) == '0' && m_position - start > 1) {
        return failAt(start, QStringLiteral("a number with a leading zero"));
    }
    *value = result;
    return true;
}

void PluralSelectionParser::skipSpace()
{
    while (m_position < m_text.size() && m_text.at(m_position) == ' ')
        ++m_position;
}

// Blanks before the token stay consumed even without a match. The match is by prefix, so '<' also
// matches the start of '<='.
bool PluralSelectionParser::accept(const char *token)
{
    skipSpace();
    const QByteArrayView wanted(token);
    if (!m_text.sliced(m_position).startsWith(wanted))
        return false;
    m_position += wanted.size();
    return true;
}

// Looks ahead without moving the position.
bool PluralSelectionParser::atComparison() const
{
    qsizetype position = m_position;
    while (position < m_text.size() && m_text.at(position) == ' ')
        ++position;
    if (position >= m_text.size())
        return false;
    const char c = m_text.at(position);
    const char next = position + 1 < m_text.size() ? m_text.at(position + 1) : '\0';
    return c == '<' || c == '>' || (c == '=' && next == '=') || (c == '!' && next == '=');
}

bool PluralSelectionParser::expectKind(const Parsed &parsed, Kind kind, const char *what)
{
    if (parsed.kind == kind)
        return true;
    return failAt(parsed.start,
        QStringLiteral("%1 must be %2")
            .arg(QLatin1String(what),
                kind == Kind::Value ? QLatin1String("a number") : QLatin1String("a comparison")));
}

bool PluralSelectionParser::fail(const QString &text)
{
    return failAt(m_position, text);
}

// Positions count from 1, as an editor shows them.
bool PluralSelectionParser::failAt(qsizetype position, const QString &text)
{
    // Only the first error is kept. The text is inserted last, so a percent sign in it is not
    // taken for a place marker.
    if (m_error.isEmpty())
        m_error = QStringLiteral("at %1: %2").arg(position + 1).arg(text);
    return false;
}

// Nodes are named by index because appending may move the list's storage, which would break
// pointers.
int PluralSelectionParser::addNode(Op op, int left, int right, int third, qint64 value)
{
    m_nodes.append(PluralSelection::Node { op, left, right, third, value });
    return int(m_nodes.size() - 1);
}

bool PluralSelection::parse(QByteArrayView rule, QString *error)
{
    // Parsing into a local list leaves the previously held rule intact when the new text is
    // refused.
    QList<Node> nodes;
    PluralSelectionParser parser(rule, nodes);
    const int root = parser.parseRule();
    if (root < 0) {
        if (error)
            *error = parser.error();
        return false;
    }
    m_nodes = nodes;
    m_root = root;
    return true;
}

namespace {

// The absolute value of the count, the most negative one taken to the largest.
qint64 countMagnitude(qint64 count)
{
    if (count >= 0)
        return count;
    // Negating the smallest value would overflow, as its absolute value does not fit in 64 bits.
    if (count == std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::max();
    return -count;
}

} // namespace

qint64 PluralSelection::formIndex(qint64 count) const
{
    // Before any successful parse there is no root, and every count gets form 0.
    if (m_root < 0)
        return 0;
    return evaluate(m_root, countMagnitude(count));
}

qint64 PluralSelection::evaluate(int index, qint64 n) const
{
    const Node &node = m_nodes.at(index);
    switch (node.op) {
    case Op::Number:
        return node.value;
    case Op::Count:
        return n;
    case Op::Modulo:
        // The left side is never negative, because n is a magnitude and literals carry no sign; so
        // the remainder is not negative either.
        return evaluate(node.left, n) % evaluate(node.right, n);
    case Op::Equal:
        return evaluate(node.left, n) == evaluate(node.right, n);
    case Op::NotEqual:
        return evaluate(node.left, n) != evaluate(node.right, n);
    case Op::Less:
        return evaluate(node.left, n) < evaluate(node.right, n);
    case Op::LessOrEqual:
        return evaluate(node.left, n) <= evaluate(node.right, n);
    case Op::Greater:
        return evaluate(node.left, n) > evaluate(node.right, n);
    case Op::GreaterOrEqual:
        return evaluate(node.left, n) >= evaluate(node.right, n);
    case Op::And:
        return evaluate(node.left, n) && evaluate(node.right, n);
    case Op::Or:
        return evaluate(node.left, n) || evaluate(node.right, n);
    case Op::Choose:
        // Only the chosen branch is evaluated.
        return evaluate(node.left, n) ? evaluate(node.right, n) : evaluate(node.third, n);
    }
    return 0;
}
