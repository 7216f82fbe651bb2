// SPDX-License-Identifier: Apache-2.0
// Grouping of a catalogue's messages by context for the writers.
#include "catalog/context_groups.h"

#include "catalog/message_catalog.h"

#include <QHash>

#include <algorithm>

// A plural message whose first form is empty may still hold the others.
bool isWrittenToTranslationSources(const CatalogMessage &message)
{
    return message.type() != MessageState::Obsolete || message.hasTranslation();
}

std::vector<ContextGroup> contextGroups(const MessageCatalog &catalog, bool sortByContext)
{
    QHash<QString, qsizetype> groupIndex;
    std::vector<ContextGroup> groups;
    // The messages of a context mostly stand together: the group is looked
    // up again only when the context changes.
    qsizetype current = -1;
    for (const CatalogMessage &message : catalog.messages()) {
        if (!isWrittenToTranslationSources(message))
            continue;
        if (current < 0 || groups[size_t(current)].name != message.context()) {
            auto it = groupIndex.find(message.context());
            if (it == groupIndex.end()) {
                it = groupIndex.insert(message.context(), qsizetype(groups.size()));
                groups.push_back(ContextGroup { message.context(), {} });
            }
            current = *it;
        }
        groups[size_t(current)].messages.push_back(&message);
    }
    if (sortByContext) {
        std::stable_sort(groups.begin(), groups.end(),
            [](const ContextGroup &a, const ContextGroup &b) { return a.name < b.name; });
    }
    return groups;
}
