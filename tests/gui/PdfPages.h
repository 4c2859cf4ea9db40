#pragma once

// How a PDF the program wrote reads, page by page, through poppler's pdftotext: what a printed
// page says, whichever way the PDF stores its text.

#include <gtest/gtest.h>

#include <QChar>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace glintra::test {

inline QStringList pdfPages(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(60000)) << "pdftotext " << path.toStdString();
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    // Each page ends with a form feed.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

}  // namespace glintra::test
