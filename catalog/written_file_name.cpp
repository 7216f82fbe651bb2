// SPDX-License-Identifier: Apache-2.0
// The written name of a location's file (written_file_name.h).
#include "catalog/written_file_name.h"

namespace {

// The name as a file writer writes it, from what QDir::relativeFilePath
// gives.
QString writtenForm(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

// Whether QDir::cleanPath leaves the absolute name as it is: one slash
// between elements, none at the end (but the root's), no "." or ".."
// element.
bool isCleanAbsolute(QStringView name)
{
    if (name.isEmpty() || name.front() != QLatin1Char('/'))
        return false;
    if (name.size() == 1)
        return true;
    if (name.back() == QLatin1Char('/'))
        return false;
    qsizetype start = 1;
    while (start <= name.size()) {
        qsizetype end = name.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = name.size();
        const QStringView element = name.mid(start, end - start);
        if (element.isEmpty() || element == QLatin1String(".") || element == QLatin1String(".."))
            return false;
        start = end + 1;
    }
    return true;
}

// QDir compares path elements without regard to case where the file
// system is taken to ignore it.
constexpr bool caseSensitiveNames =
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    false;
#else
    true;
#endif

} // namespace

QString writtenFileName(const QDir &outputDir, const QString &fileName)
{
    return writtenForm(outputDir.relativeFilePath(fileName));
}

WrittenFileNaming::WrittenFileNaming(const QString &outputPath)
    : m_outputPath(outputPath)
    , m_cleanPath(QDir::cleanPath(QDir(outputPath).absolutePath()))
{
    m_fastPath = caseSensitiveNames && isCleanAbsolute(m_cleanPath);
    if (!m_fastPath)
        return;
    for (qsizetype start = 1; start < m_cleanPath.size();) {
        qsizetype end = m_cleanPath.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = m_cleanPath.size();
        m_elements.emplace_back(start, end - start);
        start = end + 1;
    }
}

QString WrittenFileNaming::nameOf(const QString &fileName) const
{
    if (!m_fastPath || !isCleanAbsolute(fileName)) {
        // A QDir of its own: a shared one caches what it resolves.
        return writtenFileName(QDir(m_outputPath), fileName);
    }
    // As relativeFilePath does: the elements both paths begin with are
    // left out, each further element of the directory is a "..", and the
    // file's further elements follow.
    const QStringView file(fileName);
    const QStringView directory(m_cleanPath);
    qsizetype position = 1;
    size_t matched = 0;
    while (matched < m_elements.size() && position < file.size()) {
        qsizetype end = file.indexOf(QLatin1Char('/'), position);
        if (end < 0)
            end = file.size();
        const auto [start, length] = m_elements[matched];
        if (file.mid(position, end - position) != directory.mid(start, length))
            break;
        ++matched;
        position = end + 1;
    }
    const size_t ups = m_elements.size() - matched;
    const QStringView rest = position < file.size() ? file.mid(position) : QStringView();
    QString name;
    name.reserve(qsizetype(ups) * 3 + rest.size());
    for (size_t i = 0; i < ups; ++i)
        name += QLatin1String("../");
    name += rest;
    if (name.isEmpty())
        name = QStringLiteral(".");
    return writtenForm(std::move(name));
}
