<?php
# mark both rra id's as seen
tr("a"); # it's Bob's "x
# tr('b') ?> <?php $s = 'c
'; tr('d');
#[Attr('e')] # <<<EOT
tr("f");
