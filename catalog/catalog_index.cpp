// CatalogIndex, first cut: plain scans over one list.
#include "catalog/catalog_index.h"

const QList<CatalogMessage> &CatalogIndex::messages() const
{
    return m_messages;
}

int CatalogIndex::count() const
{
    return int(m_messages.size());
}

const CatalogMessage &CatalogIndex::at(int index) const
{
    return m_messages.at(index);
}

void CatalogIndex::append(const CatalogMessage &message)
{
    m_messages.append(message);
}

void CatalogIndex::insertByLocation(const CatalogMessage &message)
{
    const int line = message.lineNumber();
    if (line < 0) {
        m_messages.append(message);
        return;
    }
    int bestPosition = 0, bestScore = 0, bestSize = 0;
    int runPosition = 0, runScore = 0, runSize = 0;
    int previousLine = 0;
    for (int i = 0; i < int(m_messages.size()); ++i) {
        const CatalogMessage &stored = m_messages.at(i);
        const bool sameFile = stored.fileName() == message.fileName();
        if (sameFile && stored.lineNumber() >= previousLine) {
            if (line >= previousLine && line < stored.lineNumber()) {
                runPosition = i;
                runScore = runSize != 0 ? 2 : 1;
            }
            ++runSize;
            previousLine = stored.lineNumber();
        } else if (runSize != 0) {
            if (runScore == 0) {
                runPosition = i;
                runScore = 1;
            }
            if (runScore > bestScore || (runScore == bestScore && runSize > bestSize)) {
                bestPosition = runPosition;
                bestScore = runScore;
                bestSize = runSize;
            }
            runScore = 0;
            runSize = sameFile ? 1 : 0;
            previousLine = 0;
        }
    }
    if (runSize != 0 && runScore == 0) {
        runPosition = int(m_messages.size());
        runScore = 1;
    }
    if (runScore > bestScore || (runScore == bestScore && runSize > bestSize))
        m_messages.insert(runPosition, message);
    else if (bestScore != 0)
        m_messages.insert(bestPosition, message);
    else
        m_messages.append(message);
}

void CatalogIndex::replace(int index, const CatalogMessage &message)
{
    m_messages[index] = message;
}

void CatalogIndex::removeAt(int index)
{
    m_messages.removeAt(index);
}

void CatalogIndex::setMessages(const QList<CatalogMessage> &messages)
{
    m_messages = messages;
}

int CatalogIndex::indexOf(const CatalogMessage &message) const
{
    for (int i = 0; i < int(m_messages.size()); ++i) {
        if (sameMessage(m_messages.at(i), message))
            return i;
    }
    return -1;
}

int CatalogIndex::indexOfContextComment(const QString &context) const
{
    for (int i = 0; i < int(m_messages.size()); ++i) {
        if (m_messages.at(i).context() == context && m_messages.at(i).sourceText().isEmpty())
            return i;
    }
    return -1;
}

int CatalogIndex::indexOfLocations(const QString &context, const QString &comment,
                                   const SourceLocationList &locations) const
{
    if (locations.isEmpty())
        return -1;
    for (int i = 0; i < int(m_messages.size()); ++i) {
        const CatalogMessage &stored = m_messages.at(i);
        if (stored.context() != context || stored.comment() != comment)
            continue;
        for (const SourceLocation &location : stored.allLocations()) {
            if (locations.contains(location))
                return i;
        }
    }
    return -1;
}
