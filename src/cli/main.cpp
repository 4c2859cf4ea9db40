#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "cli/Commands.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    return glintra::cli::run(words, out, err);
}
