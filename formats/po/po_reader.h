// SPDX-License-Identifier: Apache-2.0
// Reader of PO files and PO templates, as GNU gettext's tools (xgettext,
// msgmerge, msginit, msgcat), Poedit, Translate Toolkit and this project's
// writer (po_writer.h, which gives the mapping) write them.
//
// A PO file is a sequence of entries separated by empty lines: comment
// lines ("# " translator, "#." extracted, "#:" references, "#," flags, "#|"
// previous strings), then msgctxt, msgid, msgid_plural and msgstr or
// msgstr[0] ... msgstr[n-1], each followed by one or more quoted strings
// (po_text.h) that are joined; obsolete entries have their keyword lines
// behind "#~" (previous strings behind "#~|"). The first entry with an empty
// msgid and no msgctxt is the header: its "Name: value" lines give the
// target language (Language), the source language (X-Source-Language) and
// the charset (Content-Type); a file in another charset than UTF-8 is
// converted as a whole before it is read. Plural-Forms is not read back: the
// writer takes it from the plural table. Header fields beyond those, the
// header's comment and flags are kept in the extras "po-header",
// "po-header-comment" and "po-header-flags". Flags other than fuzzy (such as
// "php-format") are kept in the extra "po-flags". A reference is "name:line"
// or "name"; a name between U+2068 and U+2069 may hold spaces. The location
// style becomes "none" for a file without references, else "absolute" (or
// "relative" when the header's annotation says so).
//
// Errors: the first line that does not fit the syntax (a keyword out of
// order, a string not closed, an unknown escape, msgstr[2] after msgstr[0],
// an entry without msgstr) or an unknown charset ends the read with one text
// naming the file (the options' inputFileName) and line, for example
// "Missing msgstr at de.po:12" or "Unterminated string at de.po:40". What
// was read before stays in the catalogue.
#pragma once

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

// Appends every entry of the PO file on device to the catalogue and sets the
// languages, codec, extras and location style the file gives. False after
// appending exactly one text to options.diagnostics.
bool readPoFile(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
