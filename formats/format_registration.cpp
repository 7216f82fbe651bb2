// SPDX-License-Identifier: Apache-2.0
// Registers the built-in file formats before main runs, in the order that
// gives the registry php, phm, ts11, ts20, ts, po, pot.
#include "formats/phm/phm_format.h"
#include "formats/php/php_format.h"
#include "formats/po/po_format.h"
#include "formats/ts/ts_format.h"

#include "formats/phm/phm_settings.h"
#include "formats/php/php_settings.h"
#include "formats/po/po_settings.h"
#include "formats/ts/ts_settings.h"

#include <QMetaType>

namespace {

// Static objects of one translation unit are initialised in the order of
// their definitions, which fixes the registration order.
const bool phpRegistered = (registerPhpFormat(), true);
const bool phmRegistered = (registerPhmFormat(), true);
const bool tsRegistered = (registerTsFormats(), true);
const bool poRegistered = (registerPoFormats(), true);

// Qt numbers a type carried in a QVariant on its first use, in a registry
// whose lock lives in Qt's own code, out of ThreadSanitizer's sight; the
// settings types are numbered here, before any thread runs, so that threads
// that set or read settings only read Qt's table.
const bool settingsTypesNumbered
    = (QMetaType::fromType<PhmSettings>().id(), QMetaType::fromType<PhpSettings>().id(),
        QMetaType::fromType<PoSettings>().id(), QMetaType::fromType<TsSettings>().id(), true);

} // namespace
