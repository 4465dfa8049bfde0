#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quaddle"));
    std::printf("Quaddle: the browsing model is built; the browser window comes with the shell.\n");
    return 0;
}
