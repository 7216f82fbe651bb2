// Placeholder until the format lands.
#include "formats/phm/phm_format.h"

void registerPhmFormat() {}
