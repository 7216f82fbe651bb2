<section class="cart">
  <h2><?= self::escape($this->tr('Your cart')) ?></h2>
  <p><?= self::escape($this->items($this->cart->itemCount())) ?></p>
  <table>
    <tr><th><?= self::escape($this->tr('Product')) ?></th><th><?= self::escape($this->tr('Quantity')) ?></th><th><?= self::escape($this->tr('Price')) ?></th></tr>
<?php foreach ($this->cart->lines() as $line): ?>
    <tr><td><?= self::escape($line['name']) ?></td><td><?= self::escape($this->items($line['quantity'])) ?></td><td><?= self::money($line['price']) ?></td></tr>
<?php endforeach; ?>
  </table>
  <p><strong><?= self::escape($this->total()) ?></strong></p>
  <button><?= self::escape($this->tr('Order', 'verb: sends the order')) ?></button>
</section>
