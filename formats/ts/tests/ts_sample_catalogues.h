// SPDX-License-Identifier: Apache-2.0
// Sample catalogues of the TS tests: the documented worked example, a TS 1.1
// catalogue that exercises every 1.1 difference, and a catalogue that uses
// every field the format keeps, for round trips.
#pragma once

#include "catalog/message_catalog.h"
#include "formats/ts/tests/ts_test_support.h"

namespace tstest {

// Builds a message without comment, user data or location; the -1 stands for no line. Callers add
// what they need with the setters and addLocation before they append the message to a catalogue.
inline CatalogMessage sampleMessage(const QString &context, const QString &source,
    const QStringList &translations, MessageState type)
{
    CatalogMessage message(context, source, QString(), QString(), QString(), -1, translations);
    message.setType(type);
    return message;
}

// Written with outputDir /p/ts and sortByContext set.
inline MessageCatalog workedExampleCatalogue()
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("de"));
    catalog.setSourceLanguage(QStringLiteral("en"));
    catalog.setLocationStyle(LocationStyle::Relative);

    CatalogMessage a = sampleMessage(QStringLiteral("Login"), QStringLiteral("User & password"),
        { QStringLiteral("Benutzer & Passwort") }, MessageState::Finished);
    a.addLocation(QStringLiteral("/p/src/login.php"), 12);
    CatalogMessage b = sampleMessage(QStringLiteral("Login"), QStringLiteral("%n attempt(s)"),
        { QStringLiteral("%n Versuch") }, MessageState::Unfinished);
    // The flag has to be set by hand: it does not follow from the number of translations, and this
    // plural message has just one.
    b.setPlural(true);
    b.addLocation(QStringLiteral("/p/src/login.php"), 30);
    CatalogMessage c = sampleMessage(QStringLiteral("Admin"), QStringLiteral("Save"),
        { QStringLiteral("Speichern") }, MessageState::Obsolete);
    c.addLocation(QStringLiteral("/p/src/admin.php"), 7);
    c.addLocation(QStringLiteral("/p/src/login.php"), 40);
    // Obsolete like the message before it, but with neither translation nor location. It also
    // returns to Login after Admin, so the append order is not grouped by context.
    CatalogMessage d = sampleMessage(
        QStringLiteral("Login"), QStringLiteral("Gone"), {}, MessageState::Obsolete);
    // The list holds copies, so a message has to be complete before this loop; a later change to a
    // variable would not reach the catalogue.
    for (const CatalogMessage &message : { a, b, c, d })
        catalog.append(message);
    return catalog;
}

// Written as version 1.1 with outputDir /p/ts.
inline MessageCatalog legacyCatalogue()
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("fr"));
    catalog.setSourceLanguage(QStringLiteral("en"));
    catalog.setLocationStyle(LocationStyle::Absolute);
    catalog.setExtras({ { QStringLiteral("po-header"), QStringLiteral("file") } });

    CatalogMessage both = sampleMessage(QStringLiteral("Caf\u00e9"), QStringLiteral("\u00c9diter"),
        { QStringLiteral("Modifier") }, MessageState::Finished);
    both.setUtf8(true);
    // Both flags together ask for two forms in TS 1.1. The context and source fit ISO-8859-1, so
    // both forms are written and the message comes back twice, once marked as UTF-8 and once not.
    both.setAlsoNonUtf8(true);
    both.addLocation(QStringLiteral("/p/src/a.php"), 3);
    both.setExtra(QStringLiteral("po-ref"), QStringLiteral("x"));

    // Not marked as UTF-8, and expected back unmarked although U+2762 in the translation is
    // outside ISO-8859-1: a translation alone does not make the writer choose UTF-8.
    CatalogMessage plain
        = sampleMessage(QStringLiteral("Caf\u00e9"), QStringLiteral("R\u00e9sum\u00e9 & co"),
            { QStringLiteral("CV\u2762C") }, MessageState::Unfinished);
    plain.setId(QStringLiteral("m2"));
    plain.setComment(QStringLiteral("na\u00efve"));
    // This text and the next three fields are lost in TS 1.1, while the id, comment and user data
    // come back.
    plain.setOldSourceText(QStringLiteral("Old"));
    plain.setOldComment(QStringLiteral("oc"));
    plain.setExtraComment(QStringLiteral("ex"));
    plain.setTranslatorComment(QStringLiteral("tc"));
    plain.setUserData(QStringLiteral("u<d>"));
    plain.addLocation(QStringLiteral("/p/src/a.php"), 9);
    plain.addLocation(QStringLiteral("/p/src/b.php"), 1);

    CatalogMessage plural
        = sampleMessage(QStringLiteral("\u00dcbersicht"), QStringLiteral("\u00dcn\u00efcode"),
            { QStringLiteral("un"), QStringLiteral("deux") }, MessageState::Finished);
    plural.setPlural(true);
    // Without a translation this obsolete message is left out of the TS 1.1 document.
    CatalogMessage gone = sampleMessage(
        QStringLiteral("\u00dcbersicht"), QStringLiteral("Gone"), {}, MessageState::Obsolete);
    for (const CatalogMessage &message : { both, plain, plural, gone })
        catalog.append(message);
    return catalog;
}

// Every field the 2.0 format keeps; locations under /p (write with outputDir /p/ts).
inline MessageCatalog richCatalogue(LocationStyle style)
{
    MessageCatalog catalog;
    catalog.setTargetLanguage(QStringLiteral("pl"));
    catalog.setSourceLanguage(QStringLiteral("en_GB"));
    // Differs from the default ISO-8859-1, so a codec that was not written or not read shows in
    // the attribute dump.
    catalog.selectCodec("windows-1252");
    catalog.setLocationStyle(style);
    catalog.setExtras({ { QStringLiteral("po-header"), QStringLiteral("a\nb") },
        { QStringLiteral("alpha"), QStringLiteral("<&>") } });

    CatalogMessage full
        = sampleMessage(QStringLiteral("Main \"window\""), QStringLiteral("Open 'file' & <go>"),
            { QStringLiteral("\u00d3tw\u00f3rz \U0001F600") }, MessageState::Finished);
    full.setId(QStringLiteral("id \"1\" & <x>"));
    full.setComment(QStringLiteral("menu"));
    full.setOldSourceText(QStringLiteral("Open file"));
    full.setOldComment(QStringLiteral("old menu"));
    full.setExtraComment(QStringLiteral("for translators\n----------\nsecond"));
    full.setTranslatorComment(QStringLiteral("checked"));
    full.setUserData(QStringLiteral("user & data"));
    full.setExtra(QStringLiteral("po-msgid_plural"), QStringLiteral("Open files"));
    full.setExtra(QStringLiteral("ctx"), QStringLiteral("z"));
    full.setUtf8(true);
    full.addLocation(QStringLiteral("/p/src/main.php"), 120);
    // The line drops from 120 to 4, then another file intervenes before main.php returns at 121. A
    // relative document has to get through all of these steps without losing a line number.
    full.addLocation(QStringLiteral("/p/src/main.php"), 4);
    full.addLocation(QStringLiteral("/p/lib/util.php"), 33);
    full.addLocation(QStringLiteral("/p/src/main.php"), 121);

    CatalogMessage plural = sampleMessage(QStringLiteral("Main \"window\""),
        QStringLiteral("%n files"),
        { QStringLiteral("%n plik"), QStringLiteral("%n pliki\u2762%n pl."), QStringLiteral("") },
        MessageState::Unfinished);
    plural.setPlural(true);
    plural.addLocation(QStringLiteral("/p/src/main.php"), 130);

    CatalogMessage controls = sampleMessage(QStringLiteral("Other"),
        QStringLiteral("tab\there\r\nline\u0007bell\u001b"),
        { QStringLiteral("x\u2762\u2762y\u2762") }, MessageState::Obsolete);
    // Lies outside /p, so it is written by way of ../../elsewhere. The next location has neither
    // an absolute name nor a line, which covers the opposite case.
    controls.addLocation(QStringLiteral("/elsewhere/z.php"), 1);
    controls.addLocation(QStringLiteral("relative/y.php"), -1);

    CatalogMessage contextComment
        = sampleMessage(QStringLiteral("Other"), QString(), {}, MessageState::Unfinished);
    // With an empty source and no translation, the comment is all that this message carries
    // besides its context, and it still has to come back as a message.
    contextComment.setComment(QStringLiteral("what the context is about"));

    CatalogMessage marked = sampleMessage(QStringLiteral("Other"), QStringLiteral("both ways"),
        { QStringLiteral("beides") }, MessageState::Finished);
    marked.setUtf8(true);
    // In TS 2.0 both flags have to survive on a single message, unlike TS 1.1, where such a
    // message can come back as two.
    marked.setAlsoNonUtf8(true);

    CatalogMessage emptyContext = sampleMessage(QString(), QStringLiteral("no context"),
        { QStringLiteral("kein") }, MessageState::Finished);
    emptyContext.addLocation(QStringLiteral("/p/src/main.php"), 2);

    // Keep messages of the same context next to each other here: the round trip compares dumps in
    // order, and the writer groups by context.
    for (const CatalogMessage &message :
        { full, plural, controls, contextComment, marked, emptyContext })
        catalog.append(message);
    return catalog;
}

} // namespace tstest
