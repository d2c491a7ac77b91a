#pragma once

#include "ReportOutput.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace wdx::test {

// Reads printed barcodes back with tools the program has no part in: poppler's pdftoppm turns
// the PDF into a picture, zbar's zbarimg decodes what a scanner would. A missing tool is a
// failure naming its Debian package, never a skipped test.
struct ToolRun {
    bool ok = false;
    QString error;
    QString output;
};

inline ToolRun runTool(const QString& program, const QString& package, const QStringList& args,
                       bool failOnExitCode = true)
{
    ToolRun r;
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        r.error =
            QStringLiteral("%1 is missing: install the Debian package %2").arg(program, package);
        return r;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        r.error = QStringLiteral("%1 did not finish").arg(program);
        return r;
    }
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    if (failOnExitCode && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)) {
        r.error = QStringLiteral("%1 failed (%2): %3")
                      .arg(program)
                      .arg(p.exitCode())
                      .arg(QString::fromUtf8(p.readAllStandardError()));
        return r;
    }
    r.ok = true;
    return r;
}

// Every barcode zbarimg finds on one page (1-based) of the PDF rasterised at 300 dpi, sorted.
struct Decoded {
    bool ok = false;
    QString error;
    QStringList symbols;
};

inline Decoded decodePdfPage(const QString& pdf, int page = 1)
{
    Decoded d;
    QTemporaryDir tmp;
    const QString base = QDir(tmp.path()).filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    ToolRun r = runTool(QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils"),
                        {"-r", "300", "-f", n, "-l", n, "-singlefile", "-png", pdf, base});
    if (!r.ok) {
        d.error = r.error;
        return d;
    }
    // zbarimg exits with 4 when it finds nothing: that is an empty result, not a tool failure.
    r = runTool(QStringLiteral("zbarimg"), QStringLiteral("zbar-tools"),
                {"--raw", "-q", base + QStringLiteral(".png")}, false);
    if (!r.ok) {
        d.error = r.error;
        return d;
    }
    d.ok = true;
    d.symbols = r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    d.symbols.sort();
    return d;
}

// How many raster images `pdfimages -list` finds in the PDF; -1 with `error` set on failure.
inline int pdfImageCount(const QString& pdf, QString* error)
{
    const ToolRun r =
        runTool(QStringLiteral("pdfimages"), QStringLiteral("poppler-utils"), {"-list", pdf});
    if (!r.ok) {
        *error = r.error;
        return -1;
    }
    // Two heading lines, then one line per image.
    return int(r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

// The first page's size in millimetres as pdfinfo reads it; invalid with `error` set on failure.
inline QSizeF pdfPageSizeMm(const QString& pdf, QString* error)
{
    const ToolRun r = runTool(QStringLiteral("pdfinfo"), QStringLiteral("poppler-utils"), {pdf});
    if (!r.ok) {
        *error = r.error;
        return {};
    }
    const QRegularExpression re(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const QRegularExpressionMatch m = re.match(r.output);
    if (!m.hasMatch()) {
        *error = QStringLiteral("pdfinfo shows no page size: ") + r.output;
        return {};
    }
    return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
}

// Writes the pages as a PDF into `dir`, and a copy into WARDEX_PDF_DIR when that is set so a
// person can look at it.
inline QString writeLookablePdf(const ReportPages& pages, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name + QStringLiteral(".pdf"));
    SaveReportPdf(pages, path);
    const QString keep = qEnvironmentVariable("WARDEX_PDF_DIR");
    if (!keep.isEmpty() && QDir().mkpath(keep)) {
        const QString copy = QDir(keep).filePath(name + QStringLiteral(".pdf"));
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
    return path;
}

} // namespace wdx::test
