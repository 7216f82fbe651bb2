// SPDX-License-Identifier: Apache-2.0
// Registration of the PHM saver as the format "phm" (write only).
#include "formats/phm/phm_format.h"

#include "catalog/format_registry.h"
#include "formats/phm/phm_writer.h"

void registerPhmFormat()
{
    FormatHandler handler;
    handler.extension = QStringLiteral("phm");
    handler.description = QStringLiteral("Compiled PHP translations");
    handler.saver = savePhmFile;
    handler.fileKind = FormatFileKind::CompiledTranslations;
    handler.priority = 0;
    addFormatHandler(handler);
}
