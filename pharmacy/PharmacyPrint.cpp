/*
 * Turns a PharmacyPrintout into a report: it loads the layout, sets the title and the heading
 * captions, and hands the layout with the printout's SQL and parameters to the report engine,
 * either to lay out pages or to open a preview over the screen's window.
 */
#include "PharmacyPrint.h"

#include "Database.h"
#include "Prompt.h"
#include "Report.h"
#include "ReportOutput.h"
#include "Session.h"

#include <QWidget>

namespace wdx {

namespace {

Report loaded(const PharmacyPrintout& p)
{
    Report report = Report::load(p.layout);
    // An empty title keeps the layout's own Label3 text; a caption named Label3 set next would
    // replace either.
    if (!p.title.isEmpty())
        report.setCaption(QStringLiteral("Label3"), p.title);
    for (auto it = p.captions.cbegin(); it != p.captions.cend(); ++it)
        report.setCaption(it.key(), it.value());
    return report;
}

} // namespace

ReportPages PharmacyPrintout::prepare(const Session& session) const
{
    Report report = loaded(*this);
    return PrepareReport(report, query.sql, query.params, true, true, session);
}

bool PharmacyPrintout::show(QWidget* screen, const Session& session) const
{
    // Report and database failures become a critical message titled "Report"; other exceptions
    // pass on.
    try {
        Report report = loaded(*this);
        ShowReport(report, query.sql, query.params, true, true, session, screen->window());
        return true;
    } catch (const ReportError& e) {
        showProblem(screen, Problem::critical(e.text(), QStringLiteral("Report")));
    } catch (const DbError& e) {
        showProblem(screen, Problem::critical(e.text(), QStringLiteral("Report")));
    }
    return false;
}

} // namespace wdx
