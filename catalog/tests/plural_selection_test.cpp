// SPDX-License-Identifier: Apache-2.0
// Tests of the selection rules: the rule syntax (what parses, what does not
// and why), evaluation, and the rules of the plural-form table, checked
// against the example numbers that CLDR publishes for each category.
#include "catalog/plural_rules.h"
#include "catalog/plural_selection.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

// Checks plural rules from text to form index: a rule string goes through parse, and the resulting
// PluralSelection turns a count into an index with formIndex. One pair of tests uses small
// hand-written tables, one of accepted rules with their results and one of refused rules with the
// exact error text. The other pair walks the built-in rule table, first for its general shape and
// then against known numbers for named rows. A selection is evaluated after its parse succeeded,
// so a failed parse ends the test there.
TEST(PluralSelection, Evaluates)
{
    struct Row {
        const char *rule;
        qint64 n;
        qint64 expected;
    };
    // Each row is evaluated by hand: 29 % 10 is 9 and 9 % 3 is 0, while 1011 % 100 is 11, so the
    // test holds and gives 1. The smallest qint64 has no positive counterpart in the type, and its
    // row expects 7, the last digit of the largest value, not the 8 of its true magnitude.
    const Row rows[] = {
        { "0", 7, 0 },
        { "n", 42, 42 },
        { "n == 1 ? 0 : 1", 1, 0 },
        { "n == 1 ? 0 : 1", 0, 1 },
        { "n != 1 ? 3 : 4", 2, 3 },
        { "n <= 1 ? 0 : 1", 1, 0 },
        { "n < 1 ? 0 : 1", 1, 1 },
        { "n >= 12 ? 0 : 1", 12, 0 },
        { "n > 12 ? 0 : 1", 12, 1 },
        { "n % 10 % 3", 29, 0 },
        { "n % 100 == 11 ? 1 : 2", 1011, 1 },
        { "n == 1 || n == 2 && n == 3 ? 5 : 6", 2, 6 }, // && binds closer than ||
        { "(n == 1 || n == 2) && n == 2 ? 5 : 6", 2, 5 },
        { "n == 0 ? 0 : (n == 1 ? 1 : 2)", 1, 1 },
        { "(n == 0 ? 0 : 1) == 1 ? 7 : 8", 5, 7 },
        { "n == 1 ? 0 : 1", -1, 0 }, // a negative count takes the form of its magnitude
        { "n % 10", std::numeric_limits<qint64>::min(), 7 },
        { "n % 10", std::numeric_limits<qint64>::max(), 7 },
        { "  n==1?0:1  ", 1, 0 },
    };
    for (const Row &row : rows) {
        PluralSelection selection;
        QString error;
        // An assertion and not an expectation, because formIndex on the next line needs a parsed
        // rule; the parser's message is streamed so that a failure explains itself.
        ASSERT_TRUE(selection.parse(row.rule, &error)) << row.rule << ": " << error.toStdString();
        EXPECT_EQ(row.expected, selection.formIndex(row.n)) << row.rule << " for " << row.n;
    }
}

// Everything PHP would refuse or read otherwise, and what is not a rule.
TEST(PluralSelection, RefusesWhatIsNotARule)
{
    struct Row {
        const char *rule;
        const char *error;
    };
    // Positions count from 1. Many point at the start of the offending operand: in "n == 0 ? 0 : n
    // == 1 ? 1 : 2" the inner test begins at character 14. Others lie just past what was read: "n
    // % 0" reports 6 although the zero is character 5, and the unclosed parenthesis reports 16
    // after 15 characters. The messages are compared whole, so changing a wording or a position in
    // the parser means changing it here.
    const Row rows[] = {
        { "", "at 1: unexpected end" },
        { "n == 1", "at 1: the rule must be a number" },
        { "n ? 0 : 1", "at 1: the test before '?' must be a comparison" },
        { "n == 0 ? 0 : n == 1 ? 1 : 2", "at 14: a '?:' inside a '?:' needs parentheses" },
        { "n == 0 ? n == 1 ? 1 : 2 : 3", "at 10: a '?:' inside a '?:' needs parentheses" },
        { "n == 1 ? n == 2 : 1", "at 10: a branch of '?:' must be a number" },
        { "n == 1 == 1 ? 0 : 1", "at 1: a comparison of a comparison needs parentheses" },
        { "n && n == 1 ? 0 : 1", "at 1: the operand of '&&' must be a comparison" },
        { "n == 1 || 2 ? 0 : 1", "at 11: the operand of '||' must be a comparison" },
        { "(n == 1) % 2", "at 1: the operand of '%' must be a number" },
        { "n % 0", "at 6: '%' needs a positive number" },
        { "n % n", "at 5: unexpected 'n'" },
        { "n == 010 ? 0 : 1", "at 6: a number with a leading zero" },
        { "n == 99999999999999999999 ? 0 : 1", "at 6: number too large" },
        { "$n == 1 ? 0 : 1", "at 1: unexpected '$'" },
        { "nn == 1 ? 0 : 1", "at 2: unknown name" },
        { "n == 1 ? 0 : 1;", "at 15: unexpected ';'" },
        { "(n == 1 ? 0 : 1", "at 16: expected ')'" },
        { "n == 1 ? 0 1", "at 12: expected ':'" },
        { "n + 1", "at 3: unexpected '+'" },
        { "-1", "at 1: unexpected '-'" },
        { "n\t== 1 ? 0 : 1", "at 2: unexpected '\t'" },
    };
    for (const Row &row : rows) {
        PluralSelection selection;
        QString error;
        // Nothing later depends on the refusal, so an expectation is enough and the remaining rows
        // still run.
        EXPECT_FALSE(selection.parse(row.rule, &error)) << row.rule;
        // One side is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(row.error, error.toStdString()) << row.rule;
    }
}

// Every rule of the table parses, gives an index of one of its row's forms
// and reaches each of them; the keys are distinct words.
TEST(PluralSelection, TableRulesPickTheirRowsForms)
{
    // Collects the keys seen so far, to catch a repeated one; the lookup by key in the next test
    // relies on their being distinct.
    QSet<QByteArray> keys;
    for (int row = 0; row < pluralRuleTableSize(); ++row) {
        const PluralRuleEntry &entry = pluralRuleTable()[row];
        const QByteArray key(entry.ruleKey);
        EXPECT_FALSE(key.isEmpty()) << "row " << row + 1;
        for (const char c : key)
            EXPECT_TRUE(c >= 'a' && c <= 'z') << "row " << row + 1 << ": " << entry.ruleKey;
        EXPECT_FALSE(keys.contains(key)) << entry.ruleKey;
        keys.insert(key);

        PluralSelection selection;
        QString error;
        ASSERT_TRUE(selection.parse(entry.selection, &error))
            << entry.ruleKey << ": " << error.toStdString();
        int formCount = 0;
        // The list of forms ends with a null pointer, and the count found here is the upper bound
        // for the indexes below.
        while (entry.forms[formCount])
            ++formCount;
        // The distinct indexes the rule has produced, compared with the number of forms after the
        // scan.
        QSet<qint64> reached;
        // The range goes past 11999 because a rule may treat whole thousands specially, as the
        // "ca" examples below do for 11000 to 11999.
        for (qint64 n = 0; n <= 20000; ++n) {
            const qint64 index = selection.formIndex(n);
            // Stops at the first bad index; going on could repeat the same failure for thousands
            // of counts.
            ASSERT_TRUE(index >= 0 && index < formCount) << entry.ruleKey << " for " << n;
            reached.insert(index);
        }
        // The indexes were all checked to lie between 0 and formCount - 1, so equal sizes mean
        // that no form is left unreachable.
        EXPECT_EQ(formCount, reached.size()) << entry.ruleKey;
        // Counts far beyond the scan, including both ends of qint64, need only stay in range;
        // which form they take is not checked here.
        for (const qint64 n : { qint64(1000001), qint64(11000000000000000),
                 std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() }) {
            const qint64 index = selection.formIndex(n);
            EXPECT_TRUE(index >= 0 && index < formCount) << entry.ruleKey << " for " << n;
        }
    }
}

// The numbers CLDR gives as examples for each plural category, mapped to the
// row's forms by name. This covers the rows that gettext knows nothing about
// (or knows with other forms), and the ones the round trip renders.
TEST(PluralSelection, TableRulesMatchPublishedExamples)
{
    // The form is a zero-based index into the row's forms. The initializer_list does not own its
    // numbers: they live as long as the examples array, so an Example must not be copied out to
    // outlive it.
    struct Example {
        const char *key;
        int form;
        std::initializer_list<qint64> numbers;
    };
    // The numbers sit on both sides of the boundaries. For "ru", 21 takes form 0 but 11 takes form
    // 2, although both end in 1; for "pl", 21 takes form 2, since form 0 is listed for 1 alone.
    // For "ca", 10999 and 12000 enclose the block 11000 to 11999 that takes form 1.
    const Example examples[] = {
        { "ja", 0, { 0, 1, 2, 5, 100, 1000001 } },
        { "en", 0, { 1 } },
        { "en", 1, { 0, 2, 3, 11, 21, 101, 1000001 } },
        { "fr", 0, { 0, 1 } },
        { "fr", 1, { 2, 3, 17, 100, 1000001 } },
        { "ru", 0, { 1, 21, 31, 101, 1001, 1000001 } },
        { "ru", 1, { 2, 3, 4, 22, 23, 24, 32, 102, 1002 } },
        { "ru", 2, { 0, 5, 11, 12, 13, 14, 19, 20, 25, 100, 111, 112, 1000 } },
        { "pl", 0, { 1 } },
        { "pl", 1, { 2, 3, 4, 22, 23, 24, 32, 102, 1002 } },
        { "pl", 2, { 0, 5, 11, 12, 13, 14, 21, 25, 101, 111, 1000001 } },
        { "ar", 0, { 0 } },
        { "ar", 1, { 1 } },
        { "ar", 2, { 2 } },
        { "ar", 3, { 3, 5, 10, 103, 110, 1003 } },
        { "ar", 4, { 11, 21, 22, 25, 26, 99, 111, 1011 } },
        { "ar", 5, { 100, 101, 102, 200, 202, 1000, 1000001 } },
        { "cy", 0, { 0 } },
        { "cy", 1, { 1 } },
        { "cy", 2, { 2 } },
        { "cy", 3, { 6 } },
        { "cy", 4, { 3, 4, 5, 7, 8, 10, 100, 1000 } },
        { "mt", 0, { 1 } },
        { "mt", 1, { 0, 2, 3, 10, 102, 110, 1002 } },
        { "mt", 2, { 11, 12, 19, 111, 119, 1011 } },
        { "mt", 3, { 20, 21, 35, 100, 101, 120, 1000 } },
        { "mk", 0, { 1, 21, 31, 101, 1001 } },
        { "mk", 1, { 2, 22, 32, 102 } },
        { "mk", 2, { 0, 3, 11, 12, 13, 20, 100, 111, 112 } },
        { "sl", 0, { 1, 101, 201, 1001 } },
        { "sl", 1, { 2, 102, 202, 1002 } },
        { "sl", 2, { 3, 4, 103, 104, 1003 } },
        { "sl", 3, { 0, 5, 11, 19, 100, 111, 1000 } },
        { "lt", 0, { 1, 21, 31, 101, 1001 } },
        { "lt", 1, { 2, 9, 22, 29, 102, 1002 } },
        { "lt", 2, { 0, 10, 11, 19, 20, 30, 111, 1000 } },
        { "ro", 0, { 1 } },
        { "ro", 1, { 0, 2, 16, 19, 101, 102, 119, 1001 } },
        { "ro", 2, { 20, 35, 100, 120, 1000 } },
        { "tl", 0, { 1 } },
        { "tl", 1, { 4, 6, 9, 14, 16, 19, 24, 1004 } },
        { "tl", 2, { 0, 2, 3, 5, 7, 8, 10, 11, 100, 1000 } },
        { "ca", 0, { 1 } },
        { "ca", 1, { 11, 11000, 11999, 11000000, 11999999999999999 } },
        { "ca", 2, { 0, 2, 10, 12, 111, 1011, 10999, 12000, 110000 } },
    };
    for (const Example &example : examples) {
        const PluralRuleEntry *entry = nullptr;
        for (int row = 0; row < pluralRuleTableSize(); ++row) {
            // The views compare the text of the keys; comparing the char pointers would compare
            // addresses. The loop does not stop at a match, which is harmless while keys are
            // unique.
            if (QByteArrayView(pluralRuleTable()[row].ruleKey) == QByteArrayView(example.key))
                entry = &pluralRuleTable()[row];
        }
        // A key missing from the table must end the test here, because the next line dereferences
        // the entry.
        ASSERT_NE(nullptr, entry) << example.key;
        // Builds the selection straight from the table row, where the other tests call parse
        // themselves.
        const PluralSelection selection = pluralSelection(*entry);
        for (const qint64 n : example.numbers)
            EXPECT_EQ(example.form, selection.formIndex(n)) << example.key << " for " << n;
    }
}
