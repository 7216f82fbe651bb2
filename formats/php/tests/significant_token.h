// SPDX-License-Identifier: Apache-2.0
// Which tokens PhpScanner::nextSignificantToken stops at, stated plainly, so
// that tests and the fuzz target can check the fast scan against nextToken.
#pragma once

#include "formats/php/php_scanner.h"

inline bool isSignificant(PhpToken token, const PhpScanner &scanner, bool stopAtStatementEnd)
{
    switch (token) {
    case PhpToken::EndOfInput:
    case PhpToken::KeywordClass:
    case PhpToken::KeywordTr:
    case PhpToken::KeywordTranslate:
        return true;
    case PhpToken::Comment:
        return scanner.commentText().startsWith(u':');
    case PhpToken::Semicolon:
    case PhpToken::CloseBrace:
        return stopAtStatementEnd;
    default:
        return false;
    }
}
