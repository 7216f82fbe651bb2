// SPDX-License-Identifier: Apache-2.0
// Registration of the PO formats po (translations) and pot (templates) with
// the format registry.
#pragma once

void registerPoFormats();
