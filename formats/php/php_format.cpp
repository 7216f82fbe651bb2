// SPDX-License-Identifier: Apache-2.0
// Registration of the PHP source loader as the format "php".
#include "formats/php/php_format.h"

#include "catalog/format_registry.h"
#include "formats/php/php_extractor.h"

void registerPhpFormat()
{
    FormatHandler handler;
    handler.extension = QStringLiteral("php");
    handler.description = QStringLiteral("PHP source files");
    handler.loader = loadPhpFile;
    handler.saver = nullptr;
    handler.fileKind = FormatFileKind::SourceFiles;
    handler.priority = 0;
    addFormatHandler(handler);
}
