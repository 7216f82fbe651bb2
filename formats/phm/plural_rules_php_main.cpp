// SPDX-License-Identifier: Apache-2.0
// plural-rules-php: writes runtime/php/src/PluralRules.php from the plural-form
// table, or with -check tells whether the file is up to date.
//
//     plural-rules-php runtime/php/src/PluralRules.php
//     plural-rules-php -check runtime/php/src/PluralRules.php
//
// Exit status 0 when written (or up to date), 1 otherwise.
#include "formats/phm/plural_rules_php.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool check = argc == 3 && std::strcmp(argv[1], "-check") == 0;
    if (argc != 2 + (check ? 1 : 0)) {
        std::fprintf(stderr, "Usage: plural-rules-php [-check] file\n");
        return 1;
    }
    const QString fileName = QString::fromLocal8Bit(argv[argc - 1]);

    QByteArray source;
    QString error;
    if (!pluralRulesPhpSource(&source, &error)) {
        std::fprintf(stderr, "plural-rules-php: %s\n", qPrintable(error));
        return 1;
    }

    if (check) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != source) {
            std::fprintf(stderr,
                "plural-rules-php: %s is not what the plural-form table gives; regenerate it "
                "with: plural-rules-php %s\n",
                argv[argc - 1], argv[argc - 1]);
            return 1;
        }
        return 0;
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.commit()) {
        std::fprintf(stderr, "plural-rules-php: cannot write %s: %s\n", argv[argc - 1],
            qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
