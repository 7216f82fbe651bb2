// SPDX-License-Identifier: Apache-2.0
// The order in which the translation-source writers put a catalogue's
// messages: grouped by context, the groups in the order of each context's
// first message (or sorted by name), the messages of a group in catalogue
// order. An obsolete message without any translation is left out: there is
// nothing in it to keep.
#pragma once

#include <QString>

#include <vector>

class CatalogMessage;
class MessageCatalog;

struct ContextGroup {
    QString name;
    std::vector<const CatalogMessage *> messages;
};

// True when a writer of translation sources writes the message at all.
bool isWrittenToTranslationSources(const CatalogMessage &message);

// The groups of the catalogue's written messages; the pointers stay valid
// while the catalogue does not change.
std::vector<ContextGroup> contextGroups(const MessageCatalog &catalog, bool sortByContext);
