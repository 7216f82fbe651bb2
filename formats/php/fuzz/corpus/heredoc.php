<?php
translate('Mail', <<<'TXT'
    It's "quoted" /* not */ // ?>
  
    TXT, <<<"C"
	A\x41\"
	C);
tr(<<<EOT
Hi $name
EOT
); $a = $b << 2 <<< x;
tr(<<<EOT
EOTX
EOT . 'y');
$open = <<<END
never closed
