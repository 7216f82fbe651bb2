// SPDX-License-Identifier: Apache-2.0
// The reading step every fuzz target of a reader shares: the bytes read
// through the format's loader, with the contract checked that a failure says
// why in exactly one diagnostic and a success says nothing. A broken contract
// aborts, so that libFuzzer reports the input. Header-only: the fuzz build
// has no test libraries.
#pragma once

#include "catalog/catalog_io_options.h"
#include "catalog/format_registry.h"
#include "catalog/message_catalog.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdlib>

// Reads bytes into the catalogue as the file fileName; false when the
// reader refused them.
inline bool readFuzzInput(
    CatalogLoader loader, const QByteArray &bytes, const QString &fileName, MessageCatalog &catalog)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CatalogIoOptions options;
    options.inputFileName = fileName;
    const bool ok = loader(catalog, buffer, options);
    if (ok != options.diagnostics.isEmpty() || options.diagnostics.size() > 1)
        std::abort();
    return ok;
}
