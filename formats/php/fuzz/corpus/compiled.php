<?php // Compiled translations, written by phrasebake -phparray. Do not edit.
return [tr("x")];
