// SPDX-License-Identifier: Apache-2.0
// Registration of the TS formats ts11, ts20 and ts with the format registry.
#pragma once

void registerTsFormats();
