// SPDX-License-Identifier: Apache-2.0
// Compact text dumps of messages and catalogues, so that a test compares a
// whole result with one EXPECT_EQ and a failure shows the difference.
#pragma once

#include "catalog/message_catalog.h"

#include <QString>

// One line: context|source|comment|state|[translations]|locations, followed by
// the further fields that are set (old source, comments, extras, flags, ...).
QString dumpMessage(const CatalogMessage &message);
// One dumpMessage line per message, each ending in "\n".
QString dumpMessages(const MessageCatalog &catalog);
// The file attributes (languages, codec, location style, extras) on one line.
QString dumpAttributes(const MessageCatalog &catalog);
