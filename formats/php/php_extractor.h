// SPDX-License-Identifier: Apache-2.0
// The PHP loader: extracts translate(context, text[, comment[, count]]) and
// tr(text[, comment[, count]]) calls with literal arguments from one PHP file.
//
// Every call whose context and source text are string literals (or literals
// joined with '.') becomes one message, merged into the catalogue by identity.
// A further argument after a literal or null comment is the count of a
// plural message: any expression, not read as an argument (its code is
// scanned like any other, so calls inside it are found), and the message is
// plural (so is a message that any of its calls makes plural).
// A tr call takes the class context: the incoming PhpSettings::fallbackContext, or else the
// first class declared in the file. Comments beginning with ':' before a call
// or inside its argument list become its extra comment, up to the next ';' or
// '}'; inside the argument list comments are passed over like white space.
// The message's line is that of the token after the last argument the call
// consumed (comments passed over).
//
// A file that begins with the line of generatedPhpFileMarker() is compiled
// translations: it is left after its first bytes and yields no messages.
//
// Errors: none make the load fail. Unterminated strings and comments, and
// arguments holding a variable or concatenated with an expression, print a
// warning at once through the warning channel and are skipped.
#pragma once

class MessageCatalog;
class QIODevice;
struct CatalogIoOptions;

// The "php" CatalogLoader. Reads the device as UTF-8 (a leading byte-order
// mark is dropped, invalid sequences become U+FFFD), adds the messages found
// with the location options.inputFileName, selects the codec "UTF-8" and,
// when the class context is non-empty at the end, stores it in
// the options' PhpSettings::fallbackContext. Always returns true.
bool loadPhpFile(MessageCatalog &catalog, QIODevice &device, CatalogIoOptions &options);
