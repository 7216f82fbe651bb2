// SPDX-License-Identifier: Apache-2.0
// Which messages of a catalogue go into the compiled translation files (the
// PHM file and the compiled PHP file), and the report of a save.
//
// Finished messages are written; unfinished ones when they have a non-empty
// first translation and skipUnfinished is clear; obsolete and untranslated
// unfinished ones never. Untranslated unfinished messages are counted as
// ignored, whatever skipUnfinished says.
#pragma once

class CatalogMessage;
class MessageCatalog;
struct CatalogIoOptions;

enum class CompiledMessageChoice {
    WrittenFinished,
    WrittenUnfinished,
    Ignored, // unfinished without a translation
    LeftOut, // obsolete, or unfinished with skipUnfinished set
};

CompiledMessageChoice chooseCompiledMessage(const CatalogMessage &message, bool skipUnfinished);

inline bool isWritten(CompiledMessageChoice choice)
{
    return choice == CompiledMessageChoice::WrittenFinished
        || choice == CompiledMessageChoice::WrittenUnfinished;
}

// The counts behind the report lines of a save.
struct CompiledMessageCounts {
    int finished = 0;
    int unfinished = 0;
    int ignored = 0;

    void add(CompiledMessageChoice choice);
};

// The counts of the messages of the catalogue, as a save counts them.
CompiledMessageCounts countCompiledMessages(const MessageCatalog &catalog, bool skipUnfinished);

// When the options' PhmSettings::verbose is set, appends "    Generated <n> translation(s) (<f>
// finished and <u> unfinished)\n" and, when some were ignored, "    Ignored
// <i> untranslated source text(s)\n".
void reportCompiledMessages(const CompiledMessageCounts &counts, CatalogIoOptions &options);
