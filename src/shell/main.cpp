#include "TestProbe.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quaddle"));
    // Inert unless the end-to-end run asks for it.
    TestProbe::startIfRequested();
    std::printf("Quaddle: the browsing model is built; the browser window comes with the shell.\n");
    return 0;
}
