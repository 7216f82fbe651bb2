// Registration of the PHM saver ("phm") with the format registry.
#pragma once

void registerPhmFormat();
