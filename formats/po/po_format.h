// Registration of the PO formats po (translations) and pot (templates) with
// the format registry.
#pragma once

void registerPoFormats();
