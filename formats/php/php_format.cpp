// Placeholder until the format lands.
#include "formats/php/php_format.h"

void registerPhpFormat() {}
