/*
 * Turns a report and its rows into laid-out pages and sends them to a preview window, a printer or
 * a PDF file. The session's hospital captions and logo go onto the report before it renders.
 * ShowReport and the callback form of PreviewReport build one shared ReportPages and hand it to
 * the pointer form, which ties a heap printer to the dialog's lifetime and repaints through
 * paintReport. PrintReport and SaveReportPdf each set the page layout on their device before
 * painting, and painting relies on that order.
 */
#include "ReportOutput.h"

#include "PreviewControls.h"

#include "Database.h"
#include "Prompt.h"
#include "ReportPainter.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>

namespace wdx {

// The path is the settings folder joined with the logo file name. A null image comes back when the
// file is missing or QImage cannot read it.
QImage LoadReportLogo(const Session& session)
{
    const QString path = session.SettingsPath + SettingsFile::Logo;
    if (!QFileInfo::exists(path))
        return {};
    return QImage(path);
}

static void setHeadingLabels(Report& report, const Session& session)
{
    report.setCaption(ReportHeading::Name, session.HospitalName);
    report.setCaption(ReportHeading::Address, session.HospitalAddress);
    report.setCaption(ReportHeading::Phone, session.HospitalPhone);
}

// Given bytes win. When they are empty or do not decode, the workstation file is used instead.
// When both are null, the report's logo item is left as it was.
static void setLogo(Report& report, const Session& session, const QByteArray& bytes)
{
    QImage logo;
    if (!bytes.isEmpty())
        logo = QImage::fromData(bytes);
    if (logo.isNull())
        logo = LoadReportLogo(session);
    if (!logo.isNull())
        report.setImage(ReportHeading::Logo, logo);
}

void SetReportHeading(Report& report, const Session& session, const QByteArray& logo)
{
    setHeadingLabels(report, session);
    setLogo(report, session, logo);
}

// Heading and logo are written into the Report object before render, so they appear in the pages
// and stay set on the report afterwards.
ReportPages PrepareReport(Report& report, const ReportData& data, bool withHeading, bool withLogo,
                          const Session& session, const Report::Options& options)
{
    if (withHeading)
        setHeadingLabels(report, session);
    if (withLogo)
        setLogo(report, session, {});
    return report.render(data, options);
}

ReportPages PrepareReport(Report& report, const QString& sql, const QVariantList& params,
                          bool withHeading, bool withLogo, const Session& session)
{
    // The query runs first, so a DbError leaves before any heading is touched.
    const ReportData data = ReportData::fromSql(session.db(), sql, params);
    return PrepareReport(report, data, withHeading, withLogo, session);
}

void PreviewReport(QWidget* parent, const Session& session,
                   const std::function<ReportPages()>& prepare)
{
    // Only ReportError and DbError become a critical prompt; any other exception passes to the
    // caller. The pages go into a shared_ptr so the dialog's slots keep them alive after this
    // returns.
    try {
        auto pages = std::make_shared<const ReportPages>(prepare());
        PreviewReport(pages, session.DefaultPrinterName, parent)->open();
    } catch (const ReportError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Print")));
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Database Error")));
    }
}

// The connection fires once only, so later changes such as zooming keep their own scroll position.
void OpenAtFirstPage(QPrintPreviewWidget* preview)
{
    // The preview centres the page it fits; the first showing starts at the page's top instead.
    QObject::connect(
        preview, &QPrintPreviewWidget::previewChanged, preview,
        [preview] {
            // The zero-time timer runs after the preview's own handling of the change has
            // returned, so the scroll position set here is the one that stays.
            QTimer::singleShot(0, preview, [preview] {
                if (auto* view = preview->findChild<QAbstractScrollArea*>())
                    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
            });
        },
        Qt::SingleShotConnection);
}

// The returned widget has no parent, so the caller takes ownership. Each connection's context is
// the preview, so the buttons stop acting once it is destroyed. Object names equal the captions,
// so a button can be looked up by its caption.
QWidget* PreviewZoomBar(QPrintPreviewWidget* preview)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, std::function<void()>>> commands = {
        {QStringLiteral("Zoom In"), [preview] { preview->zoomIn(); }},
        {QStringLiteral("Zoom Out"), [preview] { preview->zoomOut(); }},
        {QStringLiteral("Fit Width"), [preview] { preview->fitToWidth(); }},
        {QStringLiteral("Whole Page"), [preview] { preview->fitInView(); }}};
    for (const auto& [caption, run] : commands) {
        auto* b = new QPushButton(caption, bar);
        b->setObjectName(caption);
        QObject::connect(b, &QPushButton::clicked, preview, run);
        row->addWidget(b);
    }
    row->addStretch();
    return bar;
}

bool SelectPrinter(QPrinter& printer, const QString& name)
{
    if (name.isEmpty())
        return false;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // The match is exact and case-sensitive. An empty or unknown name leaves the printer
    // unchanged.
    if (!names.contains(name))
        return false;
    printer.setPrinterName(name);
    return true;
}

static QString askPdfPath(QWidget* parent, const ReportPages& pages)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString base = pages.title.isEmpty() ? pages.name : pages.title;
    QString file = base;
    // Every character other than letters, digits, space, underscore and hyphen becomes an
    // underscore, so "Ward A/B: 2" is suggested as "Ward A_B_ 2.pdf" in the Documents folder. A
    // cancelled dialog returns an empty path.
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")), QStringLiteral("_"));
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"),
                                        QDir(folder).filePath(file + QStringLiteral(".pdf")),
                                        QStringLiteral("PDF files (*.pdf)"));
}

QPrintPreviewDialog* PreviewReport(std::shared_ptr<const ReportPages> pages,
                                   const QString& printerName, QWidget* parent)
{
    // The printer lives on the heap because the dialog keeps painting on it. It is deleted when
    // the dialog is destroyed, which WA_DeleteOnClose makes happen on close. An unknown name keeps
    // the platform default.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    SelectPrinter(*printer, printerName);
    setReportPageLayout(*printer, *pages);
    auto* dialog = new QPrintPreviewDialog(printer, parent);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(pages->title.isEmpty() ? pages->name : pages->title);
    QObject::connect(
        dialog, &QPrintPreviewDialog::paintRequested, dialog, [pages](QPrinter* target) {
            setReportPageLayout(*target, *pages);
            try {
                paintReport(*target, *pages);
            } catch (const ReportError& e) {
                QMessageBox::critical(nullptr, QStringLiteral("Printer Error"), e.text());
            }
        });
    // The PDF action goes on the dialog's first toolbar; without a toolbar, no PDF action is
    // offered. Capturing the shared pages keeps them alive as long as the connection.
    if (auto* bar = dialog->findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Save as PDF"));
        pdf->setObjectName(QStringLiteral("savePdf"));
        QObject::connect(pdf, &QAction::triggered, dialog, [dialog, pages] {
            const QString path = askPdfPath(dialog, *pages);
            if (path.isEmpty())
                return;
            try {
                SaveReportPdf(*pages, path);
            } catch (const ReportError& e) {
                QMessageBox::critical(dialog, QStringLiteral("Save as PDF"), e.text());
            }
        });
    }
    if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
        OpenAtFirstPage(widget);
    dialog->resize(1000, 800);
    dialog->show();
    return dialog;
}

QPrintPreviewDialog* ShowReport(Report& report, const ReportData& data, bool withHeading,
                                bool withLogo, const Session& session, QWidget* parent)
{
    auto pages = std::make_shared<const ReportPages>(
        PrepareReport(report, data, withHeading, withLogo, session));
    return PreviewReport(pages, session.DefaultPrinterName, parent);
}

QPrintPreviewDialog* ShowReport(Report& report, const QString& sql, const QVariantList& params,
                                bool withHeading, bool withLogo, const Session& session,
                                QWidget* parent)
{
    const ReportData data = ReportData::fromSql(session.db(), sql, params);
    return ShowReport(report, data, withHeading, withLogo, session, parent);
}

void PrintReport(const ReportPages& pages, const QString& printerName, int copies)
{
    // Nothing is painted unless printer.isValid() holds, so an unusable printer throws before any
    // page is laid out.
    QPrinter printer(QPrinter::HighResolution);
    // A name the platform does not know leaves the platform's own default printer.
    SelectPrinter(printer, printerName);
    if (!printer.isValid())
        throw ReportError(QStringLiteral("Printer is not ready"));
    printer.setDocName(pages.title.isEmpty() ? pages.name : pages.title);
    setReportPageLayout(printer, pages);
    paintReport(printer, pages, copies);
}

void SaveReportPdf(const ReportPages& pages, const QString& path)
{
    {
        // The path is opened for writing first, so an unwritable path reports the system's reason
        // instead of the generic "Printer is not ready" from paintReport. The probe closes at the
        // end of its scope, before the writer opens the same file.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Cannot write %1: %2").arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    // At 1200 dpi, paintReport converts millimetres at about 47.24 pixels each (1200 / 25.4).
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Wardex"));
    writer.setTitle(pages.title.isEmpty() ? pages.name : pages.title);
    setReportPageLayout(writer, pages);
    paintReport(writer, pages);
}

} // namespace wdx
