// SPDX-License-Identifier: Apache-2.0
// Ending a run cleanly when memory runs out: instead of an abort on an
// uncaught std::bad_alloc, the tool writes "<program> error: out of memory"
// on standard error and exits with status 1.
#pragma once

// Installs the handlers (for operator new and for a std::bad_alloc that
// reaches the top, as Qt's containers throw one). Called first by each main.
void installOutOfMemoryHandler();
