<?php
tr("Caf\u{e9} \xC3\xA9 \303\251 \e[1m \u{1F600}");
tr("bad \xE9 \777 \u{D800} \u{110000} \u{} \u263A \u{12");
tr(<<<EOT
  Caf\u{e9} \xE2\x98\xBA \e
  EOT);
tr('It\'s \\ \x');
