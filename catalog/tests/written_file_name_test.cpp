// SPDX-License-Identifier: Apache-2.0
// The prepared naming of location files agrees with QDir's relativeFilePath
// (through writtenFileName), the reference, for clean and unclean names.
#include "catalog/written_file_name.h"

#include <gtest/gtest.h>

namespace {

// Compares WrittenFileNaming with writtenFileName for every pairing of the listed directories and
// files. Both must give the same string, whether nameOf works the name out from path elements or
// falls back to QDir. Expected names come from QDir at run time, so none are spelled out here.
TEST(WrittenFileNaming, NamesFilesAsQDirDoes)
{
    const QStringList directories = { QStringLiteral("/"), QStringLiteral("/work"),
        QStringLiteral("/work/app/lang"), QStringLiteral("/work/app/lang/"),
        QStringLiteral("/work//app/./lang"), QStringLiteral("/work/app/x.php"),
        QStringLiteral("relative/lang"), QStringLiteral("") };
    // From "/work/app/lang", "/work/app/src/x.php" becomes "../src/x.php", while
    // "/work/application/x.php" becomes "../../application/x.php": elements must match whole, not
    // by prefix. The name "..." is an ordinary element, unlike "." and "..".
    const QStringList files = { QStringLiteral("/"), QStringLiteral("/work"),
        QStringLiteral("/work/app/lang"), QStringLiteral("/work/app/lang/de.php"),
        QStringLiteral("/work/app/src/x.php"), QStringLiteral("/work/app/x.php"),
        QStringLiteral("/work/app"), QStringLiteral("/work/application/x.php"),
        QStringLiteral("/other/tree/x.php"), QStringLiteral("/work/app/lang/sub/deep/y.php"),
        QStringLiteral("/work/App/src/x.php"), QStringLiteral("/work/app/src/back\\slash.php"),
        QStringLiteral("/work/app/../app/src/x.php"), QStringLiteral("/work/./app/x.php"),
        QStringLiteral("/work//app/x.php"), QStringLiteral("/work/app/src/"),
        QStringLiteral("src/x.php"), QStringLiteral("../src/x.php"), QStringLiteral(""),
        QStringLiteral("/work/app/lang/..."), QStringLiteral("/work/app/lang/.hidden"),
        QStringLiteral("/w\u00f6rk/\u00e4pp/x.php") };
    for (const QString &directory : directories) {
        // One object serves all the files, so a result must not depend on names asked for earlier.
        const WrittenFileNaming naming(directory);
        for (const QString &file : files) {
            EXPECT_EQ(naming.nameOf(file), writtenFileName(QDir(directory), file))
                << "directory '" << qPrintable(directory) << "', file '" << qPrintable(file) << "'";
        }
    }
}

} // namespace
