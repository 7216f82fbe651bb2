// SPDX-License-Identifier: Apache-2.0
// The parts of the PO mapping that the reader and the writer share: the
// extra keys that stand for PO fields the catalogue has no field for, the
// annotation comments, the msgctxt of a context and disambiguating comment,
// and the Plural-Forms header of a language. po_writer.h describes the
// whole mapping.
#pragma once

#include <QString>

// Flags of the "#," line other than the fuzzy that stands for Unfinished,
// joined with ", ".
inline constexpr char PoFlagsExtraKey[] = "po-flags";
// A "#| msgctxt" that is not the message's own msgctxt with its old comment;
// the empty value when the entry had none though one would be written.
inline constexpr char PoPreviousContextExtraKey[] = "po-previous-msgctxt";
inline constexpr char PoPreviousPluralExtraKey[] = "po-previous-msgid_plural";
// Catalogue extras: the header fields the mapping does not name ("Name:
// value\n" each, in file order), the header entry's comment and flags.
inline constexpr char PoHeaderExtraKey[] = "po-header";
inline constexpr char PoHeaderCommentExtraKey[] = "po-header-comment";
inline constexpr char PoHeaderFlagsExtraKey[] = "po-header-flags";

// Translator comment lines beginning with this word are annotations, which
// carry the catalogue fields that PO files have no place for.
inline constexpr char PoAnnotationPrefix[] = "@phrase-";

// The msgctxt of a message: the context, and when there is a disambiguating
// comment, "|" and the comment after it.
QString poMessageContext(const QString &context, const QString &comment);

// True for the header fields the mapping writes and reads itself: Language,
// MIME-Version, Content-Type, Content-Transfer-Encoding, Plural-Forms and
// X-Source-Language.
bool isMappedHeaderField(const QString &name);

// "nplurals=N; plural=RULE;" from the plural table for the language code;
// a language without a row has one form ("nplurals=1; plural=0;").
QString poPluralForms(const QString &languageCode);
