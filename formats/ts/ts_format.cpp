// Placeholder until the format lands.
#include "formats/ts/ts_format.h"

void registerTsFormats() {}
