// SPDX-License-Identifier: Apache-2.0
// Registration of the PHM saver ("phm") with the format registry.
#pragma once

void registerPhmFormat();
