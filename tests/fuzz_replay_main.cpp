// SPDX-License-Identifier: Apache-2.0
// Plain main for the fuzz targets: runs every file named on the command line,
// or every file in a named directory, through LLVMFuzzerTestOneInput once, so
// the seeds of a fuzz target are a test with any compiler.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool replayFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(
        reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int count = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(argument).isDir()) {
            const QDir directory(argument);
            const QStringList names = directory.entryList(QDir::Files, QDir::Name);
            for (const QString &name : names) {
                ok = replayFile(directory.filePath(name)) && ok;
                ++count;
            }
        } else {
            ok = replayFile(argument) && ok;
            ++count;
        }
    }
    std::fprintf(stderr, "replayed %d inputs\n", count);
    return ok && count > 0 ? 0 : 1;
}
