// Registration of the PHP source loader ("php") with the format registry.
#pragma once

void registerPhpFormat();
