// SPDX-License-Identifier: Apache-2.0
// The calls of PHP files as PHP's own tokenizer sees them (through
// tokenizer_calls.php, run by the php command line program) next to the
// calls the PHP loader extracts, and the differences between the two.
//
// Both sides give one CallRecord per call: file, line, context, source text,
// comment (the texts as UTF-8 bytes) and whether the message is plural. Calls that PHP lexes
// differently from the loader on purpose carry flags (see tokenizer_calls.php), and the reference
// also names the lines of '#' comments and of comments that a close tag ends, so that the
// differences can be sorted into those that the loader's rules decide and those that are faults.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct CallRecord {
    QString fileName;
    int line = 0;
    QByteArray context;
    QByteArray sourceText;
    QByteArray comment;
    QString flags; // reference side only: comma-separated, empty when PHP agrees
    // The message is plural: a call with a count (the reference) or a message
    // with such a call in the file (both sides, once compared).
    bool plural = false;

    // The identity compared between the two sides (flags excluded).
    QString key() const;
    // file:line|context|source|comment, texts with C escapes for non-printables.
    QString describe() const;
};

struct ReferenceListing {
    QList<CallRecord> calls;
    QSet<QString> hashCommentLines; // "file:line"
    QSet<QString> closeTagCommentFiles; // files where a close tag ends a comment
};

// Runs the reference over the files (one process of the php program named
// by the environment variable PHP, or "php"); false with a message in *error
// when it cannot be run or fails.
bool listReferenceCalls(const QStringList &fileNames, ReferenceListing *listing, QString *error);

// Loads one file with the PHP loader into a catalogue of its own; every
// location of every message is one record. The loader's warnings are
// captured into *warnings.
QList<CallRecord> extractedCalls(const QString &fileName, QByteArray *warnings);

// How one side's record differs from the other side.
enum class DifferenceKind {
    // only the reference has it
    FlaggedByReference, // the reference flags it (the loader's escape or '$' rules)
    CloseTagInComment, // the file has a comment that a close tag ends
    Missed, // a fault
    // only the loader has it
    OnHashCommentLine, // PHP sees a '#' comment on that line
    TextDiffersByFlag, // the reference has a flagged call on the same line
    CloseTagInCommentExtra,
    Extra, // a fault
};

struct Difference {
    DifferenceKind kind;
    CallRecord call;
};

// The records of each side that the other lacks, each with its kind, sorted
// by file, line and texts.
QList<Difference> compareCalls(
    const ReferenceListing &reference, const QList<CallRecord> &extracted);

const char *differenceKindName(DifferenceKind kind);
