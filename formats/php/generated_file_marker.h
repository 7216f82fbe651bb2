// SPDX-License-Identifier: Apache-2.0
// The first line of every PHP file that phrasebake compiles from a catalogue.
// The PHP loader skips files that begin with it, so a source tree that holds
// compiled translation files yields no messages from them.
#pragma once

#include <QByteArray>

// The marker line without its line feed; the compiled file's first line is
// exactly these bytes followed by "\n".
inline QByteArray generatedPhpFileMarker()
{
    return QByteArrayLiteral(
        "<?php // Compiled translations, written by phrasebake -phparray. Do not edit.");
}
