<?php
// Loads the class under test and the helpers of the tests.

declare(strict_types=1);

error_reporting(E_ALL);
require __DIR__ . '/../../PhmTranslator.php';
require __DIR__ . '/Catalogue.php';
require __DIR__ . '/WorkDirectory.php';
