<section class="catalog">
  <h2><?= self::escape($this->tr('Our teas')) ?></h2>
  <p><?= self::escape($this->greeting()) ?></p>
  <p><?= self::escape($this->openingHours()) ?></p>
</section>
