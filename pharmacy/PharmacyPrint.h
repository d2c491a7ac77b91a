#pragma once

#include "ListQuery.h"
#include "ReportPages.h"

#include <QMap>
#include <QString>

class QWidget;

namespace wdx {

struct Session;

// A pharmacy list printout: the layout, its title label and the rows, with the hospital
// heading and logo. prepare() lays it out (tests and PDFs); show() opens the preview.
struct PharmacyPrintout {
    QString layout;
    QString title;
    ListQuery query;
    QMap<QString, QString> captions; // heading labels by name

    ReportPages prepare(const Session& session) const;
    // Shows a failure as a message; false when nothing could be shown.
    bool show(QWidget* screen, const Session& session) const;
};

} // namespace wdx
