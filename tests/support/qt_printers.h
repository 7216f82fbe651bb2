// SPDX-License-Identifier: Apache-2.0
// Lets GoogleTest print Qt strings as text in failure messages.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *stream)
{
    *stream << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *stream << (i ? ", \"" : "\"") << list.at(i).toStdString() << '"';
    *stream << '}';
}
