// SPDX-License-Identifier: Apache-2.0
// The elements of a TS document, level by level, and what each one sets: the
// one table that both TS readers (the fast path and the reference reader)
// dispatch on, so an element is added or changed in one place.
//
// Levels: the document holds the TS element; TS holds defaultcodec,
// extra-<key> and context; a context holds name and message; a message holds
// its text elements (source, comment, oldsource, oldcomment, extracomment,
// translatorcomment, userdata, each setting one field), location, translation
// and extra-<key>; a plural translation holds numerusform; a translation text
// with variants holds lengthvariant; a text holds byte.
#pragma once

#include "catalog/catalog_message.h"

#include <QLatin1String>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <cstring>

enum class TsLevel { Document, Ts, Context, Message, Translation, TranslationText, Text };

enum class TsElement {
    Ts,
    DefaultCodec,
    Extra,
    Context,
    Name,
    Message,
    MessageText,
    Location,
    Translation,
    NumerusForm,
    LengthVariant,
    Byte,
};

// One element that one level allows.
struct TsElementRule {
    // The element's name; for Extra the prefix of its name.
    QLatin1String name;
    TsElement element;
    // For MessageText: the field of the message that the element's text sets.
    void (CatalogMessage::*setText)(const QString &) = nullptr;
};

// The start of the name of every extra element; the rest is its key.
inline constexpr QLatin1String tsExtraPrefix("extra-");

// The key of an extra-<key> element (possibly empty).
inline QStringView tsExtraKey(QStringView name)
{
    return name.mid(tsExtraPrefix.size());
}
inline QLatin1String tsExtraKey(QLatin1String name)
{
    return name.mid(tsExtraPrefix.size());
}

// One table per level; within a level the most frequent elements come first.
inline constexpr TsElementRule documentRules[] = {
    { QLatin1String("TS"), TsElement::Ts },
};
inline constexpr TsElementRule tsRules[] = {
    { QLatin1String("context"), TsElement::Context },
    { QLatin1String("defaultcodec"), TsElement::DefaultCodec },
    { tsExtraPrefix, TsElement::Extra },
};
inline constexpr TsElementRule contextRules[] = {
    { QLatin1String("message"), TsElement::Message },
    { QLatin1String("name"), TsElement::Name },
};
inline constexpr TsElementRule messageRules[] = {
    { QLatin1String("location"), TsElement::Location },
    { QLatin1String("source"), TsElement::MessageText, &CatalogMessage::setSourceText },
    { QLatin1String("translation"), TsElement::Translation },
    { QLatin1String("comment"), TsElement::MessageText, &CatalogMessage::setComment },
    { QLatin1String("oldsource"), TsElement::MessageText, &CatalogMessage::setOldSourceText },
    { QLatin1String("oldcomment"), TsElement::MessageText, &CatalogMessage::setOldComment },
    { QLatin1String("extracomment"), TsElement::MessageText, &CatalogMessage::setExtraComment },
    { QLatin1String("translatorcomment"), TsElement::MessageText,
        &CatalogMessage::setTranslatorComment },
    { QLatin1String("userdata"), TsElement::MessageText, &CatalogMessage::setUserData },
    { tsExtraPrefix, TsElement::Extra },
};
inline constexpr TsElementRule translationRules[] = {
    { QLatin1String("numerusform"), TsElement::NumerusForm },
};
inline constexpr TsElementRule translationTextRules[] = {
    { QLatin1String("lengthvariant"), TsElement::LengthVariant },
};
inline constexpr TsElementRule textRules[] = {
    { QLatin1String("byte"), TsElement::Byte },
};

// The rules of one level.
struct TsLevelRules {
    const TsElementRule *begin;
    const TsElementRule *end;
};

template <std::size_t size>
constexpr TsLevelRules tsLevelRulesOf(const TsElementRule (&rules)[size])
{
    return { rules, rules + size };
}

constexpr TsLevelRules tsLevelRules(TsLevel level)
{
    switch (level) {
    case TsLevel::Document:
        return tsLevelRulesOf(documentRules);
    case TsLevel::Ts:
        return tsLevelRulesOf(tsRules);
    case TsLevel::Context:
        return tsLevelRulesOf(contextRules);
    case TsLevel::Message:
        return tsLevelRulesOf(messageRules);
    case TsLevel::Translation:
        return tsLevelRulesOf(translationRules);
    case TsLevel::TranslationText:
        return tsLevelRulesOf(translationTextRules);
    case TsLevel::Text:
        break;
    }
    return tsLevelRulesOf(textRules);
}

Q_ALWAYS_INLINE bool tsElementMatches(const TsElementRule &rule, QStringView name)
{
    return rule.element == TsElement::Extra ? name.startsWith(rule.name) : name == rule.name;
}

// The fast path's names are bytes: a length and first byte test settles
// most rules without a call.
Q_ALWAYS_INLINE bool tsElementMatches(const TsElementRule &rule, QLatin1String name)
{
    const qsizetype size = rule.name.size();
    if (rule.element == TsElement::Extra ? name.size() < size : name.size() != size)
        return false;
    return name.data()[0] == rule.name.data()[0]
        && std::memcmp(name.data(), rule.name.data(), size_t(size)) == 0;
}

// The rule of the element called name at level, or nullptr where the level
// allows no such element. Inline, so that a reader's loop at one level
// compares a few constant lengths instead of calling out per tag.
template <typename Name>
Q_ALWAYS_INLINE const TsElementRule *findTsElement(TsLevel level, Name name)
{
    const TsLevelRules rules = tsLevelRules(level);
    for (const TsElementRule *rule = rules.begin; rule != rules.end; ++rule) {
        if (tsElementMatches(*rule, name))
            return rule;
    }
    return nullptr;
}
