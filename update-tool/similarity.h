// SPDX-License-Identifier: Apache-2.0
// Similarity of two source texts, used by the merge to decide whether a
// message whose text changed at the same source location keeps its
// translation. The measure compares the sets of byte pairs (bigrams, with the
// bytes folded into 20 buckets) of the UTF-8 forms of the texts.
#pragma once

#include <QString>

// Scores of this value or more count as similar.
inline constexpr int similarityThreshold = 190;

// 0 to 1024; 1024 for equal texts. Symmetric. The bigrams cover the UTF-8
// bytes up to the first zero byte; the length difference counts 16-bit code
// units of the whole texts.
int similarityScore(const QString &a, const QString &b);
