<?php tr("ÿÃ bad â‚");
tr("GrÃ¼ÃŸðŸ˜€");