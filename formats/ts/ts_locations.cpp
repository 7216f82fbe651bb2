// SPDX-License-Identifier: Apache-2.0
// The location rule shared by both TS readers.
#include "formats/ts/ts_locations.h"

#include "formats/ts/ts_reading_rules.h"

void startTsMessageLocations(const TsLocationState &state, TsMessageLocations &message)
{
    message.locations.clear();
    message.file = state.currentFile;
}

namespace {

QString ownedName(QStringView name)
{
    return name.toString();
}

const QString &ownedName(const QString &name)
{
    return name;
}

template <typename Name>
QString locationFileName(
    TsLocationState &state, TsMessageLocations &message, const Name &writtenName)
{
    if (writtenName.isEmpty())
        return message.file;
    // A name that repeats the message's or the document's current file shares
    // that string instead of taking memory of its own.
    QString fileName;
    if (writtenName == message.file)
        fileName = message.file;
    else if (writtenName == state.currentFile)
        fileName = state.currentFile;
    else
        fileName = ownedName(writtenName);
    if (message.locations.isEmpty())
        state.currentFile = fileName;
    message.file = fileName;
    return fileName;
}

// The line map entry of a file, or nullptr when the file has none yet.
int *lastLineSlot(TsLocationState &state, const QString &fileName)
{
    if (state.lastLineSlot && fileName.constData() == state.lastLineFile.constData()
        && fileName.size() == state.lastLineFile.size())
        return state.lastLineSlot;
    auto last = state.lastLines.find(fileName);
    if (last == state.lastLines.end())
        return nullptr;
    state.lastLineFile = fileName;
    state.lastLineSlot = &*last;
    return state.lastLineSlot;
}

template <typename Name>
void addLocation(TsLocationState &state, TsMessageLocations &message, const Name &writtenName,
    LineAttribute lineAttribute)
{
    const QString fileName = locationFileName(state, message, writtenName);
    switch (lineAttribute.kind) {
    case LineAttribute::Missing:
        // Both forms write a location without a line this way, so it says
        // nothing of the form once a location with a line has said it:
        // otherwise an absolute document whose last location has no line
        // would read back as relative and be rewritten so.
        message.locations.append(SourceLocation { fileName, -1 });
        if (state.style == LocationStyle::Omitted)
            state.style = LocationStyle::Relative;
        return;
    case LineAttribute::Invalid:
        return;
    case LineAttribute::Relative: {
        int *slot = lastLineSlot(state, fileName);
        int line = 0;
        if (!relativeLine(slot ? *slot : 0, lineAttribute.value, &line))
            return;
        if (slot) {
            *slot = line;
        } else {
            state.lastLines.insert(fileName, line);
            // Inserting may move the values.
            state.lastLineSlot = nullptr;
        }
        message.locations.append(SourceLocation { fileName, line });
        state.style = LocationStyle::Relative;
        return;
    }
    case LineAttribute::Absolute:
        message.locations.append(SourceLocation { fileName, int(lineAttribute.value) });
        state.style = LocationStyle::Absolute;
        return;
    }
}

} // namespace

void addTsLocation(TsLocationState &state, TsMessageLocations &message, QStringView writtenName,
    QStringView lineText)
{
    addLocation(state, message, writtenName, parseLineAttribute(lineText));
}

void addTsLocation(TsLocationState &state, TsMessageLocations &message, const QString &writtenName,
    LineAttribute line)
{
    addLocation(state, message, writtenName, line);
}
