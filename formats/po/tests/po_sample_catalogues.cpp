// SPDX-License-Identifier: Apache-2.0
// Generated catalogues for the PO tests.
#include "formats/po/tests/po_sample_catalogues.h"

#include <random>

namespace {

// Builds message catalogues for tests: generatedCatalogue draws one from a seed, and
// everyFieldCatalogue returns a fixed, hand-written one. A single Generator serves a whole
// generated catalogue, and its draws come from one engine, so adding, removing or reordering a
// draw changes everything drawn after it for the same seed. generatedCatalogue picks the language
// and file-level fields first, then asks for messages and numbers their source texts. With plain
// texts, message() still draws freely and cleans the result in a last step.
class Generator {
public:
    Generator(unsigned seed, bool plainTexts)
        : m_engine(seed)
        , m_plain(plainTexts)
    {
    }

    // The distribution includes both ends, hence count - 1: below(3) gives 0, 1 or 2. The count
    // must be at least 1, or the range would be reversed.
    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_engine); }
    // below(100) gives 0 to 99, so chance(15) holds for the fifteen values 0 to 14; 0 would never
    // hold and 100 always would.
    bool chance(int percent) { return below(100) < percent; }

    QString word()
    {
        // No word holds a line feed or carriage return, so the ones in a text come from text()
        // alone and plain mode can keep them out there. The tab and the outer spaces do reach
        // plain texts.
        static const char *const words[] = { "Save", "file", "%n item(s)", "Page %1",
            "a \"quoted\" word", "back\\slash", "100%", "tab\there", "Grüße", "日本語", "emoji 😀",
            "pipe | bar", "@phrase-id \"x\"", "#~ msgid", "  spaced  " };
        return QString::fromUtf8(words[below(int(std::size(words)))]);
    }

    QString text(bool allowEmpty = false)
    {
        if (allowEmpty && chance(15))
            return QString();
        QString result = word();
        const int more = below(3);
        for (int i = 0; i < more; ++i) {
            // Drawn in plain mode too, but the draws further down are skipped there, so one seed
            // gives different catalogues in the two modes.
            const int joint = below(10);
            // In ten joints, seven are spaces on average, one a line feed, one a CR LF pair, and
            // one a control character from 0x01 to 0x1F, which can again be a tab or line feed.
            if (m_plain || joint < 7)
                result += QLatin1Char(' ');
            else if (joint == 7)
                result += QLatin1Char('\n');
            else if (joint == 8)
                result += QChar(0x01 + below(0x1F));
            else
                result += QLatin1String("\r\n");
            result += word();
        }
        if (!m_plain && chance(10))
            result += QLatin1Char('\n');
        if (!m_plain && chance(5))
            result.prepend(QLatin1Char('\n'));
        return result;
    }

    QString commentText()
    {
        static const char *const comments[] = { "note", "two\nlines", "@phrase-comment \"x\"",
            "ends in a line feed\n", "\n", " leading space", "control\x02here", "a\n@phrase-x" };
        QString comment = QString::fromUtf8(comments[below(int(std::size(comments)))]);
        // Plain mode swaps out just the entry with the control character. Comments with line feeds
        // stay, as these are not among the texts that must agree.
        if (m_plain && comment.contains(QChar(0x02)))
            return QStringLiteral("note");
        return comment;
    }

    CatalogMessage message(bool plural, int forms)
    {
        static const char *const contexts[] = { "", "Page", "Menu", "Ctx With Space", "Ünï" };
        CatalogMessage m;
        m.setContext(QString::fromUtf8(contexts[below(int(std::size(contexts)))]));
        m.setSourceText(text());
        if (chance(25))
            m.setComment(chance(50) ? QStringLiteral("verb") : commentText());
        if (chance(15))
            m.setOldSourceText(text());
        if (chance(10))
            m.setOldComment(QStringLiteral("old note"));
        if (chance(30))
            m.setExtraComment(commentText());
        if (chance(30))
            m.setTranslatorComment(commentText());
        if (chance(10))
            m.setId(QStringLiteral("id-%1").arg(below(1000)));
        if (chance(10))
            m.setUserData(QStringLiteral("user & data"));
        if (chance(20))
            m.setExtra(QStringLiteral("po-flags"),
                chance(70) ? QStringLiteral("php-format") : QStringLiteral("no-wrap, c-format"));
        if (chance(10))
            m.setExtra(QStringLiteral("colour"), commentText());
        if (chance(5))
            m.setExtra(QStringLiteral("po-previous-msgctxt"), QStringLiteral("Old Ctx"));
        const int locations = below(4);
        for (int i = 0; i < locations; ++i) {
            static const char *const files[]
                = { "/p/src/a.php", "/p/src/b.html.php", "/p/lib/Cart.php", "/p/po/here.php" };
            m.addLocation(QLatin1String(files[below(4)]), 1 + below(400));
        }
        m.setPlural(plural);
        if (plural && chance(60))
            m.setExtra(QStringLiteral("po-msgid_plural"), text());
        QStringList translations;
        // As many forms as the language has: the writers fit the others.
        const int count = plural ? forms : below(2);
        // One form in five is a null string, so a plural message can be partly translated. A
        // message that is not plural has one translation or an empty list.
        for (int i = 0; i < count; ++i)
            translations.append(chance(80) ? text() : QString());
        m.setTranslations(translations);
        const int state = below(10);
        // Of the ten values, 0 to 3 give finished, 4 to 7 unfinished, and 8 and 9 obsolete.
        m.setType(state < 4 ? MessageState::Finished
                : state < 8 ? MessageState::Unfinished
                            : MessageState::Obsolete);
        if (chance(5)) {
            m.setUtf8(true);
            m.setAlsoNonUtf8(chance(50));
        }
        // Runs after all fields are set, because it rewrites what the steps above stored.
        if (m_plain) {
            // msgfmt --check wants the texts of an entry to agree on line
            // feeds at both ends; these have none.
            for (QString &translation : translations)
                translation = translation.trimmed();
            // The loop changed the local list, not the message, which still holds the untrimmed
            // texts until this call.
            m.setTranslations(translations);
            m.setSourceText(m.sourceText().trimmed());
            if (m.sourceText().isEmpty())
                m.setSourceText(QStringLiteral("text"));
            if (plural)
                m.setExtra(QStringLiteral("po-msgid_plural"),
                    m.extra(QStringLiteral("po-msgid_plural")).trimmed());
            // Source and translations are drawn independently, so their placeholders differ; under
            // a format flag msgfmt --check would compare them and reject the entry.
            m.removeExtra(QStringLiteral("po-flags"));
        }
        return m;
    }

private:
    std::mt19937 m_engine;
    bool m_plain;
};

} // namespace

MessageCatalog generatedCatalogue(unsigned seed, bool plainTexts)
{
    Generator generator(seed, plainTexts);
    MessageCatalog catalog;
    static const char *const languages[] = { "de", "pl", "ja", "ar", "", "fr_FR", "cs" };
    // Runs parallel to the languages, and one index picks from both: index 1 is "pl" with 3, so
    // its plural messages get three translations. A new language needs its count at the same
    // position.
    static const int formCounts[] = { 2, 3, 1, 6, 1, 2, 3 };
    const int language = generator.below(int(std::size(languages)));
    catalog.setTargetLanguage(QLatin1String(languages[language]));
    if (generator.chance(50))
        catalog.setSourceLanguage(QStringLiteral("en"));
    if (generator.chance(30))
        catalog.selectCodec("UTF-8");
    static const LocationStyle styles[]
        = { LocationStyle::Absolute, LocationStyle::Relative, LocationStyle::Omitted };
    catalog.setLocationStyle(styles[generator.below(3)]);
    // The three file-level extras come together or not at all; the header and both other values
    // contain line feeds.
    if (generator.chance(30)) {
        catalog.setExtras({ { QStringLiteral("po-header"),
                                QStringLiteral(
                                    "Project-Id-Version: shop 1.0\nX-Generator: hand\n") },
            { QStringLiteral("po-header-comment"), QStringLiteral("Shop translations\n(c) us") },
            { QStringLiteral("team"), QStringLiteral("de\nteam") } });
    }
    const int count = 1 + generator.below(30);
    for (int i = 0; i < count; ++i) {
        CatalogMessage message = generator.message(generator.chance(25), formCounts[language]);
        // Distinct identities: the same text twice would be one message.
        QString source = message.sourceText();
        // The number goes before a final line feed so that the text still ends in one: for i = 3,
        // "Save" becomes "Save #3" and "Save\n" becomes "Save #3\n". In plain mode this comes
        // after the trimming and adds no white space at either end.
        source.insert(source.endsWith(QLatin1Char('\n')) ? source.size() - 1 : source.size(),
            QStringLiteral(" #%1").arg(i));
        message.setSourceText(source);
        catalog.append(message);
    }
    return catalog;
}

MessageCatalog everyFieldCatalogue()
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("pl"));
    catalog.setSourceLanguage(QStringLiteral("en"));
    // The constructor takes the first location; addLocation below adds the second.
    CatalogMessage plain(QStringLiteral("Page"), QStringLiteral("Save"), QString(), QString(),
        QStringLiteral("/p/src/a.php"), 12, { QStringLiteral("Zapisz") });
    plain.setType(MessageState::Finished);
    plain.setExtraComment(QStringLiteral("The button"));
    plain.setTranslatorComment(QStringLiteral("checked"));
    plain.addLocation(QStringLiteral("/p/src/b.php"), 3);
    catalog.append(plain);

    CatalogMessage verb(QStringLiteral("Page"), QStringLiteral("Order"), QStringLiteral("verb"),
        QString(), QStringLiteral("/p/src/a.php"), 20, { QStringLiteral("Zamów") });
    verb.setType(MessageState::Unfinished);
    verb.setOldSourceText(QStringLiteral("Order now"));
    catalog.append(verb);
    // Shares context and source text with the message before it, so the comment alone tells the
    // two apart. It has no translation and keeps the default type.
    CatalogMessage noun(QStringLiteral("Page"), QStringLiteral("Order"), QStringLiteral("noun"),
        QString(), QStringLiteral("/p/src/a.php"), 21, {});
    catalog.append(noun);

    // Three forms, to match the target language "pl" set above.
    CatalogMessage plural(QString(), QStringLiteral("%d file"), QString(), QString(),
        QStringLiteral("/p/src/c.php"), 5,
        { QStringLiteral("%d plik"), QStringLiteral("%d pliki"), QStringLiteral("%d plików") });
    plural.setPlural(true);
    plural.setType(MessageState::Finished);
    plural.setExtra(QStringLiteral("po-msgid_plural"), QStringLiteral("%d files"));
    plural.setExtra(QStringLiteral("po-flags"), QStringLiteral("php-format"));
    catalog.append(plural);

    // An empty file name and line -1 stand for no location.
    CatalogMessage gone(QStringLiteral("Old"), QStringLiteral("Gone"), QString(), QString(),
        QString(), -1, { QStringLiteral("Nie ma") });
    gone.setType(MessageState::Obsolete);
    catalog.append(gone);
    return catalog;
}
