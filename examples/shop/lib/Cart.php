<?php
// The shopping cart: product lines with quantity and unit price in cents.

declare(strict_types=1);

final class Cart
{
    /** @var list<array{name: string, quantity: int, price: int}> */
    private array $lines = [];

    public function add(string $name, int $quantity, int $price): void
    {
        $this->lines[] = ['name' => $name, 'quantity' => $quantity, 'price' => $price];
    }

    /** @return list<array{name: string, quantity: int, price: int}> */
    public function lines(): array
    {
        return $this->lines;
    }

    public function itemCount(): int
    {
        return array_sum(array_column($this->lines, 'quantity'));
    }

    public function total(): int
    {
        $total = 0;
        foreach ($this->lines as $line) {
            $total += $line['quantity'] * $line['price'];
        }
        return $total;
    }
}
