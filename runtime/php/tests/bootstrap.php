<?php

// Loads the runtime and the helpers of the tests: through Composer's
// autoloader after `composer install`, else through the runtime's own
// autoload.php and the same PSR-4 rule for the tests.

declare(strict_types=1);

error_reporting(E_ALL);
if (is_file(__DIR__ . '/../vendor/autoload.php')) {
    require __DIR__ . '/../vendor/autoload.php';
} else {
    require __DIR__ . '/../src/autoload.php';
    spl_autoload_register(static function (string $class): void {
        $prefix = 'Phrasetools\\Tests\\';
        if (str_starts_with($class, $prefix)) {
            $file = __DIR__ . '/' . str_replace('\\', '/', substr($class, strlen($prefix))) . '.php';
            if (is_file($file)) {
                require $file;
            }
        }
    });
}
