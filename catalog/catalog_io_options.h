// SPDX-License-Identifier: Apache-2.0
// CatalogIoOptions: the settings that one load or save hands to a format
// handler, and the diagnostics that handler and the catalogue collect.
//
// Settings that only one format reads live in that format's own settings
// type, declared in the format's folder (formats/ts/ts_settings.h, ...) with
// the format's registry name as its static `formatName`. The options carry
// them keyed by that name: a tool sets them with setFormatSettings(), and the
// format reads its own with formatSettings(), which gives the type's defaults
// when no tool set any.
#pragma once

#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct CatalogIoOptions {
    // Name of the file being loaded, as passed to MessageCatalog::load.
    QString inputFileName;
    // Absolute directory of the file being saved; base of relative locations.
    QDir outputDir;
    // Error and information texts, in the order they arose.
    QStringList diagnostics;
    // Each format's settings, keyed by the format's registry name.
    QHash<QString, QVariant> settingsByFormat;

    void addDiagnostic(const QString &text) { diagnostics.append(text); }
    // All diagnostics joined with "\n", without a trailing newline.
    QString diagnosticText() const { return diagnostics.join(QLatin1Char('\n')); }
    void clearDiagnostics() { diagnostics.clear(); }

    // The settings of the format Settings::formatName, or Settings() when unset.
    template <typename Settings> Settings formatSettings() const
    {
        return settingsByFormat.value(QLatin1String(Settings::formatName))
            .template value<Settings>();
    }
    // Replaces the settings of the format Settings::formatName.
    template <typename Settings> void setFormatSettings(const Settings &settings)
    {
        settingsByFormat.insert(QLatin1String(Settings::formatName), QVariant::fromValue(settings));
    }
};
