// phrasebake: compiles translated TS files into PHM files for PHP applications.
#include "release-tool/release_flow.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    return runRelease(QCoreApplication::arguments());
}
