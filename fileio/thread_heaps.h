// SPDX-License-Identifier: Apache-2.0
// Process set-up for work on many threads: the C library gives each thread
// that allocates a heap of its own and grows it a few pages at a time, with
// a system call that makes every other thread's page faults wait. A run that
// builds a large catalogue on all cores spent more time in those calls than
// in its own work.
#pragma once

#include <QtGlobal>

// Makes every heap grow in steps of step bytes (of address space only:
// pages are taken when first touched, though a heap then gives less back
// when memory is freed). Called first by phrasebake's main, and by
// phrasegrab before its scan.
void growThreadHeapsInLargeSteps(qsizetype step = qsizetype(16) * 1024 * 1024);

// Gives the whole pages of the memory from begin on their memory now, in one
// system call instead of a fault per page, where the system offers that; a
// large block that is about to be filled can so be made ready on several
// threads at once. Changes no byte.
void populatePages(void *begin, qsizetype size);
