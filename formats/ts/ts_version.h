// SPDX-License-Identifier: Apache-2.0
// The two versions of the TS document format that the writer produces.
#pragma once

// The value is the version number without its dot (1.1 is 11).
enum class TsVersion : int { Ts11 = 11, Ts20 = 20 };
