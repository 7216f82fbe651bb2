<?php

// SPDX-License-Identifier: Apache-2.0
//
// Loads the classes of the runtime without Composer: require this file once
// (installed, 'Phrasetools/autoload.php' is found on Debian's include_path,
// which holds /usr/share/php). It maps each class Phrasetools\Name to Name.php
// beside it, as Composer's PSR-4 rule for src/ does.

declare(strict_types=1);

spl_autoload_register(static function (string $class): void {
    if (str_starts_with($class, 'Phrasetools\\')) {
        $name = substr($class, strlen('Phrasetools\\'));
        // Only plain class names: nothing that could name a file elsewhere.
        if (preg_match('/^[A-Za-z][A-Za-z0-9]*$/D', $name) === 1 && is_file(__DIR__ . "/$name.php")) {
            require __DIR__ . "/$name.php";
        }
    }
});
