// SPDX-License-Identifier: Apache-2.0
// Runs real PHP on a PHM file: the harness runtime/php/tests/phm_check.php
// unserializes it and asks the runtime class PhmTranslator for translations.
// The php program comes from the environment variable PHP (set by CTest).
#pragma once

#include <QList>
#include <QString>

#include <optional>

struct PhpLookup {
    QString context; // for tr, the class name (namespace allowed)
    QString sourceText;
    std::optional<QString> comment; // no value: the argument is left out
    QString expected;
    bool classLookup = false; // tr() instead of translate()
};

// The output of the harness: "checked <n> lookups\n" when the file reads back
// byte for byte and every lookup gave what was expected, else one line per
// problem before it (or why PHP could not be run).
QString runPhpCheck(const QString &phmFile, const QList<PhpLookup> &lookups);
