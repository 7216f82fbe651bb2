// SPDX-License-Identifier: Apache-2.0
// The check of the TS fast path's scanner for an attribute name given twice
// in one start tag, linear in the number of attributes whatever their count
// (a hostile tag can carry hundreds of thousands).
#pragma once

#include "formats/ts/ts_fast_xml.h"

namespace FastXml {

// True when two of the count attributes have the same name.
bool hasRepeatedName(const Attribute *attributes, qsizetype count);

} // namespace FastXml
