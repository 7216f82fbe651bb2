<?php

// SPDX-License-Identifier: Apache-2.0
//
// PluralRules: which form of a plural message a count takes, by the rules
// of the plural-form table of phrasegrab and phrasebake. Generated from
// that table (catalog/plural_rules.cpp) by plural-rules-php; do not edit.

declare(strict_types=1);

namespace Phrasetools;

final class PluralRules
{
    /**
     * Index of the form that the count takes under the rule with this key,
     * counted from 0 in the order of the forms in the TS file; 0 for an
     * unknown key. A negative count takes the form of its absolute value.
     */
    public static function formIndex(string $rule, int $n): int
    {
        if ($n < 0) {
            $n = $n === PHP_INT_MIN ? PHP_INT_MAX : -$n;
        }
        return match ($rule) {
            'ja' => 0,
            'en' => $n == 1 ? 0 : 1,
            'fr' => $n <= 1 ? 0 : 1,
            'lv' => ($n % 10 == 1 && $n % 100 != 11) ? 0 : ($n != 0 ? 1 : 2),
            'is' => ($n % 10 == 1 && $n % 100 != 11) ? 0 : 1,
            'ga' => $n == 1 ? 0 : ($n == 2 ? 1 : 2),
            'cs' => $n == 1 ? 0 : (($n >= 2 && $n <= 4) ? 1 : 2),
            'mk' => ($n % 10 == 1 && $n % 100 != 11) ? 0 : (($n % 10 == 2 && $n % 100 != 12) ? 1 : 2),
            'lt' => ($n % 10 == 1 && $n % 100 != 11) ? 0 : (($n % 10 >= 2 && ($n % 100 < 11 || $n % 100 > 19)) ? 1 : 2),
            'ru' => ($n % 10 == 1 && $n % 100 != 11) ? 0 : (($n % 10 >= 2 && $n % 10 <= 4 && ($n % 100 < 12 || $n % 100 > 14)) ? 1 : 2),
            'pl' => $n == 1 ? 0 : (($n % 10 >= 2 && $n % 10 <= 4 && ($n % 100 < 12 || $n % 100 > 14)) ? 1 : 2),
            'ro' => $n == 1 ? 0 : (($n == 0 || ($n % 100 >= 1 && $n % 100 <= 19)) ? 1 : 2),
            'sl' => $n % 100 == 1 ? 0 : ($n % 100 == 2 ? 1 : (($n % 100 == 3 || $n % 100 == 4) ? 2 : 3)),
            'mt' => $n == 1 ? 0 : (($n == 0 || ($n % 100 >= 2 && $n % 100 <= 10)) ? 1 : (($n % 100 >= 11 && $n % 100 <= 19) ? 2 : 3)),
            'cy' => $n == 0 ? 0 : ($n == 1 ? 1 : ($n == 2 ? 2 : ($n == 6 ? 3 : 4))),
            'ar' => $n == 0 ? 0 : ($n == 1 ? 1 : ($n == 2 ? 2 : (($n % 100 >= 3 && $n % 100 <= 10) ? 3 : ($n % 100 >= 11 ? 4 : 5)))),
            'tl' => $n == 1 ? 0 : (($n % 10 == 4 || $n % 10 == 6 || $n % 10 == 9) ? 1 : 2),
            'ca' => $n == 1 ? 0 : (($n == 11 || ($n >= 11000 && $n <= 11999) || ($n >= 11000000 && $n <= 11999999) || ($n >= 11000000000 && $n <= 11999999999) || ($n >= 11000000000000 && $n <= 11999999999999) || ($n >= 11000000000000000 && $n <= 11999999999999999)) ? 1 : 2),
            default => 0,
        };
    }
}
