// SPDX-License-Identifier: Apache-2.0
// The PHP class PluralRules (runtime/php/src/PluralRules.php), generated from the
// plural-form table, so the PHP runtime picks forms by exactly the table's
// selection rules without evaluating any text at run time.
//
// The class has one static function, formIndex(string $rule, int $n): int,
// a match on the rule key whose arms are the rules with n written $n (the
// rule syntax is PHP as it stands, see PluralSelection). An unknown key gives
// 0, the first form.
//
// Errors: false, with *error naming the row, when a rule of the table does
// not parse or a key is not a plain word (a test keeps the table valid).
#pragma once

#include <QByteArray>
#include <QString>

bool pluralRulesPhpSource(QByteArray *source, QString *error);
