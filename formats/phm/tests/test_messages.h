// SPDX-License-Identifier: Apache-2.0
// Messages built in code for the tests of the compiled translation files.
#pragma once

#include "catalog/catalog_message.h"

#include <QString>
#include <QStringList>

inline CatalogMessage message(MessageState type, const QString &context, const QString &sourceText,
    const QString &comment, const QStringList &translations, bool plural = false)
{
    CatalogMessage result(context, sourceText, comment, QString(), QString(), -1, translations);
    result.setType(type);
    result.setPlural(plural);
    return result;
}

constexpr MessageState finished = MessageState::Finished;
constexpr MessageState unfinished = MessageState::Unfinished;
constexpr MessageState obsolete = MessageState::Obsolete;
