// SPDX-License-Identifier: Apache-2.0
// Fuzz target for the PHP loader: any byte sequence must load without a
// crash, a hang or an out-of-bounds read, and give only well-formed messages;
// and the scanner's significant-token scan must agree with its token-by-token
// scan, however a caller switches between the two.
#include "catalog/catalog_io_options.h"
#include "catalog/message_catalog.h"
#include "formats/php/php_extractor.h"
#include "formats/php/php_scanner.h"
#include "formats/php/tests/significant_token.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The input bytes also choose, token by token, which scan the second scanner uses.
void compareScans(const QString &text, const uint8_t *data, size_t size)
{
    PhpScanner reference(text, QStringLiteral("fuzz.php"));
    PhpScanner mixed(text, QStringLiteral("fuzz.php"));
    for (size_t step = 0;; ++step) {
        const int choice = size == 0 ? 0 : data[step % size] % 3;
        const PhpToken got
            = choice == 0 ? mixed.nextToken() : mixed.nextSignificantToken(choice == 2);
        PhpToken expected;
        do {
            expected = reference.nextToken();
        } while (choice != 0 && !isSignificant(expected, reference, choice == 2));
        if (got != expected || mixed.identifierText() != reference.identifierText()
            || mixed.commentText() != reference.commentText()
            || mixed.stringText() != reference.stringText()
            || mixed.hasVariable() != reference.hasVariable())
            std::abort();
        if ((choice == 0 || got != PhpToken::EndOfInput)
            && mixed.tokenStartLine() != reference.tokenStartLine())
            std::abort();
        if (got == PhpToken::EndOfInput)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;

    MessageCatalog catalog;
    CatalogIoOptions options;
    options.inputFileName = QStringLiteral("fuzz.php");
    if (!loadPhpFile(catalog, buffer, options))
        std::abort();

    // Every extracted message has a source text and a location in the file.
    for (const CatalogMessage &message : catalog.messages()) {
        if (message.sourceText().isEmpty() || message.fileName() != options.inputFileName
            || message.lineNumber() < 1)
            std::abort();
    }
    if (catalog.codecName() != "UTF-8")
        std::abort();

    compareScans(QString::fromUtf8(bytes), data, size);
    return 0;
}
