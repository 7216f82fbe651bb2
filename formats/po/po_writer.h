// SPDX-License-Identifier: Apache-2.0
// Writer of PO files (GNU gettext's translation catalogues) and of PO
// templates (.pot).
//
// The mapping, field by field (a catalogue written and read back is the same
// catalogue; po_reader.h reads what other tools write):
// - Header entry (msgid ""): "Language" (the target language; none in a
//   template), "MIME-Version: 1.0", "Content-Type: text/plain;
//   charset=UTF-8", "Content-Transfer-Encoding: 8bit", "Plural-Forms" from
//   the plural table (nplurals=1 for a language without a row; a template
//   has English's two forms), "X-Source-Language" (the source language, when
//   set), then the header fields the file had beyond these (extra
//   "po-header"). No date fields are written, so an update that changes no
//   message writes the same bytes. The header's comment and flags come from
//   the extras "po-header-comment" and "po-header-flags"; the codec name
//   (when not "ISO-8859-1"), a relative location style and the other
//   catalogue extras are annotations of the header entry.
// - context → msgctxt, none for the empty context. A disambiguating comment
//   is appended to it after "|" (msgctxt "Login|button"), so that gettext's
//   tools keep the two messages apart, and repeated as an annotation, which
//   tells the reader where the context ends.
// - source text → msgid; a plural message → msgid_plural (the extra
//   "po-msgid_plural", else the source text again) and msgstr[0] ...
//   msgstr[n-1], fitted to the target language's n forms; others → msgstr.
// - locations → "#:" lines of "name:line" references ("name" alone for a
//   location without line; a new line where gettext starts one, before
//   the 80th column), names relative to the file's directory, none in
//   the location style "none"; the style "relative" is an annotation of the
//   header (PO references always carry plain line numbers).
// - extra comment → "#." lines; translator comment → "# " lines ("#" for an
//   empty line).
// - old source text → "#| msgid"; an old comment → "#| msgctxt" (context,
//   "|", old comment) and an annotation; the extras "po-previous-msgctxt"
//   and "po-previous-msgid_plural" → "#| msgctxt", "#| msgid_plural".
// - unfinished with a translation → "#, fuzzy" (annotation "state
//   unfinished" when the first form is empty: gettext drops the flag there);
//   unfinished and empty → an empty msgstr; finished without a translation
//   → annotation "state finished"; obsolete → an entry whose keyword lines
//   start with "#~" (left out when it has no translation, as in TS files);
//   the extra "po-flags" → further flags on the "#," line.
// - Annotations: translator comment lines "# @phrase-NAME ARGUMENTS", with
//   texts as quoted PO strings: id "…", comment "…", oldcomment "…",
//   userdata "…", utf8 true|both (only beside a codec other than UTF-8, as
//   in TS 2.0 files), state finished|unfinished, location "name" LINE,
//   extra "key" "value" (every other extra), and translatorcomment "…",
//   extracomment "…", flags "…" for comments and flags that the plain lines
//   cannot carry (control characters, a line that reads as an annotation).
//   On the header: codec "…", locations relative, extra "key" "value".
//
// Entries are written in the order of the TS writer (grouped by context,
// catalog/context_groups.h); strings are laid out as gettext does without
// line wrapping (po_text.h), entries are separated by an empty line.
#pragma once

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

enum class PoFileKind { Translations, Template };

// Writes the whole file to the open device. A template has no language, no
// translations, no fuzzy flags and no obsolete entries. Returns false when
// plural forms had to be removed (the file is still complete; one text per
// message goes to options.diagnostics, as for TS files), when the device
// refused data, or, having written nothing, when a text holds a lone
// surrogate ("Cannot write PO file: ... holds a lone surrogate").
bool writePoFile(
    const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options, PoFileKind kind);
