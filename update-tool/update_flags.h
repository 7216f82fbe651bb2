// SPDX-License-Identifier: Apache-2.0
// UpdateFlags: the independent switches of one phrasegrab run, read from the
// command line and consulted by the update flow, the merge and its heuristics.
#pragma once

#include <QFlags>

enum class UpdateFlag : unsigned {
    Verbose = 0x1, // report progress and merge statistics
    DropObsolete = 0x2, // remove obsolete messages before saving
    NoContextSort = 0x4, // keep contexts in catalogue order when writing
    SameText = 0x8, // same-text heuristic
    SimilarText = 0x10, // similar-text heuristic
    Number = 0x20, // number heuristic
    LocationsAbsolute = 0x40,
    LocationsRelative = 0x80,
    LocationsNone = 0x100, // beats relative, which beats absolute
    CheckOnly = 0x200, // update in memory, write nothing, name the files that would change
    // No source path was given: an existing file that holds messages is left
    // as it is (an update would make every message obsolete).
    NoSourcePath = 0x400,
    // With CheckOnly: a file whose only changes are locations counts as current.
    CheckIgnoresLocations = 0x800,
};

using UpdateFlags = QFlags<UpdateFlag>;
Q_DECLARE_OPERATORS_FOR_FLAGS(UpdateFlags)

// The flags a run starts with: verbose and all three heuristics on.
inline constexpr UpdateFlags defaultUpdateFlags()
{
    return UpdateFlags(UpdateFlag::Verbose) | UpdateFlag::SameText | UpdateFlag::SimilarText
        | UpdateFlag::Number;
}
