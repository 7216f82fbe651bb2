<?php tr("a"); /* open
