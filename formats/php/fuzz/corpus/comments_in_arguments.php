<?php
tr(/* note */ 'Save' /*: trailing */);
translate('C', //: why
  'T' . /** doc */ "u", /* c */ null /* d */);
tr /* no */ ('x'); tr(/*: a */ $v, 'z');
tr('q', /* open