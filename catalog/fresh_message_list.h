// SPDX-License-Identifier: Apache-2.0
// A list of default messages made at once for threads to fill: a catalogue
// of tens of thousands of messages takes megabytes of fresh memory, whose
// pages one thread filling the list would take a fault at a time.
#pragma once

#include "catalog/catalog_message.h"
#include "parallel/jobs.h"

#include <QList>

// Makes list, which must be empty, hold count default messages; the fresh
// memory is taken on up to jobs threads at once. Room for so many more
// messages is kept behind them, untouched until they come: a list that
// outgrows its memory moves to a fresh block, page by page.
void makeFreshMessageList(
    QList<CatalogMessage> &list, qsizetype count, const Jobs &jobs, qsizetype room = 0);
