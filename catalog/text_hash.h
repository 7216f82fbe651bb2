// SPDX-License-Identifier: Apache-2.0
// textHash: the hash of the catalogue's lookup indexes and duplicate checks.
//
// The indexes hash every context, source text, comment and file name several
// times per run; Qt's string hash, built for hostile keys, spent a third of
// the merge's instructions there. This one reads eight bytes a step and
// mixes them by one multiplication. Equal texts hash alike; the values are
// not stable across releases and are never stored.
#pragma once

#include <QStringView>

#include <cstddef>

size_t textHash(QStringView text, size_t seed = 0);

// The hash of an int folded into seed.
size_t intHash(int value, size_t seed);
