<?php

// SPDX-License-Identifier: Apache-2.0
//
// Translates: gives a class $this->tr('Save'), the call phrasegrab extracts
// with the first class of the file as its context. The lookup asks the
// translator installed with Translation::install(); a call written in a base
// class finds the message recorded under that class (see PhmTranslator::tr()).
//   final class CartPage
//   {
//       use \Phrasetools\Translates;
//
//       public function title(): string
//       {
//           return $this->tr('Your cart');
//       }
//   }

declare(strict_types=1);

namespace Phrasetools;

trait Translates
{
    /**
     * The translation of a message of this class; with a count $n, of a
     * plural message: the form for $n with "%n" replaced by the number.
     */
    protected function tr(string $sourceText, ?string $comment = null, ?int $n = null): string
    {
        return Translation::translator()->tr($this, $sourceText, $comment, $n);
    }
}
