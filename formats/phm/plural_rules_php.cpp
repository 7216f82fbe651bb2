// SPDX-License-Identifier: Apache-2.0
// Writes PluralRules.php from the plural-form table.
#include "formats/phm/plural_rules_php.h"

#include "catalog/plural_rules.h"
#include "catalog/plural_selection.h"

namespace {

// The rule as PHP: every n (the only name a rule has) becomes $n.
QByteArray phpExpression(const char *rule)
{
    QByteArray expression;
    for (const char *c = rule; *c; ++c) {
        if (*c == 'n')
            expression += '$';
        expression += *c;
    }
    return expression;
}

bool isPlainKey(const char *key)
{
    if (!*key)
        return false;
    for (const char *c = key; *c; ++c) {
        if (*c < 'a' || *c > 'z')
            return false;
    }
    return true;
}

} // namespace

bool pluralRulesPhpSource(QByteArray *source, QString *error)
{
    QByteArray arms;
    for (int row = 0; row < pluralRuleTableSize(); ++row) {
        const PluralRuleEntry &entry = pluralRuleTable()[row];
        QString problem;
        PluralSelection selection;
        if (!isPlainKey(entry.ruleKey))
            problem = QStringLiteral("the key is not a plain word");
        else if (!selection.parse(entry.selection, &problem))
            problem = QStringLiteral("the rule does not parse, ") + problem;
        if (!problem.isEmpty()) {
            *error
                = QStringLiteral("row %1 of the plural-form table: %2").arg(row + 1).arg(problem);
            return false;
        }
        arms += "            '" + QByteArray(entry.ruleKey) + "' => "
            + phpExpression(entry.selection) + ",\n";
    }

    *source
        = QByteArray("<?php\n"
                     "\n"
                     "// SPDX-License-Identifier: Apache-2.0\n"
                     "//\n"
                     "// PluralRules: which form of a plural message a count takes, by the rules\n"
                     "// of the plural-form table of phrasegrab and phrasebake. Generated from\n"
                     "// that table (catalog/plural_rules.cpp) by plural-rules-php; do not edit.\n"
                     "\n"
                     "declare(strict_types=1);\n"
                     "\n"
                     "namespace Phrasetools;\n"
                     "\n"
                     "final class PluralRules\n"
                     "{\n"
                     "    /**\n"
                     "     * Index of the form that the count takes under the rule with this key,\n"
                     "     * counted from 0 in the order of the forms in the TS file; 0 for an\n"
                     "     * unknown key. A negative count takes the form of its absolute value.\n"
                     "     */\n"
                     "    public static function formIndex(string $rule, int $n): int\n"
                     "    {\n"
                     "        if ($n < 0) {\n"
                     "            $n = $n === PHP_INT_MIN ? PHP_INT_MAX : -$n;\n"
                     "        }\n"
                     "        return match ($rule) {\n")
        + arms
        + QByteArray("            default => 0,\n"
                     "        };\n"
                     "    }\n"
                     "}\n");
    return true;
}
