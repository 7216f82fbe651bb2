plain text <b>tr("x")</b> <<? tr("y") ?> more ?> <?php // ?> x
 tr ( /*/ */ "z" , NULL ) ; 