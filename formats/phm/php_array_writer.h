// SPDX-License-Identifier: Apache-2.0
// PHP array writer: saves a catalogue as a compiled PHP translation file, a
// PHP script that returns the translations as one constant array, so that
// OPcache keeps it in shared memory and a request that includes it copies
// nothing.
//
// Layout (UTF-8, one message per line):
//
//   <generatedPhpFileMarker()>
//   return ['version' => 1, 'language' => 'de', 'plural' => 'en',
//   'counts' => '10111111...',
//   'messages' => [
//   'Context' => [
//   'Source' => 'Translation',
//   'Open' => ['verb' => 'Öffnen', 'adjective' => 'Offen'],
//   '%n file(s)' => ['' => ['%n Datei', '%n Dateien']],
//   ],
//   '' => [
//   ...
//   ],
//   ],
//   'plurals' => [
//   'Context' => [
//   '%n file(s)' => [['', ' Datei'], ['', ' Dateien']],
//   ],
//   ]];
//
//   version   1; changes only when the layout does in a way that a reader
//             of the earlier layout would misread (added keys do not).
//   language  the catalogue's target language as the TS file gives it.
//   plural    the key of the plural rule of the target language in the
//             plural-form table (catalog/plural_rules.h), which
//             runtime/php/src/PluralRules.php evaluates; '' when the table has
//             no row for the language (one form).
//   counts    the form index of every count from 0 to 999 under that rule,
//             one digit per count ('0' throughout for one form), so that a
//             lookup of a small count evaluates no rule.
//   messages  context ('' for none) -> source text -> entry, contexts and
//             source texts in the order each first occurs. An entry is
//             either a non-empty string, the translation of the message with
//             an empty comment that is not a numerus message, or an array
//             comment ('' for none) -> forms, where forms is the translation
//             string of an ordinary message ('' when it has none) or the
//             list of all translations of a numerus message.
//   plurals   the numerus messages with an empty comment once more, context
//             -> source text -> forms in the order of messages, contexts
//             without one left out: an index for the most frequent plural
//             lookup. A form is its text when it holds no "%n", the pair
//             [text before, text after] when it holds one "%n" (the number
//             goes between them), and null when it is empty or holds "%n"
//             more than once, so that the lookup takes it from messages.
//             messages stays complete; a reader may ignore counts and
//             plurals, and files without them read the same.
//
// Nested arrays let PHP find a message with two hash lookups on the strings
// the caller passes, which are usually interned literals with their hash
// already known; no key has to be built per lookup. The common case, a
// message without comment or plural forms, costs no array of its own, and
// a string entry can be returned as it is.
//
// The messages written are those of compiled_message_selection.h. When
// several written messages share context, source text and comment, the
// first is kept, as a lookup in the PHM file finds the first. Every text is
// written as a single-quoted PHP literal in which only '\' and ''' are
// escaped, so no byte of a text (NUL, invalid UTF-8, "?>", "<?php" included)
// can end the literal or be taken for code. The file ends with the line
// "]];" (the end of plurals), which tells a complete file from a truncated
// one.
//
// Error contract: the writer only fails when the device refuses a write; it
// then stops writing and returns false without further diagnostics (the
// caller knows the device and names the error). It adds no report lines.
#pragma once

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

// Writes the compiled PHP file of the catalogue to the device; reads
// skipUnfinished from the options' PhmSettings. False when the device refused a write.
bool writePhpArrayFile(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
