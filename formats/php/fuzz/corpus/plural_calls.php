<?php
class Cart {
    function f($n) { return $this->tr('%n item(s)', null, count($n[0]) + f(")", [1, 2])); }
    function g($n) { return translate("Cart", "%n file(s)", "badge", match ($n) { 1 => 2, default => 3 }, $x); }
    function h() { return tr('a', NULL, ) . tr('b', null, 3) . tr('c', null, (function () { return tr("x"); })()); }
}
tr("unterminated", null, $n
