// SPDX-License-Identifier: Apache-2.0
// Opening a named input file (a TS file, a PHP source) for reading without
// ever blocking: a FIFO or socket in the place of a file would make a plain
// open or read wait for a writer for ever, so such a name is refused. Devices
// (/dev/null, /dev/zero) stay readable; the bounded read limits what they
// give. Symbolic links are followed by the rule of followed_links.h.
#pragma once

#include <QString>

// The reason given for a name that is a FIFO or a socket.
QString notRegularFileText();

// An open descriptor (close-on-exec; blocking, except that a regular file,
// whose reads never wait, keeps O_NONBLOCK) for the named file, which the
// caller closes; -1 after setting error to the system's reason, to
// notRegularFileText() or to the reason a link is not followed.
int openInputFile(const QString &fileName, QString *error);
