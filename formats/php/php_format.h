// SPDX-License-Identifier: Apache-2.0
// Registration of the PHP source loader ("php") with the format registry.
#pragma once

// Adds the "php" handler: loader only, file kind SourceFiles, priority 0.
void registerPhpFormat();
