#pragma once

// Running the glintra tool (GLINTRA_CLI_BIN) in the end-to-end tests of the command line, and
// saying what became of a run when an expectation fails.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace e2e {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolRun glintra(const QStringList& arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("GLINTRA_CLI_BIN"), arguments);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline std::string describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out.toStdString() +
           "stderr:\n" + run.err.toStdString();
}

}  // namespace e2e
