#pragma once

#include "Report.h"

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace wdx {

struct Session;

// The names of the hospital heading items every report layout carries in its heading.
namespace ReportHeading {
inline const QString Name = QStringLiteral("Lbsc");
inline const QString Address = QStringLiteral("Lbadr");
inline const QString Phone = QStringLiteral("Lbph");
inline const QString Logo = QStringLiteral("image1");
} // namespace ReportHeading

// The hospital logo of this workstation (settings file "Mono/WDXMonoB.jpg"); null when absent.
QImage LoadReportLogo(const Session& session);

// Puts the hospital's name, address and phone from the session into the heading labels, and
// the logo: the given picture bytes, else the workstation's logo file when there is one.
void SetReportHeading(Report& report, const Session& session, const QByteArray& logo = {});

// Heading (withHeading) and logo (withLogo) as ShowReport puts them, bound to the rows and laid
// out; no window. Throws ReportError (binding) and DbError (the query).
ReportPages PrepareReport(Report& report, const ReportData& data, bool withHeading, bool withLogo,
                          const Session& session, const Report::Options& options = {});
ReportPages PrepareReport(Report& report, const QString& sql, const QVariantList& params,
                          bool withHeading, bool withLogo, const Session& session);

// Prepares the report and opens its print preview (print, and "Save as PDF"), on the session's
// printer. The preview is a window of its own that deletes itself when closed. Errors reach the
// caller as exceptions before anything is shown.
QPrintPreviewDialog* ShowReport(Report& report, const QString& sql, const QVariantList& params,
                                bool withHeading, bool withLogo, const Session& session,
                                QWidget* parent = nullptr);
QPrintPreviewDialog* ShowReport(Report& report, const ReportData& data, bool withHeading,
                                bool withLogo, const Session& session, QWidget* parent = nullptr);
// The preview of pages already prepared.
QPrintPreviewDialog* PreviewReport(std::shared_ptr<const ReportPages> pages,
                                   const QString& printerName, QWidget* parent = nullptr);

// Prepares the pages and opens their preview on the session's printer; a report or database
// error is shown to the user instead.
void PreviewReport(QWidget* parent, const Session& session,
                   const std::function<ReportPages()>& prepare);

// Makes `printer` print to the installed printer called `name`. Nothing changes and false comes
// back when no installed printer has that name.
bool SelectPrinter(QPrinter& printer, const QString& name);

// Prints the pages `copies` times on the session's printer without a preview (the "print
// directly" options). Throws ReportError("Printer is not ready") when printing fails.
void PrintReport(const ReportPages& pages, const QString& printerName, int copies = 1);

// Writes the pages to a PDF file; throws ReportError when the file cannot be written.
void SaveReportPdf(const ReportPages& pages, const QString& path);

} // namespace wdx
