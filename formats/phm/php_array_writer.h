// PHP array writer: saves a catalogue as a compiled PHP translation file, a
// PHP script that returns the translations as one constant array, so that
// OPcache keeps it in shared memory and a request that includes it copies
// nothing.
//
// Layout (UTF-8, one message per line):
//
//   <generatedPhpFileMarker()>
//   return ['version' => 1, 'language' => 'de', 'plural' => 'en', 'messages' => [
//   'Context' => [
//   'Source' => 'Translation',
//   'Open' => ['verb' => 'Öffnen', 'adjective' => 'Offen'],
//   '%n file(s)' => ['' => ['%n Datei', '%n Dateien']],
//   ],
//   '' => [
//   ...
//   ],
//   ]];
//
//   version   1; changes only when the layout does.
//   language  the catalogue's target language as the TS file gives it.
//   plural    the key of the plural rule of the target language in the
//             plural-form table (catalog/plural_rules.h), which
//             runtime/php/PluralRules.php evaluates; '' when the table has
//             no row for the language (one form).
//   messages  context ('' for none) -> source text -> entry, contexts and
//             source texts in the order each first occurs. An entry is
//             either a non-empty string, the translation of the message with
//             an empty comment that is not a numerus message, or an array
//             comment ('' for none) -> forms, where forms is the translation
//             string of an ordinary message ('' when it has none) or the
//             list of all translations of a numerus message.
//
// Nested arrays let PHP find a message with two hash lookups on the strings
// the caller passes, which are usually interned literals with their hash
// already known; no key has to be built per lookup. The common case, a
// message without comment or plural forms, costs no array of its own, and
// a string entry can be returned as it is.
//
// The messages written are those of compiled_message_selection.h. When
// several written messages share context, source text and comment, the
// first is kept, as a lookup in the PHM file finds the first. Every text is written as
// a single-quoted PHP literal in which only '\' and ''' are escaped, so no
// byte of a text (NUL, invalid UTF-8, "?>", "<?php" included) can end the
// literal or be taken for code. The file ends with the line "]];", which
// tells a complete file from a truncated one.
//
// Error contract: the writer only fails when the device refuses a write; it
// then stops writing and returns false without further diagnostics (the
// caller knows the device and names the error). It adds no report lines.
#pragma once

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

// Writes the compiled PHP file of the catalogue to the device; reads
// skipUnfinished from the options. False when the device refused a write.
bool writePhpArrayFile(const MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
