// Registers the built-in file formats before main runs, in the order that
// gives the registry php, phm, ts11, ts20, ts, po, pot.
#include "formats/phm/phm_format.h"
#include "formats/php/php_format.h"
#include "formats/po/po_format.h"
#include "formats/ts/ts_format.h"

namespace {

// Static objects of one translation unit are initialised in the order of
// their definitions, which fixes the registration order.
const bool phpRegistered = (registerPhpFormat(), true);
const bool phmRegistered = (registerPhmFormat(), true);
const bool tsRegistered = (registerTsFormats(), true);
const bool poRegistered = (registerPoFormats(), true);

} // namespace
