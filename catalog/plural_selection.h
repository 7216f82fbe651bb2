// SPDX-License-Identifier: Apache-2.0
// PluralSelection: the selection rule of a row of the plural-form table,
// which picks the form for a count.
//
// A rule is an expression over the count n in a small C-like syntax that is
// also PHP once n is written $n, so the PHP runtime can use the very same
// text: decimal integers, n, parentheses, '%' by a positive literal, one
// comparison (== != < <= > >=) between two integer terms, && and || between
// conditions, and cond ? value : value. Conditions and values are kept
// apart (a comparison is never a form index, a number never a condition),
// and a ?: inside a ?: must stand in parentheses, since PHP refuses nested
// ternaries without them. The value is the index of the form, counted from 0
// in the order of the row's form names.
//
// Errors: parse() returns false and sets the error text (with the position)
// for anything outside this syntax; a parsed rule evaluates without failing.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

class PluralSelection {
public:
    // Parses the rule; false, with *error set, when it is not a valid rule.
    bool parse(QByteArrayView rule, QString *error);

    // The form index for the count. The rules are written for counts of 0
    // and more; a negative count takes the form of its absolute value (the
    // most negative 64-bit integer that of the largest).
    qint64 formIndex(qint64 count) const;

private:
    enum class Op : unsigned char {
        Number,
        Count,
        Modulo,
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        And,
        Or,
        Choose,
    };
    struct Node {
        Op op;
        int left = -1;
        int right = -1;
        int third = -1; // the value when the condition is false, for Choose
        qint64 value = 0; // for Number
    };
    qint64 evaluate(int index, qint64 n) const;

    QList<Node> m_nodes;
    int m_root = -1;

    friend class PluralSelectionParser;
};
