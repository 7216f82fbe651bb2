<?php
//: note for the translator
class Page extends Base {
    function f() { echo $this->tr("Save \x41\101\$", "button"); }
    /* block */ function g() { return translate("Menu", 'It\'s' . " open", null); }
}
?>
<p><?= tr("Hi $name") ?> <?= tr("a" . $b) ?></p>
